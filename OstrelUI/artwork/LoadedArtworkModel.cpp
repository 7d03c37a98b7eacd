/*
 * Funnels each input change into one request key and lets a coroutine carry that request to a
 * picture. The setters clean and store their value, then update() hands the current artwork and
 * bucket to m_load, whose runs go through run(). That coroutine clears a picture of another
 * artwork, tries a cached image, then loads a sharper one, and publishes each step through
 * setImage().
 */
#include "OstrelUI/artwork/LoadedArtworkModel.h"

#include "OstrelPlatform/async/OwnerGuard.h"
#include "OstrelPlatform/system/Log.h"

#include <cmath>

namespace ostrel {

LoadedArtworkModel::LoadedArtworkModel(QObject *parent)
    : QObject(parent), m_load([this](Request request, CancelToken token) {
          // run() is static and takes its arguments by value, so its frame holds a guarded pointer
          // that turns null if the model dies while a load is suspended.
          return run(QPointer<LoadedArtworkModel>(this), std::move(request), std::move(token));
      })
{}

LoadedArtworkModel::~LoadedArtworkModel() = default;

void LoadedArtworkModel::setArtwork(std::optional<Artwork> artwork)
{
    if (artwork == m_artwork)
        return;
    m_artwork = std::move(artwork);
    update();
}

void LoadedArtworkModel::setSide(double side)
{
    // A NaN kept here would never equal m_side, so the early return below could not catch repeated
    // calls.
    const double sane = std::isfinite(side) && side > 0 ? side : 0;
    if (sane == m_side)
        return;
    m_side = sane;
    update();
}

void LoadedArtworkModel::setDisplayScale(double scale)
{
    const double sane = std::isfinite(scale) && scale > 0 ? scale : 1;
    if (sane == m_displayScale)
        return;
    m_displayScale = sane;
    update();
}

void LoadedArtworkModel::setLoader(ArtworkLoader *loader)
{
    if (loader == m_loader)
        return;
    m_loader = loader;
    // The key names the artwork and bucket but not the loader, so cancelling ends a run that still
    // uses the old one.
    m_load.cancel();
    update();
}

void LoadedArtworkModel::update()
{
    m_load.setKey(currentRequest());
}

void LoadedArtworkModel::setImage(std::optional<QImage> image, int bucket)
{
    m_image = std::move(image);
    m_shownBucket = bucket;
    emit imageChanged();
}

QCoro::Task<void> LoadedArtworkModel::run(QPointer<LoadedArtworkModel> self, Request request, CancelToken token)
{
    OwnerGuard guard(self.data(), token);
    const auto stillWanted = [&] { return guard.isAlive() && self->serves(request); };

    // A request that differs only in bucket skips this, so the present image stays up while a
    // sharper one loads.
    if (request.artwork != self->m_shown) {
        self->m_shown = request.artwork;
        self->setImage(std::nullopt, 0);
    }
    if (!request.artwork)
        co_return;
    const Artwork artwork = *request.artwork;
    QPointer<ArtworkLoader> loader = self->m_loader;
    try {
        if (!self->m_image && loader && loader->hasCached()) {
            auto image = co_await loader->cached(artwork, token);
            if (!stillWanted())
                co_return;
            // The cached image is recorded as bucket 0, so a positive bucket still counts as
            // sharper and the load below follows.
            if (image && self->m_shown == request.artwork && !self->m_image)
                self->setImage(std::move(image), 0);
        }
        const int bucket = self->bucket();
        const bool wantsSharper = !self->m_image || self->m_shownBucket < bucket;
        if (!loader || bucket <= 0 || !wantsSharper)
            co_return;
        auto image = co_await loader->load(artwork, bucket, token);
        if (!stillWanted() || self->m_shown != request.artwork)
            co_return;
        if (image)
            self->setImage(std::move(image), bucket);
    } catch (const CancellationError &) {
        throw;
    } catch (const std::exception &error) {
        log::debug("ui", std::string("artwork not loaded: ") + error.what());
    }
}

} // namespace ostrel
