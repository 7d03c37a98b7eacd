#pragma once
// TransferSession: the background transfer session the download queue hands its downloads to.
//
// A task fetches one request into a file. It is made suspended (createTask), runs once resumed, and
// ends with at most one didFinishDownloading and then exactly one didComplete on the session's
// delegate (TransferDelegate), called on the session's own thread, one at a time. A task carries a
// text description that is kept with it across restarts of the process, and an identifier unique
// within the session. allTasks lists the tasks the session knows, those left by an earlier run
// included (they come back suspended and run again only when resumed).
//
// Credentials: the header fields that carry them (isCredentialField: Authorization, X-Emby-Token, ...)
// are sent but never written down. A task of an earlier run has none until resume() hands them over.
//
// TransferService (TransferService.h) is the real session; the queue's tests use a fake.
// Thread: every operation is called on the main thread.
#include "OstrelPlatform/http/HttpLoading.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// A request with its cellular-access flag. Every network counts as
// Wi-Fi on the desktop, so the flag changes nothing on the wire; it is kept with the task so that the
// queue's cellular rules keep working unchanged.
struct TransferRequest {
    HttpRequest http{};
    bool allowsCellularAccess = true;
};

enum class TransferTaskState { running, suspended, canceling, completed };

struct TransferTaskInfo {
    int64_t identifier = 0;
    std::optional<std::string> description{};
    TransferTaskState state = TransferTaskState::suspended;
    // The request the task was made from; a task of an earlier run has no credential fields.
    TransferRequest originalRequest{};
    int64_t bytesReceived = 0;
};

// Why a transfer ended without a file.
enum class TransferFailure {
    cancelled,      // cancel() was called
    timedOut,       // nothing moved for the request's idle time-out
    connectionLost, // refused, reset or closed early, or a body shorter than its announced length
    hostNotFound,   // name resolution failed
    noSpace,        // the disk of the partial file is full, or writing would leave less than the reserve
                    // that FreeSpace.h keeps free
    other,          // TLS, redirects, limits passed, the file cannot be written for another reason
};

// The failures a later attempt may mend: time-outs, lost connections and failed name look-ups.
constexpr bool isTransient(TransferFailure failure)
{
    return failure == TransferFailure::timedOut || failure == TransferFailure::connectionLost ||
           failure == TransferFailure::hostNotFound;
}

class TransferDelegate {
public:
    virtual ~TransferDelegate() = default;
    // The answer has arrived. With a status of 200 to 299 its whole body is in temporaryFile, which the
    // session deletes when this returns (move it to keep it); with another status temporaryFile is empty
    // and the body was not read.
    virtual void didFinishDownloading(const TransferTaskInfo &task, const HttpResponseHead &response,
                                      const QString &temporaryFile) = 0;
    // The task has ended: without a failure after didFinishDownloading, else with why.
    virtual void didComplete(const TransferTaskInfo &task, std::optional<TransferFailure> failure) = 0;
};

class TransferSession {
public:
    virtual ~TransferSession() = default;
    // A new suspended task for the request, described by description.
    virtual int64_t createTask(TransferRequest request, std::string description) = 0;
    // Starts a suspended task. credentials are added to a request that has none of its own (a task of
    // an earlier run). A task that is not suspended is left alone.
    virtual void resume(int64_t task, HttpHeaders credentials = {}) = 0;
    // Stops the task and forgets it; it completes with TransferFailure::cancelled.
    virtual void cancel(int64_t task) = 0;
    // Forgets the task and its partial file without any delegate call (a task nobody will adopt).
    virtual void discard(int64_t task) = 0;
    // Every task not yet completed, earlier runs' included, in the order they were made.
    virtual QCoro::Task<std::vector<TransferTaskInfo>> allTasks() = 0;
};

} // namespace ostrel
