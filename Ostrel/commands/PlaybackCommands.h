#pragma once
// PlaybackCommands: the playback operations that requests from outside the window run on the signed-in
// session's player: the D-Bus commands of automation and the commands other devices send to this one
// when it is offered as a player. One operation per play-on command action (apart from askForState and
// playPlaylist, which the play-on host resolves itself) plus pause.
//
// SessionCommands is the one implementation. Every operation runs on the main thread; only setPlaying
// and setFavourite fail, by throwing IntentFailure; the others always finish normally. Holders keep
// the layer by shared pointer and may outlive the session: a dropped session's layer does nothing
// harmful, since its Player is shut down.
#include "OstrelCore/home/PlayContext.h"
#include "OstrelCore/home/RadioSource.h"
#include "OstrelCore/link/QueueHandoff.h"
#include "OstrelCore/playback/RepeatMode.h"
#include "OstrelCore/values/Track.h"

#include <QCoro/QCoroTask>
#include <QUuid>

#include <optional>
#include <vector>

namespace ostrel {

class PlaybackCommands {
public:
    virtual ~PlaybackCommands() = default;

    virtual QCoro::Task<void> setPlaying(bool playing) = 0;
    virtual QCoro::Task<void> pause() = 0;
    virtual QCoro::Task<void> next() = 0;
    virtual QCoro::Task<void> previous() = 0;
    virtual QCoro::Task<void> setFavourite(bool on) = 0;
    virtual QCoro::Task<void> setShuffle(bool on) = 0;
    virtual QCoro::Task<void> setRepeat(RepeatMode mode) = 0;
    virtual QCoro::Task<void> skipTo(QUuid token) = 0;
    virtual QCoro::Task<void> seek(double seconds) = 0;
    virtual QCoro::Task<void> play(std::vector<Track> tracks, std::optional<PlayContext> context, bool shuffled,
                                   int64_t startIndex) = 0;
    virtual QCoro::Task<void> playNext(std::vector<Track> tracks) = 0;
    virtual QCoro::Task<void> addToQueue(std::vector<Track> tracks) = 0;
    virtual QCoro::Task<void> move(std::vector<QUuid> tokens, std::optional<QUuid> after) = 0;
    virtual QCoro::Task<void> remove(std::vector<QUuid> tokens) = 0;
    virtual QCoro::Task<void> clearUpcoming() = 0;
    virtual QCoro::Task<void> startRadio(RadioSource source, std::optional<PlayContext> context) = 0;
    virtual QCoro::Task<void> takeOver(QueueHandoff handoff) = 0;
    virtual QCoro::Task<void> handBack() = 0;
    virtual QCoro::Task<void> setSpeakerMode(bool on) = 0;
};

} // namespace ostrel
