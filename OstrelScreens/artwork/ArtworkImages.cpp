/*
 * Finds artwork images in memory first, then decodes them from bytes that come through the disk
 * cache. A wanted size is rounded to a bucket, and the bucket plus the image URL is the memory
 * key. The URL is always asked for at one fixed width, so every bucket of an artwork decodes from
 * the same address. Artwork without a URL gives no image.
 */
#include "OstrelScreens/artwork/ArtworkImages.h"

#include "OstrelPlatform/async/OwnerGuard.h"
#include "OstrelServer/MusicServer.h"
#include "OstrelStore/artwork/ArtworkDiskCache.h"

#include <algorithm>
#include <stdexcept>

namespace ostrel {

namespace {

std::optional<QUrl> imageURLOf(const MusicServer &server, const Artwork &artwork)
{
    return server.artworkRequest(artwork.item, artwork.tag, ArtworkImages::requestWidth);
}

// The bytes of the artwork's image through the disk cache. Parameters by value: nothing of the
// loader is touched after the await.
QCoro::Task<std::optional<QByteArray>> fetchBytes(std::shared_ptr<const MusicServer> server, ArtworkDiskCache *disk,
                                                  Artwork artwork, CancelToken token)
{
    const std::optional<QUrl> url = imageURLOf(*server, artwork);
    if (!url)
        co_return std::nullopt;
    QByteArray bytes = co_await disk->imageData(*url, token);
    co_return bytes;
}

DecodingArtworkLoader::ByteSource diskSource(std::shared_ptr<const MusicServer> server, ArtworkDiskCache *disk)
{
    if (!server || !disk)
        throw std::invalid_argument("ArtworkImages needs a server and a disk cache");
    // The lambda shares ownership of the server but holds the disk cache as a bare pointer, so the
    // cache must outlive every fetch.
    return [server = std::move(server), disk](Artwork artwork, CancelToken token) {
        return fetchBytes(server, disk, std::move(artwork), std::move(token));
    };
}

} // namespace

// The base is built before the members, so it gets a copy of setup.server; only then may m_server
// take it by move.
ArtworkImages::ArtworkImages(Setup setup, QObject *parent)
    : DecodingArtworkLoader(diskSource(setup.server, setup.disk), std::move(setup.decoder), parent),
      m_server(std::move(setup.server)), m_memory(setup.memory)
{}

// Picks the first bucket that is not smaller than the wanted size, which relies on buckets being
// in ascending order. Were they 100, 200 and 400, 150 would give 200, and 900 the last, 400.
int ArtworkImages::stepFor(int wantedPixels)
{
    const auto step = std::find_if(buckets.begin(), buckets.end(), [&](int each) { return each >= wantedPixels; });
    return step == buckets.end() ? buckets.back() : *step;
}

QString ArtworkImages::memoryKey(int step, const QUrl &url)
{
    return QString::number(step) + QLatin1Char('|') + url.toString(QUrl::FullyEncoded);
}

std::optional<QUrl> ArtworkImages::imageURL(const Artwork &artwork) const
{
    return imageURLOf(*m_server, artwork);
}

std::optional<QImage> ArtworkImages::cachedImage(const Artwork &artwork)
{
    const std::optional<QUrl> url = imageURL(artwork);
    if (!url)
        return std::nullopt;
    // Goes from the last bucket back, so the largest decoded copy wins.
    for (auto step = buckets.rbegin(); step != buckets.rend(); ++step) {
        if (auto image = m_memory.find(memoryKey(*step, *url)))
            return image;
    }
    return std::nullopt;
}

QCoro::Task<std::optional<QImage>> ArtworkImages::load(Artwork artwork, int pixelSize, CancelToken token)
{
    const std::optional<QUrl> url = imageURL(artwork);
    if (!url)
        co_return std::nullopt;
    const int step = stepFor(pixelSize);
    // Starts at the wanted step and goes up: a larger copy will do, a smaller one is passed over.
    for (auto larger = std::find(buckets.begin(), buckets.end(), step); larger != buckets.end(); ++larger) {
        if (auto image = m_memory.find(memoryKey(*larger, *url)))
            co_return image;
    }
    OwnerGuard guard(this, token);
    std::optional<QImage> image = co_await DecodingArtworkLoader::load(std::move(artwork), step, token);
    // The loader may be gone after the await, so this check comes before m_memory is touched.
    guard.check();
    // A missing image is not stored, so a later load tries again.
    if (image)
        m_memory.insert(memoryKey(step, *url), *image);
    co_return image;
}

QCoro::Task<std::optional<QImage>> ArtworkImages::cached(Artwork artwork, CancelToken)
{
    co_return cachedImage(artwork);
}

} // namespace ostrel
