/*
 * Lets other devices control this device's Player through a listener that takes their commands and
 * broadcasts the player's state. start() ties change signals to queued wake-ups: one applies the
 * settings, which opens, re-announces or drops the listener, the other pushes a state. A tick loop
 * pushes as well while music plays. Commands reach execute() through the listener's handler, and a
 * failed handshake can fetch the key again and replace the listener. stop() is final, since
 * m_stopped blocks a later start and any wake-up still queued.
 */
#include "Ostrel/remote/RemotePlayerHost.h"

#include "Ostrel/commands/PlaybackCommands.h"
#include "Ostrel/remote/RemoteRetry.h"
#include "OstrelCore/link/RemoteTiming.h"
#include "OstrelPlatform/async/OwnerGuard.h"
#include "OstrelPlatform/system/Log.h"
#include "OstrelPlayback/Player.h"
#include "OstrelScreens/library/context/LibraryEdits.h"
#include "OstrelScreens/settings/RemoteSettingsModel.h"

namespace ostrel {

RemotePlayerHost::RemotePlayerHost(Dependencies dependencies, SharedPlayerKey key, Options options, QObject *parent)
    : QObject(parent), m_player(dependencies.player), m_commands(std::move(dependencies.commands)),
      m_server(std::move(dependencies.server)), m_edits(dependencies.edits), m_settings(dependencies.settings),
      m_accountTag(std::move(dependencies.accountTag)), m_speaker(std::move(dependencies.speaker)),
      m_options(std::move(options)), m_key(std::move(key))
{}

RemotePlayerHost::~RemotePlayerHost()
{
    stop();
}

const Clock &RemotePlayerHost::clock() const
{
    // Static because a reference is returned; hosts without a clock of their own share this one.
    static const BootClock boot;
    return m_options.clock ? *m_options.clock : boot;
}

Date RemotePlayerHost::now() const
{
    return m_options.now ? m_options.now() : Date::now();
}

void RemotePlayerHost::start()
{
    if (m_started || m_stopped)
        return;
    m_started = true;
    // The watchers: every change schedules one wake-up for the turn's changes together.
    if (m_settings)
        m_watches.push_back(connect(m_settings, &RemoteSettingsModel::changed, this, [this] {
            scheduleSettings();
            schedulePush();
        }));
    if (m_edits)
        m_watches.push_back(connect(m_edits, &LibraryEdits::marksChanged, this, [this] { schedulePush(); }));
    if (m_player) {
        for (const auto signal : {&Player::currentIndexChanged, &Player::queueChanged, &Player::queueRevisionChanged,
                                  &Player::autoplayUpcomingChanged, &Player::isPlayingChanged, &Player::shuffleChanged,
                                  &Player::repeatModeChanged, &Player::seekCountChanged})
            m_watches.push_back(connect(m_player, signal, this, [this] { schedulePush(); }));
    }
    m_tasks.start(tickLoop(m_tasks.token()));
    // Applied at once, so an available player starts listening without waiting for the event loop.
    // The queued run that follows then finds the listener in place and only announces again.
    applySettings();
    // The watchers' first readings.
    scheduleSettings();
    schedulePush();
}

void RemotePlayerHost::scheduleSettings()
{
    scheduleOnce(m_settingsScheduled, &RemotePlayerHost::applySettings);
}

void RemotePlayerHost::schedulePush()
{
    scheduleOnce(m_pushScheduled, &RemotePlayerHost::push);
}

// The flag is held by reference until the queued call runs, so it must be a member of this object.
// Qt drops the call if the object is destroyed first.
void RemotePlayerHost::scheduleOnce(bool &scheduled, void (RemotePlayerHost::*run)())
{
    if (scheduled || m_stopped)
        return;
    scheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this, &scheduled, run] {
            // Cleared before the run, so a change made during it schedules another wake-up instead
            // of being lost.
            scheduled = false;
            if (!m_stopped)
                (this->*run)();
        },
        Qt::QueuedConnection);
}

void RemotePlayerHost::push()
{
    if (!m_listener || !m_settings || !m_settings->available() || !m_player)
        return;
    const int64_t revision = m_player->queueRevision();
    // The queue goes along only when its revision moved. After a push at revision 4, another at 4
    // leaves it out and one at 5 carries it. The early return above leaves the remembered revision
    // alone, so a skipped push does not count as sent.
    const bool includingQueue = revision != m_lastPushedRevision;
    m_lastPushedRevision = revision;
    PlayerState state = makeState(includingQueue);
    m_listener->broadcast(state);
    emit pushed(state);
}

QCoro::Task<void> RemotePlayerHost::tickLoop(CancelToken token)
{
    OwnerGuard guard(this, token);
    for (;;) {
        try {
            co_await sleepFor(clock(), tickPeriod, token);
        } catch (const CancellationError &) {
        }
        // A cancelled sleep falls through to this check, which is the loop's only way out. It must
        // also come before any member is touched after the wait.
        guard.check();
        if (m_player && m_player->isPlaying())
            push();
    }
}

void RemotePlayerHost::applySettings()
{
    if (!m_settings || m_stopped)
        return;
    const RemoteSettings settings = m_settings->settings();
    // Set ahead of the availability check, so the speaker follows the settings even when no
    // listener is wanted.
    if (m_speaker)
        m_speaker->setOn(settings.isSpeakerActive());
    if (settings.available) {
        if (!m_listener) {
            listen();
            return;
        }
        m_listener->announce(announcement());
        return;
    }
    if (m_listener || m_listening)
        dropListener();
}

std::string RemotePlayerHost::playerName() const
{
    if (!m_settings)
        return m_options.computerName;
    return m_settings->settings().playerName(m_options.computerName);
}

RemoteAnnouncement RemotePlayerHost::announcement() const
{
    RemoteAnnouncement announcement;
    announcement.name = playerName();
    announcement.deviceID = m_settings ? m_settings->deviceID() : QUuid();
    announcement.protocolVersion = remoteProtocolVersion;
    announcement.accountTag = m_accountTag;
    return announcement;
}

// The handler calls this static coroutine rather than being one itself: host and command then live
// in the coroutine's own frame and outlast the handler if the listener goes while a command is
// running.
QCoro::Task<std::optional<PlayerState>> RemotePlayerHost::executeFor(QPointer<RemotePlayerHost> host,
                                                                     PlayerCommand command)
{
    if (!host)
        co_return std::nullopt;
    co_return co_await host->execute(std::move(command));
}

void RemotePlayerHost::listen()
{
    if (m_listening || m_stopped)
        return;
    RemotePlayerServer::Handler handler = [self = QPointer(this)](PlayerCommand command) {
        return executeFor(self, std::move(command));
    };
    m_listener = std::make_unique<RemotePlayerServer>(announcement(), m_key, std::move(handler), m_options.server);
    // Queued: a new key replaces this server, which must not go while it is telling of the failure.
    connect(m_listener.get(), &RemotePlayerServer::handshakeFailed, this, &RemotePlayerHost::keyTroubleReported,
            Qt::QueuedConnection);
    m_refreshedThisListener = false;
    // Made from the tasks' token but cancelled separately by dropListener(), so replacing the
    // listener leaves the tick loop and a key refresh running. It stays set after a successful
    // start, and listen() does nothing while it is.
    m_listening.emplace(m_tasks.token());
    m_tasks.start(startListening(QPointer(m_listener.get()), m_listening->token()));
}

QCoro::Task<void> RemotePlayerHost::startListening(QPointer<RemotePlayerServer> server, CancelToken token)
{
    OwnerGuard guard(this, token);
    for (int64_t failures = 0;; ++failures) {
        guard.check();
        if (!server)
            co_return;
        try {
            const uint16_t port = co_await server->start();
            guard.check();
            log::debug("player", "listening on port " + std::to_string(port) + " as " + playerName());
            emit listening(port);
            co_return;
        } catch (const CancellationError &) {
            // Caught ahead of the general handler, so cancellation ends the coroutine instead of
            // counting as one more failed attempt.
            throw;
        } catch (const std::exception &error) {
            log::debug("player", std::string("could not listen: ") + error.what());
        }
        // The wait stands after the handlers because co_await is not allowed inside a catch block.
        // The first failure waits remoteRetryDelay(0), the second remoteRetryDelay(1), and so on.
        try {
            co_await sleepFor(clock(), remoteRetryDelay(failures), token);
        } catch (const CancellationError &) {
        }
    }
}

void RemotePlayerHost::dropListener()
{
    if (m_listening) {
        // Cancelled before the server is stopped, so the retry loop does not start it again. The
        // reset is what lets listen() run for a replacement.
        m_listening->cancel();
        m_listening.reset();
    }
    if (m_listener) {
        m_listener->stop();
        // Later: this may run inside one of the server's own calls (a command it is answering).
        m_listener.release()->deleteLater();
    }
}

void RemotePlayerHost::updateKey(SharedPlayerKey key)
{
    if (key == m_key)
        return;
    m_key = std::move(key);
    // Without a listener the key is only kept; the next listen() picks it up.
    if (!m_listener && !m_listening)
        return;
    dropListener();
    if (m_settings && m_settings->available())
        listen();
}

void RemotePlayerHost::keyTroubleReported()
{
    if (!m_options.refreshKey || m_refreshing || m_refreshedThisListener || m_stopped)
        return;
    const Clock::Duration at = clock().now();
    // With the 60 s the log line names, a refresh at 100 s turns down a request at 130 s and
    // allows one at 160 s. The time outlives the listener, so it also holds back a series of
    // replacements. A request turned down here leaves m_refreshedThisListener unset, so a later
    // failure on the same listener can still refresh.
    if (m_lastRefresh && at - *m_lastRefresh < keyRefreshSpacing) {
        log::debug("player", "a controller failed the handshake; the key was fetched less than 60 s ago");
        return;
    }
    m_refreshedThisListener = true;
    m_lastRefresh = at;
    m_refreshing = true;
    log::debug("player", "a controller failed the handshake: fetching the account's key again");
    m_tasks.start(refreshKeyAfterTrouble(m_tasks.token()));
}

QCoro::Task<void> RemotePlayerHost::refreshKeyAfterTrouble(CancelToken token)
{
    OwnerGuard guard(this, token);
    std::optional<SharedPlayerKey> key;
    try {
        key = co_await m_options.refreshKey();
    } catch (const CancellationError &) {
        throw;
    } catch (const std::exception &error) {
        log::debug("player", std::string("could not fetch the key: ") + error.what());
    }
    guard.check();
    // Cleared whatever the fetch gave. m_refreshedThisListener stays set, so after a failed fetch
    // or an unchanged key this listener does not ask again.
    m_refreshing = false;
    if (!key)
        co_return;
    if (*key == m_key) {
        log::debug("player", "the account's key is the one the listener has");
        co_return;
    }
    updateKey(std::move(*key));
}

void RemotePlayerHost::stop()
{
    if (m_stopped)
        return;
    // Set before the teardown: listen(), applySettings() and scheduleOnce() check it, so nothing
    // triggered by the steps below can open a new listener.
    m_stopped = true;
    m_tasks.close();
    for (const auto &watch : m_watches)
        disconnect(watch);
    m_watches.clear();
    dropListener();
    if (m_speaker)
        m_speaker->setOn(false);
}

bool RemotePlayerHost::isFavouriteNow() const
{
    const std::optional<Track> track = m_player ? m_player->currentTrack() : std::nullopt;
    if (!track)
        return false;
    const bool own = track->isFavourite().value_or(false);
    // The track's own mark, false when it has none, is what the edits get to fall back on, and it
    // stands alone without edits.
    return m_edits ? m_edits->isFavourite(track->id(), own) : own;
}

PlayerState RemotePlayerHost::makeState(bool includingQueue)
{
    // One reading for both stamps, so elapsedAt and sentAt are equal in each state made here.
    const Date at = now();
    PlayerState state;
    state.version = remoteProtocolVersion;
    state.deviceID = m_settings ? m_settings->deviceID() : QUuid();
    state.elapsedAt = at;
    state.sentAt = at;
    state.playerName = playerName();
    state.speakerMode = m_settings && m_settings->settings().isSpeakerActive();
    if (!m_player)
        return state;
    Player &player = *m_player;
    // An entry's id is sent as its token, the same id that currentToken carries, so the current
    // entry can be found in the queue by comparing the two.
    const auto entries = [](const std::vector<QueueEntry> &list) {
        std::vector<RemoteEntry> out;
        out.reserve(list.size());
        for (const auto &entry : list)
            out.push_back(RemoteEntry{entry.id, entry.track});
        return out;
    };
    if (includingQueue)
        state.queue = entries(player.queue());
    // Filled in even when the queue is left out, so the state still tells which queue it belongs
    // to.
    state.queueRevision = player.queueRevision();
    if (const auto current = player.currentEntry())
        state.currentToken = current->id;
    state.context = player.playContext();
    state.autoplayPreview = entries(player.autoplayUpcoming());
    state.elapsed = player.currentTrack() ? player.position() : 0;
    state.isPlaying = player.isPlaying();
    state.shuffle = player.shuffle();
    state.putBackOrder = player.putBackOrder();
    state.repeatMode = player.repeatMode();
    state.isFavourite = isFavouriteNow();
    state.delivered = player.deliveredFormat();
    return state;
}

} // namespace ostrel
