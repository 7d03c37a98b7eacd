#pragma once
// The pure rules behind JellyfinServer's playback side: the universal audio request of playback plans
// and downloads, session reports and played dates, instant-mix endpoints and lyrics. Exposed for
// tests; internal to OstrelJellyfin, callers use MusicServer.
#include "OstrelCore/playback/Quality.h"
#include "OstrelCore/values/Lyrics.h"
#include "OstrelJellyfin/JellyfinClient.h"
#include "OstrelServer/MusicServer.h"

#include <chrono>

namespace ostrel::jellyfin {

// --- Plans and stream requests (JellyfinPlayback.cpp) ------------------------------------------------

// The universal audio request for a track: GET /Audio/<id>/universal, "Accept: */*".
struct UniversalRequest {
    HttpRequest request;
    AudioFormat delivered;
    Delivery delivery;
};

// The decision: Quality's delivery rule, except that a file without a known container is transcoded
// as a file of unknown format is (AAC 256 for original and high, 192 for medium, 128 for low). Query items: userId, deviceId, playSessionId (only when
// given), then container (as stored) or transcodingContainer=mp4, transcodingProtocol=http,
// audioCodec=aac, audioBitRate and maxStreamingBitrate (kbps * 1000). Throws the builder's ServerError.
UniversalRequest universalRequest(const JellyfinClient &client, const Track &track, Quality quality,
                                  PlaybackDevice device, const std::string &userID,
                                  const std::optional<std::string> &sessionID);

// The AAC format a transcode at kbps delivers: codec aac, container mp4, bit rate kbps * 1000, lossy.
AudioFormat transcodedFormat(int64_t kbps);
// A transcode's idle time-out: max(30, 10 + 0.04 * duration) seconds; a missing, negative or NaN
// duration counts as 0.
std::chrono::milliseconds transcodeTimeout(std::optional<double> durationSeconds);
// The idle time-out of a stored file's reads and length probe: the client's bound of every request. A
// server that is slow to answer (not gone) still starts the track; the window says meanwhile that
// the server is slow.
inline constexpr std::chrono::milliseconds storedFileTimeout = JellyfinClient::requestTimeout;

// --- Session reports and user data (JellyfinReports.cpp) ---------------------------------------------

enum class SessionReportKind { start, progress, stopped };
// "/Sessions/Playing", "/Sessions/Playing/Progress", "/Sessions/Playing/Stopped".
QByteArray sessionReportPath(SessionReportKind kind);
// Seconds as 100 ns ticks, rounded half away from zero; negative or NaN positions give 0, positions
// beyond the 64-bit range give its largest value.
int64_t positionTicks(double seconds);
// The report body: ItemId, PlaySessionId, PositionTicks, PlayMethod, CanSeek, IsPaused, in this order.
std::string sessionReportBody(const PlaybackPlan &plan, double positionSeconds, bool paused);
// The date as "2024-03-05T18:20:00Z" (UTC, no fraction); none for a date QDateTime cannot hold.
std::optional<std::string> playedDateText(Date date);

// --- Instant mixes and lyrics (JellyfinMixes.cpp) -------------------------------------

// The path and extra query item of a seed's instant mix.
struct InstantMixEndpoint {
    QByteArray path;
    std::optional<QueryItem> extra;
};
InstantMixEndpoint instantMixEndpoint(const MixSeed &seed);
// The lyrics of an answer: lines with a text (start ticks as seconds), none when no line holds more
// than blanks (of any script) and tabs.
std::optional<Lyrics> makeLyrics(const Wire::LyricsResponse &response);

} // namespace ostrel::jellyfin
