/*
 * Queues track downloads, runs a bounded number of them as transfer tasks and reports the outcomes
 * to subscribers. An enqueued job waits in m_pending until pump moves it to m_running and start
 * creates its task. Results come back through m_sessionEvents, where consume hands them one at a
 * time to the saved or failed handler; these free the slot and, except on a full disk, pump again.
 * Pump does nothing until adoption has swept the folder and taken over the earlier run's tasks.
 * The coroutines check their guard after a co_await, before they touch members again.
 */
#include "OstrelStore/downloads/BackgroundDownloader.h"

#include "OstrelPlatform/async/Clock.h"
#include "OstrelPlatform/async/OwnerGuard.h"
#include "OstrelPlatform/async/RunOnWorker.h"
#include "OstrelPlatform/system/Log.h"
#include "OstrelPlatform/system/SafePath.h"
#include "OstrelStore/index/OfflineIndex.h"
#include "OstrelStore/transfer/TransferService.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <stdexcept>

namespace ostrel {

namespace {

constexpr std::string_view backgroundDownloaderArea = "downloads";

QCoro::Task<void> sleepOnBootClock(double seconds, CancelToken token)
{
    static const BootClock clock;
    try {
        const auto duration = std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(seconds));
        co_await sleepFor(clock, duration, token);
    } catch (const CancellationError &) {
        // A cancelled wait simply returns; the caller's guard decides what follows.
    }
}

// Deletes every file of folder whose name is not in named. Runs on the worker pool.
int sweepFolder(const QString &folder, const std::set<std::string> &named)
{
    // Hidden and system entries are listed too, so a leftover whose name starts with a dot is also
    // swept; subfolders are not entered. A file that cannot be removed is not counted and stays
    // for a later sweep.
    int removed = 0;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (named.contains(name.toStdString()))
            continue;
        if (QFile::remove(dir.filePath(name)))
            ++removed;
    }
    return removed;
}

} // namespace

BackgroundDownloader::AccountClaim::AccountClaim(BackgroundDownloader *owner, std::string account)
    : m_owner(owner), m_account(std::move(account))
{}

BackgroundDownloader::AccountClaim::AccountClaim(AccountClaim &&other) noexcept
    : m_owner(std::move(other.m_owner)), m_account(std::move(other.m_account))
{
    // The moved-from claim must hold no owner, or its destructor would release an account that the
    // new claim still keeps.
    other.m_owner = nullptr;
}

BackgroundDownloader::AccountClaim &BackgroundDownloader::AccountClaim::operator=(AccountClaim &&other) noexcept
{
    // The claim held so far is released before the other one is taken over. Without the self
    // check, assigning a claim to itself would give its account up.
    if (this != &other) {
        if (m_owner)
            m_owner->m_claimed.erase(m_account);
        m_owner = std::move(other.m_owner);
        m_account = std::move(other.m_account);
        other.m_owner = nullptr;
    }
    return *this;
}

BackgroundDownloader::AccountClaim::~AccountClaim()
{
    // The owner is a QPointer, so a claim that outlives the downloader finds null here and does
    // nothing.
    if (m_owner)
        m_owner->m_claimed.erase(m_account);
}

BackgroundDownloader::AccountClaim BackgroundDownloader::claimAccount(const std::string &accountKey)
{
    if (!m_claimed.insert(accountKey).second)
        throw std::logic_error("another store already keeps this account's downloads");
    return AccountClaim(this, accountKey);
}

BackgroundDownloader::BackgroundDownloader(OfflineIndex &index, Options options, QObject *parent)
    : QObject(parent), m_index(index), m_options(std::move(options)),
      m_sessionEvents(std::make_shared<AsyncQueue<SessionEvent>>())
{
    if (!m_options.sleep)
        m_options.sleep = &sleepOnBootClock;
    if (!m_options.random)
        m_options.random = [] { return QRandomGenerator::system()->generateDouble(); };
    if (!m_options.credentials)
        m_options.credentials = [](const std::string &) { return std::optional<HttpHeaders>(); };
    // The delegate and this object share the event queue: the delegate pushes on the session's
    // side, consume pops on this one. The delegate must exist before the session, which is built
    // around it.
    m_delegate = std::make_shared<DownloadDelegate>(m_index.filesDirectory(), m_sessionEvents);
    if (m_options.makeSession) {
        m_session = m_options.makeSession(m_delegate);
    } else {
        const QString journal = QDir(m_index.baseFolder()).filePath(transfersFolderName);
        m_session = std::make_unique<TransferService>(journal, m_delegate);
    }
    // Both tasks start last because they use the session and the index. They run side by side, so
    // a result can be handled while adoption is still under way; m_endedBeforeAdoption covers that
    // case.
    m_scope.start([this](CancelToken token) { return consume(token); });
    m_scope.start([this](CancelToken token) { return adoption(token); });
}

BackgroundDownloader::~BackgroundDownloader()
{
    // The order matters: the coroutines are cancelled first, so none of them resumes into members
    // that are being taken down, then waiting callers and subscriptions are let go, and the
    // session goes last.
    m_scope.close();
    m_adoptionWaiters.clear();
    m_listeners.finish();
    // The session stops its transfers and keeps their journal for the next run.
    m_session.reset();
}

BackgroundDownloader::Subscription BackgroundDownloader::events()
{
    return m_listeners.subscribe();
}

void BackgroundDownloader::enqueue(Job job, TransferRequest request)
{
    // A duplicate is dropped without an event, even when the queued or running job belongs to
    // another account.
    if (hasJob(job.track.id()))
        return;
    m_pending.push_back(Entry{std::move(job), std::move(request), 0});
    pump();
}

bool BackgroundDownloader::hasJob(const ItemID &track) const
{
    // Neither container is keyed by track, so both are searched in full. A job waiting out a
    // back-off is still in m_running and counts as present.
    for (const auto &entry : m_pending)
        if (entry.job.track.id() == track)
            return true;
    for (const auto &[name, entry] : m_running)
        if (entry.job.track.id() == track)
            return true;
    return false;
}

bool BackgroundDownloader::moveToFront(const ItemID &track)
{
    const auto found = std::find_if(m_pending.begin(), m_pending.end(),
                                    [&](const Entry &entry) { return entry.job.track.id() == track; });
    if (found == m_pending.end())
        return false;
    // The rotation keeps the order of the others: moving C in A, B, C, D gives C, A, B, D. A
    // running job is not found here and gives false.
    std::rotate(m_pending.begin(), found, found + 1);
    return true;
}

QCoro::Task<std::vector<BackgroundDownloader::Job>> BackgroundDownloader::jobs()
{
    OwnerGuard guard(this, m_scope.token());
    // Before adoption the list would lack the earlier run's jobs, so the caller parks a sender
    // that adopt answers once m_running is filled.
    if (!m_adopted) {
        OneShot<bool> adopted(false);
        m_adoptionWaiters.push_back(adopted.sender());
        const CancelToken token = m_scope.token();
        co_await adopted.wait(token);
        guard.check();
    }
    std::vector<Job> result = runningJobs();
    for (const auto &entry : m_pending)
        result.push_back(entry.job);
    co_return result;
}

std::vector<BackgroundDownloader::Job> BackgroundDownloader::runningJobs() const
{
    std::vector<Job> result;
    for (const auto &[name, entry] : m_running)
        result.push_back(entry.job);
    return result;
}

// Rebuilds the queue from the jobs the predicate refuses, in their old order. Running jobs are
// untouched and no event is sent.
void BackgroundDownloader::removeQueued(const std::function<bool(const Job &)> &predicate)
{
    std::vector<Entry> kept;
    for (auto &entry : m_pending)
        if (!predicate(entry.job))
            kept.push_back(std::move(entry));
    m_pending = std::move(kept);
}

void BackgroundDownloader::clearLimitStop(const std::string &accountKey)
{
    // Only lifts the stop. The jobs dropped by it do not come back, and nothing is pumped until
    // the next enqueue or ended job.
    m_limitStopped.erase(accountKey);
}

// Starts jobs from the head of the queue until it is empty or the slots are full. Every pass
// either starts the head job or removes all jobs of its account, so the loop ends.
void BackgroundDownloader::pump()
{
    if (!m_adopted)
        return;
    while (!m_pending.empty()) {
        // Adopted jobs count as well and may exceed the limit: with a limit of 4 and 6 adopted
        // jobs, nothing queued starts until the third of them has ended.
        if (m_options.maxConcurrent && int64_t(m_running.size()) >= *m_options.maxConcurrent)
            return;
        const std::string account = m_pending.front().job.accountKey;
        // A stopped account is refused without asking the gate again, so a job enqueued for it
        // later is dropped here in a new event.
        bool admitted = !m_limitStopped.contains(account);
        if (admitted && launchGate)
            admitted = launchGate(m_pending.front().job, runningJobs());
        if (admitted) {
            Entry entry = std::move(m_pending.front());
            m_pending.erase(m_pending.begin());
            const std::string fileName = entry.job.fileName;
            // The entry is moved into the map before its task is created, so start works on the
            // stored entry, whose address stays valid while other jobs come and go.
            auto [slot, inserted] = m_running.insert_or_assign(fileName, std::move(entry));
            start(slot->second);
            continue;
        }
        // The limit step: the account stops, and all of its queued jobs go in one event.
        m_limitStopped.insert(account);
        // With A1, B1, A2 queued and A1 refused, A1 and A2 are cancelled together, B1 is kept, and
        // the loop goes on with B1.
        std::vector<Job> cancelled;
        std::vector<Entry> kept;
        for (auto &entry : m_pending) {
            if (entry.job.accountKey == account)
                cancelled.push_back(std::move(entry.job));
            else
                kept.push_back(std::move(entry));
        }
        m_pending = std::move(kept);
        broadcast(DownloadEvent{DownloadEvent::LimitReached{account, std::move(cancelled)}});
    }
}

void BackgroundDownloader::start(Entry &entry)
{
    // An adopted job has no request, since its task was created by the earlier run, so there is
    // nothing to create a task from.
    if (!entry.request)
        return;
    std::string description;
    try {
        description = encodeJson(entry.job);
    } catch (const JsonError &error) {
        log::warning(backgroundDownloaderArea, "a job does not encode: " + error.describe());
    }
    // The encoded job travels as the task's description; the delegate and a later run's adoption
    // read the job back from it.
    const int64_t task = m_session->createTask(*entry.request, std::move(description));
    // Overwrites the id of any earlier task for this file, which makes that task's late failure
    // recognisable as stale.
    m_taskIDs[entry.job.fileName] = task;
    m_session->resume(task, m_options.credentials(entry.job.accountKey).value_or(HttpHeaders{}));
}

QCoro::Task<void> BackgroundDownloader::consume(CancelToken token)
{
    OwnerGuard guard(this, token);
    // The local copy of the shared pointer keeps the queue alive while this coroutine is suspended
    // in pop.
    const auto events = m_sessionEvents;
    while (std::optional<SessionEvent> event = co_await events->pop(token)) {
        guard.check();
        handle(std::move(*event));
    }
}

void BackgroundDownloader::handle(SessionEvent event)
{
    if (auto *saved = std::get_if<SessionEvent::Saved>(&event.value))
        handleSaved(std::move(*saved));
    else if (auto *failed = std::get_if<SessionEvent::Failed>(&event.value))
        handleFailed(std::move(*failed));
    else
        DownloadDelegate::finishEvents();
}

void BackgroundDownloader::ended(const std::string &fileName)
{
    m_running.erase(fileName);
    m_taskIDs.erase(fileName);
    // Adoption may already hold a task list that still names this job. Without this note adopt
    // would put the job back in m_running, where it would hold a slot with no result left to free
    // it.
    if (!m_adopted)
        m_endedBeforeAdoption.insert(fileName);
}

void BackgroundDownloader::handleSaved(SessionEvent::Saved saved)
{
    const DownloadedTrack &download = saved.download;
    // The slot is freed first, so that the pump below can fill it; subscribers are told after the
    // queue has moved on.
    ended(download.fileName);
    if (!m_index.recordDownload(download, saved.account)) {
        // A file that no record names would never be offered nor deleted: it goes, and the job fails.
        if (const auto path = joinSafePathComponent(m_index.filesDirectory(), download.fileName))
            QFile::remove(*path);
        log::warning(backgroundDownloaderArea, "a landed download could not be recorded; its file is deleted");
        pump();
        Job job{saved.account, download.track, download.delivered, download.fileName};
        broadcast(DownloadEvent{DownloadEvent::Failed{std::move(job), ServerError::other()}});
        return;
    }
    pump();
    broadcast(DownloadEvent{DownloadEvent::Saved{download, saved.account}});
}

// Ignores a stale task, retries a transient failure while attempts remain, and otherwise ends the
// job and reports it. An adopted job without a request is not retried. Adopted jobs have no entry
// in m_taskIDs either, so their failures pass the first check.
void BackgroundDownloader::handleFailed(SessionEvent::Failed failed)
{
    const std::string &fileName = failed.job.fileName;
    if (const auto task = m_taskIDs.find(fileName); task != m_taskIDs.end() && task->second != failed.task)
        return; // a replaced task
    const auto running = m_running.find(fileName);
    if (failed.transient && allowsRetry() && running != m_running.end() && running->second.request) {
        const int64_t attempt = running->second.failures + 1;
        // maxAttempts counts the first try: with 3, the first and second failures are retried and
        // the third is final.
        if (attempt < m_options.retry.maxAttempts) {
            running->second.failures = attempt;
            const double delay = m_options.retry.delay(attempt, m_options.random());
            // The job stays in m_running during the wait, so it keeps its slot and a second
            // enqueue of its track is still refused.
            m_scope.start([this, fileName, delay](CancelToken token) { return backOff(fileName, delay, token); });
            return;
        }
    }
    ended(fileName);
    // A full disk fails whatever starts next: the queue waits until a store clears it or enqueues again.
    if (!failed.noSpace)
        pump();
    broadcast(DownloadEvent{DownloadEvent::Failed{std::move(failed.job), failed.error, failed.noSpace}});
}

// The file name is taken by value because the coroutine outlives the call that started it.
QCoro::Task<void> BackgroundDownloader::backOff(std::string fileName, double seconds, CancelToken token)
{
    OwnerGuard guard(this, token);
    co_await m_options.sleep(seconds, token);
    guard.check();
    restart(fileName);
}

void BackgroundDownloader::restart(const std::string &fileName)
{
    // Looked up again by name, because the job may have ended during the wait; then nothing is
    // restarted.
    const auto running = m_running.find(fileName);
    if (running != m_running.end())
        start(running->second);
}

QCoro::Task<void> BackgroundDownloader::adoption(CancelToken token)
{
    OwnerGuard guard(this, token);
    // 1. Files that no record names: only after a complete read of every record.
    if (const std::optional<std::vector<OfflineIndex::StoredFile>> stored = m_index.storedFiles()) {
        // The queue's own jobs cannot start before adoption is done, so none of their files can
        // land between reading the records and sweeping, when it would look unnamed.
        std::set<std::string> named;
        for (const auto &file : *stored)
            named.insert(file.fileName);
        const QString folder = m_index.filesDirectory();
        // Named, not a temporary of the co_await expression (g++ 12 may destroy such a temporary twice).
        const auto sweep = [folder, named] { return sweepFolder(folder, named); };
        const int removed = co_await runOnWorker(sweep, token);
        guard.check();
        if (removed > 0)
            log::info(backgroundDownloaderArea,
                      "deleted " + std::to_string(removed) + " downloaded files that no record names");
    } else {
        log::warning(backgroundDownloaderArea,
                     "the download records could not be read; the Downloads folder is not swept");
    }

    // 2. The tasks of the earlier run.
    const std::vector<TransferTaskInfo> tasks = co_await m_session->allTasks();
    guard.check();
    std::vector<std::pair<int64_t, Job>> adopted;
    for (const auto &task : tasks) {
        if (task.state == TransferTaskState::completed)
            continue;
        std::optional<Job> job = Job::fromDescription(task.description);
        std::optional<HttpHeaders> credentials;
        if (job)
            credentials = m_options.credentials(job->accountKey);
        // A file name that is not one safe path component is refused here too, as the delegate
        // could not place its file.
        if (!job || !credentials || !isSafePathComponent(job->fileName)) {
            m_session->discard(task.identifier);
            continue;
        }
        // Only suspended tasks need a resume; one in another state is adopted as it is.
        if (task.state == TransferTaskState::suspended)
            m_session->resume(task.identifier, *credentials);
        adopted.emplace_back(task.identifier, std::move(*job));
    }
    adopt(adopted);
}

void BackgroundDownloader::adopt(const std::vector<std::pair<int64_t, Job>> &tasks)
{
    for (const auto &[task, job] : tasks) {
        // Skips a second task for the same file and jobs whose result was handled while adoption
        // was still running.
        if (m_running.contains(job.fileName) || m_endedBeforeAdoption.contains(job.fileName))
            continue;
        m_running.insert_or_assign(job.fileName, Entry{job, std::nullopt, 0});
    }
    m_endedBeforeAdoption.clear();
    // Must be set before the pump, which returns at once otherwise. The waiters are moved out of
    // the member before they are answered, so the loop does not run over a list that can change.
    m_adopted = true;
    for (auto &waiter : std::exchange(m_adoptionWaiters, {}))
        waiter.send(true);
    pump();
}

void BackgroundDownloader::setAllowsCellular(bool allows, const std::string &accountKey)
{
    // The stored requests change at once, so jobs started or retried from now on use the new
    // setting. Tasks already running keep their old request and are replaced by the coroutine
    // below.
    for (auto &entry : m_pending)
        if (entry.job.accountKey == accountKey && entry.request)
            entry.request->allowsCellularAccess = allows;
    for (auto &[name, entry] : m_running)
        if (entry.job.accountKey == accountKey && entry.request)
            entry.request->allowsCellularAccess = allows;
    m_scope.start(
        [this, allows, accountKey](CancelToken token) { return replaceForCellular(allows, accountKey, token); });
}

QCoro::Task<void> BackgroundDownloader::replaceForCellular(bool allows, std::string accountKey, CancelToken token)
{
    OwnerGuard guard(this, token);
    const std::vector<TransferTaskInfo> tasks = co_await m_session->allTasks();
    guard.check();
    for (const auto &task : tasks) {
        if (task.state != TransferTaskState::running)
            continue;
        const std::optional<Job> job = Job::fromDescription(task.description);
        if (!job || job->accountKey != accountKey)
            continue;
        const auto running = m_running.find(job->fileName);
        if (running == m_running.end())
            continue;
        // An adopted job has no stored request, so its task's original one is used. Storing it
        // below also makes the job restartable after a transient failure.
        TransferRequest request = running->second.request.value_or(task.originalRequest);
        if (task.originalRequest.allowsCellularAccess == allows)
            continue;
        // When cellular is being allowed, a task that has already received data is left to finish,
        // as a replacement would be a new task. When it is being forbidden, the task is replaced
        // whatever it has received.
        if (allows && task.bytesReceived > 0)
            continue;
        request.allowsCellularAccess = allows;
        running->second.request = request;
        // Starting first records the new id. If task 7 is replaced by task 9, the failure that
        // cancelling 7 causes carries 7, does not match 9 and is ignored, so the job is not
        // reported as failed.
        start(running->second);
        m_session->cancel(task.identifier);
    }
}

void BackgroundDownloader::broadcast(DownloadEvent event)
{
    m_listeners.send(event);
}

} // namespace ostrel
