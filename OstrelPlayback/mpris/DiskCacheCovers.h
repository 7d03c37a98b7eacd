#pragma once
// DiskCacheCovers: the Player's cover images from the artwork disk cache. imageData is the cache's;
// imageFile is the cache's file of the address, which the desktop's media controls read (the cache
// writes a file only for bytes that are a whole image). Main thread only; the cache must outlive it.
#include "OstrelStore/artwork/ArtworkDiskCache.h"
#include "OstrelStore/ports/CoverImages.h"

namespace ostrel {

class DiskCacheCovers final : public CoverImages {
public:
    explicit DiskCacheCovers(ArtworkDiskCache &cache) : m_cache(cache) {}

    QCoro::Task<QByteArray> imageData(QUrl url) override;
    std::optional<QUrl> imageFile(const QUrl &url) const override;

private:
    ArtworkDiskCache &m_cache;
};

} // namespace ostrel
