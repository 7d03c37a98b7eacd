#pragma once
// CachedFile: one finished stream-cache file as the playback side sees it, and CachedFileLookup, the
// lock-guarded table of finished files that the stream cache publishes (StreamCacheFiles) and the
// player and the engine read from any thread.
#include "OstrelCore/playback/CacheKey.h"
#include "OstrelCore/values/AudioFormat.h"

#include <QUrl>

#include <optional>
#include <string>

namespace ostrel {

struct CachedFile {
    QUrl url{}; // a local file URL: the cache folder joined with the record's file name
    AudioFormat delivered{};
    std::optional<std::string> containerHint{};

    bool operator==(const CachedFile &) const = default;
};

// The lock-guarded table of finished files.
class CachedFileLookup {
public:
    virtual ~CachedFileLookup() = default;
    // The file of the key, only when it still exists on disk. Any thread.
    virtual std::optional<CachedFile> file(const CacheKey &key) const = 0;
};

} // namespace ostrel
