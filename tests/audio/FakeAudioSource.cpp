/*
 * Serves bytes from memory as an audio source and keeps a record of how it was used. A read is
 * recorded first, then passes through the configured behaviour in a fixed order: stream-only
 * refusal, holding, cancellation, injected failure, and at last the answer. A stream hands out the
 * data in chunks and may break off with an error. The records and holdRead are shared between
 * threads under m_recordLock.
 */
#include "FakeAudioSource.h"

#include "OstrelCore/values/ServerError.h"

#include <QCoro/QCoroTimer>

#include <chrono>

namespace ostrel::test {

using namespace std::chrono_literals;

namespace {
// Counts one read or stream as in flight for its lifetime.
struct InFlight {
    // Lives in the coroutine's frame, so the count spans its suspensions and also drops when the
    // coroutine throws or is destroyed.
    explicit InFlight(std::atomic<int> &count) : count(count) { ++count; }
    ~InFlight() { --count; }
    std::atomic<int> &count;
};
} // namespace

FakeAudioSource::FakeAudioSource(QByteArray data, std::optional<int64_t> length)
    : m_data(std::move(data)), m_length(length.value_or(m_data.size()))
{}

std::vector<FakeAudioSource::ReadCall> FakeAudioSource::reads() const
{
    std::lock_guard lock(m_recordLock);
    return m_reads;
}

std::vector<FakeAudioSource::ReadCall> FakeAudioSource::cancelledReads() const
{
    std::lock_guard lock(m_recordLock);
    return m_cancelled;
}

std::vector<double> FakeAudioSource::streamStarts() const
{
    std::lock_guard lock(m_recordLock);
    return m_streamStarts;
}

void FakeAudioSource::releaseHeldReads()
{
    // held() takes the same lock, so the predicate is not cleared while a read is calling it.
    // Waiting reads notice at their next 2 ms poll.
    std::lock_guard lock(m_recordLock);
    holdRead = nullptr;
}

bool FakeAudioSource::held(int64_t lower) const
{
    // The predicate runs with the lock held, so it must not call reads(), releaseHeldReads() or
    // another method that takes the lock: std::mutex is not recursive.
    std::lock_guard lock(m_recordLock);
    return holdRead && holdRead(lower);
}

AudioSourceAccess FakeAudioSource::access() const
{
    return streamOnly ? AudioSourceAccess::restartAtTime() : AudioSourceAccess::byteRanges(m_length);
}

std::shared_ptr<LocalFileSource> FakeAudioSource::localCopy() const
{
    std::lock_guard lock(m_recordLock);
    return local;
}

QCoro::Task<QByteArray> FakeAudioSource::read(int64_t lower, int64_t upper, CancelToken token)
{
    InFlight inFlight(m_inFlight);
    const ReadCall call{lower, upper};
    int index = 0;
    {
        // The call is recorded before it can fail, so reads() also lists refused and cancelled
        // ones. The scope ends the lock before the first co_await.
        std::lock_guard lock(m_recordLock);
        index = int(m_reads.size());
        m_reads.push_back(call);
    }
    if (streamOnly)
        throw ServerError::other();
    while (held(lower) && !token.isCancelled())
        co_await QCoro::sleepFor(2ms);
    // Cancellation comes before failRead, so a cancelled read never reports the injected error.
    if (token.isCancelled()) {
        std::lock_guard lock(m_recordLock);
        m_cancelled.push_back(call);
        throw CancellationError();
    }
    if (failRead) {
        if (std::exception_ptr error = failRead(call, index))
            std::rethrow_exception(error);
    }
    if (ignoresRanges) {
        ++m_wholeFileDownloads;
        m_answeredWholeFile = true;
    }
    // A range beyond the data is cut short: 90..200 of 100 bytes gives 10 bytes, and 150..200
    // gives none.
    const int64_t start = std::clamp<int64_t>(lower, 0, m_data.size());
    const int64_t end = std::clamp<int64_t>(upper, start, m_data.size());
    co_return m_data.mid(start, end - start);
}

QCoro::AsyncGenerator<QByteArray> FakeAudioSource::stream(double startSeconds, CancelToken token)
{
    InFlight inFlight(m_inFlight);
    bool fails = false;
    {
        std::lock_guard lock(m_recordLock);
        m_streamStarts.push_back(startSeconds);
        // This stream is already counted, so with failingStreams 1 the first one fails and the
        // second runs to its end.
        fails = int(m_streamStarts.size()) <= failingStreams;
    }
    // The start time is only recorded; the bytes are served from the beginning whatever it is.
    int64_t at = 0;
    while (at < m_data.size()) {
        co_await QCoro::sleepFor(1ms);
        if (token.isCancelled())
            throw CancellationError();
        // Checked between chunks, so the error comes at a chunk boundary: a limit of 5000 with
        // chunks of 4096 fails after 8192 bytes. If the data runs out first, the stream ends
        // normally.
        if (fails && streamFailsAfter && at >= *streamFailsAfter)
            std::rethrow_exception(streamError ? streamError : std::make_exception_ptr(ServerError::unreachable()));
        const int64_t size = std::min<int64_t>(streamChunkSize, m_data.size() - at);
        co_yield m_data.mid(at, size);
        at += size;
    }
}

} // namespace ostrel::test
