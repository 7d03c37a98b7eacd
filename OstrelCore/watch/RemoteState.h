#pragma once
// RemoteState: a phone player's state as a watch shows it (watch payload "remoteState").
//
// JSON: "track" and "cover" (base64 text) written only when present and read as absent when missing or
// null; "upNext" always written, read as empty when missing or null; every other member required.
// Not hashable: `cover` is compared byte for byte by operator== but is left out of fields().
//
// Rules a receiver applies:
// - isAcceptable(received, held, currentGeneration): no current generation or another generation
//   rejects; no held state, or a held state of another generation, accepts; otherwise accepts when
//   the received state was sent at or after the held one.
// - position(at): elapsed plus the time since elapsedAt while playing (never negative time), 0 when
//   negative or not a number, capped by a known positive track duration.
#include "OstrelCore/json/Json.h"
#include "OstrelCore/playback/RepeatMode.h"
#include "OstrelCore/values/Date.h"
#include "OstrelCore/watch/RemoteTrack.h"

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <vector>

namespace ostrel {

struct RemoteState {
    static constexpr const char *key = "remoteState";

    int64_t generation = 0;
    std::optional<RemoteTrack> track;
    bool isPlaying = false;
    double elapsed = 0; // seconds at elapsedAt
    Date elapsedAt;
    bool shuffle = false;
    RepeatMode repeatMode = RepeatMode::off;
    bool isFavourite = false;
    bool canPrevious = false;
    bool canNext = false;
    Date sentAt;
    std::optional<QByteArray> cover; // encoded image bytes
    std::vector<RemoteQueueItem> upNext;

    // The state of a player with nothing loaded, at `at`.
    static RemoteState idle(int64_t generation, Date at);

    static bool isAcceptable(const RemoteState &received, const std::optional<RemoteState> &held,
                             std::optional<int64_t> currentGeneration);
    double position(Date at) const;

    bool operator==(const RemoteState &) const = default;
    // Every member but `cover`, which JsonCodec<RemoteState> writes and reads itself.
    static constexpr auto fields()
    {
        return std::tuple{
            jsonField("generation", &RemoteState::generation),   jsonField("track", &RemoteState::track),
            jsonField("isPlaying", &RemoteState::isPlaying),     jsonField("elapsed", &RemoteState::elapsed),
            jsonField("elapsedAt", &RemoteState::elapsedAt),     jsonField("shuffle", &RemoteState::shuffle),
            jsonField("repeatMode", &RemoteState::repeatMode),   jsonField("isFavourite", &RemoteState::isFavourite),
            jsonField("canPrevious", &RemoteState::canPrevious), jsonField("canNext", &RemoteState::canNext),
            jsonField("sentAt", &RemoteState::sentAt),           jsonField("upNext", &RemoteState::upNext)};
    }
};

template <>
struct JsonCodec<RemoteState> {
    static Json write(const RemoteState &value);
    static RemoteState read(const Json &in);
};

// How long a watch waits for a track of this duration: 900 s when the duration is absent, zero or
// negative; otherwise twice the duration, at most 7200 s.
double remoteTimeLimit(std::optional<double> durationSeconds);

} // namespace ostrel
