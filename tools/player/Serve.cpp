#include "tools/player/Serve.h"

#include "Ostrel/commands/SessionCommands.h"
#include "Ostrel/remote/RemoteSession.h"
#include "Ostrel/session/RemoteSettingsModel.h"
#include "Ostrel/session/ServerLibraryEdits.h"
#include "OstrelCore/json/UuidText.h"
#include "OstrelPlayback/Player.h"

namespace ostrel::tool {

Serving::Serving(Player *player, const Account &account, std::shared_ptr<MusicServer> server,
                 std::shared_ptr<SettingsStore> settings, Options options)
    : m_player(player), m_print(options.print)
{
    m_settings = std::make_shared<RemoteSettingsModel>(settings);
    if (options.name)
        m_settings->setCustomName(options.name);
    m_settings->setAvailable(true);
    m_edits = std::make_shared<ServerLibraryEdits>(server, options.onServerError);
    m_commands = SessionCommands::create(SessionCommands::Services{
        .player = player,
        .server = server,
        .edits = m_edits,
        .library =
            LibraryContext{
                .server = server, .downloads = nullptr, .edits = m_edits, .onServerError = options.onServerError},
        .onServerError = options.onServerError,
        .remoteSettings = m_settings,
        .onTakenOver = {},
        .groupDefaults = settings,
        .clock = nullptr,
    });

    RemoteSession::Options sessionOptions;
    sessionOptions.host.server.listenAddress = options.address;
    m_session = std::make_unique<RemoteSession>(
        RemoteSession::Dependencies{
            .account = account,
            .server = server,
            .player = player,
            .commands = m_commands,
            .edits = m_edits.get(),
            .settings = m_settings.get(),
            .defaults = settings,
            .onServerError = options.onServerError,
        },
        std::move(sessionOptions));
    const auto print = options.print;
    QObject::connect(m_session.get(), &RemoteSession::attached, m_session.get(), [this, print] {
        RemotePlayerHost *host = m_session->host();
        m_player->beginBrowsing();
        print({{"type", "remote"},
               {"event", "attached"},
               {"device", uuidText(m_settings->deviceID())},
               {"name", host->playerName()},
               {"tag", m_session->accountTag()}});
        const auto listening = [print](uint16_t port) {
            print({{"type", "remote"}, {"event", "listening"}, {"port", port}});
        };
        // The first start may have happened while the host was being made.
        if (host->listener() && host->listener()->port() != 0)
            listening(host->listener()->port());
        QObject::connect(host, &RemotePlayerHost::listening, host, listening);
    });
    QObject::connect(player, &Player::remoteChanged, m_session.get(), [this] { printRemote(); });
    m_session->start();
}

void Serving::printRemote() const
{
    nlohmann::json players = nlohmann::json::array();
    for (const RemotePlayerInfo &info : m_player->remotePlayers())
        players.push_back({{"id", uuidText(info.deviceID)},
                           {"name", info.name},
                           {"reachable", info.reachability == RemoteReachability::reachable}});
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
    m_choices.start(m_player->choose(device ? RemoteChoice::player(*device) : RemoteChoice::thisDevice()));
}

Serving::~Serving()
{
    m_session->stop();
    m_session.reset();
    m_commands->shutdown();
}

} // namespace ostrel::tool
