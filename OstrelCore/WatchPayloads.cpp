// The JSON forms of the watch payloads whose members have read defaults.
#include "OstrelCore/WatchContext.h"
#include "OstrelCore/WatchStatus.h"

namespace ostrel {

namespace {

// A copy of in with member set to fallback when it is missing or null.
Json withDefault(const Json &in, const char *member, Json fallback)
{
    if (!in.is_object())
        json_detail::typeMismatch("an object", in);
    Json copy = in;
    const auto found = copy.find(member);
    if (found == copy.end() || found->is_null())
        copy[member] = std::move(fallback);
    return copy;
}

} // namespace

Json JsonCodec<WatchContext>::write(const WatchContext &value)
{
    return json_detail::writeRecord(value);
}

WatchContext JsonCodec<WatchContext>::read(const Json &in)
{
    return json_detail::readRecord<WatchContext>(withDefault(in, "revision", 0));
}

Json JsonCodec<WatchStatus>::write(const WatchStatus &value)
{
    return json_detail::writeRecord(value);
}

WatchStatus JsonCodec<WatchStatus>::read(const Json &in)
{
    return json_detail::readRecord<WatchStatus>(withDefault(in, "playlistStarts", Json::array()));
}

std::vector<PlaylistStart> WatchStatus::startsIfApplied(int64_t generation) const
{
    if (appliedGeneration && *appliedGeneration == generation)
        return playlistStarts;
    return {};
}

} // namespace ostrel
