/*
 * Keeps play reports in the offline index until the server has dealt with them. A report enters
 * either sendable or held; a held one is later dropped or released. A send pass gathers the
 * sendable reports, runs them through PlayOutbox and removes each one as its outcome arrives.
 * Passes start on coming online, on a release or from the retry timer, and one runs at a time.
 * Reports the index could not store wait in m_unsaved, where they are still counted and sent.
 */
#include "OstrelStore/outbox/OutboxStore.h"

#include "OstrelCore/playback/PlayOutbox.h"
#include "OstrelPlatform/async/OwnerGuard.h"
#include "OstrelPlatform/system/Log.h"

namespace ostrel {

namespace {

constexpr std::string_view outboxStoreArea = "outbox";

// A task with nothing to wait for, for a callback that must return one.
QCoro::Task<void> finished()
{
    co_return;
}

// The reports held by the live stores of this process, each while its start or stop report is on its
// way: a store made for the same account leaves them held. Main thread only.
std::set<QUuid> &heldInFlight()
{
    static std::set<QUuid> held;
    return held;
}

} // namespace

OutboxStore::OutboxStore(const Account &account, std::shared_ptr<OfflineIndex> index,
                         std::shared_ptr<MusicServer> server, NetworkMonitor &network, ServerErrorHandler onServerError,
                         QObject *parent)
    : QObject(parent), m_accountKey(account.key()), m_index(std::move(index)), m_server(std::move(server)),
      m_onServerError(std::move(onServerError))
{
    // Held reports left by an earlier store are freed, except those a live store in this process
    // still waits on.
    try {
        m_index->releaseHeldReports(m_accountKey, heldInFlight());
    } catch (const OfflineIndexError &) {
        setHasUnsavedReports(true);
    }
    refreshPendingCount();
    // The watcher: the current value first, then each change; a turn from offline to online sends.
    watch(network.isOnline());
    m_watcher =
        connect(&network, &NetworkMonitor::isOnlineChanged, this, [this, &network] { watch(network.isOnline()); });
    m_retry.setSingleShot(true);
    m_retry.setInterval(retryInterval);
    connect(&m_retry, &QTimer::timeout, this, [this] { m_tasks.start(send()); });
}

OutboxStore::~OutboxStore()
{
    // Reports whose start or stop report never got an answer become sendable, for this account's store.
    for (const QUuid &id : m_held) {
        // Taken out of the shared set first, so even if the index write fails, a later store no
        // longer sees the ID as in flight.
        heldInFlight().erase(id);
        try {
            m_index->releaseReports(id, m_accountKey);
        } catch (const OfflineIndexError &) {
            // Left held: the next store of the account made releases it.
        }
    }
}

void OutboxStore::watch(bool online)
{
    const bool cameOnline = !m_lastOnline && online;
    m_lastOnline = online;
    if (cameOnline)
        m_tasks.start(send());
}

// Ends the triggers but does not cancel a running pass, which still records its outcomes.
// m_stopped keeps that pass from arming the timer or calling the handlers.
void OutboxStore::stop()
{
    disconnect(m_watcher);
    m_retry.stop();
    m_stopped = true;
}

void OutboxStore::enqueue(ItemID item, Date playedAt)
{
    // Only stores the report; no send pass is started here.
    store(PlayReport::make(std::move(item), playedAt), false);
}

PlayReport OutboxStore::holdStop(ItemID item, SessionStop stop, Date at)
{
    PlayReport report = PlayReport::make(std::move(item), at);
    // Set before the report is stored, so the stop details are part of the saved payload.
    report.stop = std::move(stop);
    return holdReport(std::move(report));
}

void OutboxStore::store(const PlayReport &report, bool held)
{
    try {
        m_index->addReport(report, held, m_accountKey);
    } catch (const OfflineIndexError &) {
        // Kept in memory so that the next pass can try the index again and send it either way.
        m_unsaved.push_back(report);
        setHasUnsavedReports(true);
    }
    refreshPendingCount();
}

PlayReport OutboxStore::hold(ItemID item, Date playedAt)
{
    return holdReport(PlayReport::make(std::move(item), playedAt));
}

PlayReport OutboxStore::holdReport(PlayReport report)
{
    try {
        // A failed write does not go to m_unsaved, because that list is sendable and this report
        // is not yet. release() adds the report if its row is missing.
        m_index->addReport(report, true, m_accountKey);
    } catch (const OfflineIndexError &) {
        setHasUnsavedReports(true);
    }
    m_held.insert(report.id);
    heldInFlight().insert(report.id);
    return report;
}

// Forgets a held report for good: it leaves both held sets and the index and is never sent.
void OutboxStore::drop(QUuid id)
{
    m_held.erase(id);
    heldInFlight().erase(id);
    try {
        m_index->deleteReports({id}, m_accountKey);
    } catch (const OfflineIndexError &) {
        setHasUnsavedReports(true);
    }
}

void OutboxStore::release(PlayReport report)
{
    m_held.erase(report.id);
    heldInFlight().erase(report.id);
    try {
        // False means no row was released, as when the held write failed, so the report is
        // inserted as sendable.
        if (!m_index->releaseReports(report.id, m_accountKey))
            m_index->addReport(report, false, m_accountKey);
    } catch (const OfflineIndexError &) {
        m_unsaved.push_back(report);
        setHasUnsavedReports(true);
    }
    refreshPendingCount();
    // Sendable now: a pass goes at once (and again until the server answers).
    if (!m_stopped)
        m_tasks.start(send());
}

// Moves what it can from memory into the index. If the second of three reports fails again, only
// that one stays and the flag remains set.
void OutboxStore::retryUnsaved()
{
    std::vector<PlayReport> failed;
    for (const auto &report : m_unsaved) {
        try {
            m_index->addReport(report, false, m_accountKey);
        } catch (const OfflineIndexError &) {
            failed.push_back(report);
        }
    }
    m_unsaved = std::move(failed);
    setHasUnsavedReports(!m_unsaved.empty());
}

void OutboxStore::refreshPendingCount()
{
    // Held reports are not counted: two sendable rows, one held row and one unsaved report make 3.
    const auto count = static_cast<int64_t>(m_index->reports(m_accountKey).size() + m_unsaved.size());
    if (count != m_pendingCount) {
        m_pendingCount = count;
        emit pendingCountChanged();
    }
}

QCoro::Task<void> OutboxStore::send()
{
    if (m_isSending) {
        // A pass is already running, so it is asked to go round once more and pick up what was
        // added since it read the index.
        m_sendAgain = true;
        co_return;
    }
    setSending(true);
    // The store can be destroyed while this coroutine is suspended, so guard is checked after the
    // wait before any member is touched.
    OwnerGuard guard(this);
    QPointer<OutboxStore> self(this);
    // A copy in the coroutine and its callbacks keeps the server alive even if the store goes
    // away.
    const auto server = m_server;
    for (;;) {
        m_sendAgain = false;
        retryUnsaved();
        PlayOutbox outbox{m_index->reports(m_accountKey)};
        // retryUnsaved() has just taken the stored ones off this list, so adding the rest does not
        // send a report twice.
        outbox.pending.insert(outbox.pending.end(), m_unsaved.begin(), m_unsaved.end());
        auto batch = outbox.ordered();
        if (batch.empty()) {
            refreshPendingCount();
            break;
        }
        // Named, not temporaries: g++ 12 destroys temporaries of a co_await expression twice.
        const PlayOutbox::FetchLastPlayed fetchLastPlayed = [server](ItemID item) {
            return server->lastPlayedDate(std::move(item));
        };
        const PlayOutbox::MarkPlayed markPlayed = [server](ItemID item, Date date) {
            return server->markPlayed(std::move(item), date);
        };
        // The kind of outcome is ignored: once a report has one, it is removed. The weak pointer
        // makes a late callback harmless after the store is gone.
        const PlayOutbox::ReportOutcome outcome = [self](PlayReport report, PlayOutbox::Outcome) {
            if (self)
                self->recordOutcome(report);
            return finished();
        };
        // Reads report.stop without a check, so it is meant only for reports that carry one, such
        // as those from holdStop().
        const PlayOutbox::SendStop sendStop = [server](PlayReport report) {
            PlaybackPlan plan;
            plan.item = report.item;
            plan.method = report.stop->transcoded ? PlayMethod::transcode : PlayMethod::asStored;
            plan.sessionID = report.stop->session;
            return server->reportPlaybackStopped(std::move(plan), report.stop->position);
        };
        PlayOutbox::Run run;
        try {
            auto running = PlayOutbox::run(std::move(batch), fetchLastPlayed, markPlayed, outcome, sendStop);
            run = co_await std::move(running);
        } catch (const std::exception &error) {
            log::warning(outboxStoreArea, std::string("a send pass ended early: ") + error.what());
            if (!guard.isAlive())
                co_return;
            refreshPendingCount();
            break;
        }
        if (!guard.isAlive())
            co_return;
        refreshPendingCount();
        if (run.stoppedBy) {
            // Only an unreachable server arms the timer. Other kinds of error go to the handler
            // alone.
            if (!m_stopped && *run.stoppedBy == ServerError::Kind::unreachable)
                m_retry.start();
            if (!m_stopped && m_onServerError)
                m_onServerError(*run.stoppedBy);
            // The handler may have torn this store down.
            if (!guard.isAlive())
                co_return;
            break;
        }
        // Without a new request the work is done; otherwise the loop reads the index again.
        if (!m_sendAgain)
            break;
    }
    // The breaks above lead here, while the exits taken after the store's destruction skip it.
    setSending(false);
}

void OutboxStore::recordOutcome(const PlayReport &report)
{
    // The report may be in memory or in the index, so it is removed from both.
    std::erase_if(m_unsaved, [&](const PlayReport &unsaved) { return unsaved.id == report.id; });
    try {
        m_index->deleteReports({report.id}, m_accountKey);
    } catch (const OfflineIndexError &) {
        setHasUnsavedReports(true);
    }
    refreshPendingCount();
    if (!m_stopped && onServerReached)
        onServerReached();
}

void OutboxStore::setSending(bool sending)
{
    if (sending != m_isSending) {
        m_isSending = sending;
        emit isSendingChanged();
    }
}

void OutboxStore::setHasUnsavedReports(bool value)
{
    if (value != m_hasUnsavedReports) {
        m_hasUnsavedReports = value;
        emit hasUnsavedReportsChanged();
    }
}

} // namespace ostrel
