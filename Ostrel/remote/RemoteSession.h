#pragma once
// RemoteSession: connects one signed-in account to the play-on link. It attaches once, in this order:
//   1. the server's id: the one remembered for the account key (RemoteSettings::serverID), else asked
//      of the server and remembered;
//   2. the account tag (remoteAccountTag of the server id and the user id);
//   3. the account's key through the key ring (keychain, else the server's copy, else a new one);
//   4. the controller side: a RemotePlayersBrowser and a NetworkRemotePlayerLink (refreshing its key
//      through the key ring), handed to the Player;
//   5. the RemotePlayerHost with a new SpeakerMode, started.
// Until that worked it retries after 5, 10, 15 ... 60 s (remoteRetryDelay), on the boot clock. A failure
// builds nothing. An unauthorized answer of the server-id request is told to onServerError at once, one
// of the key requests from a posted call (the application then signs out and stops the session). Other
// failures are silent. It attaches whether or not this device is offered as a player: the host decides
// whether to listen.
//
// Lifecycle: made by the application for each account it applies; start() right after; stop() when the
// account is left (cancels the attach, stops and drops the host; the Player's play-on services end with
// the Player's own shutdown). Destroying it stops it.
//
// Thread: main thread. Every task checks the session after each await.
#include <QObject>
#include <QPointer>

#ifndef Q_MOC_RUN
#include "Ostrel/remote/RemoteKeyring.h"
#include "Ostrel/remote/RemotePlayerHost.h"
#include "OstrelCore/values/Account.h"
#include "OstrelPlatform/async/Clock.h"
#include "OstrelPlatform/async/TaskScope.h"
#include "OstrelPlatform/system/KeepAwake.h"
#endif

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ostrel {

class LibraryEdits;
class MusicServer;
class NetworkRemotePlayerLink;
class PlaybackCommands;
class Player;
class RemotePlayerLink;
class RemotePlayers;
class RemotePlayersBrowser;
class RemoteSettingsModel;
class SettingsStore;

class RemoteSession : public QObject {
    Q_OBJECT
public:
    // The account's services; the Player, the edits and the settings outlive the session.
    struct Dependencies {
        Account account;
        std::shared_ptr<MusicServer> server;
        Player *player = nullptr;
        std::shared_ptr<PlaybackCommands> commands;
        LibraryEdits *edits = nullptr;
        RemoteSettingsModel *settings = nullptr;
        // Where the server ids are remembered (the application's settings).
        std::shared_ptr<SettingsStore> defaults;
        // The account's server-error handler: unauthorized signs out. Called on the main thread.
        std::function<void(ServerError)> onServerError;
    };
    struct Options {
        // The keychain service of the keys.
        std::string keychainService = SharedKeyKeychainStore::applicationService();
        // The player name when the user typed none; asked of the system (computerName()) when none.
        std::optional<std::string> computerName;
        // The attach retries' clock; the boot clock when none.
        const Clock *clock = nullptr;
        // What keeps the computer awake in speaker mode; the desktop's (DBusKeepAwake) when none.
        std::shared_ptr<KeepAwake> keepAwake;
        // The host's listener, clocks and stamps (its computer name and key refresh are set here).
        RemotePlayerHost::Options host;
    };

    RemoteSession(Dependencies dependencies, Options options, QObject *parent = nullptr);
    ~RemoteSession() override;

    void start();
    void stop();

    // The key ring's refresh for the link and the host: the server's key (never the keychain's), passed
    // to the host when there is one. None when none could be had.
    QCoro::Task<std::optional<SharedPlayerKey>> refreshKey();

    // --- what it built, for the tools and tests that watch it ---
    bool isAttached() const { return m_host != nullptr; }
    RemotePlayerHost *host() const { return m_host.get(); }
    const std::shared_ptr<RemotePlayersBrowser> &browser() const { return m_browser; }
    const std::shared_ptr<NetworkRemotePlayerLink> &link() const { return m_link; }
    const std::string &accountTag() const { return m_accountTag; }
    // Attach attempts so far.
    int64_t attempts() const { return m_attempts; }

signals:
    void attached();

private:
    QCoro::Task<void> attachLoop(CancelToken token);
    QCoro::Task<bool> attach(CancelToken token);
    RemoteKeyring keyring();
    const Clock &clock() const;
    static QCoro::Task<std::optional<SharedPlayerKey>> refreshFor(QPointer<RemoteSession> session, RemoteKeyring ring);

    const Dependencies m_dependencies;
    const Options m_options;
    std::string m_accountTag;
    std::shared_ptr<RemotePlayersBrowser> m_browser;
    std::shared_ptr<NetworkRemotePlayerLink> m_link;
    std::unique_ptr<RemotePlayerHost> m_host;
    int64_t m_attempts = 0;
    bool m_started = false;
    TaskScope m_tasks; // declared last: cancelled first
};

} // namespace ostrel
