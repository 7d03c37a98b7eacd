/*
 * Runs the core's command layer and play-on session for the lifetime of a Serving object and
 * reports on them as JSON lines. The constructor prepares the settings, starts the command layer
 * and then the session; attached() and printRemote() answer signals from then on, and choose()
 * passes a target to the Player. The destructor stops the two in reverse order.
 */
#include "tools/player/Serve.h"

#include "Ostrel/remote/RemoteSession.h"
#include "Ostrel/session/SessionCore.h"
#include "OstrelCore/json/UuidText.h"
#include "OstrelPlayback/Player.h"
#include "OstrelScreens/settings/RemoteSettingsModel.h"

namespace ostrel::tool {

Serving::Serving(SessionCore &core, std::shared_ptr<SettingsStore> settings, Options options)
    : m_core(core), m_player(core.player().get()), m_print(std::move(options.print))
{
    m_settings = std::make_shared<RemoteSettingsModel>(std::move(settings));
    // Without a name the settings keep the one they already hold.
    if (options.name)
        m_settings->setCustomName(options.name);
    // Switched on before startRemote, which receives these same settings.
    m_settings->setAvailable(true);
    m_core.startCommands(m_settings, {});

    RemoteSession::Options sessionOptions;
    sessionOptions.host.server.listenAddress = options.address;
    m_core.startRemote(m_settings.get(), std::move(sessionOptions));
    RemoteSession *session = m_core.remoteSession();
    QObject::connect(session, &RemoteSession::attached, session, [this] { attached(); });
    if (session->host()) // attached before the connection was made
        attached();
    QObject::connect(m_player, &Player::remoteChanged, session, [this] { printRemote(); });
}

void Serving::attached()
{
    RemoteSession *session = m_core.remoteSession();
    RemotePlayerHost *host = session->host();
    m_player->beginBrowsing();
    m_print({{"type", "remote"},
             {"event", "attached"},
             {"device", uuidText(m_settings->deviceID())},
             {"name", host->playerName()},
             {"tag", session->accountTag()}});
    // Captures a copy of the print function instead of this, because the connection below lives as
    // long as the host, not as long as this object.
    const auto listening = [print = m_print](uint16_t port) {
        print({{"type", "remote"}, {"event", "listening"}, {"port", port}});
    };
    // The first start may have happened while the host was being made.
    if (host->listener() && host->listener()->port() != 0)
        listening(host->listener()->port());
    QObject::connect(host, &RemotePlayerHost::listening, host, listening);
}

void Serving::printRemote() const
{
    nlohmann::json players = nlohmann::json::array();
    for (const RemotePlayerInfo &info : m_player->remotePlayers())
        players.push_back({{"id", uuidText(info.deviceID)},
                           {"name", info.name},
                           {"reachable", info.reachability == RemoteReachability::reachable}});
    // No player id gives a JSON null, so the key is present in each state line.
    const std::optional<QUuid> target = m_player->remoteTarget().place.playerID();
    m_print({{"type", "remote"},
             {"event", "state"},
             {"isRemote", m_player->isRemote()},
             {"target", target ? nlohmann::json(uuidText(*target)) : nlohmann::json()},
             {"pending", m_player->isRemotePending()},
             {"reachable", m_player->remoteReachability() == RemoteReachability::reachable},
             {"players", players}});
}

void Serving::choose(std::optional<QUuid> device)
{
    // The task runs in m_choices and choose returns without waiting for it; a resulting change is
    // printed when remoteChanged fires.
    m_choices.start(m_player->choose(device ? RemoteChoice::player(*device) : RemoteChoice::thisDevice()));
}

Serving::~Serving()
{
    m_core.stopRemote();
    m_core.stopCommands();
}

} // namespace ostrel::tool
