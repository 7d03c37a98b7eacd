// Playback: playback plans, download requests and the universal audio request behind both.
#include "OstrelCore/json/UuidText.h"
#include "OstrelJellyfin/JellyfinPlaybackRules.h"
#include "OstrelJellyfin/JellyfinRequests.h"
#include "OstrelJellyfin/JellyfinServer.h"
#include "OstrelJellyfin/JellyfinStaticSource.h"
#include "OstrelJellyfin/JellyfinTranscodeSource.h"

#include <QUuid>

#include <cmath>

namespace ostrel {

namespace jellyfin {

// Bit rates are counted in bits per second here: 256 kbps becomes 256000.
AudioFormat transcodedFormat(int64_t kbps)
{
    return AudioFormat::make("aac", "mp4", std::nullopt, std::nullopt, kbps * 1000, false);
}

// Grows with the track from a floor of 30 seconds, which holds up to 500 seconds of music (10 +
// 0.04 * 500 = 30). A 200-second track gets 30 seconds and a 1800-second one 82. A missing, zero,
// negative or NaN duration counts as 0 and gets the floor.
std::chrono::milliseconds transcodeTimeout(std::optional<double> durationSeconds)
{
    const double duration = durationSeconds && *durationSeconds > 0 ? *durationSeconds : 0.0; // NaN fails "> 0"
    const double seconds = std::max(30.0, 10.0 + 0.04 * duration);
    // A duration so long that the time-out leaves the range of milliseconds waits about a year.
    const double milliseconds = std::min(seconds * 1000.0, 3.0e10);
    // Rounded only after the cap, as llround has no defined result for values beyond its range,
    // infinity included.
    return std::chrono::milliseconds(std::llround(milliseconds));
}

// Builds the request for both playbackPlan and downloadRequest. The decision is returned with it,
// so callers branch on what was really asked for, not on the quality they passed.
UniversalRequest universalRequest(const JellyfinClient &client, const Track &track, Quality quality,
                                  PlaybackDevice device, const std::string &userID,
                                  const std::optional<std::string> &sessionID)
{
    Delivery decision = delivery(quality, device, track.format());
    // The stored-file branch below reads the container without checking it, so an asStored
    // decision must not get there without one. This relies on delivery giving a bit rate for an
    // unknown format.
    const bool hasContainer = track.format() && track.format()->container;
    if (decision.kind() == Delivery::Kind::asStored && !hasContainer)
        decision = delivery(quality, device, std::nullopt); // transcoded like a file of unknown format

    QueryItems query{item("userId", userID), item("deviceId", client.deviceID)};
    if (sessionID)
        query.push_back(item("playSessionId", *sessionID));
    AudioFormat delivered;
    if (const auto kbps = decision.kbps()) {
        // Sent as both the target and the upper limit: 192 kbps puts "192000" in both items.
        const std::string bitsPerSecond = std::to_string(*kbps * 1000);
        query.push_back(item("transcodingContainer", "mp4"));
        query.push_back(item("transcodingProtocol", "http"));
        query.push_back(item("audioCodec", "aac"));
        query.push_back(item("audioBitRate", bitsPerSecond));
        query.push_back(item("maxStreamingBitrate", bitsPerSecond));
        delivered = transcodedFormat(*kbps);
    } else {
        query.push_back(item("container", *track.format()->container));
        delivered = *track.format();
    }

    HttpRequest request = client.makeRequest(
        "GET", endpointPath({"Audio", rawPathSegment(track.id()).constData(), "universal"}), query, std::nullopt, true);
    // Replaces the value of an Accept header already present and adds none. HTTP header names
    // ignore case, hence the comparison.
    for (auto &field : request.headers)
        if (field.first.compare("Accept", Qt::CaseInsensitive) == 0)
            field.second = "*/*";
    return UniversalRequest{std::move(request), std::move(delivered), std::move(decision)};
}

} // namespace jellyfin

using namespace jellyfin;

QCoro::Task<PlaybackPlan> JellyfinServer::playbackPlan(Track track, Quality quality, CancelToken token)
{
    const JellyfinClientPtr client = m_client;
    const std::string userID = client->requireUserID();
    // One new id per plan, sent in the request and kept in the plan, so that both name the same
    // session.
    const std::string sessionID = uuidText(QUuid::createUuid());
    UniversalRequest universal = universalRequest(*client, track, quality, PlaybackDevice::phone, userID, sessionID);

    // The source starts as null and is filled by whichever branch runs. Delivered and stored
    // format are kept side by side, as they differ when transcoding.
    PlaybackPlan plan{track.id(), universal.delivered, track.format(), PlayMethod::asStored, sessionID, nullptr};
    if (universal.delivery.kind() == Delivery::Kind::asStored) {
        universal.request.idleTimeout = storedFileTimeout;
        // Probed before the request is moved into the source below; the time-out is set earlier
        // still, so the probe uses it too.
        const int64_t length =
            co_await JellyfinStaticSource::probeLength(universal.request, client->loaders.audioLoader, token);
        plan.source = std::make_shared<JellyfinStaticSource>(std::move(universal.request), length,
                                                             track.format()->container, client->loaders.audioLoader);
    } else {
        universal.request.idleTimeout = transcodeTimeout(track.duration());
        plan.method = PlayMethod::transcode;
        plan.source =
            std::make_shared<JellyfinTranscodeSource>(std::move(universal.request), client->loaders.audioStreamLoader);
    }
    co_return plan;
}

// Sends nothing and awaits nothing, which is why the token has no name. No session id is passed,
// so the query has no playSessionId.
QCoro::Task<DownloadRequest> JellyfinServer::downloadRequest(Track track, Quality quality, PlaybackDevice device,
                                                             CancelToken)
{
    const JellyfinClientPtr client = m_client;
    const std::string userID = client->requireUserID();
    UniversalRequest universal = universalRequest(*client, track, quality, device, userID, std::nullopt);
    // Matches the transcodingContainer of universalRequest; a file delivered as stored gets its
    // own container instead.
    std::optional<std::string> containerHint = "mp4";
    if (universal.delivery.kind() == Delivery::Kind::asStored)
        containerHint = track.format() ? track.format()->container : std::nullopt;
    co_return DownloadRequest{std::move(universal.request), std::move(universal.delivered), std::move(containerHint)};
}

} // namespace ostrel
