#pragma once
// DownloadDelegate: the transfer session's delegate for the download queue. On the session's thread it
// turns each finished or failed task into one SessionEvent for the queue, which consumes them on the
// main thread in order. For a finished download it first moves the file into the Downloads folder and
// measures it, since the session deletes its temporary file when the call returns.
//
// - A task whose description is not a Job JSON gives no event.
// - A status outside 200 to 299 gives failed with the status rule's error (ServerError::fromStatus),
//   transient for 500 and above.
// - The job's file name is joined to the folder only as one safe path component; any other name, a
//   move that fails or a size that cannot be read gives failed with other, not transient.
// - A transfer failure gives failed with unreachable, transient as isTransient says (cancellation not);
//   noSpace (the disk is full) gives failed with other and noSpace, not transient.
//
// The background-events completion hand-off is here too (registerEventsCompletion,
// completeEvents, finishEvents): nothing on the desktop registers a completion, so a finished session
// only records when it finished.
#include "OstrelPlatform/async/AsyncQueue.h"
#include "OstrelStore/downloads/DownloadEvent.h"
#include "OstrelStore/transfer/TransferSession.h"

#include <QString>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>

namespace ostrel {

class DownloadDelegate final : public TransferDelegate {
public:
    DownloadDelegate(QString directory, std::shared_ptr<AsyncQueue<SessionEvent>> events);

    void didFinishDownloading(const TransferTaskInfo &task, const HttpResponseHead &response,
                              const QString &temporaryFile) override;
    void didComplete(const TransferTaskInfo &task, std::optional<TransferFailure> failure) override;
    // The session has delivered every event it held.
    void didFinishEvents();

    const QString &directory() const { return m_directory; }

    // --- the background-events completion hand-off (one per process) ---
    using Completion = std::function<void()>;
    using Now = std::function<std::chrono::steady_clock::time_point()>;
    // Called at once (and none given) when a finish found no completion less than 5 s ago; else kept
    // until the next finish, or 20 s (a timer on the calling thread's event loop).
    static std::optional<QUuid> registerEventsCompletion(Completion completion);
    static void completeEvents(const QUuid &id);
    static void finishEvents();
    // For tests: the clock the hand-off reads.
    static void setHandOffClock(Now now);

private:
    QString m_directory;
    std::shared_ptr<AsyncQueue<SessionEvent>> m_events;
};

} // namespace ostrel
