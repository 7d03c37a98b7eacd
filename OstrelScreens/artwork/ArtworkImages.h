#pragma once
// ArtworkImages: the session's artwork loader. It turns an Artwork (an item and the server's image tag)
// into a picture of about the size a view needs, and every cover, tile and artist photo of the window
// loads through it (the session puts it into OstrelEnvironment.artworkLoader).
//
// The server is always asked for the image at 600 pixels wide; its bytes come through the process's
// artwork disk cache (which downloads each address once and keeps the file). They are decoded on the
// worker pool (ImageDecoding) bounded by the size step of the request (ArtworkLoader::buckets: 120,
// 240, 360, 480, 600; the step of a wanted size is the smallest step not below it, 600 above that),
// and the picture is kept in an ArtworkMemoryCache under "<step>|<image address>".
//
// load(artwork, pixels): no address for the artwork gives none. Else the memory entries of the step and
// of every larger step, smallest first: the first one found is the answer (a larger picture serves a
// smaller view; a smaller one is never scaled up). Else the bytes from the disk cache, decoded at the
// step and kept. A failed download or undecodable bytes give none, and nothing is kept; a cancelled
// request (or one whose loader went away meanwhile) ends with CancellationError and keeps nothing.
// Two requests for one artwork and step that both miss decode twice; the second picture replaces the
// first.
//
// cachedImage(artwork): the largest step kept in memory, without waiting on the disk or the network,
// so a view shows a known picture in its first frame; cached() answers it for the views.
//
// Main thread only: the memory cache is touched there between awaits; only the decoding runs elsewhere.
// The setup must give a server and a disk cache (std::invalid_argument otherwise); the disk cache must
// outlive this object.
#include "OstrelScreens/artwork/ArtworkMemoryCache.h"
#include "OstrelUI/artwork/DecodingArtworkLoader.h"

#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace ostrel {

class ArtworkDiskCache;
class MusicServer;

class ArtworkImages : public DecodingArtworkLoader {
    Q_OBJECT

public:
    // The width the server is asked for, whatever the view's size.
    static constexpr int requestWidth = buckets.back();

    struct Setup {
        std::shared_ptr<const MusicServer> server; // builds the image addresses
        ArtworkDiskCache *disk = nullptr;          // the process's; outlives this object
        ArtworkMemoryCache::Limits memory = ArtworkMemoryCache::sessionLimits;
        ImageDecoding::Decoder decoder = ImageDecoding::decodeThumbnail;
    };

    explicit ArtworkImages(Setup setup, QObject *parent = nullptr);

    // The size step of a view that wants `wantedPixels` pixels.
    static int stepFor(int wantedPixels);
    // The memory key of a picture decoded at `step` from the image at `url`.
    static QString memoryKey(int step, const QUrl &url);

    std::optional<QUrl> imageURL(const Artwork &artwork) const;
    std::optional<QImage> cachedImage(const Artwork &artwork);
    const ArtworkMemoryCache &memory() const { return m_memory; }

#ifndef Q_MOC_RUN
    QCoro::Task<std::optional<QImage>> load(Artwork artwork, int pixelSize, CancelToken token) override;
    bool hasCached() const override
    {
        return true;
    }
    QCoro::Task<std::optional<QImage>> cached(Artwork artwork, CancelToken token) override;
#endif

private:
    std::shared_ptr<const MusicServer> m_server;
    ArtworkMemoryCache m_memory;
};

} // namespace ostrel
