#pragma once
// PlayerCommand: one play-on command from a controller to a player: the protocol version, one of twenty
// actions, and the moment it was made. A player runs only commands of remoteProtocolVersion that are not
// older than RemoteTiming::commandMaxAge (isCommandStale); decoding accepts any version and date.
//
// JSON: {"version": integer, "action": the action, "sentAt": date}, all required.
// An action is an object with exactly one member named after its case, holding an object with the
// payload: "_0" for an unlabelled value, labels otherwise, an empty object for the five cases without
// payload (whose content is ignored on reading). Optional payload members are written only when
// present and read as absent when missing or null. Reading fails with "Invalid number of keys found,
// expected one." unless exactly one case name is present; other members are ignored.
// Hashing numbers the cases 0 to 19 in declaration order, then feeds the payload.
#include "OstrelCore/home/PlayContext.h"
#include "OstrelCore/home/RadioSource.h"
#include "OstrelCore/json/Json.h"
#include "OstrelCore/link/QueueHandoff.h"
#include "OstrelCore/link/RemoteTiming.h"
#include "OstrelCore/playback/RepeatMode.h"
#include "OstrelCore/values/Date.h"
#include "OstrelCore/values/ItemID.h"
#include "OstrelCore/values/Track.h"

#include <QUuid>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ostrel {

struct PlayerCommand {
    struct Action {
        // Play (true) or pause (false). (No member initialiser: the first case must be default-constructible
        // while Action is still incomplete, which g++ refuses for nested types with initialisers.)
        struct SetPlaying {
            bool _0;
            bool operator==(const SetPlaying &) const = default;
            static constexpr auto fields() { return std::tuple{jsonField("_0", &SetPlaying::_0)}; }
        };
        struct Next {
            bool operator==(const Next &) const = default;
            static constexpr auto fields() { return std::tuple{}; }
        };
        // As the player's own previous: restart past 3 s, else the previous entry.
        struct Previous {
            bool operator==(const Previous &) const = default;
            static constexpr auto fields() { return std::tuple{}; }
        };
        struct SetFavourite {
            bool _0 = false;
            bool operator==(const SetFavourite &) const = default;
            static constexpr auto fields() { return std::tuple{jsonField("_0", &SetFavourite::_0)}; }
        };
        struct SetShuffle {
            bool _0 = false;
            bool operator==(const SetShuffle &) const = default;
            static constexpr auto fields() { return std::tuple{jsonField("_0", &SetShuffle::_0)}; }
        };
        struct SetRepeat {
            RepeatMode _0 = RepeatMode::off;
            bool operator==(const SetRepeat &) const = default;
            static constexpr auto fields() { return std::tuple{jsonField("_0", &SetRepeat::_0)}; }
        };
        // Fetch the playlist's entries and play them, from the track `startAt` when given.
        struct PlayPlaylist {
            ItemID id;
            std::string name;
            bool shuffled = false;
            std::optional<ItemID> startAt;
            bool operator==(const PlayPlaylist &) const = default;
            static constexpr auto fields()
            {
                return std::tuple{jsonField("id", &PlayPlaylist::id), jsonField("name", &PlayPlaylist::name),
                                  jsonField("shuffled", &PlayPlaylist::shuffled),
                                  jsonField("startAt", &PlayPlaylist::startAt)};
            }
        };
        // Make the entry with this token current (a queue or autoplay-preview entry).
        struct SkipTo {
            QUuid token;
            bool operator==(const SkipTo &) const = default;
            static constexpr auto fields() { return std::tuple{jsonField("token", &SkipTo::token)}; }
        };
        struct Seek {
            double to = 0; // seconds
            bool operator==(const Seek &) const = default;
            static constexpr auto fields() { return std::tuple{jsonField("to", &Seek::to)}; }
        };
        // Replace the queue with these tracks and play from startIndex.
        struct Play {
            std::vector<Track> tracks;
            std::optional<PlayContext> context;
            bool shuffled = false;
            int64_t startIndex = 0;
            bool operator==(const Play &) const = default;
            static constexpr auto fields()
            {
                return std::tuple{jsonField("tracks", &Play::tracks), jsonField("context", &Play::context),
                                  jsonField("shuffled", &Play::shuffled), jsonField("startIndex", &Play::startIndex)};
            }
        };
        struct PlayNext {
            std::vector<Track> _0;
            bool operator==(const PlayNext &) const = default;
            static constexpr auto fields() { return std::tuple{jsonField("_0", &PlayNext::_0)}; }
        };
        struct AddToQueue {
            std::vector<Track> _0;
            bool operator==(const AddToQueue &) const = default;
            static constexpr auto fields() { return std::tuple{jsonField("_0", &AddToQueue::_0)}; }
        };
        // Move these upcoming entries, in queue order, after the upcoming entry `after` (or right after
        // the current entry when `after` is absent or names no upcoming entry).
        struct Move {
            std::vector<QUuid> tokens;
            std::optional<QUuid> after;
            bool operator==(const Move &) const = default;
            static constexpr auto fields()
            {
                return std::tuple{jsonField("tokens", &Move::tokens), jsonField("after", &Move::after)};
            }
        };
        struct Remove {
            std::vector<QUuid> tokens;
            bool operator==(const Remove &) const = default;
            static constexpr auto fields() { return std::tuple{jsonField("tokens", &Remove::tokens)}; }
        };
        struct ClearUpcoming {
            bool operator==(const ClearUpcoming &) const = default;
            static constexpr auto fields() { return std::tuple{}; }
        };
        struct StartRadio {
            RadioSource _0;
            std::optional<PlayContext> context;
            bool operator==(const StartRadio &) const = default;
            static constexpr auto fields()
            {
                return std::tuple{jsonField("_0", &StartRadio::_0), jsonField("context", &StartRadio::context)};
            }
        };
        struct TakeOver {
            QueueHandoff _0;
            bool operator==(const TakeOver &) const = default;
            static constexpr auto fields() { return std::tuple{jsonField("_0", &TakeOver::_0)}; }
        };
        // Stop here and empty the queue; the controller resumes it locally.
        struct HandBack {
            bool operator==(const HandBack &) const = default;
            static constexpr auto fields() { return std::tuple{}; }
        };
        // Change nothing; answer with the current state.
        struct AskForState {
            bool operator==(const AskForState &) const = default;
            static constexpr auto fields() { return std::tuple{}; }
        };
        struct SetSpeakerMode {
            bool _0 = false;
            bool operator==(const SetSpeakerMode &) const = default;
            static constexpr auto fields() { return std::tuple{jsonField("_0", &SetSpeakerMode::_0)}; }
        };

        enum class Kind {
            setPlaying,
            next,
            previous,
            setFavourite,
            setShuffle,
            setRepeat,
            playPlaylist,
            skipTo,
            seek,
            play,
            playNext,
            addToQueue,
            move,
            remove,
            clearUpcoming,
            startRadio,
            takeOver,
            handBack,
            askForState,
            setSpeakerMode,
        };
        static constexpr std::array caseNames{
            "setPlaying",    "next",       "previous", "setFavourite", "setShuffle",  "setRepeat",      "playPlaylist",
            "skipTo",        "seek",       "play",     "playNext",     "addToQueue",  "move",           "remove",
            "clearUpcoming", "startRadio", "takeOver", "handBack",     "askForState", "setSpeakerMode",
        };

        std::variant<SetPlaying, Next, Previous, SetFavourite, SetShuffle, SetRepeat, PlayPlaylist, SkipTo, Seek, Play,
                     PlayNext, AddToQueue, Move, Remove, ClearUpcoming, StartRadio, TakeOver, HandBack, AskForState,
                     SetSpeakerMode>
            value;
        Kind kind() const { return static_cast<Kind>(value.index()); }
        bool operator==(const Action &) const = default;
    };

    int64_t version = 0;
    Action action;
    Date sentAt;

    bool operator==(const PlayerCommand &) const = default;
    static constexpr auto fields()
    {
        return std::tuple{jsonField("version", &PlayerCommand::version), jsonField("action", &PlayerCommand::action),
                          jsonField("sentAt", &PlayerCommand::sentAt)};
    }
};

// Whether a command made at sentAt is too old to run at `now`: more than RemoteTiming::commandMaxAge
// seconds (a command exactly that old still runs).
bool isCommandStale(Date sentAt, Date now);

} // namespace ostrel
