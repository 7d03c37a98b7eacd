#pragma once
// WatchLinking: the link to a phone-and-watch companion as the screens ask it: whether a watch is
// paired and its application installed, the watch's last reported status, the account generation the
// watch should apply, and two requests (sync the picked playlists; a linked playlist changed). The
// screens offer no watch feature (on-watch toggles, the watch downloads segment, watch quality) while
// isPaired() is false. Main thread.
#include "OstrelCore/watch/WatchStatus.h"

#include <cstdint>
#include <optional>

namespace ostrel {

class WatchLinking {
public:
    virtual ~WatchLinking() = default;

    virtual std::optional<WatchStatus> status() const = 0;
    virtual bool isWatchAppInstalled() const = 0;
    virtual bool isPaired() const = 0;
    virtual int64_t accountGeneration() const = 0;
    virtual void sync() = 0;
    virtual void playlistsChanged() = 0;
};

} // namespace ostrel
