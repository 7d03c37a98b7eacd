#pragma once
// SessionCore: the services of one signed-in account, without any screen: the Jellyfin client, the
// downloads, the outbox, the listening history, the home snapshots, the stream cache, the Player (with
// its covers from the process's artwork disk cache, when given), the watch-playlist model (given a
// watch link) and the library context with the account's one LibraryEdits, built in that order over
// what outlives every account
// (Shared); then, when asked, the command layer (startCommands) and the play-on session (startRemote).
// The application's AppModel builds one per applied account and adds the screens around it; a headless
// runner can use it alone.
//
// Lifecycle: made in one go (nothing awaits in the constructor). Teardown, in this order: stopRemote()
// (the play-on session stops and goes), stopCommands() (the command layer cancels what it runs and is
// dropped), shutdown(): the core's own tasks are cancelled first, then the MPRIS object goes, then
// Player.shutdown, OutboxStore.stop, DownloadStore.stop. A stopped core starts nothing more; holders of
// its Player, stores or commands (requests in flight) find them shut down. The destructor runs what
// was not run yet. Main thread only.
#include "Ostrel/commands/SessionCommands.h"
#include "Ostrel/remote/RemoteSession.h"
#include "OstrelCore/values/Account.h"
#include "OstrelPlatform/async/TaskScope.h"
#include "OstrelPlayback/Player.h"
#include "OstrelPlayback/mpris/MprisService.h"
#include "OstrelScreens/library/context/LibraryContext.h"
#include "OstrelScreens/watch/WatchPlaylistsModel.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ostrel {

class ArtworkDiskCache;
class AudioEngineControl;
class BackgroundDownloader;
class DownloadStore;
class HomeSnapshotStore;
class JellyfinServer;
class MusicServer;
class ListeningHistoryStore;
class NetworkMonitor;
class OfflineIndex;
class OutboxStore;
class SettingsStore;
class StreamCache;

// The account's own stores, made in the assembly's order over what all accounts share. Only the
// download store needs stopping (DownloadStore::stop) before it goes.
struct AccountStores {
    std::shared_ptr<DownloadStore> downloads;
    std::shared_ptr<OutboxStore> outbox;
    std::shared_ptr<ListeningHistoryStore> history;
    std::shared_ptr<HomeSnapshotStore> homeSnapshots;
    std::shared_ptr<StreamCache> streamCache;

    struct Shared {
        std::shared_ptr<OfflineIndex> index;
        BackgroundDownloader *downloader = nullptr;
        NetworkMonitor *network = nullptr;
        SettingsStore *defaults = nullptr;
        QString streamCacheDir;
    };
    static AccountStores make(const Account &account, const Shared &shared, std::shared_ptr<MusicServer> server,
                              const std::function<void(const ServerError &)> &onServerError);
};

class SessionCore {
public:
    using ServerErrorHandler = std::function<void(const ServerError &)>;

    // What every account's services share; all outlive the core.
    struct Shared {
        std::shared_ptr<SettingsStore> defaults;
        std::shared_ptr<OfflineIndex> index;
        BackgroundDownloader *downloader = nullptr;
        std::shared_ptr<NetworkMonitor> network;
        std::shared_ptr<AudioEngineControl> engine;
        QString streamCacheDir;
        // What the Jellyfin client tells the server about this device.
        std::string deviceID;
        std::string deviceName;
        std::string appVersion;
        // Where the Jellyfin client talks, when not at the account's own address (a developer tool's
        // --server); the account's stores keep the account's key either way.
        std::optional<QUrl> serverURL;
        // The system watches the Player takes (Player::Services); none in tests.
        std::function<std::shared_ptr<void>(Player::Services::RouteHandler)> watchRoute;
        std::function<std::shared_ptr<void>(std::function<void()>)> watchSleep;
        // Publishes the Player over MPRIS with these options; none: not published.
        std::optional<MprisService::Options> mpris;
        // The process's artwork disk cache: the Player's covers for the now-playing information (the
        // desktop's media controls show its files). None: no covers.
        ArtworkDiskCache *artwork = nullptr;
        // The watch link the account's watch-playlist model talks to; none: no watch model (a tool).
        WatchLinking *watchLink = nullptr;
    };

    // Builds the account's services in order. adjust, when given, may change the Player's services
    // last (a tool's observers, a wrapped outbox).
    SessionCore(const Account &account, const Shared &shared, ServerErrorHandler onServerError,
                const std::function<void(Player::Services &, SessionCore &)> &adjust = {});
    ~SessionCore();
    SessionCore(const SessionCore &) = delete;
    SessionCore &operator=(const SessionCore &) = delete;

    const Account &account() const { return m_account; }
    const std::string &key() const { return m_key; }
    const std::shared_ptr<JellyfinServer> &server() const { return m_server; }
    const std::shared_ptr<DownloadStore> &downloads() const { return m_stores.downloads; }
    const std::shared_ptr<OutboxStore> &outbox() const { return m_stores.outbox; }
    const std::shared_ptr<ListeningHistoryStore> &history() const { return m_stores.history; }
    const std::shared_ptr<HomeSnapshotStore> &homeSnapshots() const { return m_stores.homeSnapshots; }
    const std::shared_ptr<StreamCache> &streamCache() const { return m_stores.streamCache; }
    const std::shared_ptr<Player> &player() const { return m_player; }
    // The MPRIS bus name taken, when published.
    const std::optional<QString> &mprisName() const { return m_mprisName; }

    // The account's one edit state, shared by the library context, the commands and the play-on host.
    const std::shared_ptr<LibraryEdits> &edits() const { return m_library.edits; }
    const LibraryContext &library() const { return m_library; }
    // None without a watch link.
    const std::shared_ptr<WatchPlaylistsModel> &watchPlaylists() const { return m_watchPlaylists; }
    // The command layer and the play-on session; none until started, and after they stopped.
    const std::shared_ptr<SessionCommands> &commands() const { return m_commands; }
    RemoteSession *remoteSession() const { return m_remoteSession.get(); }

    // Builds the command layer over the Player, the edits and the library context.
    void startCommands(std::shared_ptr<RemoteSettingsModel> remoteSettings, std::function<void()> onTakenOver);
    // Builds the play-on session over the command layer and starts it (after startCommands).
    void startRemote(RemoteSettingsModel *settings, RemoteSession::Options options);
    void stopRemote();
    void stopCommands();

    // Starts a send pass of the outbox (joined with a running one).
    void sendOutbox();
    // Starts the activation sync of the downloads (joins a running pass, asks for no further one).
    void syncDownloads();

    void shutdown();
    bool isShutDown() const { return m_shutDown; }

private:
    Account m_account;
    std::string m_key;
    std::shared_ptr<JellyfinServer> m_server;
    AccountStores m_stores;
    std::shared_ptr<Player> m_player;
    std::shared_ptr<WatchPlaylistsModel> m_watchPlaylists;
    LibraryContext m_library;
    std::shared_ptr<SessionCommands> m_commands;
    std::unique_ptr<RemoteSession> m_remoteSession;
    std::shared_ptr<SettingsStore> m_defaults;
    ServerErrorHandler m_onServerError;
    std::unique_ptr<MprisService> m_mpris;
    std::optional<QString> m_mprisName;
    bool m_shutDown = false;
    TaskScope m_tasks; // last: closed before anything its tasks use goes
};

} // namespace ostrel
