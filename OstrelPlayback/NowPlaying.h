#pragma once
// What the Player publishes for the desktop's media controls (the MPRIS object reads it), and the
// commands those controls send back.
#include <QUrl>
#include <QUuid>

#include <optional>
#include <string>

namespace ostrel {

// The now-playing information of the current entry.
struct NowPlayingInfo {
    QUuid entry; // the queue entry: the track's identity for the media controls
    std::string title;
    double elapsedSeconds = 0;
    double rate = 0; // 1 while playing, else 0 (a buffering engine counts as not playing)
    std::optional<std::string> artist;
    std::optional<std::string> albumTitle;
    std::optional<double> durationSeconds;
    std::optional<QUrl> cover; // the file of the cached cover, when it is the track's own

    bool operator==(const NowPlayingInfo &) const = default;
};

enum class NowPlayingState { stopped, playing, paused };

// A media key or a desktop media control, turned into what the Player does.
struct MediaCommand {
    enum class Kind { play, pause, togglePlayPause, next, previous, seek };
    Kind kind = Kind::play;
    double seconds = 0; // seek: the target position

    static MediaCommand seek(double seconds) { return {Kind::seek, seconds}; }
    bool operator==(const MediaCommand &) const = default;
};

} // namespace ostrel
