// Player: state, construction, settings and teardown. Sources are in PlayerSources.cpp, the engine
// window in PlayerWindow.cpp, starting playback in PlayerStart.cpp, engine events and play reports in
// PlayerEvents.cpp; the play-on controller in PlayerRemote.cpp (choosing, jobs, browsing, connections),
// PlayerTransfer.cpp (hand-over, take-back, teardown) and PlayerMirror.cpp, and this device as a
// player in PlayerHandoff.cpp.
#include "OstrelPlayback/Player.h"

#include "OstrelPlatform/settings/SettingsStore.h"

#include <algorithm>

namespace ostrel {

Player::Player(Services services, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_radio(m_services.server, 50, 30, 100)
{
    // Fallbacks for services the caller left out. They must be in place before tickerLoop starts
    // and before position() reads the clock.
    if (!m_services.tickClock)
        m_services.tickClock = std::make_shared<SteadyClock>();
    if (!m_services.clock)
        m_services.clock = [] { return Date::now(); };
    if (m_services.defaults)
        m_settings = PlaybackSettings::load(*m_services.defaults);

    // The event stream is taken before any task starts.
    auto stream = m_services.engine->events();
    // The loops and the observer callbacks get a guarded pointer, which turns null once the Player
    // is destroyed, instead of a bare this.
    QPointer<Player> self(this);
    m_tasks.start(eventLoop(self, std::move(stream), m_tasks.token()));
    connect(m_services.engine.get(), &AudioEngineControl::stateChanged, this, &Player::onEngineState);
    connect(m_services.engine.get(), &AudioEngineControl::volumeChanged, this, &Player::volumeChanged);
    connect(m_services.engine.get(), &AudioEngineControl::diagnosticsChanged, this, &Player::diagnosticChanged);
    onEngineState(); // the current state first: it only records the paused flag
    m_tasks.start(tickerLoop(self, m_services.tickClock, m_tasks.token()));
    if (m_services.network)
        connect(m_services.network.get(), &NetworkStatus::isOnlineChanged, this, &Player::onOnline);
    if (m_services.streamCache)
        connect(m_services.streamCache.get(), &StreamCacheControl::revisionChanged, this,
                &Player::onStreamCacheRevision);
    // The returned observer is kept as a member, and shutdown() resets it to end the watching. The
    // callback still checks self, in case it is called after the Player has gone.
    if (m_services.watchRoute)
        m_routeObserver = m_services.watchRoute([self](const std::optional<OutputRoute> &route) {
            if (self)
                self->setSystemRoute(route);
        });
    if (m_services.watchSleep)
        m_sleepObserver = m_services.watchSleep([self] {
            if (self)
                self->pauseForSleep();
        });
}

Player::~Player()
{
    // Cancels what may still be running without the resets and signals of shutdown(), which an
    // owner calls for an orderly stop.
    if (m_browse)
        m_browse->cancel();
    if (m_remoteTasks)
        m_remoteTasks->close();
    if (m_remoteCommands)
        m_remoteCommands->finish();
    // Each of these may be null, since a source exists only once its work has been started.
    for (auto *source : {m_refresh.get(), m_refill.get(), m_lyricsFetch.get(), m_coverFetch.get()})
        if (source)
            source->cancel();
    m_tasks.close();
}

// --- observed values -------------------------------------------------------------------------------

void Player::setQueue(std::vector<QueueEntry> queue)
{
    const bool changed = queue != m_queue;
    m_queue = std::move(queue);
    ++m_queueRevision;
    if (changed)
        Q_EMIT queueChanged();
    Q_EMIT queueRevisionChanged();
}

// Like the setters below, this one returns early on an equal value and stores before it emits, so
// slots see the new value and do not run for nothing. The index is not checked against the queue
// here; entryAt() does that.
void Player::setCurrentIndex(std::optional<int64_t> index)
{
    if (index == m_currentIndex)
        return;
    m_currentIndex = index;
    Q_EMIT currentIndexChanged();
}

void Player::setAutoplayUpcoming(std::vector<QueueEntry> entries)
{
    if (entries == m_autoplayUpcoming)
        return;
    m_autoplayUpcoming = std::move(entries);
    Q_EMIT autoplayUpcomingChanged();
}

void Player::setIsLoading(bool loading)
{
    if (loading == m_isLoading)
        return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}

void Player::setNotice(std::optional<std::string> notice)
{
    if (notice == m_notice)
        return;
    m_notice = std::move(notice);
    Q_EMIT noticeChanged();
}

void Player::storeShuffle(bool shuffle)
{
    if (shuffle == m_shuffle)
        return;
    m_shuffle = shuffle;
    Q_EMIT shuffleChanged();
}

void Player::setPlayingFrom(std::optional<std::string> title)
{
    if (title == m_playingFrom)
        return;
    m_playingFrom = std::move(title);
    Q_EMIT playingFromChanged();
}

void Player::setPlayingSubject(std::optional<HistorySubject> subject)
{
    if (subject == m_playingSubject)
        return;
    m_playingSubject = std::move(subject);
    Q_EMIT playingSubjectChanged();
}

void Player::setFormatBadge(std::optional<FormatBadge> badge)
{
    if (badge == m_formatBadge)
        return;
    m_formatBadge = std::move(badge);
    Q_EMIT formatBadgeChanged();
}

void Player::setEngineQueueEnded(bool ended)
{
    if (ended == m_engineQueueEnded)
        return;
    m_engineQueueEnded = ended;
    Q_EMIT engineQueueEndedChanged();
}

void Player::setRepeatMode(RepeatMode mode)
{
    if (mode == m_repeatMode)
        return;
    m_repeatMode = mode;
    Q_EMIT repeatModeChanged();
}

void Player::setLyrics(std::optional<Lyrics> lyrics)
{
    if (lyrics == m_lyrics)
        return;
    m_lyrics = std::move(lyrics);
    Q_EMIT lyricsChanged();
}

void Player::setIsLoadingLyrics(bool loading)
{
    if (loading == m_isLoadingLyrics)
        return;
    m_isLoadingLyrics = loading;
    Q_EMIT isLoadingLyricsChanged();
}

void Player::setLyricsUnavailable(bool unavailable)
{
    if (unavailable == m_lyricsUnavailable)
        return;
    m_lyricsUnavailable = unavailable;
    Q_EMIT lyricsUnavailableChanged();
}

void Player::setSystemRoute(std::optional<OutputRoute> route)
{
    if (route == m_systemRoute)
        return;
    m_systemRoute = std::move(route);
    Q_EMIT systemRouteChanged();
}

void Player::setQualityOverride(std::optional<Quality> quality)
{
    if (quality == m_qualityOverride)
        return;
    m_qualityOverride = quality;
    Q_EMIT qualityOverrideChanged();
}

// Listeners hear of the change before it is applied to the engine. applySettings runs even when
// nothing differs and needs the previous value to see which options moved.
void Player::setSettings(PlaybackSettings settings)
{
    const PlaybackSettings previous = m_settings;
    m_settings = std::move(settings);
    if (m_settings != previous)
        Q_EMIT settingsChanged();
    applySettings(previous);
}

void Player::applySettings(const PlaybackSettings &previous)
{
    // Saving comes before the early return, so settings persist also while another device plays or
    // nothing is current.
    if (m_services.defaults)
        m_settings.save(*m_services.defaults);
    if (m_isDead || isRemote() || !m_currentIndex)
        return;
    // Gain and transition depend on the settings, so the items already handed to the engine are
    // updated in place, each addressed by its token.
    for (size_t i = 0; i < m_window.size(); ++i) {
        m_services.engine->setGain(itemGain(m_window[i].track), m_window[i].token);
        m_services.engine->setTransition(transitionAfter(i, m_window), m_window[i].token);
    }
    // With autoplay untouched, only a change of cacheAhead calls for new planning; changes to gain
    // or transitions were finished by the loop above.
    if (m_settings.autoplay == previous.autoplay) {
        if (m_settings.cacheAhead != previous.cacheAhead)
            refreshUpcoming();
        return;
    }
    // Switching autoplay off removes its suggestions at once. In both directions the "no more
    // similar" mark is cleared, so that an earlier dead end does not block a later refill.
    if (!m_settings.autoplay)
        setAutoplayUpcoming({});
    m_noMoreSimilar = false;
    refreshUpcoming();
    refillIfNeeded();
    updateNowPlayingInfo();
}

// --- derived values --------------------------------------------------------------------------------

std::optional<Track> Player::currentTrack() const
{
    if (auto entry = currentEntry())
        return entry->track;
    return std::nullopt;
}

std::optional<QueueEntry> Player::entryAt(int64_t index) const
{
    // Negative and past-the-end indexes give none, so callers may pass a neighbour's index
    // unchecked.
    if (index < 0 || index >= int64_t(m_queue.size()))
        return std::nullopt;
    return m_queue[size_t(index)];
}

std::vector<QueueEntry> Player::upcoming() const
{
    // With index 2 in a queue of 5, the entries 3 and 4 are returned; with index 4, 5 >= 5 holds
    // and the result is empty.
    if (!m_currentIndex || *m_currentIndex + 1 >= int64_t(m_queue.size()))
        return {};
    return {m_queue.begin() + *m_currentIndex + 1, m_queue.end()};
}

bool Player::isPlaying() const
{
    if (isRemote()) {
        const auto &state = m_remoteState;
        return state && state->isPlaying;
    }
    const auto state = m_services.engine->state();
    // Waiting counts as playing here: the engine is meant to play and is only held up. isWaiting()
    // tells the two apart.
    return state == AudioEngineState::playing || state == AudioEngineState::waiting;
}

bool Player::isWaiting() const
{
    if (isRemote())
        return false;
    return m_services.engine->state() == AudioEngineState::waiting;
}

// Not const, because it drops a pending seek once that has expired or belongs to another entry.
double Player::position()
{
    double base = m_services.engine->audibleSeconds();
    if (isRemote()) {
        const auto &state = m_remoteState;
        // The mirrored state works out its position for the current time; before the first state
        // arrives, the position is 0.
        base = state ? state->position(m_services.clock()) : 0;
    }
    if (!m_pendingSeek)
        return base;
    const double since = m_services.clock().seconds - m_pendingSeek->at.seconds;
    const auto current = currentEntry();
    const std::optional<QUuid> currentID = current ? std::optional(current->id) : std::nullopt;
    // Until a seek takes effect, the engine or device may still report the old place, so for up to
    // 2.5 seconds the target is shown instead. With a target of 60 and 1 second gone, this gives
    // 61 while playing and 60 while paused. A seek made on another entry is ignored.
    if (m_pendingSeek->entry == currentID && since < 2.5)
        return isPlaying() ? m_pendingSeek->target + since : m_pendingSeek->target;
    m_pendingSeek.reset();
    return base;
}

double Player::volume() const
{
    return m_services.engine->volume();
}

void Player::setVolume(double volume)
{
    // The volume belongs to the local engine, so a change is ignored while another device plays.
    if (isRemote())
        return;
    m_services.engine->setVolume(volume);
}

bool Player::autoplayActive() const
{
    // For a remote player, the local autoplay setting says nothing; a non-empty mirrored list is
    // taken as the sign that autoplay is on there.
    if (isRemote())
        return !m_autoplayUpcoming.empty() && m_repeatMode == RepeatMode::off;
    return m_settings.autoplay && !m_radioSource && m_repeatMode == RepeatMode::off;
}

// Searches by id because positions shift when the queue is edited, while an entry's id stays with
// it.
std::optional<int64_t> Player::indexOfEntry(const QUuid &id) const
{
    const auto found = std::find_if(m_queue.begin(), m_queue.end(), [&](const QueueEntry &e) { return e.id == id; });
    if (found == m_queue.end())
        return std::nullopt;
    return int64_t(found - m_queue.begin());
}

// A fresh UUID per token, so the same track placed in the engine twice can still be told apart.
AudioItemToken Player::newToken()
{
    AudioItemToken token{QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString()};
    return token;
}

std::function<void(ServerError)> Player::signOutWhileAlive() const
{
    // Captures the shared flag and the handler, not this, so the function can outlive the Player.
    // The flag is read when an error arrives: after shutdown() has cleared it, late errors are
    // discarded.
    return [alive = m_alive, onServerError = m_services.onServerError](ServerError error) {
        if (*alive && onServerError)
            onServerError(error);
    };
}

// --- teardown ----------------------------------------------------------------------------------------

void Player::shutdown()
{
    // A second call does nothing, so the reports and signals below happen once.
    if (m_isDead)
        return;
    // Set before anything else, so that code reached from the steps below already finds the Player
    // dead.
    m_isDead = true;
    *m_alive = false;
    stopRemote();
    ++m_revision;
    ++m_epoch;
    for (auto *source : {m_refresh.get(), m_refill.get(), m_lyricsFetch.get(), m_coverFetch.get()})
        if (source)
            source->cancel();
    m_tasks.close();
    m_routeObserver.reset();
    m_sleepObserver.reset();
    // Runs while the queue, the index and the engine's state are still in place; they are cleared
    // only afterwards.
    finishActive(std::nullopt);
    m_services.engine->stop();
    if (m_services.streamCache)
        m_services.streamCache->stop(true);
    // The queue empties before the index is cleared, so a slot on queueChanged may still see the
    // old index. entryAt() answers none for it, because no index is within an empty queue.
    setQueue({});
    setPlayingSubject(std::nullopt);
    setAutoplayUpcoming({});
    setCurrentIndex(std::nullopt);
    m_window.clear();
    Q_EMIT diagnosticChanged();
    m_nowPlaying.reset();
    m_nowPlayingState = NowPlayingState::stopped;
    // Emitted after both now-playing members are reset, so a listener reads a consistent stopped
    // state.
    Q_EMIT nowPlayingChanged();
}

} // namespace ostrel
