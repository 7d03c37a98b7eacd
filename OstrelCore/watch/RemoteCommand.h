#pragma once
// RemoteCommand: one instruction from a watch to the phone's player (watch payload "remoteCommand"): the
// link generation and one of nine actions, which share their names and JSON shapes with the like-named
// actions of PlayerCommand. JSON: {"generation": integer, "action": {"<case>": {payload}}}; reading an
// action needs exactly one case name ("Invalid number of keys found, expected one.").
#include "OstrelCore/json/Json.h"
#include "OstrelCore/link/PlayerCommand.h"

#include <array>
#include <cstdint>
#include <variant>

namespace ostrel {

struct RemoteCommand {
    static constexpr const char *key = "remoteCommand";

    struct Action {
        using SetPlaying = PlayerCommand::Action::SetPlaying;
        using Next = PlayerCommand::Action::Next;
        using Previous = PlayerCommand::Action::Previous;
        using SetFavourite = PlayerCommand::Action::SetFavourite;
        using SetShuffle = PlayerCommand::Action::SetShuffle;
        using SetRepeat = PlayerCommand::Action::SetRepeat;
        using PlayPlaylist = PlayerCommand::Action::PlayPlaylist;
        using SkipTo = PlayerCommand::Action::SkipTo;
        using AskForState = PlayerCommand::Action::AskForState;

        enum class Kind {
            setPlaying,
            next,
            previous,
            setFavourite,
            setShuffle,
            setRepeat,
            playPlaylist,
            skipTo,
            askForState
        };
        static constexpr std::array caseNames{"setPlaying", "next",         "previous", "setFavourite", "setShuffle",
                                              "setRepeat",  "playPlaylist", "skipTo",   "askForState"};

        std::variant<SetPlaying, Next, Previous, SetFavourite, SetShuffle, SetRepeat, PlayPlaylist, SkipTo, AskForState>
            value;
        Kind kind() const { return static_cast<Kind>(value.index()); }
        bool operator==(const Action &) const = default;
    };

    int64_t generation = 0;
    Action action;

    bool operator==(const RemoteCommand &) const = default;
    static constexpr auto fields()
    {
        return std::tuple{jsonField("generation", &RemoteCommand::generation),
                          jsonField("action", &RemoteCommand::action)};
    }
};

} // namespace ostrel
