#pragma once
// RemotePlayerInfo: one found play-on player as offered for choosing; RemotePlayersUpdate: what the
// browser reports (the players of this account and protocol version other than this device, one per
// device ID, in the order of RemoteAnnouncement::matching, and whether browsing is refused).
#include "OstrelCore/json/Json.h"
#include "OstrelCore/link/RemoteReachability.h"

#include <QUuid>

#include <optional>
#include <string>
#include <vector>

namespace ostrel {

struct RemotePlayerInfo {
    std::string name;
    QUuid deviceID;
    // The browser reports every found player as reachable; the controller adds a chosen player that is
    // no longer listed with the reachability of its target.
    RemoteReachability reachability = RemoteReachability::reachable;
    // The browser leaves it absent; the controller fills in what it last set.
    std::optional<bool> speakerMode;

    bool operator==(const RemotePlayerInfo &) const = default;
    static constexpr auto fields()
    {
        return std::tuple{jsonField("name", &RemotePlayerInfo::name),
                          jsonField("deviceID", &RemotePlayerInfo::deviceID),
                          jsonField("reachability", &RemotePlayerInfo::reachability),
                          jsonField("speakerMode", &RemotePlayerInfo::speakerMode)};
    }
};

struct RemotePlayersUpdate {
    std::vector<RemotePlayerInfo> players;
    // True while the system refuses browsing the local network.
    bool accessDenied = false;

    bool operator==(const RemotePlayersUpdate &) const = default;
};

} // namespace ostrel
