#include "OstrelJellyfin/JellyfinTranscodeSource.h"

#include "OstrelCore/values/ServerError.h"
#include "OstrelJellyfin/Wire.h"
#include "OstrelPlatform/system/Log.h"

#include <QCoro/QCoroAsyncGenerator>

#include <cmath>

namespace ostrel {

namespace {

// The failure a stream ends with: cancellation and ServerError as they are; any other failure is
// cancellation when the token was cancelled, else unreachable.
[[noreturn]] void rethrowStreamFailure(std::exception_ptr failure, const CancelToken &token)
{
    try {
        std::rethrow_exception(failure);
    } catch (const CancellationError &) {
        throw;
    } catch (const ServerError &) {
        throw;
    } catch (const std::exception &error) {
        log::debug("jellyfin", std::string("transcoded stream failed: ") + error.what());
    }
    checkCancelled(token);
    throw ServerError::unreachable();
}

// Over copies of what it needs: the generator never touches the source after a suspension.
QCoro::AsyncGenerator<QByteArray> transcodedStream(HttpRequest request, std::shared_ptr<HttpLoading> loader,
                                                   CancelToken token)
{
    checkCancelled(token);
    const bool askedRange = findHttpHeader(request.headers, "Range").has_value();
    std::unique_ptr<HttpStream> body = loader->open(std::move(request), token);
    QByteArray pending;
    bool headRead = false;
    bool finished = false;
    while (!finished) {
        std::optional<QByteArray> piece;
        std::exception_ptr failure;
        try {
            if (!headRead) {
                headRead = true;
                const HttpResponseHead head = co_await body->head();
                if (auto error = ServerError::fromStatus(head.statusCode))
                    throw *error;
                if (head.statusCode == 206 && !askedRange) {
                    // A part of something, when the whole was asked for: not the stream to play.
                    log::debug("jellyfin", "a partial answer to a transcode request that asked for no range");
                    throw ServerError::other();
                }
            }
            piece = co_await body->nextChunk();
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            body.reset();
            rethrowStreamFailure(failure, token);
        }
        if (!piece) {
            finished = true;
        } else {
            pending += *piece;
        }
        while (pending.size() >= JellyfinTranscodeSource::chunkBytes) {
            QByteArray chunk = pending.first(JellyfinTranscodeSource::chunkBytes);
            pending.remove(0, JellyfinTranscodeSource::chunkBytes);
            co_yield chunk;
        }
    }
    if (!pending.isEmpty())
        co_yield pending;
}

QCoro::Task<QByteArray> refusedRead()
{
    throw ServerError::other();
    co_return QByteArray();
}

} // namespace

JellyfinTranscodeSource::JellyfinTranscodeSource(HttpRequest base, std::shared_ptr<HttpLoading> streamLoader)
    : m_base(std::move(base)), m_streamLoader(std::move(streamLoader))
{}

HttpRequest JellyfinTranscodeSource::requestAt(double startSeconds) const
{
    HttpRequest request = m_base;
    // The stream is read at the listener's pace, for as long as the item plays: no overall deadline
    // and no minimum rate. A stall is bounded by the idle time-out (a reader that stops taking bytes
    // included).
    request.deadline = std::chrono::milliseconds::zero();
    request.minimumRate = {};
    if (startSeconds > 0 && request.url.isValid()) {
        const long long ticks = std::llround(startSeconds * Wire::ticksPerSecond);
        QByteArray query = request.url.query(QUrl::FullyEncoded).toUtf8();
        if (!query.isEmpty())
            query += '&';
        query += "startTimeTicks=" + QByteArray::number(ticks);
        request.url.setQuery(QString::fromUtf8(query), QUrl::StrictMode);
    }
    return request;
}

QCoro::Task<QByteArray> JellyfinTranscodeSource::read(int64_t, int64_t, CancelToken)
{
    return refusedRead();
}

QCoro::AsyncGenerator<QByteArray> JellyfinTranscodeSource::stream(double startSeconds, CancelToken token)
{
    m_asked.set();
    return transcodedStream(requestAt(startSeconds), m_streamLoader, std::move(token));
}

QCoro::Task<> JellyfinTranscodeSource::close()
{
    co_return;
}

} // namespace ostrel
