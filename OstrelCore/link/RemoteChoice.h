#pragma once
// A remote player by device ID, or this device: the user's pick in the Play-on chooser, and the place
// where commands go now (RemoteTarget::Place).
#include <QUuid>

#include <optional>
#include <variant>

namespace ostrel {

class RemoteChoice {
public:
    struct Player {
        QUuid deviceID;
        bool operator==(const Player &) const = default;
    };
    struct ThisDevice {
        bool operator==(const ThisDevice &) const = default;
    };
    enum class Kind { player, thisDevice };

    static RemoteChoice player(QUuid deviceID) { return RemoteChoice{Player{deviceID}}; }
    static RemoteChoice thisDevice() { return RemoteChoice{ThisDevice{}}; }

    Kind kind() const { return static_cast<Kind>(value.index()); }
    // The chosen player's device ID; none for this device.
    std::optional<QUuid> playerID() const
    {
        if (const auto *p = std::get_if<Player>(&value))
            return p->deviceID;
        return std::nullopt;
    }

    std::variant<Player, ThisDevice> value = ThisDevice{};
    bool operator==(const RemoteChoice &) const = default;
};

} // namespace ostrel
