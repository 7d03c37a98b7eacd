#pragma once
// TransferService: the transfer session of the downloads on Linux, where no system service carries
// background downloads: one worker thread with its own HTTP loader, and a journal folder that lets a
// new run pick up the transfers of the one before.
//
// Journal. The folder ("Transfers", beside the index's "Downloads" on the same file system) holds
// per task "<id>.json" (the description, the address and header fields other than the credential
// ones, the validators and the expected length, written atomically before the first byte is asked
// for) and "<id>.part" (the bytes received so far, appended and flushed piece by piece). A task leaves
// the journal when it completes, is cancelled or discarded. At start the worker reads the journal: a
// task whose "<id>.json" reads comes back suspended with its part's size as bytesReceived; a "<id>.json"
// that does not read, a part without its journal entry and any other file are deleted.
//
// Resuming. A task with bytes on disk asks for "Range: bytes=<part size>-" with "If-Range" (the ETag,
// else Last-Modified); without a validator it starts from zero, as a changed file could not be told
// apart. 206 whose Content-Range starts at the part's size appends; 200 starts again from zero; any
// other 206 and 416 start again from zero once.
//
// Completion. The byte count must equal the Content-Length (200) or the Content-Range total (206); a
// short body is TransferFailure::connectionLost. The part is flushed to disk (fsync) and handed to the
// delegate's didFinishDownloading, which moves it; then didComplete. An answer outside 200 to 299 goes
// to didFinishDownloading with no file, its body unread.
//
// Bounds: a body may not pass limits.maxBytes, nor one attempt last beyond limits.maxDuration (both
// TransferFailure::other); the request's idle time-out applies to every wait for bytes.
//
// Free space. Downloads keep the reserve of FreeSpace.h free on the journal's file system: a body whose
// length is announced must fit with the reserve left before its part is opened, and each piece must fit
// before it is written (options.freeSpace reads the space; when it cannot tell, the write goes ahead).
// A body that does not fit, and a write, fsync or open that fails with ENOSPC or EDQUOT, end the task
// with TransferFailure::noSpace; its part is deleted. Every failure to write is logged with the
// system's reason (strerror of the errno).
//
// Shutting down (destruction) stops every transfer and keeps its journal, with no delegate call, as a
// killed process would: the next run resumes them.
// Thread: the operations are called on one thread (the main thread); the delegate runs on the worker.
#include "OstrelStore/streamcache/FileDownload.h"
#include "OstrelStore/transfer/TransferSession.h"

#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace ostrel {

class TransferService final : public TransferSession {
public:
    struct Options {
        DownloadLimits limits{};
        // The bytes still free for us on the file system holding a folder; none when it cannot be told.
        // By default availableBytes (FreeSpace.h).
        std::function<std::optional<int64_t>(const QString &folder)> freeSpace;
    };

    TransferService(QString journalFolder, std::shared_ptr<TransferDelegate> delegate);
    TransferService(QString journalFolder, std::shared_ptr<TransferDelegate> delegate, Options options);
    ~TransferService() override;
    TransferService(const TransferService &) = delete;
    TransferService &operator=(const TransferService &) = delete;

    int64_t createTask(TransferRequest request, std::string description) override;
    void resume(int64_t task, HttpHeaders credentials = {}) override;
    void cancel(int64_t task) override;
    void discard(int64_t task) override;
    QCoro::Task<std::vector<TransferTaskInfo>> allTasks() override;

    const QString &journalFolder() const { return m_journalFolder; }

    class Worker;

private:
    QString m_journalFolder;
    QThread m_thread;
    Worker *m_worker = nullptr; // lives on m_thread
    std::atomic<int64_t> m_nextID;
};

} // namespace ostrel
