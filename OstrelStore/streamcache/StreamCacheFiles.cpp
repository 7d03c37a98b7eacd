/*
 * Answers lookups from a map that is swapped in whole, copying the entry out under the lock and
 * checking the disk afterwards.
 */
#include "OstrelStore/streamcache/StreamCacheFiles.h"

#include <QFileInfo>

namespace ostrel {

std::optional<CachedFile> StreamCacheFiles::file(const CacheKey &key) const
{
    std::optional<CachedFile> found;
    {
        std::lock_guard guard(m_lock);
        if (const auto entry = m_files->find(key); entry != m_files->end())
            found = entry->second;
    }
    if (!found || !QFileInfo(found->url.toLocalFile()).isFile())
        return std::nullopt;
    return found;
}

void StreamCacheFiles::publish(Map files)
{
    // Built before the lock is taken, so moving the map keeps no reader waiting.
    auto published = std::make_shared<const Map>(std::move(files));
    std::lock_guard guard(m_lock);
    m_files = std::move(published);
}

std::size_t StreamCacheFiles::count() const
{
    std::lock_guard guard(m_lock);
    return m_files->size();
}

} // namespace ostrel
