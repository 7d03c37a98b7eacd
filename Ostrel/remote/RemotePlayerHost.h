#pragma once
// RemotePlayerHost: serves this device as a play-on player on the local network for one signed-in
// account. While "Available as a player" is on it runs a RemotePlayerServer with the account's key and
// this device's announcement, runs every command a controller sends through the command layer
// (execute(), RemotePlayerHostCommands.cpp) and pushes the Player's state to every connected controller
// whenever something a controller shows changes, and every 10 s while playing. It keeps speaker mode in
// step with the settings.
//
// Lifecycle: made idle by RemoteSession; start() once; updateKey() when the account's key changed;
// stop() when the account is left (it is not started again). Destroying it stops it.
//   - start() applies the settings at once (a listener is made synchronously when available) and starts
//     the watchers: the settings (applySettings() after every change), the pushes and the 10 s tick.
//   - Observation: the Player's observed values, the favourite marks and the settings; every change
//     schedules one wake-up, so the changes of one turn of the event loop make one push. Position changes
//     alone push nothing. A push carries the queue only when the queue revision moved since the last push
//     (the first push always does); command answers always carry it and leave that bookkeeping alone.
//   - A listener that cannot start is retried after 5, 10, 15 ... 60 s (remoteRetryDelay) until the
//     settings or a new key cancel it.
//   - Incoming handshakes failing (a controller holding a newer key than ours): the account's key is
//     fetched again (refreshKey), at most once per listener start and never sooner than 60 s after the
//     previous fetch; the listener restarts only when the key changed (updateKey()).
//
// Diagnostic lines go to the debug log ("player: listening on port ...", "player: ran ...").
//
// Thread: main thread. The listener calls execute() there; every task checks the host after each await.
#include <QObject>
#include <QPointer>

#ifndef Q_MOC_RUN
#include "Ostrel/remote/SpeakerMode.h"
#include "OstrelCore/link/PlayerCommand.h"
#include "OstrelCore/link/PlayerState.h"
#include "OstrelCore/link/RemoteAnnouncement.h"
#include "OstrelCore/link/SharedPlayerKey.h"
#include "OstrelPlatform/async/Clock.h"
#include "OstrelPlatform/async/TaskScope.h"
#include "OstrelRemote/RemotePlayerServer.h"
#endif

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

class LibraryEdits;
class MusicServer;
class PlaybackCommands;
class Player;
class RemoteSettingsModel;

class RemotePlayerHost : public QObject {
    Q_OBJECT
public:
    // Fetches the account's key again (never the keychain's copy); none when it cannot.
    using RefreshKey = std::function<QCoro::Task<std::optional<SharedPlayerKey>>()>;

    static constexpr std::chrono::seconds tickPeriod{10};
    static constexpr std::chrono::seconds keyRefreshSpacing{60};

    // What the host works with. The Player, the edits and the settings outlive the host.
    struct Dependencies {
        Player *player = nullptr;
        std::shared_ptr<PlaybackCommands> commands;
        std::shared_ptr<MusicServer> server; // the playlist entries of playPlaylist
        LibraryEdits *edits = nullptr;
        RemoteSettingsModel *settings = nullptr;
        std::string accountTag;
        std::unique_ptr<SpeakerMode> speaker;
    };
    struct Options {
        // The player name when the user typed none.
        std::string computerName = "Computer";
        // How the listener listens (all addresses and advertised by default).
        RemotePlayerServer::Config server;
        // Retry waits, the tick and the key-refresh spacing; the boot clock when none.
        const Clock *clock = nullptr;
        // The date stamped on states; the wall clock when none.
        std::function<Date()> now;
        // Asked after incoming handshake failures; none: the key is never fetched again here.
        RefreshKey refreshKey;
    };

    RemotePlayerHost(Dependencies dependencies, SharedPlayerKey key, Options options, QObject *parent = nullptr);
    ~RemotePlayerHost() override;

    void start();
    // Brings listener, announcement and speaker mode in line with the settings.
    void applySettings();
    // Keeps the key; a different one restarts a listener that runs or retries.
    void updateKey(SharedPlayerKey key);
    // Ends every task, stops the listener and switches speaker mode off.
    void stop();

    // The Player's state now; the queue only when asked for.
    PlayerState makeState(bool includingQueue);
    // Runs one command from a controller; none when refused (not available, another version, or a
    // hand-over this device could not play). Never throws.
    QCoro::Task<std::optional<PlayerState>> execute(PlayerCommand command);
    // The action's case name ("setPlaying", "takeOver", ...).
    static std::string_view describe(const PlayerCommand::Action &action);

    std::string playerName() const;
    RemoteAnnouncement announcement() const;

    // --- for the tools and tests that watch it ---
    RemotePlayerServer *listener() const { return m_listener.get(); }
    // A listening task exists (starting, retrying, or finished with a running listener).
    bool hasListeningTask() const { return m_listening.has_value(); }
    const SharedPlayerKey &key() const { return m_key; }
    int64_t lastPushedRevision() const { return m_lastPushedRevision; }
    const SpeakerMode &speaker() const { return *m_speaker; }

signals:
    // The listener listens on that port (after each successful start).
    void listening(uint16_t port);
    // A state went to the listener's controllers (pushes only, not command answers).
    void pushed(const ostrel::PlayerState &state);

private:
    void listen();
    void dropListener();
    void scheduleSettings();
    void schedulePush();
    // Runs `run` once from the event loop for every change made before it runs.
    void scheduleOnce(bool &scheduled, void (RemotePlayerHost::*run)());
    void push();
    void keyTroubleReported();
    QCoro::Task<void> startListening(QPointer<RemotePlayerServer> server, CancelToken token);
    QCoro::Task<void> tickLoop(CancelToken token);
    QCoro::Task<void> refreshKeyAfterTrouble(CancelToken token);
    static QCoro::Task<std::optional<PlayerState>> executeFor(QPointer<RemotePlayerHost> host, PlayerCommand command);
    QCoro::Task<void> runAction(PlayerCommand::Action action);
    QCoro::Task<void> playPlaylist(PlayerCommand::Action::PlayPlaylist playlist);
    bool isFavouriteNow() const;
    const Clock &clock() const;
    Date now() const;

    // Immutable after construction.
    const QPointer<Player> m_player;
    const std::shared_ptr<PlaybackCommands> m_commands;
    const std::shared_ptr<MusicServer> m_server;
    const QPointer<LibraryEdits> m_edits;
    const QPointer<RemoteSettingsModel> m_settings;
    const std::string m_accountTag;
    const std::unique_ptr<SpeakerMode> m_speaker;
    const Options m_options;

    SharedPlayerKey m_key;
    std::unique_ptr<RemotePlayerServer> m_listener;
    // The listening task's own cancel source; kept after the task finished, until the listener goes.
    std::optional<CancelSource> m_listening;
    int64_t m_lastPushedRevision = -1;
    bool m_started = false;
    bool m_stopped = false;
    bool m_pushScheduled = false;
    bool m_settingsScheduled = false;
    // Key refresh after handshake failures: once per listener start, and spaced on the clock.
    bool m_refreshedThisListener = false;
    bool m_refreshing = false;
    std::optional<Clock::Duration> m_lastRefresh;
    std::vector<QMetaObject::Connection> m_watches;
    TaskScope m_tasks; // declared last: cancelled first
};

} // namespace ostrel
