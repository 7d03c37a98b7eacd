#pragma once
// SequentialReader: a byte reader over a source that can only stream forward from a start time (a
// server transcode). Its length is unknown; it never goes back: a read before the bytes it still
// holds throws AudioReadError::notSeekable().
//
// The stream is AudioSource::stream(startSeconds) and is opened on the audio network thread at the
// first read. Bytes are kept from the last read's offset on, so the same offset can be read again;
// a later read at a higher offset drops the bytes before it. An error of the stream passes to the
// caller unchanged.
//
// Threads: read() blocks the calling decode thread while the next chunk arrives; the decode
// thread's stop token wakes it (CancellationError). close() ends the transfer; later reads answer
// what is left in the buffer and nothing more.
#include "OstrelAudio/io/ByteReading.h"

#include <QObject>
#include <memory>
#include <stop_token>

namespace ostrel {

class AudioSource;

class SequentialReader final : public ByteReading {
public:
    SequentialReader(std::shared_ptr<AudioSource> source, double startSeconds, QObject *networkContext,
                     std::stop_token stop = {});
    ~SequentialReader() override;

    std::optional<int64_t> length() const override { return std::nullopt; }
    QByteArray read(int64_t offset, int64_t count) override;
    void close() override;

    struct Stream;

private:
    // The next chunk of the stream; none once it has ended.
    std::optional<QByteArray> nextChunk();

    // Decode thread only.
    std::shared_ptr<Stream> m_stream;
    QObject *m_networkContext;
    std::stop_token m_stop;
    QByteArray m_buffer;
    int64_t m_bufferStart = 0;
    bool m_finished = false;
    bool m_closed = false;
};

} // namespace ostrel
