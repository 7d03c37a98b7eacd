#pragma once
// AppModel: the composition root of the application, one per process. It builds what outlives every
// account (settings, account store, play-on settings, offline index, download queue, network monitor,
// watch link, menu state), applies the signed-in account (apply: tears the previous account's session
// down and builds the new one, in the order below) and follows the account store from then on.
//
// Start-up (constructor), in order: launch time recorded; settings ("defaults.json" in the config
// folder); account store over the keyring service; play-on settings; the offline index in the data
// folder, else in memory with temporary files, else std::runtime_error("The offline index could not be
// created.") (the entry prints it and exits with status 1); the download queue; the artwork disk
// cache of the process (in the cache folder; every session's covers and the Player's); the watch link; then
// the account held now is applied and every later change of the store's account is applied one
// event-loop turn after it (when the store has raised its generation). load() reads the keyring.
//
// apply(account): nothing when the account key (server URL "#" user id) is the one applied. Else the
// teardown: the now-playing feed; the shortcut watch; the play-on session; the commands (commands()
// becomes none, and the bridge is told whether an account follows and drops its command layer);
// Player.shutdown, OutboxStore.stop, DownloadStore.stop (SessionCore::shutdown, which
// cancels the session's tasks first); the session model's tearDown, then the session cleared (the
// menu state detached). Then, for an account: the audio engine (once per process, with the saved
// volume "ostrel.outputVolume" restored and followed), the SessionCore (client, downloads, outbox,
// history, home snapshots, stream cache, Player, the watch playlists, the library context with its
// edits), the SessionModel (attached to the menu state), the command layer (commands(), installed in the
// bridge), the play-on session
// (started), a refresh of the shortcut parameters (shortcutParametersChanged), then one more at each
// later change of the playlists' revision, the watch link's playlist-starts callback, and a send of
// the outbox and a sync of the downloads. apply never suspends.
//
// bridge() is where the automation commands reach the session: the process's one PlaybackBridge
// (Options::bridge, else one made here), told of every account change as above. load() tells it the
// launch found nobody signed in, so a command no longer waits for a session that will not come.
// commands() and signedIn() are the same state for the window: the current command layer (none while
// signed out) and whether an account is applied; commandsChanged() tells of both. A play-on take-over opens Now Playing of the session it was made for, and only while that
// session is still the current one.
//
// Server errors of a session's services reach the account store (unauthorized signs out) only while
// that very session is the applied one: a late error of a torn-down session is dropped.
// applicationBecameActive() (the window became active) sends the outbox, then syncs the downloads.
//
// quit(wait): the application's end, once its window has gone. The applied account's session is torn
// down as above (its Player sends the stop report of the item that played, after the reports made
// before it), then quit waits until the Player's reports have been answered or have failed, at most
// `wait`, on the event loop. A report still unanswered then is held in the outbox, which sends it at
// the next launch. From quit on, no account is applied any more (a keyring read or a sign-in that
// arrives meanwhile changes nothing). Returns at once when signed out or when already quitting.
// Main thread only.
// moc reads these headers as C++17 and cannot parse the codec's concepts; it needs none of them.
#ifndef Q_MOC_RUN
#include "Ostrel/commands/PlaybackBridge.h"
#include "Ostrel/session/SessionCore.h"
#include "Ostrel/watch/NowPlayingFeed.h"
#include "Ostrel/watch/PhoneWatchLink.h"
#include "OstrelPlatform/system/AppPaths.h"
#include "OstrelScreens/session/OstrelMenuState.h"
#include "OstrelScreens/session/SessionModel.h"
#include "OstrelScreens/settings/RemoteSettingsModel.h"
#include "OstrelScreens/watch/WatchPlaylistsModel.h"
#endif

#include <QCoro/QCoroTask>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ostrel {

class AccountStore;
class AccountService;
class ArtworkDiskCache;
class AudioEngineControl;
class BackgroundDownloader;
class NetworkMonitor;
class OfflineIndex;
class SettingsStore;

class AppModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(ostrel::SessionModel *session READ session NOTIFY sessionChanged)
    Q_PROPERTY(ostrel::OstrelMenuState *menu READ menu CONSTANT)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)
    // The AccountStore, for the window root.
    Q_PROPERTY(QObject *store READ storeObject CONSTANT)
    // load() has read the keyring: the window may choose between sign-in and the session.
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    // Whether the launch splash plays over the first screen (never on the desktop).
    Q_PROPERTY(bool splashPlays READ splashPlays CONSTANT)

public:
    static constexpr const char *bundleIdentifier = "dev.tolvane.ostrel";
    static constexpr const char *outputVolumeKey = "ostrel.outputVolume";
    static constexpr const char *offlineIndexFailure = "The offline index could not be created.";

    struct Options {
        AppPaths paths = AppPaths::fromEnvironment();
        // The keyring service of the account.
        std::string keychainService = bundleIdentifier;
        // The computer's name, told to the server (computerName()).
        std::string deviceName;
        // The settings; "defaults.json" in the config folder when none.
        std::shared_ptr<SettingsStore> defaults;
        // The network monitor; the system's when none.
        std::shared_ptr<NetworkMonitor> network;
        // Makes the process's audio engine, at the first applied account; PulseAudio when none.
        std::function<std::shared_ptr<AudioEngineControl>()> makeEngine;
        // Follow the output route and the system's sleep (the application; not tests).
        bool systemWatches = false;
        // Publish each session's Player over MPRIS (Raise, Quit); none: not published.
        std::optional<MprisService::Options> mpris;
        // The play-on session's options (its computer name is deviceName when none is set).
        RemoteSession::Options remote;
        // The process's automation bridge, made before the model so the commands can be on the bus
        // first; one made here when none.
        std::shared_ptr<PlaybackBridge> bridge;
    };

    // The version of this build.
    static std::string appVersion();

    explicit AppModel(Options options, QObject *parent = nullptr);
    ~AppModel() override;

    // Reads the signed-in account from the keyring; an account found is applied.
    QCoro::Task<void> load();
    bool loaded() const { return m_loaded; }

    // The sign-in client factory of the window's sign-in flow: a Jellyfin client for the server URL
    // with no token and no user id, this device's id and name, and this build's version.
    std::shared_ptr<AccountService> makeSignInService(const QUrl &serverURL);
    bool splashPlays() const;

    void apply(const std::optional<Account> &account);
    // How long quit waits for the last reports at most, as the application uses it.
    static constexpr std::chrono::milliseconds reportWait{2000};
    QCoro::Task<void> quit(std::chrono::milliseconds wait = reportWait);
    // The sign-out action of the session's screens: signs out here and ends the server's session.
    void signOut();
    // The window became active: the outbox sends, then the downloads sync (nothing while signed out).
    void applicationBecameActive();

    AccountStore &store() const { return *m_store; }
    QObject *storeObject() const;
    SessionModel *session() const { return m_session.get(); }
    OstrelMenuState *menu() const { return m_menu.get(); }
    RemoteSettingsModel &remoteSettings() const { return *m_remoteSettings; }
    const std::shared_ptr<SessionCommands> &commands() const { return m_commands; }
    const std::shared_ptr<PlaybackBridge> &bridge() const { return m_bridge; }
    bool signedIn() const { return m_signedIn; }
    OfflineIndex &index() const { return *m_index; }
    PhoneWatchLink &watchLink() const { return *m_watchLink; }
    SettingsStore &defaults() const { return *m_defaults; }
    // The applied account's services; none while signed out.
    SessionCore *live() const { return m_live.get(); }
    // The process's engine; none until the first account was applied.
    const std::shared_ptr<AudioEngineControl> &engine() const { return m_engine; }
    bool isPlaying() const;

signals:
    void sessionChanged();
    void loadedChanged();
    void isPlayingChanged();
    void commandsChanged();
    // The shortcuts' parameters (the playlists they offer) should be asked again.
    void shortcutParametersChanged();

private:
    void teardown(bool signedIn);
    void build(const Account &account);
    void startVolumeWatcher();
    void setSession(std::shared_ptr<SessionModel> session);
    void setCommands(bool signedIn, std::shared_ptr<SessionCommands> commands);
    SessionCore::ServerErrorHandler serverErrorHandler();

    Options m_options;
    std::string m_deviceName;
    std::shared_ptr<SettingsStore> m_defaults;
    std::unique_ptr<AccountStore> m_store;
    std::unique_ptr<OstrelMenuState> m_menu;
    std::shared_ptr<RemoteSettingsModel> m_remoteSettings;
    std::shared_ptr<OfflineIndex> m_index;
    std::shared_ptr<NetworkMonitor> m_network;
    std::unique_ptr<BackgroundDownloader> m_downloader;
    std::unique_ptr<ArtworkDiskCache> m_artwork; // outlives every session
    std::unique_ptr<PhoneWatchLink> m_watchLink;
    std::shared_ptr<AudioEngineControl> m_engine;
    bool m_volumeWatcher = false;

    // The applied account's: set and cleared together.
    std::unique_ptr<NowPlayingFeed> m_nowPlaying; // never made here
    std::unique_ptr<SessionCore> m_live;
    std::shared_ptr<WatchPlaylistsModel> m_watchPlaylists;
    std::shared_ptr<SessionModel> m_session;
    uint64_t m_sessionSerial = 0; // raised at each build; a server error counts only for its own
    QMetaObject::Connection m_playingConnection;
    QMetaObject::Connection m_shortcutsWatcher;
    std::shared_ptr<PlaybackBridge> m_bridge;
    std::shared_ptr<SessionCommands> m_commands; // the bridge's
    bool m_signedIn = false;
    bool m_loaded = false;
    bool m_quitting = false;
    TaskScope m_signOuts; // last: cancelled before the store its tasks use goes
};

} // namespace ostrel
