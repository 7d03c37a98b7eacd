/*
 * Serves reads from a buffer that chunks of a forward-only stream are appended to. read() discards
 * what lies before its offset, then calls nextChunk() until it has enough; that blocks while
 * advance() steps the generator on the network thread. The Stream is shared with those calls, so
 * it outlives a reader destroyed while one is pending, and close() hands its release to the
 * network thread.
 */
#include "OstrelAudio/io/SequentialReader.h"

#include "OstrelAudio/io/AudioReadError.h"
#include "OstrelAudio/io/NetworkCall.h"
#include "OstrelCore/playback/AudioSource.h"

#include <QCoro/QCoroAsyncGenerator>

#include <algorithm>

namespace ostrel {

// The stream's side on the audio network thread. Only `cancel` is used from other threads.
struct SequentialReader::Stream {
    using Generator = QCoro::AsyncGenerator<QByteArray>;

    std::shared_ptr<AudioSource> source;
    double startSeconds = 0;
    CancelSource cancel;

    // Network thread only.
    std::optional<Generator> generator;
    std::optional<Generator::iterator> iterator;
    bool started = false;
    bool ended = false;
    // Set while advance() is suspended in the generator; closing then only sets closeWhenIdle, as
    // releasing would destroy the generator under it.
    bool busy = false;
    bool closeWhenIdle = false;

    void release()
    {
        // The iterator refers to the generator, so it goes first.
        iterator.reset();
        generator.reset(); // dropping the generator ends the transfer
        ended = true;
    }
};

namespace {

QCoro::Task<std::optional<QByteArray>> advance(std::shared_ptr<SequentialReader::Stream> stream)
{
    if (stream->ended)
        co_return std::nullopt;
    stream->busy = true;
    try {
        if (!stream->started) {
            stream->started = true;
            stream->generator.emplace(stream->source->stream(stream->startSeconds, stream->cancel.token()));
            stream->iterator.emplace(co_await stream->generator->begin());
        } else {
            co_await ++(*stream->iterator);
        }
    } catch (...) {
        stream->busy = false;
        stream->release();
        throw;
    }
    stream->busy = false;
    // A chunk that arrives after close() is discarded here along with the generator.
    if (*stream->iterator == stream->generator->end() || stream->closeWhenIdle) {
        stream->release();
        co_return std::nullopt;
    }
    co_return QByteArray(**stream->iterator);
}

} // namespace

SequentialReader::SequentialReader(std::shared_ptr<AudioSource> source, double startSeconds, QObject *networkContext,
                                   std::stop_token stop)
    : m_stream(std::make_shared<Stream>()), m_networkContext(networkContext), m_stop(std::move(stop))
{
    m_stream->source = std::move(source);
    m_stream->startSeconds = startSeconds;
}

SequentialReader::~SequentialReader()
{
    close();
}

std::optional<QByteArray> SequentialReader::nextChunk()
{
    std::shared_ptr<Stream> stream = m_stream;
    // The token offered per call is ignored: the transfer spans many chunks and follows the
    // stream's own cancel.
    return networkCall<std::optional<QByteArray>>(
        m_networkContext, [stream](CancelToken) { return advance(stream); }, m_stop);
}

QByteArray SequentialReader::read(int64_t offset, int64_t count)
{
    if (offset < m_bufferStart)
        throw AudioReadError::notSeekable();
    const int64_t drop = std::min<int64_t>(offset - m_bufferStart, m_buffer.size());
    m_buffer.remove(0, drop);
    m_bufferStart += drop;

    // A gap left at this point means the buffer is empty, so bytes can be skipped straight from
    // the chunks: from 150 to offset 400 with chunks of 200, the first is skipped whole and the
    // second loses 50, leaving 150.
    while (m_bufferStart < offset && !m_finished) {
        std::optional<QByteArray> chunk = nextChunk();
        if (!chunk) {
            m_finished = true;
            break;
        }
        const int64_t skip = std::min<int64_t>(offset - m_bufferStart, chunk->size());
        m_bufferStart += skip;
        m_buffer.append(chunk->constData() + skip, chunk->size() - skip);
    }
    while (m_buffer.size() < count && !m_finished) {
        std::optional<QByteArray> chunk = nextChunk();
        if (!chunk) {
            m_finished = true;
            break;
        }
        m_buffer.append(*chunk);
    }
    if (m_bufferStart < offset)
        return {}; // the stream ended before the offset
    return m_buffer.left(std::max<int64_t>(0, std::min<int64_t>(count, m_buffer.size())));
}

void SequentialReader::close()
{
    if (m_closed)
        return;
    m_closed = true;
    // Keeps later reads from pulling chunks while the buffer can still be read.
    m_finished = true;
    m_stream->cancel.cancel();
    std::shared_ptr<Stream> stream = m_stream;
    // Runs on the thread advance() uses, so testing busy needs no lock.
    postTo(m_networkContext, [stream] {
        if (stream->busy)
            stream->closeWhenIdle = true;
        else
            stream->release();
    });
}

} // namespace ostrel
