/*
 * Chooses between the palette of the playing cover and that of the featured artwork, and loads
 * both in the background. Player signals run follow(), which passes a snapshot of the current
 * track to apply(); setFeatured() is the other way in. Each source has its own generation counter
 * and stored palette, and updatePalette() picks the one to publish. The counter must be raised
 * before a load starts, as the load compares its token with it when it resumes.
 */
#include "OstrelScreens/nowplaying/WashModel.h"

#include "OstrelPlayback/Player.h"
#include "OstrelServer/LibraryReads.h"

namespace ostrel {

WashModel::WashModel(QPointer<Player> player, std::shared_ptr<const LibraryReads> server, PaletteLoader loader,
                     QObject *parent)
    : QObject(parent), m_player(std::move(player)), m_server(std::move(server)), m_loader(std::move(loader))
{
    if (Player *p = m_player) {
        for (auto signal : {&Player::queueRevisionChanged, &Player::currentIndexChanged, &Player::remoteStateChanged})
            m_following << connect(p, signal, this, &WashModel::follow);
    }
    follow();
}

WashModel::~WashModel() = default;

QVariant WashModel::paletteValue() const
{
    return m_palette ? QVariant::fromValue(*m_palette) : QVariant();
}

void WashModel::follow()
{
    Player *player = m_player;
    const std::optional<Track> track = player ? player->currentTrack() : std::nullopt;
    // A player that is gone looks the same as no current track, so the featured palette takes
    // over.
    apply(Playing{track.has_value(), track ? track->artwork() : std::nullopt});
}

void WashModel::apply(const Playing &playing)
{
    if (!playing.hasTrack) {
        // Forgetting the cover lets the same artwork load again when a track returns, and the
        // raised generation drops a load still under way.
        m_cover.reset();
        ++m_generation;
        setCoverPalette(std::nullopt);
        updatePalette();
        return;
    }
    if (!playing.artwork)
        return;
    const Artwork &artwork = *playing.artwork;
    // m_cover is set when a load starts, not when it ends, so a second signal for the same cover
    // starts no second load. Only a cover recorded in m_failedCover gets past this test again.
    if (m_cover == artwork && m_failedCover != artwork)
        return;
    m_cover = artwork;
    m_failedCover.reset();
    const int64_t token = ++m_generation;
    const auto url = m_server ? m_server->artworkRequest(artwork.item, artwork.tag, imageWidth) : std::nullopt;
    if (!url || !m_loader)
        return;
    m_tasks.start(loadCover(this, m_loader, *url, artwork, token, m_tasks.token()));
}

QCoro::Task<void> WashModel::loadCover(QPointer<WashModel> self, PaletteLoader loader, QUrl url, Artwork artwork,
                                       int64_t token, CancelToken cancel)
{
    std::optional<ArtworkPalette> palette;
    try {
        palette = co_await loader(std::move(url), cancel);
    } catch (...) {
        // Any exception, cancellation included, is treated like an answer without a palette.
        palette.reset();
    }
    // The model may have gone, or moved on, while the palette loaded.
    if (!self || token != self->m_generation)
        co_return;
    if (!palette) {
        // Recorded only after the token check, so the late failure of an older cover does not mark
        // it for a retry.
        self->m_failedCover = artwork;
        co_return;
    }
    // updatePalette() reads the stored cover palette, so it has to be stored first.
    self->setCoverPalette(std::move(palette));
    self->updatePalette();
}

void WashModel::setFeatured(std::optional<Artwork> artwork)
{
    if (artwork == m_featured)
        return;
    m_featured = artwork;
    // A separate counter keeps track changes from dropping a featured load, and the other way
    // round.
    const int64_t token = ++m_featuredGeneration;
    if (!artwork) {
        setFeaturedPalette(std::nullopt);
        updatePalette();
        return;
    }
    const auto url = m_server ? m_server->artworkRequest(artwork->item, artwork->tag, imageWidth) : std::nullopt;
    if (!url || !m_loader)
        return;
    m_tasks.start(loadFeatured(this, m_loader, *url, token, m_tasks.token()));
}

QCoro::Task<void> WashModel::loadFeatured(QPointer<WashModel> self, PaletteLoader loader, QUrl url, int64_t token,
                                          CancelToken cancel)
{
    std::optional<ArtworkPalette> palette;
    try {
        palette = co_await loader(std::move(url), cancel);
    } catch (...) {
        co_return; // a failed featured load is not retried until the featured artwork changes
    }
    if (!self || token != self->m_featuredGeneration)
        co_return;
    // An answer without a palette clears the previous featured colours, unlike an exception, which
    // leaves them.
    self->setFeaturedPalette(std::move(palette));
    self->updatePalette();
}

void WashModel::updatePalette()
{
    // With a cover set but no palette for it yet, the published palette is left alone. So when
    // playback starts from nothing, the featured colours stay until the cover's palette arrives,
    // even if the featured artwork changes meanwhile.
    if (m_cover) {
        if (m_coverPalette)
            setPalette(m_coverPalette);
        return;
    }
    setPalette(m_featuredPalette);
}

void WashModel::stop()
{
    for (const auto &connection : std::as_const(m_following))
        disconnect(connection);
    m_following.clear();
    // Raising both counters makes loads already running discard their answers; the loads
    // themselves are not cancelled here.
    ++m_generation;
    ++m_featuredGeneration;
}

void WashModel::setPalette(std::optional<ArtworkPalette> palette)
{
    if (palette == m_palette)
        return;
    m_palette = std::move(palette);
    emit paletteChanged();
}

void WashModel::setCoverPalette(std::optional<ArtworkPalette> palette)
{
    if (palette == m_coverPalette)
        return;
    m_coverPalette = std::move(palette);
    emit coverPaletteChanged();
}

void WashModel::setFeaturedPalette(std::optional<ArtworkPalette> palette)
{
    if (palette == m_featuredPalette)
        return;
    m_featuredPalette = std::move(palette);
    emit featuredPaletteChanged();
}

} // namespace ostrel
