#pragma once
// AudioDelivery: how a track's audio reaches the player (a playback plan with a ready source) and
// the downloader (a download request). A slice of MusicServer; the contract of MusicServer.h holds for
// every operation.
#include "OstrelCore/playback/Quality.h"
#include "OstrelCore/values/Track.h"
#include "OstrelPlatform/async/Cancellation.h"
#include "OstrelServer/DownloadRequest.h"
#include "OstrelServer/PlaybackPlan.h"

#include <QCoro/QCoroTask>

namespace ostrel {

class AudioDelivery {
public:
    virtual ~AudioDelivery() = default;

    // How to play the track at the quality, with a ready source and a new play session id.
    virtual QCoro::Task<PlaybackPlan> playbackPlan(Track track, Quality quality, CancelToken token = {}) = 0;
    // How to download the track for the device at the quality; sends nothing.
    virtual QCoro::Task<DownloadRequest> downloadRequest(Track track, Quality quality, PlaybackDevice device,
                                                         CancelToken token = {}) = 0;
};

} // namespace ostrel
