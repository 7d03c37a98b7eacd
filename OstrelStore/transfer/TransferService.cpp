/*
 * Downloads files over HTTP on a thread of its own and carries unfinished ones over to the next
 * run through a journal folder. The public methods queue calls to a worker that alone touches the
 * task map, so the map needs no lock and calls take effect in the order they were made. A task
 * starts suspended; resuming it starts a coroutine that streams the body into a .part file, hands
 * that file to the delegate and reports the end. The .json entry beside it holds the request
 * without its credentials, which the caller supplies again after a restart. Shutting down leaves
 * both files in place.
 */
#include "OstrelStore/transfer/TransferService.h"

#include "OstrelCore/json/Json.h"
#include "OstrelPlatform/async/OneShot.h"
#include "OstrelPlatform/async/TaskScope.h"
#include "OstrelPlatform/http/HttpLoader.h"
#include "OstrelPlatform/http/HttpRedirect.h"
#include "OstrelPlatform/system/AtomicFile.h"
#include "OstrelPlatform/system/FileDescriptor.h"
#include "OstrelPlatform/system/FreeSpace.h"
#include "OstrelPlatform/system/Log.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <set>
#include <unistd.h>

namespace ostrel {

namespace {

constexpr std::string_view transferServiceArea = "transfer";
// A journal entry larger than this is not one of ours.
constexpr qint64 maximumJournalBytes = 1 << 20;
// How long shutting down waits for the transfers to let go of their connections.
constexpr int shutdownWaitMilliseconds = 5000;

// Why a journal entry does not read, for the log: where the JSON breaks, or the member that is
// missing or of another type (nlohmann's message names it).
std::string journalProblem(const std::exception &error)
{
    if (const auto *json = dynamic_cast<const JsonError *>(&error))
        return json->describe();
    return error.what();
}

// Reads a header's number: "1000" gives 1000, while a missing, empty, negative or non-numeric text
// gives none, so that callers treat the length as unknown and not as zero.
std::optional<int64_t> parseInteger(const std::optional<QByteArray> &text)
{
    if (!text)
        return std::nullopt;
    bool ok = false;
    const qint64 value = text->trimmed().toLongLong(&ok);
    return ok && value >= 0 ? std::optional<int64_t>(value) : std::nullopt;
}

// "bytes first-last/total": first and total (none when the total is "*" or the text does not read).
struct ContentRange {
    int64_t first = 0;
    std::optional<int64_t> total;
};

// "bytes 500-999/1000" becomes "500-999/1000" once the unit is cut off, with the dash at 3 and the
// slash at 7, and gives first 500 and total 1000. The last position is not read or checked.
std::optional<ContentRange> parseContentRange(const std::optional<QByteArray> &text)
{
    if (!text)
        return std::nullopt;
    const QByteArray value = text->trimmed();
    if (!value.startsWith("bytes "))
        return std::nullopt;
    const QByteArray rest = value.mid(6);
    const qsizetype dash = rest.indexOf('-');
    const qsizetype slash = rest.indexOf('/');
    if (dash <= 0 || slash <= dash)
        return std::nullopt;
    bool ok = false;
    ContentRange range;
    range.first = rest.left(dash).toLongLong(&ok);
    if (!ok || range.first < 0)
        return std::nullopt;
    const QByteArray total = rest.mid(slash + 1);
    // With "*" the server does not state the whole length; the total stays empty and fetch() falls
    // back on Content-Length.
    if (total != "*") {
        const qint64 value = total.toLongLong(&ok);
        if (!ok || value < 0)
            return std::nullopt;
        range.total = value;
    }
    return range;
}

TransferFailure failureOf(const HttpTransportError &error)
{
    switch (error.kind()) {
    case HttpTransportError::Kind::timedOut:
        return TransferFailure::timedOut;
    case HttpTransportError::Kind::connectionFailed:
        return TransferFailure::connectionLost;
    case HttpTransportError::Kind::hostNotFound:
        return TransferFailure::hostNotFound;
    // The exact kind is lost from here on, which is why run() logs the error's own text before it
    // maps it.
    default:
        return TransferFailure::other;
    }
}

// A transfer that ends without a file, for the reason given.
struct Failed {
    TransferFailure failure;
};

// The failure of a write, open or fsync of path that failed with error (an errno), logged with the
// system's reason: a full disk or quota is noSpace.
Failed writeFailure(const QString &path, int error)
{
    log::warning(transferServiceArea, "cannot write " + path.toStdString() + ": " + std::strerror(error));
    return Failed{error == ENOSPC || error == EDQUOT ? TransferFailure::noSpace : TransferFailure::other};
}

// Writes all of bytes to fd; 0, or the errno of the write that failed.
int writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        // A write may take only part of the bytes, so the loop moves on by what was taken: of 100
        // bytes with 60 written, the next call offers the last 40.
        const ssize_t n = ::write(fd, data, static_cast<size_t>(left));
        // A signal interrupted the call before anything was written; the same bytes are offered
        // again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        // Without this a write that takes nothing would repeat forever, as left would never
        // shrink.
        if (n == 0)
            return EIO;
        data += n;
        left -= n;
    }
    return 0;
}

} // namespace

// Does the work of the service on the service's thread. Only the constructor runs on the caller's
// thread, before the move, so whatever must belong to the worker's thread (the loader, the task
// scope) is made on first use and not there.
class TransferService::Worker : public QObject {
public:
    Worker(QString folder, std::shared_ptr<TransferDelegate> delegate, Options options)
        : m_folder(std::move(folder)), m_delegate(std::move(delegate)), m_options(std::move(options))
    {
        // ensureRoom() calls this function without testing it, so it must be set from the start.
        if (!m_options.freeSpace)
            m_options.freeSpace = &availableBytes;
    }

    // Reads the journal left by an earlier run.
    void readJournal()
    {
        QDir dir(m_folder);
        if (!dir.mkpath(".")) {
            log::warning(transferServiceArea, "cannot create " + m_folder.toStdString());
            return;
        }
        // Hidden and system files are listed as well, so that the sweep below also finds leftovers
        // an ordinary listing would pass over.
        const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
        std::set<QString> kept;
        for (const QString &name : names) {
            if (!name.endsWith(".json"))
                continue;
            bool ok = false;
            const int64_t id = name.chopped(5).toLongLong(&ok);
            // An entry counts as kept only once its task is in the map; one that does not read is
            // removed below together with its part.
            if (ok && id > 0 && readEntry(id))
                kept.insert(name.chopped(5));
        }
        for (const QString &name : names) {
            const QString stem = name.section('.', 0, 0);
            const bool ours = (name.endsWith(".json") || name.endsWith(".part")) && name.count('.') == 1;
            // The folder belongs to this service alone: anything that is not a kept task's entry
            // or part is deleted. With only 12.json readable, 12.json and 12.part stay, while
            // 13.part and notes.txt go.
            if (!ours || !kept.contains(stem)) {
                log::debug(transferServiceArea, "the journal drops " + name.toStdString());
                QFile::remove(dir.filePath(name));
            }
        }
    }

    // Registers the task without starting it; nothing is fetched until resume().
    void create(int64_t id, TransferRequest request, std::string description)
    {
        Task task;
        task.info.identifier = id;
        task.info.description = std::move(description);
        task.info.state = TransferTaskState::suspended;
        for (auto &[name, value] : request.http.headers)
            if (isCredentialField(name))
                task.credentials.emplace_back(name, value);
        // The credentials now live only in the task's own field. They must leave the request
        // before writeEntry() below, or they would be written to disk.
        std::erase_if(request.http.headers, [](const auto &field) { return isCredentialField(field.first); });
        task.info.originalRequest = std::move(request);
        task.order = ++m_order;
        task.createdAt = QDateTime::currentMSecsSinceEpoch();
        m_tasks[id] = std::move(task);
        // A failed write does not fail the task: it can still be resumed and finish in this run.
        if (!writeEntry(id))
            log::warning(transferServiceArea,
                         "task " + std::to_string(id) + " has no journal entry and will not outlive this run");
    }

    void resume(int64_t id, HttpHeaders credentials)
    {
        const auto found = m_tasks.find(id);
        // An unknown identifier, or a task already running or being cancelled, is ignored, so a
        // second resume cannot start a second coroutine on the same part file.
        if (found == m_tasks.end() || found->second.info.state != TransferTaskState::suspended)
            return;
        Task &task = found->second;
        // Credentials taken from the request at creation win. The ones passed in serve tasks read
        // from the journal, which come back without any.
        if (task.credentials.empty())
            task.credentials = std::move(credentials);
        task.info.state = TransferTaskState::running;
        task.cancel = std::make_shared<CancelSource>(scope().token());
        scope().start(run(id, task.cancel->token()));
    }

    // A running task is only signalled here, and run() reports its end once the coroutine has
    // unwound. A suspended task has no coroutine, so its end is reported here. A task already
    // being cancelled is left alone, which keeps the report from coming twice.
    void cancel(int64_t id)
    {
        const auto found = m_tasks.find(id);
        if (found == m_tasks.end())
            return;
        Task &task = found->second;
        if (task.info.state == TransferTaskState::running) {
            task.info.state = TransferTaskState::canceling;
            task.cancel->cancel();
            return;
        }
        if (task.info.state != TransferTaskState::suspended)
            return;
        // A copy, because forget() destroys the task that the delegate is then told about.
        const TransferTaskInfo info = task.info;
        forget(id);
        m_delegate->didComplete(info, TransferFailure::cancelled);
    }

    // Drops a task in any state together with its files, without a report from here. The token is
    // cancelled before the task goes, so that a running fetch() stops at its next check.
    void discard(int64_t id)
    {
        const auto found = m_tasks.find(id);
        if (found == m_tasks.end())
            return;
        if (found->second.cancel)
            found->second.cancel->cancel();
        forget(id);
    }

    // Gives the tasks oldest first, those of an earlier run included.
    std::vector<TransferTaskInfo> list() const
    {
        std::vector<const Task *> tasks;
        for (const auto &[id, task] : m_tasks)
            tasks.push_back(&task);
        std::sort(tasks.begin(), tasks.end(), [](const Task *a, const Task *b) {
            // Tasks created in the same millisecond fall back on the order in which this run
            // registered them.
            return std::tie(a->createdAt, a->order) < std::tie(b->createdAt, b->order);
        });
        std::vector<TransferTaskInfo> infos;
        for (const Task *task : tasks) {
            infos.push_back(task->info);
            // Progress is measured from the part on disk, so it is also right for a suspended task
            // that an earlier run left half done.
            infos.back().bytesReceived = partSize(task->info.identifier);
        }
        return infos;
    }

    // Stops every transfer, keeping the journal, and waits (bounded) until their coroutines have ended.
    void shutDown()
    {
        // Set before the scope closes: the coroutines that end because of it pass through run(),
        // which must see the flag to leave the entry and the part on disk and the delegate
        // uncalled.
        m_shuttingDown = true;
        // The scope is made by the first resume, and the loader only by a transfer within it, so
        // without a scope there is nothing to stop.
        if (!m_scope)
            return;
        m_scope->close();
        QElapsedTimer waited;
        waited.start();
        // The coroutines need this thread's event loop to reach their end, so the wait keeps
        // processing events instead of sleeping.
        while (m_scope->activeCount() > 0 && waited.elapsed() < shutdownWaitMilliseconds)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (m_scope->activeCount() > 0)
            log::warning(transferServiceArea, "transfers still running at shutdown");
        m_scope.reset();
        // Deleted only after the scope is gone, since the transfers in that scope read from
        // streams the loader opened.
        delete m_loader;
        m_loader = nullptr;
    }

private:
    // What is known of one transfer. The two validators tell whether a part on disk still belongs
    // to the server's file; cancel is null until the first resume; order is not journalled but
    // given anew in each run, while createdAt is in milliseconds and outlives a restart.
    struct Task {
        TransferTaskInfo info;
        HttpHeaders credentials; // in memory only
        std::optional<QByteArray> etag;
        std::optional<QByteArray> lastModified;
        std::shared_ptr<CancelSource> cancel;
        int64_t order = 0;
        int64_t createdAt = 0;
    };

    QString entryPath(int64_t id) const { return QDir(m_folder).filePath(QString::number(id) + ".json"); }
    QString partPath(int64_t id) const { return QDir(m_folder).filePath(QString::number(id) + ".part"); }
    // A missing part counts as 0 bytes, which makes fetch() ask for the whole file.
    int64_t partSize(int64_t id) const
    {
        const QFileInfo info(partPath(id));
        return info.exists() ? info.size() : 0;
    }

    TaskScope &scope()
    {
        if (!m_scope)
            m_scope = std::make_unique<TaskScope>();
        return *m_scope;
    }
    HttpLoading &loader()
    {
        if (!m_loader)
            m_loader = new HttpLoader(this);
        return *m_loader;
    }

    // Removes every trace of a task. References into the map for this identifier are dead
    // afterwards, and files that do not exist are no error.
    void forget(int64_t id)
    {
        m_tasks.erase(id);
        QFile::remove(partPath(id));
        QFile::remove(entryPath(id));
    }

    // Writes the whole entry anew, at creation and again when an answer brings validators. The
    // task must be in the map, as at() throws otherwise; false means the entry could not be
    // written.
    bool writeEntry(int64_t id)
    {
        const Task &task = m_tasks.at(id);
        const HttpRequest &http = task.info.originalRequest.http;
        // Headers are stored as name and value pairs in a list, not as an object, which keeps
        // their order and any repeated names.
        Json headers = Json::array();
        for (const auto &[name, value] : http.headers)
            headers.push_back(Json::array({name.toStdString(), value.toStdString()}));
        Json entry{{"description", task.info.description.value_or("")},
                   {"method", http.method.toStdString()},
                   {"url", http.url.toString(QUrl::FullyEncoded).toStdString()},
                   {"headers", headers},
                   {"idleTimeoutMilliseconds", int64_t(http.idleTimeout.count())},
                   {"allowsCellularAccess", task.info.originalRequest.allowsCellularAccess},
                   {"createdAt", task.createdAt}};
        if (task.etag)
            entry["etag"] = task.etag->toStdString();
        if (task.lastModified)
            entry["lastModified"] = task.lastModified->toStdString();
        try {
            // Replacing the file in one step means a crash leaves the old or the new entry and not
            // half of one; mode 0600 keeps it readable by the owner only.
            writeFileAtomically(entryPath(id), QByteArray::fromStdString(entry.dump()), 0600);
            return true;
        } catch (const FileWriteError &error) {
            log::warning(transferServiceArea, error.what());
            return false;
        }
    }

    // Rebuilds a suspended task from its entry. A missing member or one of another type throws and
    // drops the entry as a whole; only the validators may be absent. The map is filled last, so a
    // half-read task does not get in.
    bool readEntry(int64_t id)
    {
        QFile file(entryPath(id));
        if (!file.open(QIODevice::ReadOnly) || file.size() > maximumJournalBytes)
            return false;
        try {
            const Json entry = json_detail::parse(file.readAll().toStdString());
            Task task;
            task.info.identifier = id;
            task.info.description = entry.at("description").get<std::string>();
            task.info.state = TransferTaskState::suspended;
            HttpRequest &http = task.info.originalRequest.http;
            http.method = QByteArray::fromStdString(entry.at("method").get<std::string>());
            http.url = QUrl(QString::fromStdString(entry.at("url").get<std::string>()), QUrl::StrictMode);
            if (!http.url.isValid() || (http.url.scheme() != "http" && http.url.scheme() != "https"))
                return false;
            for (const auto &field : entry.at("headers")) {
                const auto name = QByteArray::fromStdString(field.at(0).get<std::string>());
                // Credential fields are left out on reading too, so a restored task has none and
                // resume() takes those it is given.
                if (!isCredentialField(name))
                    http.headers.emplace_back(name, QByteArray::fromStdString(field.at(1).get<std::string>()));
            }
            http.idleTimeout = std::chrono::milliseconds(entry.at("idleTimeoutMilliseconds").get<int64_t>());
            task.info.originalRequest.allowsCellularAccess = entry.at("allowsCellularAccess").get<bool>();
            task.createdAt = entry.at("createdAt").get<int64_t>();
            if (entry.contains("etag"))
                task.etag = QByteArray::fromStdString(entry.at("etag").get<std::string>());
            if (entry.contains("lastModified"))
                task.lastModified = QByteArray::fromStdString(entry.at("lastModified").get<std::string>());
            task.order = ++m_order;
            m_tasks[id] = std::move(task);
            return true;
        } catch (const std::exception &error) {
            log::debug(transferServiceArea, "journal entry " + entryPath(id).toStdString() +
                                                " does not read and is dropped: " + journalProblem(error));
            return false;
        }
    }

    // One attempt at the task's body, into its part file; gives the answer's head once the part holds
    // the whole body (or, for a status outside 200 to 299, at once).
    QCoro::Task<HttpResponseHead> fetch(int64_t id, CancelToken token)
    {
        QElapsedTimer elapsed;
        elapsed.start();
        // At most two requests are made. The first may continue an existing part; the second,
        // after an answer that does not fit, asks for the whole file. The clock above covers both.
        for (int attempt = 0;; ++attempt) {
            Task &task = m_tasks.at(id);
            HttpRequest request = task.info.originalRequest.http;
            for (const auto &field : task.credentials)
                request.headers.push_back(field);
            request.maximumBodyBytes = m_options.limits.maxBytes;
            const int64_t have = partSize(id);
            const std::optional<QByteArray> validator = task.etag ? task.etag : task.lastModified;
            // A part without a validator is not continued, because nothing would show whether the
            // server's file has changed since.
            const bool resuming = attempt == 0 && have > 0 && validator;
            if (resuming) {
                request.headers.emplace_back("Range", "bytes=" + QByteArray::number(qint64(have)) + "-");
                // If-Range makes the server send the rest only if its file is still the same, and
                // otherwise the whole file with status 200, which replaces the part below.
                request.headers.emplace_back("If-Range", *validator);
            }
            std::unique_ptr<HttpStream> stream = loader().open(std::move(request), token);
            const HttpResponseHead head = co_await stream->head();
            // This check must come before task is used again: discard() may have erased it from
            // the map during the wait, and it cancels the token first.
            checkCancelled(token);
            if (head.statusCode < 200 || head.statusCode > 299) {
                if (resuming && head.statusCode == 416)
                    continue; // the part does not fit the file any more: from zero
                co_return head;
            }
            const std::optional<ContentRange> range = parseContentRange(head.header("Content-Range"));
            bool append = false;
            std::optional<int64_t> expected = parseInteger(head.header("Content-Length"));
            if (head.statusCode == 206) {
                // Appending is right only if the answer starts exactly where the part ends. With
                // 500 bytes on disk, "bytes 500-999/1000" is accepted, while one starting at 400
                // leads to a fresh request, or to a failure if this was already the second.
                if (!resuming || !range || range->first != have) {
                    if (attempt > 0)
                        throw Failed{TransferFailure::other};
                    continue;
                }
                append = true;
                // Counts the bytes still to come and not the whole file: a total of 1000 with 500
                // on disk leaves 500.
                expected = range->total ? std::optional<int64_t>(*range->total - have) : expected;
            }
            const std::optional<QByteArray> encoding = head.header("Content-Encoding");
            if (encoding && !encoding->trimmed().isEmpty() && encoding->trimmed().toLower() != "identity")
                expected.reset(); // the loader decoded it: another length than the one sent

            // Validators of this answer, kept for a resume after a restart.
            task.etag = head.header("ETag");
            task.lastModified = head.header("Last-Modified");
            writeEntry(id);

            const QString path = partPath(id);
            // Checked for the whole remaining body first, so that a download that cannot fit fails
            // before it writes anything.
            if (expected)
                ensureRoom(path, *expected);
            FileDescriptor part(::open(QFile::encodeName(path).constData(),
                                       O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC), 0600));
            if (!part.isValid())
                throw writeFailure(path, errno);
            int64_t received = 0;
            const int64_t start = append ? have : 0;
            while (std::optional<QByteArray> chunk = co_await stream->nextChunk()) {
                checkCancelled(token);
                received += chunk->size();
                // The size limit covers the whole file, including the bytes of an earlier run: a
                // part of 500 plus 300 received counts as 800.
                if (start + received > m_options.limits.maxBytes ||
                    elapsed.elapsed() > std::chrono::milliseconds(m_options.limits.maxDuration).count())
                    throw Failed{TransferFailure::other};
                // Checked again for every chunk, as the length may be unknown and others may fill
                // the disk meanwhile.
                ensureRoom(path, chunk->size());
                // Written piece by piece, unbuffered: what a killed process leaves on disk is what a
                // restart resumes.
                if (const int error = writeAll(part.get(), *chunk))
                    throw writeFailure(path, error);
            }
            checkCancelled(token);
            // The stream can end without an error and still be short: with 500 bytes expected and
            // 300 received, the file must not pass as complete.
            if (expected && received != *expected)
                throw Failed{TransferFailure::connectionLost};
            // Some write errors show only when the data reaches the disk, so the file is synced
            // before it is reported as finished.
            if (::fsync(part.get()) != 0)
                throw writeFailure(path, errno);
            co_return head;
        }
    }

    // Throws Failed{noSpace} when bytes more would not fit beside path with the reserve left free.
    void ensureRoom(const QString &path, int64_t bytes) const
    {
        const std::optional<int64_t> available = m_options.freeSpace(m_folder);
        // If the free space cannot be determined the check is skipped, and a full disk then shows
        // as a failed write.
        if (!available || fitsInFreeSpace(bytes, *available))
            return;
        log::warning(transferServiceArea, "cannot write " + path.toStdString() + ": " + std::to_string(bytes) +
                                              " bytes more would leave less than " +
                                              std::to_string(freeSpaceReserveBytes >> 20) + " MiB free (" +
                                              std::to_string(*available) + " bytes free)");
        throw Failed{TransferFailure::noSpace};
    }

    // Drives one transfer to its end and reports it. An answer outside 200 to 299 is not a failure
    // here: the delegate gets the head with an empty path, then a completion without a failure,
    // and must look at the status itself.
    QCoro::Task<void> run(int64_t id, CancelToken token)
    {
        std::optional<TransferFailure> failure;
        std::optional<HttpResponseHead> head;
        try {
            head = co_await fetch(id, token);
        } catch (const CancellationError &) {
            failure = TransferFailure::cancelled;
        } catch (const HttpTransportError &error) {
            log::debug(transferServiceArea, "task " + std::to_string(id) + ": " + error.what());
            failure = failureOf(error);
        } catch (const Failed &failed) {
            failure = failed.failure;
        }
        // Comes before the clean-up below, which would delete the part and the entry that the next
        // run needs.
        if (m_shuttingDown)
            co_return; // the journal stays for the next run
        const auto found = m_tasks.find(id);
        if (found == m_tasks.end())
            co_return; // discarded
        // Copied before the task is erased; the part is measured now because it is gone by the
        // time of the last report.
        TransferTaskInfo info = found->second.info;
        info.bytesReceived = partSize(id);
        info.state = TransferTaskState::completed;
        // The journal entry goes first: a crash from here on leaves at most a part without an entry,
        // which the next run deletes, or a landed file without a record, which the downloads sweep.
        m_tasks.erase(found);
        QFile::remove(entryPath(id));
        if (!failure && head) {
            const bool success = head->statusCode >= 200 && head->statusCode <= 299;
            // The delegate must move or copy the file during this call, since the part is deleted
            // right after it.
            m_delegate->didFinishDownloading(info, *head, success ? partPath(id) : QString());
        }
        // Failed and cancelled transfers lose their part as well, so only one cut off by a
        // shutdown or a crash is continued later.
        QFile::remove(partPath(id));
        m_delegate->didComplete(info, failure);
    }

    QString m_folder;
    std::shared_ptr<TransferDelegate> m_delegate;
    Options m_options;
    std::map<int64_t, Task> m_tasks;
    int64_t m_order = 0;
    bool m_shuttingDown = false;
    HttpLoader *m_loader = nullptr; // child of this worker
    std::unique_ptr<TaskScope> m_scope;
};

TransferService::TransferService(QString journalFolder, std::shared_ptr<TransferDelegate> delegate)
    : TransferService(std::move(journalFolder), std::move(delegate), Options{})
{}

// The random start lies between 1 and 2 to the power of 40. The added 1 keeps 0 out, which
// readJournal() does not accept as an identifier.
TransferService::TransferService(QString journalFolder, std::shared_ptr<TransferDelegate> delegate, Options options)
    : m_journalFolder(std::move(journalFolder)),
      // Identifiers of one run start at a random point, far from those an earlier run left behind.
      m_nextID(int64_t(QRandomGenerator::system()->bounded(quint64(1) << 40)) + 1)
{
    m_thread.setObjectName("Transfers");
    // Made without a parent, because Qt does not move an object that has one to another thread.
    m_worker = new Worker(m_journalFolder, std::move(delegate), std::move(options));
    m_worker->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
    Worker *worker = m_worker;
    // Queued before any other call can be, so the journal is read, and its folder swept, before
    // the first new task writes there.
    QMetaObject::invokeMethod(
        m_worker, [worker] { worker->readJournal(); }, Qt::QueuedConnection);
}

// Waits until the worker has handled the calls queued before and shut down, so it must not run on
// the worker's own thread, for instance from a delegate call, where it would block forever. The
// thread must have ended before its QThread object is destroyed.
TransferService::~TransferService()
{
    Worker *worker = m_worker;
    QMetaObject::invokeMethod(
        m_worker, [worker] { worker->shutDown(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

// The identifier is returned before the worker has made the task. It can be passed to resume() or
// cancel() at once, because those calls queue up behind this one.
int64_t TransferService::createTask(TransferRequest request, std::string description)
{
    const int64_t id = m_nextID++;
    Worker *worker = m_worker;
    QMetaObject::invokeMethod(
        m_worker,
        [worker, id, request = std::move(request), description = std::move(description)]() mutable {
            worker->create(id, std::move(request), std::move(description));
        },
        Qt::QueuedConnection);
    return id;
}

void TransferService::resume(int64_t task, HttpHeaders credentials)
{
    Worker *worker = m_worker;
    QMetaObject::invokeMethod(
        m_worker, [worker, task, credentials = std::move(credentials)]() mutable { worker->resume(task, credentials); },
        Qt::QueuedConnection);
}

// Returns at once; the outcome comes through the delegate. A task that finishes before the call is
// handled is no longer in the map, and the call then does nothing.
void TransferService::cancel(int64_t task)
{
    Worker *worker = m_worker;
    QMetaObject::invokeMethod(
        m_worker, [worker, task] { worker->cancel(task); }, Qt::QueuedConnection);
}

void TransferService::discard(int64_t task)
{
    Worker *worker = m_worker;
    QMetaObject::invokeMethod(
        m_worker, [worker, task] { worker->discard(task); }, Qt::QueuedConnection);
}

// The list is made on the worker's thread behind the calls already queued, so it includes a task
// created just before and everything read from the journal.
QCoro::Task<std::vector<TransferTaskInfo>> TransferService::allTasks()
{
    OneShot<std::vector<TransferTaskInfo>> answer;
    auto sender = std::make_shared<OneShot<std::vector<TransferTaskInfo>>::Sender>(answer.sender());
    Worker *worker = m_worker;
    QMetaObject::invokeMethod(
        m_worker, [worker, sender] { sender->send(worker->list()); }, Qt::QueuedConnection);
    const CancelToken never;
    co_return co_await answer.wait(never);
}

} // namespace ostrel
