#pragma once
// StreamCacheControl: what the player asks of the stream cache: the table of finished files (read
// from any thread, also by the engine through a streamed item's local-copy lookup), the revision that
// changes whenever that table changes, the prefetch window, and stopping at teardown. The stream
// cache implements it; the player's tests use a fake.
//
// Contract:
//   - Main thread for everything but CachedFileLookup::file, which any thread may call.
//   - files() is the same object for the cache's whole life; a caller may keep it after the cache
//     is gone (the lookup then finds nothing new).
//   - revision() rises (and revisionChanged is emitted) each time the set of cached files changes.
//   - setWindow(targets, pinned): fetch the targets in order, keep what the targets and the pinned
//     keys name, evict the rest. After stop(), setWindow does nothing.
//   - stop(clearing): cancels the fetch and empties the window; clearing also deletes every cached
//     file and the index.
// Qt's headers first: moc reads the standard library's C++20 headers only after them.
#include <QObject>

#include "OstrelCore/playback/CacheKey.h"
#include "OstrelCore/playback/CacheTarget.h"
#include "OstrelCore/values/AudioFormat.h"
#include "OstrelStore/ports/CachedFile.h"

#include <QUrl>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace ostrel {

class StreamCacheControl : public QObject {
    Q_OBJECT
public:
    explicit StreamCacheControl(QObject *parent = nullptr) : QObject(parent) {}
    ~StreamCacheControl() override = default;

    virtual std::shared_ptr<const CachedFileLookup> files() const = 0;
    virtual int64_t revision() const = 0;
    // pinned: the keys the engine holds or has just played (no repeats, in no particular order).
    virtual void setWindow(std::vector<CacheTarget> targets, std::vector<CacheKey> pinned) = 0;
    virtual void stop(bool clearing) = 0;

Q_SIGNALS:
    void revisionChanged();
};

} // namespace ostrel
