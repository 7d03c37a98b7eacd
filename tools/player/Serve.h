#pragma once
// The play-on part of ostrel-player --serve: the session core's command layer (SessionCommands with the
// server's library edits) over its Player, the play-on settings in the state folder's settings
// file with "Available as a player" switched on (and the name given, if any), and the play-on session
// that attaches the account: the host serving this process as a player and the controller side that
// `choose` uses.
//
// Prints {"type":"remote","event":"attached","device":ID,"name":N,"tag":T} once attached,
// {"type":"remote","event":"listening","port":P} whenever the host's listener starts, and on every change
// of the Player's play-on state {"type":"remote","event":"state","isRemote":B,"target":ID|null,
// "pending":B,"reachable":B,"players":[{"id":ID,"name":N,"reachable":B}]}. The found players are looked
// for all the time (as with the Play-on chooser open).
//
// Lifetime: made after the session core, destroyed before it. Main thread.
#include "OstrelPlatform/async/TaskScope.h"

#include <QHostAddress>
#include <QUuid>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ostrel {
class Player;
class RemoteSettingsModel;
class SessionCore;
class SettingsStore;
} // namespace ostrel

namespace ostrel::tool {

class Serving {
public:
    struct Options {
        std::optional<std::string> name;                   // the player name; the computer's when none
        QHostAddress address = QHostAddress::AnyIPv4;      // where the host listens
        std::function<void(const nlohmann::json &)> print; // one JSON line
    };

    // Starts the core's command layer and play-on session; settings: the state folder's settings.
    Serving(SessionCore &core, std::shared_ptr<SettingsStore> settings, Options options);
    // Stops the core's play-on session and command layer.
    ~Serving();

    Serving(const Serving &) = delete;
    Serving &operator=(const Serving &) = delete;

    // Makes the player with that device id (or this process, for none) the play target.
    void choose(std::optional<QUuid> device);

private:
    void attached();
    void printRemote() const;

    SessionCore &m_core;
    Player *m_player;
    std::function<void(const nlohmann::json &)> m_print;
    std::shared_ptr<RemoteSettingsModel> m_settings;
    TaskScope m_choices;
};

} // namespace ostrel::tool
