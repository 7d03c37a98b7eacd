// The JSON forms of the watch payloads whose members have read defaults.
#include "OstrelCore/watch/WatchContext.h"
#include "OstrelCore/watch/WatchPayload.h"
#include "OstrelCore/watch/WatchStatus.h"

namespace ostrel {

Json JsonCodec<WatchContext>::write(const WatchContext &value)
{
    return json_detail::writeRecord(value);
}

WatchContext JsonCodec<WatchContext>::read(const Json &in)
{
    // The default goes into a copy before the record is read, so a payload without a revision
    // still decodes.
    return json_detail::readRecord<WatchContext>(withMemberDefault(in, "revision", 0));
}

Json JsonCodec<WatchStatus>::write(const WatchStatus &value)
{
    return json_detail::writeRecord(value);
}

WatchStatus JsonCodec<WatchStatus>::read(const Json &in)
{
    return json_detail::readRecord<WatchStatus>(withMemberDefault(in, "playlistStarts", Json::array()));
}

std::vector<PlaylistStart> WatchStatus::startsIfApplied(int64_t generation) const
{
    // Starts are returned only when the applied generation equals the one asked for: with 3
    // applied, asking for 4 gives an empty list, as does having none applied.
    if (appliedGeneration && *appliedGeneration == generation)
        return playlistStarts;
    return {};
}

} // namespace ostrel
