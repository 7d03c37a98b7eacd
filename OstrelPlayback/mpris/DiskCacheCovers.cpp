/*
 * Answers cover requests from the artwork cache: bytes through its own lookup, files by computing
 * the cache's file name and checking the disk.
 */
#include "OstrelPlayback/mpris/DiskCacheCovers.h"

#include <QDir>
#include <QFileInfo>

namespace ostrel {

QCoro::Task<QByteArray> DiskCacheCovers::imageData(QUrl url)
{
    return m_cache.imageData(std::move(url));
}

std::optional<QUrl> DiskCacheCovers::imageFile(const QUrl &url) const
{
    const QString path = QDir(m_cache.directory()).filePath(ArtworkDiskCache::fileName(url));
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return QUrl::fromLocalFile(path);
}

} // namespace ostrel
