#pragma once
// PlaybackPlan: everything needed to play one track: how its bytes arrive (the stored file, or a
// transcode made by the server), the format the engine will receive, the play session id that
// every play report for this plan quotes, and the source the engine reads.
#include "OstrelCore/json/Json.h"
#include "OstrelCore/playback/AudioSource.h"
#include "OstrelCore/values/AudioFormat.h"
#include "OstrelCore/values/ItemID.h"

#include <memory>
#include <optional>
#include <string>

namespace ostrel {

// asStored: the stored file is played unchanged; transcode: the server converts it.
enum class PlayMethod { asStored, transcode };
constexpr auto enumTable(PlayMethod)
{
    return makeEnumTable<PlayMethod>({{PlayMethod::asStored, "asStored"}, {PlayMethod::transcode, "transcode"}});
}

struct PlaybackPlan {
    ItemID item{};
    AudioFormat delivered{};
    std::optional<AudioFormat> stored{};
    PlayMethod method = PlayMethod::asStored;
    std::string sessionID{};             // new for every plan
    std::shared_ptr<AudioSource> source; // shared with the engine item that reads it
};

} // namespace ostrel
