/*
 * Assembles one account's services and takes them down again. The constructor makes the server
 * client, then the stores over it, then the player over the stores, and after that the objects
 * around the player. The command layer and the remote session are added later, in that order,
 * because the second is built on the first. Stopping runs the other way, and once m_shutDown is
 * set the start, send and sync methods do nothing.
 */
#include "Ostrel/session/SessionCore.h"

#include "OstrelAudio/engine/AudioEngineControl.h"
#include "OstrelJellyfin/JellyfinServer.h"
#include "OstrelPlatform/settings/SettingsStore.h"
#include "OstrelPlayback/mpris/DiskCacheCovers.h"
#include "OstrelStore/downloads/BackgroundDownloader.h"
#include "OstrelStore/downloads/DownloadStore.h"
#include "OstrelStore/history/ListeningHistoryStore.h"
#include "OstrelStore/index/OfflineIndex.h"
#include "OstrelStore/network/NetworkMonitor.h"
#include "OstrelStore/outbox/OutboxStore.h"
#include "OstrelStore/streamcache/StreamCache.h"

namespace ostrel {

// The index, downloader, network and defaults are dereferenced here, so none of them may be null
// even though the struct's plain pointers start out that way. The server is copied into the first
// two stores and moved only into the last one that needs it.
AccountStores AccountStores::make(const Account &account, const Shared &shared, std::shared_ptr<MusicServer> server,
                                  const std::function<void(const ServerError &)> &onServerError)
{
    AccountStores stores;
    stores.downloads = std::make_shared<DownloadStore>(account, *shared.index, *shared.downloader, server,
                                                       *shared.network, *shared.defaults, onServerError);
    stores.outbox = std::make_shared<OutboxStore>(account, shared.index, server, *shared.network, onServerError);
    stores.history = std::make_shared<ListeningHistoryStore>(account, *shared.index);
    stores.homeSnapshots = std::make_shared<HomeSnapshotStore>(account, *shared.index);
    StreamCache::Setup cache;
    cache.directory = shared.streamCacheDir;
    cache.accountKey = account.key();
    cache.server = std::move(server);
    cache.onServerError = onServerError;
    stores.streamCache = std::make_shared<StreamCache>(std::move(cache));
    return stores;
}

SessionCore::SessionCore(const Account &account, const Shared &shared, ServerErrorHandler onServerError,
                         const std::function<void(Player::Services &, SessionCore &)> &adjust)
    : m_account(account), m_key(account.key()), m_defaults(shared.defaults), m_onServerError(onServerError)
{
    auto client = JellyfinServerOptions::forAccount(account);
    client.deviceID = shared.deviceID;
    client.deviceName = shared.deviceName;
    client.appVersion = shared.appVersion;
    if (shared.serverURL)
        client.serverURL = *shared.serverURL;
    m_server = std::make_shared<JellyfinServer>(std::move(client));

    // The designated fields turn the core's shared pointers into the plain ones the stores take,
    // so ownership of the network monitor and the settings stays with the caller and this core.
    m_stores = AccountStores::make(account,
                                   {.index = shared.index,
                                    .downloader = shared.downloader,
                                    .network = shared.network.get(),
                                    .defaults = shared.defaults.get(),
                                    .streamCacheDir = shared.streamCacheDir},
                                   m_server, onServerError);

    Player::Services services;
    services.engine = shared.engine;
    services.server = m_server;
    services.downloads = m_stores.downloads;
    services.streamCache = m_stores.streamCache;
    services.outbox = m_stores.outbox;
    services.history = m_stores.history;
    services.network = shared.network;
    services.defaults = shared.defaults;
    services.clock = [] { return Date::now(); };
    services.onServerError = onServerError;
    services.watchRoute = shared.watchRoute;
    services.watchSleep = shared.watchSleep;
    if (shared.artwork)
        services.artwork = std::make_shared<DiskCacheCovers>(*shared.artwork);
    // Runs while the core is only partly built: the server and the stores can be used, but
    // player() is still null and the library context is empty. It has to come before the services
    // are moved into the player, since later changes to them would reach nothing.
    if (adjust)
        adjust(services, *this);
    m_player = std::make_shared<Player>(std::move(services));

    if (shared.watchLink)
        m_watchPlaylists = std::make_shared<WatchPlaylistsModel>(WatchPlaylistsModel::Setup{
            .account = account,
            .server = m_server,
            .defaults = shared.defaults,
            .link = shared.watchLink,
            .onServerError = onServerError,
        });
    // Comes after the watch model because it takes a copy of that pointer, which is null when
    // there is no watch link.
    m_library = LibraryContext::make({
        .server = m_server,
        .player = m_player.get(),
        .downloads = std::make_shared<DownloadStoreLibrary>(m_stores.downloads, shared.network),
        .watch = m_watchPlaylists,
        .onServerError = onServerError,
    });

    if (shared.mpris) {
        m_mpris = std::make_unique<MprisService>(m_player.get(), *shared.mpris);
        m_mprisName = m_mpris->publish();
    }
}

SessionCore::~SessionCore()
{
    // Each of these returns at once when its part is already gone, so a core that was stopped by
    // hand, wholly or in part, is destroyed the same way.
    stopRemote();
    stopCommands();
    shutdown();
}

void SessionCore::startCommands(std::shared_ptr<RemoteSettingsModel> remoteSettings, std::function<void()> onTakenOver)
{
    // A second call while commands exist changes nothing, and its arguments are dropped. After
    // stopCommands alone a new layer can be built; after shutdown it can't.
    if (m_shutDown || m_commands)
        return;
    m_commands = SessionCommands::create({
        .player = m_player.get(),
        .server = m_server,
        .library = m_library,
        .onServerError = m_onServerError,
        .remoteSettings = std::move(remoteSettings),
        .onTakenOver = std::move(onTakenOver),
        .groupDefaults = m_defaults,
        .clock = nullptr,
    });
}

void SessionCore::startRemote(RemoteSettingsModel *settings, RemoteSession::Options options)
{
    // Without a command layer this returns silently, so startCommands has to be called first.
    if (m_shutDown || !m_commands || m_remoteSession)
        return;
    m_remoteSession = std::make_unique<RemoteSession>(
        RemoteSession::Dependencies{
            .account = m_account,
            .server = m_server,
            .player = m_player.get(),
            .commands = m_commands,
            .edits = m_library.edits.get(),
            .settings = settings,
            .defaults = m_defaults,
            .onServerError = m_onServerError,
        },
        std::move(options));
    // Started only once the member is set, so remoteSession() already answers with it while start
    // runs.
    m_remoteSession->start();
}

void SessionCore::stopRemote()
{
    if (!m_remoteSession)
        return;
    m_remoteSession->stop();
    m_remoteSession.reset();
}

void SessionCore::stopCommands()
{
    if (!m_commands)
        return;
    // Shut down explicitly because the pointer is shared: another holder may keep the object alive
    // after the reset.
    m_commands->shutdown();
    m_commands.reset();
}

void SessionCore::sendOutbox()
{
    if (!m_shutDown)
        m_tasks.start(m_stores.outbox->send());
}

void SessionCore::syncDownloads()
{
    if (!m_shutDown)
        m_tasks.start(m_stores.downloads->sync(true));
}

void SessionCore::shutdown()
{
    if (m_shutDown)
        return;
    // Set before the teardown steps, so a call back into shutdown, sendOutbox or syncDownloads
    // from one of them returns without effect.
    m_shutDown = true;
    m_tasks.close();
    // The MPRIS object was given a plain pointer to the player, so it goes before the player is
    // shut down.
    m_mpris.reset();
    m_mprisName.reset();
    m_player->shutdown();
    // The stores are stopped but not released, so the accessors still return valid pointers until
    // the core is destroyed.
    m_stores.outbox->stop();
    m_stores.downloads->stop();
}

} // namespace ostrel
