#pragma once
// PlayReports: what the player and the play outbox tell the server about listening: session reports
// of a playback plan, and the user's played marks. A slice of MusicServer; the contract of
// MusicServer.h holds for every operation.
#include "OstrelCore/values/Date.h"
#include "OstrelCore/values/ItemID.h"
#include "OstrelPlatform/async/Cancellation.h"
#include "OstrelServer/PlaybackPlan.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace ostrel {

class PlayReports {
public:
    virtual ~PlayReports() = default;

    // Playback of the plan started at positionSeconds.
    virtual QCoro::Task<void> reportPlaybackStart(PlaybackPlan plan, double positionSeconds,
                                                  CancelToken token = {}) = 0;
    // The plan's position and whether playback is paused.
    virtual QCoro::Task<void> reportPlaybackProgress(PlaybackPlan plan, double positionSeconds, bool paused,
                                                     CancelToken token = {}) = 0;
    // Playback of the plan stopped at positionSeconds.
    virtual QCoro::Task<void> reportPlaybackStopped(PlaybackPlan plan, double positionSeconds,
                                                    CancelToken token = {}) = 0;
    // When the user last played the item; absent when never. notFound when the item is gone.
    virtual QCoro::Task<std::optional<Date>> lastPlayedDate(ItemID item, CancelToken token = {}) = 0;
    // Records a play of the item at the date.
    virtual QCoro::Task<void> markPlayed(ItemID item, Date date, CancelToken token = {}) = 0;
};

} // namespace ostrel
