// Player: following the engine's events and reporting every play. A streamed item is reported to the
// server's playback session (start at 0, progress every 10 s and at each pause or resume, stop) with
// a held outbox record as a safety net until the start is confirmed; a downloaded or cached item is
// queued in the outbox, which marks it played on the server when it can.
//
// The engine's own order is tolerated: Ended of the previous item comes before Started of the next;
// load and jump give no Ended for the item left; a failing upcoming item's Failed may come after the
// Started of the item behind it (its slot has then moved to `departed`); an item that fails before
// anything was mixed gives no Ended.
#include "OstrelCore/link/QueueHandoff.h"
#include "OstrelPlatform/system/Log.h"
#include "OstrelPlayback/NextTurn.h"
#include "OstrelPlayback/Player.h"

#include <algorithm>
#include <chrono>

namespace ostrel {

namespace {

using SignOut = std::function<void(ServerError)>;
using Observer = std::function<void(const std::string &, const PlaybackPlan &, double, bool)>;

void tell(const Observer &observer, const char *kind, const PlaybackPlan &plan, double position, bool paused)
{
    if (observer)
        observer(kind, plan, position, paused);
}

QCoro::Task<void> sendStartReport(std::shared_ptr<MusicServer> server, PlaybackPlan plan,
                                  std::shared_ptr<ReportOutbox> outbox, PlayReport report,
                                  std::shared_ptr<bool> sessionStarted, SignOut signOut, Observer observer)
{
    co_await nextTurn();
    tell(observer, "start", plan, 0, false);
    try {
        co_await server->reportPlaybackStart(plan, 0);
        *sessionStarted = true;
        outbox->drop(report.id);
    } catch (const ServerError &error) {
        if (error == ServerError::Kind::unauthorized) {
            signOut(error); // the report stays held; the outbox releases it when it goes
        } else {
            log::debug("player", "start report failed; the outbox marks the play later");
            outbox->release(report);
        }
    }
}

// A progress report goes out only in a session whose start the server confirmed.
QCoro::Task<void> sendProgressReport(std::shared_ptr<MusicServer> server, PlaybackPlan plan, double position,
                                     bool paused, std::shared_ptr<bool> sessionStarted, SignOut signOut,
                                     Observer observer)
{
    co_await nextTurn();
    if (!*sessionStarted)
        co_return;
    tell(observer, "progress", plan, position, paused);
    try {
        co_await server->reportPlaybackProgress(plan, position, paused);
    } catch (const ServerError &error) {
        if (error == ServerError::Kind::unauthorized)
            signOut(error);
        else
            log::debug("player", "progress report failed");
    }
}

// A stop report goes out only in a session whose start the server confirmed. Its held copy in the
// outbox (made when the play ended) is dropped once the server answered, or when there is no session
// to stop; one the server could not take is released, and the outbox sends it when it can. One the
// server refused because the sign-in is no longer accepted stays held: the outbox releases it when it
// goes, for the account's next sign-in. A copy still held when the process ends (a quit that stopped
// waiting) is sent at the next launch.
QCoro::Task<void> sendStopReport(std::shared_ptr<MusicServer> server, PlaybackPlan plan, double position,
                                 std::shared_ptr<bool> sessionStarted, std::shared_ptr<ReportOutbox> outbox,
                                 std::optional<PlayReport> held, SignOut signOut, Observer observer)
{
    co_await nextTurn();
    if (!*sessionStarted) {
        if (outbox && held)
            outbox->drop(held->id);
        co_return;
    }
    tell(observer, "stop", plan, position, false);
    try {
        co_await server->reportPlaybackStopped(plan, position);
        if (outbox && held)
            outbox->drop(held->id);
    } catch (const ServerError &error) {
        if (error == ServerError::Kind::unauthorized) {
            signOut(error);
        } else {
            log::debug("player", "stop report failed; the outbox sends it later");
            if (outbox && held)
                outbox->release(*held);
        }
    }
}

// Runs one session report once the report made before it has finished (answered or failed), so the
// server receives start, progress and stop reports in the order they were made: the stop of one item
// before the start of the next, even when both are made in one turn of the event loop.
QCoro::Task<void> inOrder(std::optional<OneShot<bool>> previous, OneShot<bool>::Sender done,
                          std::function<QCoro::Task<void>()> make)
{
    if (previous)
        co_await previous->wait();
    auto report = make();
    co_await report;
    done.send(true);
}

QCoro::Task<void> tellSettled(std::shared_ptr<OneShot<bool>::Sender> settled)
{
    settled->send(true);
    co_return;
}

QCoro::Task<void> sendOutbox(std::shared_ptr<ReportOutbox> outbox)
{
    co_await nextTurn();
    co_await outbox->send();
}

} // namespace

QCoro::Task<void> Player::eventLoop(QPointer<Player> self, AudioEngineControl::EventStream stream, CancelToken token)
{
    while (true) {
        auto event = co_await stream->pop(token);
        if (!event || !self)
            co_return;
        self->handleEngineEvent(*event);
    }
}

QCoro::Task<void> Player::tickerLoop(QPointer<Player> self, std::shared_ptr<const Clock> clock, CancelToken token)
{
    while (!token.isCancelled()) {
        try {
            co_await sleepFor(*clock, std::chrono::seconds(10), token);
        } catch (const CancellationError &) {
            // A sleep cut short still runs the step once; a dead Player ignores it.
        }
        if (!self)
            co_return;
        self->tick();
    }
}

void Player::tick()
{
    if (m_isDead || !m_active || !m_active->plan || !isPlaying())
        return;
    m_lastPosition = m_services.engine->audibleSeconds();
    startReport([server = m_services.server, plan = *m_active->plan, position = m_lastPosition,
                 started = m_active->sessionStarted, signOut = signOutWhileAlive(),
                 observer = m_services.reportObserver] {
        return sendProgressReport(server, plan, position, false, started, signOut, observer);
    });
}

void Player::onEngineState()
{
    Q_EMIT isPlayingChanged();
    if (m_isDead || isRemote())
        return;
    updateNowPlayingInfo();
    const bool paused = m_services.engine->state() == AudioEngineState::paused;
    if (m_reportedPaused && *m_reportedPaused != paused)
        reportProgress(paused);
    m_reportedPaused = paused;
}

void Player::handleEngineEvent(const AudioEngineEvent &event)
{
    if (m_services.eventObserver)
        m_services.eventObserver(event);
    if (m_isDead || isRemote())
        return;
    switch (event.kind()) {
    case AudioEngineEvent::Kind::itemStarted: {
        const auto found = std::find_if(m_window.begin(), m_window.end(),
                                        [&](const Slot &slot) { return slot.token == event.token(); });
        if (found == m_window.end())
            return;
        retireSlots(size_t(found - m_window.begin()));
        setEngineQueueEnded(false);
        const Slot started = m_window.front();
        followStartedSlot(started);
        finishActive(std::nullopt);
        itemStarted(started);
        setFormatBadge(FormatBadge::forPlayback(started.delivered, started.stored, started.isTranscode));
        updateNowPlayingInfo();
        loadLyrics();
        refreshUpcoming();
        refillIfNeeded();
        break;
    }
    case AudioEngineEvent::Kind::itemEnded:
        itemEnded(event.token());
        break;
    case AudioEngineEvent::Kind::itemFailed:
        itemFailed(event.token(), std::get<AudioEngineEvent::ItemFailed>(event.value()).failure);
        break;
    case AudioEngineEvent::Kind::outputFailed:
        // The engine keeps trying and plays once the output opens; the queue stays as it is.
        log::warning("player",
                     "the output cannot play: " + std::get<AudioEngineEvent::OutputFailed>(event.value()).reason);
        break;
    }
}

void Player::itemEnded(const AudioItemToken &token)
{
    const auto found =
        std::find_if(m_window.begin(), m_window.end(), [&](const Slot &slot) { return slot.token == token; });
    if (found == m_window.end())
        return;
    if (m_active && m_active->token == token)
        finishActive(found->track.duration() ? *found->track.duration() : m_lastPosition);
    m_finishedTokens.insert(token);
    markEngineRanOutIfOver();
    updateNowPlayingInfo();
}

// The engine's queue is over when every slot of the window has ended or failed (the last one ended,
// or the last one failed after the others ended): play() would then do nothing in the engine.
void Player::markEngineRanOutIfOver()
{
    const bool over = !m_window.empty() && std::all_of(m_window.begin(), m_window.end(), [&](const Slot &slot) {
        return m_finishedTokens.contains(slot.token);
    });
    if (!over)
        return;
    setEngineQueueEnded(true);
    if (m_noMoreSimilar && (m_radioSource || autoplayActive()))
        setNotice(noMoreSimilarNotice);
    m_tasks.start(continueAfterRunningDry());
}

// The engine runs dry when the current item ends before the planning pass handed it the next one (a
// short track, a seek near the end, a slow server, a sink faster than real time). The entry after the
// current one in play order (the current one again with repeat one) then starts as a jump to it does,
// after the turn in which the engine's events are taken (a failed item leaves the queue first). A gap
// is heard; playback does not stop while the queue has more to play.
QCoro::Task<void> Player::continueAfterRunningDry()
{
    QPointer<Player> self(this);
    co_await nextTurn();
    if (!self || m_isDead || isRemote() || !m_engineQueueEnded || m_pendingEntry || !m_currentIndex)
        co_return;
    const auto following = upcomingEntries(*m_currentIndex, 1);
    if (following.empty())
        co_return;
    std::optional<int64_t> index = indexOfEntry(following.front().id);
    if (!index) {
        const auto suggestion = std::find_if(m_autoplayUpcoming.begin(), m_autoplayUpcoming.end(),
                                             [&](const QueueEntry &e) { return e.id == following.front().id; });
        if (suggestion == m_autoplayUpcoming.end())
            co_return;
        index = promoteAutoplay(int64_t(suggestion - m_autoplayUpcoming.begin()));
    }
    log::debug("player", "the engine ran out before the next entry reached it; starting that entry");
    m_pendingEntry = m_queue[size_t(*index)].id;
    co_await resolveJump(*index);
}

void Player::itemFailed(const AudioItemToken &token, const AudioFailure &failure)
{
    const auto sameToken = [&](const Slot &slot) { return slot.token == token; };
    // Its Failed may arrive after the next item's Started moved the slot to `departed`.
    std::optional<Slot> slot;
    bool inWindow = false;
    if (auto found = std::find_if(m_window.begin(), m_window.end(), sameToken); found != m_window.end()) {
        slot = *found;
        inWindow = true;
    } else if (auto gone = std::find_if(m_departed.begin(), m_departed.end(), sameToken); gone != m_departed.end()) {
        slot = *gone;
    }
    if (slot)
        setNotice("Skipped " + slot->track.title() + ", which could not be played.");
    const bool unauthorized = failure.kind() == AudioFailure::Kind::source &&
                              failure.serverError() == std::optional(ServerError::Kind::unauthorized);
    // Only items this Player handed out may sign the user out.
    if (unauthorized && m_handedOut.contains(token))
        signOutWhileAlive()(ServerError::unauthorized());
    if (!slot)
        return;
    if (inWindow) {
        m_finishedTokens.insert(token);
        markEngineRanOutIfOver();
    }
    // An entry after the current one that failed for any reason but an unreachable server leaves the
    // queue, as entries whose source cannot be fetched do; otherwise every planning pass would hand it
    // to the engine again.
    const bool unreachable = failure.kind() == AudioFailure::Kind::source &&
                             failure.serverError() == std::optional(ServerError::Kind::unreachable);
    const auto index = indexOfEntry(slot->entryID);
    const bool afterCurrent = index && m_currentIndex && *index > *m_currentIndex;
    const bool isSuggestion = std::any_of(m_autoplayUpcoming.begin(), m_autoplayUpcoming.end(),
                                          [&](const QueueEntry &e) { return e.id == slot->entryID; });
    if (!unreachable && (afterCurrent || isSuggestion)) {
        removeEntries({slot->entryID});
        refreshUpcoming();
    }
}

void Player::followStartedSlot(const Slot &slot)
{
    const std::optional<int64_t> current = m_currentIndex;
    if (!indexOfEntry(slot.entryID)) {
        const auto suggestion = std::find_if(m_autoplayUpcoming.begin(), m_autoplayUpcoming.end(),
                                             [&](const QueueEntry &e) { return e.id == slot.entryID; });
        if (suggestion != m_autoplayUpcoming.end()) {
            promoteAutoplay(int64_t(suggestion - m_autoplayUpcoming.begin()));
        } else {
            auto queue = m_queue;
            queue.push_back(QueueEntry{slot.entryID, slot.track, false});
            setQueue(std::move(queue));
        }
    }
    int64_t k = *indexOfEntry(slot.entryID);
    const int64_t last = int64_t(m_queue.size()) - 1;
    const bool wrapsToStart = k == 0 && m_repeatMode == RepeatMode::all && current == last;
    if (current && k != *current && k != *current + 1 && !wrapsToStart) {
        auto queue = m_queue;
        QueueEntry moved = queue[size_t(k)];
        queue.erase(queue.begin() + k);
        setQueue(queue);
        const int64_t at = k > *current ? *current + 1 : *current;
        queue.insert(queue.begin() + at, std::move(moved));
        setQueue(std::move(queue));
        k = at;
    }
    setCurrentIndex(k);
}

int64_t Player::promoteAutoplay(int64_t n)
{
    n = std::min<int64_t>(n, int64_t(m_autoplayUpcoming.size()) - 1);
    if (n < 0)
        return int64_t(m_queue.size()) - 1;
    auto queue = m_queue;
    for (int64_t i = 0; i <= n; ++i) {
        QueueEntry entry = m_autoplayUpcoming[size_t(i)];
        entry.isAutoplay = false;
        queue.push_back(std::move(entry));
    }
    setQueue(std::move(queue));
    setAutoplayUpcoming({m_autoplayUpcoming.begin() + n + 1, m_autoplayUpcoming.end()});
    return int64_t(m_queue.size()) - 1;
}

void Player::itemStarted(const Slot &slot)
{
    m_active = ActiveItem{slot.token, slot.plan, slot.track, std::make_shared<bool>(false)};
    m_lastPosition = 0;
    // Whatever happens below, this start is the entry's counted play, and the mark of an entry
    // counted elsewhere is used up.
    const bool counted = shouldCountPlay(slot.entryID, m_alreadyCountedEntry);
    m_alreadyCountedEntry.reset();
    m_countedEntry = slot.entryID;
    if (!counted) {
        m_active->plan.reset();
        return;
    }
    const Date now = m_services.clock();
    if (!m_services.outbox) {
        *m_active->sessionStarted = true; // no start report, and nothing to mark later: the session's reports go
        return;
    }
    if (slot.plan) {
        PlayReport report = m_services.outbox->hold(slot.track.id(), now);
        startReport([server = m_services.server, plan = *slot.plan, outbox = m_services.outbox,
                     report = std::move(report), started = m_active->sessionStarted, signOut = signOutWhileAlive(),
                     observer = m_services.reportObserver] {
            return sendStartReport(server, plan, outbox, report, started, signOut, observer);
        });
    } else {
        m_services.outbox->enqueue(slot.track.id(), now);
        m_reports.start(sendOutbox(m_services.outbox));
    }
}

void Player::startReport(std::function<QCoro::Task<void>()> make)
{
    OneShot<bool> done(true); // a report that fails or is dropped still lets the next one go
    auto previous = std::exchange(m_lastReport, done);
    m_reports.start(inOrder(std::move(previous), done.sender(), std::move(make)));
}

OneShot<bool> Player::reportsSettled()
{
    OneShot<bool> settled(true);
    startReport([sender = std::make_shared<OneShot<bool>::Sender>(settled.sender())] { return tellSettled(sender); });
    return settled;
}

void Player::finishActive(std::optional<double> position)
{
    if (!m_active)
        return;
    const ActiveItem item = std::move(*m_active);
    m_active.reset();
    if (!item.plan)
        return;
    double reported = 0;
    if (position) {
        reported = *position;
    } else {
        const auto &current = m_services.engine->currentToken();
        const double engine = current == std::optional(item.token) ? m_services.engine->audibleSeconds() : 0;
        reported = std::max(m_lastPosition, engine);
    }
    // Held before it is sent (and before the reports ahead of it are answered): a quit that cannot
    // wait for the answer leaves it in the outbox.
    std::optional<PlayReport> held;
    if (m_services.outbox)
        held = m_services.outbox->holdStop(
            item.plan->item, SessionStop{item.plan->sessionID, item.plan->method == PlayMethod::transcode, reported},
            m_services.clock());
    startReport([server = m_services.server, plan = *item.plan, reported, started = item.sessionStarted,
                 outbox = m_services.outbox, held = std::move(held), signOut = signOutWhileAlive(),
                 observer = m_services.reportObserver] {
        return sendStopReport(server, plan, reported, started, outbox, held, signOut, observer);
    });
}

void Player::reportProgress(bool paused)
{
    if (!m_active || !m_active->plan)
        return;
    const double position = m_services.engine->audibleSeconds();
    m_lastPosition = position;
    startReport([server = m_services.server, plan = *m_active->plan, position, paused,
                 started = m_active->sessionStarted, signOut = signOutWhileAlive(),
                 observer = m_services.reportObserver] {
        return sendProgressReport(server, plan, position, paused, started, signOut, observer);
    });
}

} // namespace ostrel
