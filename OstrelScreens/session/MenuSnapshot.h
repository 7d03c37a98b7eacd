#pragma once
// MenuSnapshot: the ten facts the window's menus are built from, and which items they enable.
//
//   item (shortcut)                          enabled when
//   Settings…, Home…Settings, Search… (Ctrl+F)   a session
//   Now Playing (Ctrl+6)                         the page is open or a track is current
//   Play / Pause (Space)                     a track and not typing
//   Previous (Ctrl+Left)                            a current queue entry and not typing
//   Next (Ctrl+Right)                                a next item and not typing
//   Shuffle, Repeat, Next Repeat Mode,       a track
//   Favourite, Start Radio
// Only the three items whose keys are also editing keys yield to typing: while a text field is being
// edited, Space types a space and Ctrl+Left/Right move the insertion point.
#include "OstrelCore/playback/RepeatMode.h"

namespace ostrel {

class SessionModel;

struct MenuSnapshot {
    bool hasSession = false;
    bool hasTrack = false;
    bool isPlaying = false;
    bool canPrevious = false;
    bool canNext = false;
    bool isShuffled = false;
    RepeatMode repeatMode = RepeatMode::off;
    bool isFavourite = false;
    bool isNowPlayingOpen = false;
    bool isTyping = false;

    bool operator==(const MenuSnapshot &) const = default;

    // The snapshot of a session at this moment.
    static MenuSnapshot of(SessionModel &session);

    bool enablesSessionItems() const { return hasSession; }
    bool enablesNowPlaying() const { return isNowPlayingOpen || hasTrack; }
    bool enablesPlayPause() const { return hasTrack && !isTyping; }
    bool enablesPrevious() const { return canPrevious && !isTyping; }
    bool enablesNext() const { return canNext && !isTyping; }
    bool enablesTrackItems() const { return hasTrack; }
};

} // namespace ostrel
