/*
 * Turns the transfer session's callbacks into events for the download queue and puts finished
 * files in place. The job is read back from the task's description, and each result is pushed to
 * the shared queue with what the consumer needs to record, retry or report it. Separately, a
 * process-wide hand-off under one mutex pairs the end of a session's events with completions
 * registered before or shortly after it.
 */
#include "OstrelStore/downloads/DownloadDelegate.h"

#include "OstrelPlatform/system/Log.h"
#include "OstrelPlatform/system/SafePath.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <mutex>
#include <vector>

namespace ostrel {

namespace {

constexpr std::string_view downloadDelegateArea = "downloads";

struct HandOff {
    std::mutex completionLock; // guards the members below
    std::vector<std::pair<QUuid, DownloadDelegate::Completion>> eventsCompletions;
    std::optional<std::chrono::steady_clock::time_point> unclaimedFinish;
    DownloadDelegate::Now now = [] { return std::chrono::steady_clock::now(); };
};

// One instance for the process, created at first use; the language makes that creation
// thread-safe.
HandOff &handOff()
{
    static HandOff value;
    return value;
}

} // namespace

DownloadDelegate::DownloadDelegate(QString directory, std::shared_ptr<AsyncQueue<SessionEvent>> events)
    : m_directory(std::move(directory)), m_events(std::move(events))
{}

// Once the job can be read, every path pushes exactly one event, so the queue can free the job's
// slot.
void DownloadDelegate::didFinishDownloading(const TransferTaskInfo &task, const HttpResponseHead &response,
                                            const QString &temporaryFile)
{
    const std::optional<DownloadJob> job = DownloadJob::fromDescription(task.description);
    if (!job)
        return;
    const auto failed = [&](ServerError error, bool transient) {
        m_events->push(SessionEvent{SessionEvent::Failed{*job, error, transient, task.identifier}});
    };
    if (const std::optional<ServerError> error = ServerError::fromStatus(response.statusCode)) {
        // 500 and above may pass and is marked for a retry; 404, for example, fails for good.
        failed(*error, response.statusCode > 499);
        return;
    }
    const std::optional<QString> destination = joinSafePathComponent(m_directory, job->fileName);
    if (!destination) {
        log::warning(downloadDelegateArea, "a job's file name is not one safe path component; its download is dropped");
        failed(ServerError::other(), false);
        return;
    }
    // QFile::rename does not overwrite, so a file left under this name by an earlier download has
    // to go first.
    QFile::remove(*destination);
    if (!QFile::rename(temporaryFile, *destination)) {
        log::warning(downloadDelegateArea, "cannot move a download to " + destination->toStdString());
        failed(ServerError::other(), false);
        return;
    }
    const QFileInfo info(*destination);
    if (!info.exists()) {
        failed(ServerError::other(), false);
        return;
    }
    DownloadedTrack download{job->track, job->delivered, job->fileName, int64_t(info.size()), Date::now()};
    m_events->push(SessionEvent{SessionEvent::Saved{std::move(download), job->accountKey}});
}

void DownloadDelegate::didComplete(const TransferTaskInfo &task, std::optional<TransferFailure> failure)
{
    // Success needs no event here, since didFinishDownloading reports it.
    if (!failure)
        return;
    const std::optional<DownloadJob> job = DownloadJob::fromDescription(task.description);
    if (!job)
        return;
    if (*failure == TransferFailure::noSpace) {
        m_events->push(SessionEvent{SessionEvent::Failed{*job, ServerError::other(), false, task.identifier, true}});
        return;
    }
    m_events->push(
        SessionEvent{SessionEvent::Failed{*job, ServerError::unreachable(), isTransient(*failure), task.identifier}});
}

// Goes through the same queue as the results, so the consumer sees it only after the results
// pushed before it.
void DownloadDelegate::didFinishEvents()
{
    m_events->push(SessionEvent{SessionEvent::SessionFinished{}});
}

std::optional<QUuid> DownloadDelegate::registerEventsCompletion(Completion completion)
{
    HandOff &state = handOff();
    std::unique_lock lock(state.completionLock);
    const auto now = state.now();
    // A finish at 0 s serves a registration at 3 s, which uses it up; at 5 s it is too old and the
    // completion is stored.
    if (state.unclaimedFinish && now - *state.unclaimedFinish < std::chrono::seconds(5)) {
        state.unclaimedFinish.reset();
        // The mutex is not recursive, so completions run unlocked; one that called back into the
        // hand-off would otherwise deadlock.
        lock.unlock();
        completion();
        return std::nullopt;
    }
    state.unclaimedFinish.reset();
    const QUuid id = QUuid::createUuid();
    state.eventsCompletions.emplace_back(id, std::move(completion));
    lock.unlock();
    // The time limit goes by id: if the completion has already run, the timer finds nothing and
    // does nothing.
    QTimer::singleShot(std::chrono::seconds(20), [id] { completeEvents(id); });
    return id;
}

// The entry is taken out under the lock before it is called, so the completion runs once even if
// the timer, a caller and finishEvents meet.
void DownloadDelegate::completeEvents(const QUuid &id)
{
    HandOff &state = handOff();
    std::unique_lock lock(state.completionLock);
    const auto found = std::find_if(state.eventsCompletions.begin(), state.eventsCompletions.end(),
                                    [&](const auto &pair) { return pair.first == id; });
    if (found == state.eventsCompletions.end())
        return;
    Completion completion = std::move(found->second);
    state.eventsCompletions.erase(found);
    lock.unlock();
    completion();
}

void DownloadDelegate::finishEvents()
{
    HandOff &state = handOff();
    std::unique_lock lock(state.completionLock);
    auto taken = std::move(state.eventsCompletions);
    state.eventsCompletions.clear();
    // The finish is remembered only when nobody was waiting for it; otherwise a later registration
    // would be answered by a finish already used.
    if (taken.empty())
        state.unclaimedFinish = state.now();
    else
        state.unclaimedFinish.reset();
    lock.unlock();
    for (auto &[id, completion] : taken)
        completion();
}

// A finish time already stored is kept and will be compared with the new clock's time.
void DownloadDelegate::setHandOffClock(Now now)
{
    HandOff &state = handOff();
    std::lock_guard lock(state.completionLock);
    state.now = std::move(now);
}

} // namespace ostrel
