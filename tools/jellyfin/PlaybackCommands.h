#pragma once
// The playback commands of ostrel-jellyfin (plans, audio bytes, lyrics, mixes, radio, play reports).
//
//   plan TRACK_ID [--quality original|high|medium|low]   the playback plan, as one JSON line
//   fetch TRACK_ID [--quality Q] --out FILE              the whole item read through its audio source,
//                                                        written whole (a file of the claimed length
//                                                        must fit on disk; a stream must end within
//                                                        a minute plus twice the track's duration)
//   lyrics TRACK_ID                                      the lyrics as JSON, or null
//   instant-mix ID [--kind track|album|artist|playlist|genre] [--limit N]   one track per line
//   radio STATION                                        library, deepCuts or favourites: one track per line
//   report start|progress|stop TRACK_ID [--position S]   sends a session report for a new plan
//   mark-played ID                                       marks a play of the item now
#include "OstrelCore/json/Json.h"
#include "OstrelJellyfin/JellyfinServer.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::tool {

// The work of command with its arguments (options included), or none when command is not one of
// these. A usage error is reported through usage, which does not return.
std::optional<std::function<QCoro::Task<void>()>>
playbackCommand(JellyfinServer &server, const std::string &command, const std::vector<std::string> &args,
                const std::function<void(const std::string &)> &usage);

// "a|b|c": the raw values of an enumeration, for usage lines and errors.
template <typename E>
std::string rawValueNames()
{
    std::string names;
    for (const E value : allCases<E>()) {
        if (!names.empty())
            names += '|';
        names += rawValue(value);
    }
    return names;
}

// Whether command is one of these.
bool isPlaybackCommand(const std::string &command);

// The usage lines of these commands, and the lines of their options with the values each allows.
const char *playbackUsage();
std::string playbackOptions();

} // namespace ostrel::tool
