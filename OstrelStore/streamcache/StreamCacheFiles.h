#pragma once
// StreamCacheFiles: the stream cache's published lookup map, the one part of the cache that code off the
// main thread reads (the audio side asks it, through a streamed item's local-copy request, whether the
// item's whole file has arrived).
//
// Threads: file() may be called from any thread. publish() is called by the StreamCache on the main
// thread; it replaces the whole map in one assignment under m_lock, so a reader sees either the old or
// the new map, never a map half-built. The lock is held only for that lookup or that assignment; the
// file-existence test runs after it is released.
#include "OstrelCore/playback/CacheKey.h"
#include "OstrelStore/ports/CachedFile.h"

#include <QUrl>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace ostrel {

class StreamCacheFiles final : public CachedFileLookup {
public:
    using Map = std::unordered_map<CacheKey, CachedFile>;

    // The key's file when the map names one and a file exists at its path; otherwise none. Never
    // changes the map (a file deleted behind the cache's back stays listed until the cache notices).
    std::optional<CachedFile> file(const CacheKey &key) const override;

    // Replaces the whole map.
    void publish(Map files);

    // How many keys the map names (whether or not their files still exist).
    std::size_t count() const;

private:
    mutable std::mutex m_lock;                                    // guards m_files (the pointer, not the map)
    std::shared_ptr<const Map> m_files = std::make_shared<Map>(); // never changed once published
};

} // namespace ostrel
