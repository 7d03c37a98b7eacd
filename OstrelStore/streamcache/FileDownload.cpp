/*
 * Streams a response body to disk in stages: the status and declared length are checked before a
 * file is created, each chunk is checked against the limits before it is written, and the rename
 * comes only after the length matches and the data is flushed. PartFile ties cleanup to scope, so
 * a throw or cancellation at any stage after the open needs no cleanup code of its own.
 */
#include "OstrelStore/streamcache/FileDownload.h"

#include "OstrelCore/values/ServerError.h"

#include <QElapsedTimer>
#include <QFile>

namespace ostrel {
namespace {

// Removes the part file on every path that does not end in the rename.
struct PartFile {
    QFile file;
    bool keep = false;
    explicit PartFile(const QString &path) : file(path) {}
    ~PartFile()
    {
        // After a successful rename the QFile refers to the destination, so without this flag the
        // destructor would delete the finished download.
        if (keep)
            return;
        file.close();
        file.remove();
    }
};

std::optional<int64_t> contentLength(const HttpResponseHead &head)
{
    const std::optional<QByteArray> value = head.header("Content-Length");
    if (!value)
        return std::nullopt;
    bool ok = false;
    const qint64 length = value->trimmed().toLongLong(&ok);
    return ok && length >= 0 ? std::optional<int64_t>(length) : std::nullopt;
}

} // namespace

QCoro::Task<int64_t> downloadToFile(HttpLoading &loader, HttpRequest request, QString destination,
                                    DownloadLimits limits, CancelToken token)
{
    QElapsedTimer elapsed;
    elapsed.start();
    std::unique_ptr<HttpStream> stream = loader.open(std::move(request), token);
    const HttpResponseHead head = co_await stream->head();
    if (const std::optional<ServerError> error = ServerError::fromStatus(head.statusCode))
        throw *error;
    // A body the loader decompressed has another length than the one sent.
    const std::optional<QByteArray> encoding = head.header("Content-Encoding");
    // With gzip, for example, Content-Length may say 1000 while 4000 decoded bytes arrive;
    // comparing them would reject a complete body. "identity" means no encoding, so the length
    // still counts.
    const bool decoded = encoding && !encoding->trimmed().isEmpty() && encoding->trimmed().toLower() != "identity";
    const std::optional<int64_t> expected = decoded ? std::nullopt : contentLength(head);
    if (expected && *expected > limits.maxBytes)
        throw ServerError::other();

    PartFile part(destination + ".part");
    if (!part.file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw ServerError::other();
    int64_t written = 0;
    while (std::optional<QByteArray> chunk = co_await stream->nextChunk()) {
        checkCancelled(token);
        written += chunk->size();
        if (written > limits.maxBytes || elapsed.elapsed() > std::chrono::milliseconds(limits.maxDuration).count())
            throw ServerError::other();
        if (part.file.write(*chunk) != chunk->size())
            throw ServerError::other();
    }
    checkCancelled(token);
    if (expected && written != *expected)
        throw HttpTransportError(HttpTransportError::Kind::connectionFailed, "the body ended before its length");
    // QFile buffers writes, so a full disk may show up only here, after every write has reported
    // success.
    if (!part.file.flush())
        throw ServerError::other();
    part.file.close();
    // QFile::rename does not overwrite an existing file, so an earlier download has to go first.
    QFile::remove(destination);
    if (!part.file.rename(destination))
        throw ServerError::other();
    part.keep = true;
    co_return written;
}

} // namespace ostrel
