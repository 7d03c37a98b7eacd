/*
 * Builds, compares, ages and serialises player states. The shared record reader and writer handle
 * the members listed in fields(), while the cover travels beside them as base64 text added and
 * read by hand.
 */
#include "OstrelCore/watch/RemoteState.h"

#include "OstrelCore/playback/ElapsedPosition.h"
#include "OstrelCore/watch/WatchPayload.h"

#include <algorithm>

namespace ostrel {

RemoteState RemoteState::idle(int64_t generation, Date at)
{
    RemoteState state;
    state.generation = generation;
    state.elapsedAt = at;
    state.sentAt = at;
    return state;
}

bool RemoteState::isAcceptable(const RemoteState &received, const std::optional<RemoteState> &held,
                               std::optional<int64_t> currentGeneration)
{
    if (!currentGeneration || received.generation != *currentGeneration)
        return false;
    // A held state from another generation must not block the new one, even when its sentAt is
    // later.
    if (!held || held->generation != *currentGeneration)
        return true;
    // Equal times accept, so a state with the same stamp still replaces the held one.
    return received.sentAt >= held->sentAt;
}

double RemoteState::position(Date at) const
{
    return ElapsedPosition{
        .elapsed = elapsed,
        .elapsedAt = elapsedAt,
        .isPlaying = isPlaying,
        .durationSeconds = track ? track->duration : std::nullopt,
    }
        .positionAt(at);
}

double remoteTimeLimit(std::optional<double> durationSeconds)
{
    // The negated comparison also catches NaN. A 200 s track gives 400 s, and a 4000 s track gives
    // 7200 s instead of 8000 s.
    if (!durationSeconds || !(*durationSeconds > 0))
        return 900;
    return std::min(*durationSeconds * 2, 7200.0);
}

Json JsonCodec<RemoteState>::write(const RemoteState &value)
{
    Json out = json_detail::writeRecord(value);
    if (value.cover)
        out["cover"] = value.cover->toBase64().toStdString();
    return out;
}

RemoteState JsonCodec<RemoteState>::read(const Json &in)
{
    RemoteState state = json_detail::readRecord<RemoteState>(withMemberDefault(in, "upNext", Json::array()));
    const auto cover = in.find("cover");
    if (cover != in.end() && !cover->is_null()) {
        state.cover = json_detail::withinMember("cover", [&] {
            const std::string &text = json_detail::readString(*cover);
            // Without the abort option Qt skips invalid characters, and damaged text would yield
            // wrong image bytes instead of an error.
            auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(text),
                                                          QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                json_detail::fail("Attempted to decode Base64 from invalid text.");
            return std::move(decoded.decoded);
        });
    }
    return state;
}

} // namespace ostrel
