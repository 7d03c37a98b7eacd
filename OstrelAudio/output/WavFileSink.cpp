/*
 * Writes queued audio to a WAV file, with a timer in place of a device. The constructor opens the
 * file and writes a header with zero sizes; enqueue fills m_queue, and while the rate is above 0
 * each timer tick calls drain, which moves frames from the queue to the file and counts them in
 * m_framesWritten. close drains the rest and writes the header again from that count. A failed
 * write sets m_status, after which nothing more is queued or drained.
 */
#include "OstrelAudio/output/WavFileSink.h"

#include "OstrelPlatform/system/Log.h"

#include <QtEndian>
#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

namespace ostrel {

namespace {
constexpr int channels = 2;
constexpr int bytesPerFrame = channels * 4;
constexpr qint64 headerBytes = 12 + 26 + 12 + 8; // RIFF, fmt (18-byte body), fact, data chunk header
// The RIFF size field counts the data plus the header less its first 8 bytes, and must fit in 32
// bits: 4294967295 - 58 + 8 = 4294967245 bytes, which is 536870905 whole frames.
constexpr qint64 maxDataBytes = 0xFFFFFFFFLL - headerBytes + 8;

void put32(char *at, uint32_t value)
{
    qToLittleEndian<uint32_t>(value, at);
}
void put16(char *at, uint16_t value)
{
    qToLittleEndian<uint16_t>(value, at);
}
} // namespace

WavFileSink::WavFileSink(const QString &path, int sampleRate)
    : OutputRenderer(sampleRate), m_file(path), m_queue(static_cast<int64_t>(sampleRate) * 46 + maxChunkFrames, 0),
      m_scratch(static_cast<std::size_t>(maxChunkFrames) * channels)
{
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("the file sink cannot open " + path.toStdString() + ": " +
                                 m_file.errorString().toStdString());
    if (!writeHeader())
        throw std::runtime_error("the file sink cannot write " + path.toStdString());
    m_timer.setInterval(10);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { drain(false, true); });
}

WavFileSink::~WavFileSink()
{
    // The result is lost here; an owner who must know whether the file is complete calls close()
    // first.
    close();
}

// Runs at construction and again in close. It rewrites the header from m_framesWritten and leaves
// the file position behind the last counted frame, so the first sample lands at byte 58.
bool WavFileSink::writeHeader()
{
    std::array<char, headerBytes> header{};
    const auto dataBytes = static_cast<uint32_t>(m_framesWritten * bytesPerFrame);
    char *p = header.data();
    std::memcpy(p, "RIFF", 4);
    put32(p + 4, static_cast<uint32_t>(headerBytes - 8) + dataBytes);
    std::memcpy(p + 8, "WAVE", 4);
    std::memcpy(p + 12, "fmt ", 4);
    put32(p + 16, 18);
    put16(p + 20, 3); // WAVE_FORMAT_IEEE_FLOAT
    put16(p + 22, channels);
    put32(p + 24, static_cast<uint32_t>(sampleRate()));
    put32(p + 28, static_cast<uint32_t>(sampleRate() * bytesPerFrame));
    put16(p + 32, bytesPerFrame);
    put16(p + 34, 32);
    put16(p + 36, 0);
    std::memcpy(p + 38, "fact", 4);
    put32(p + 42, 4);
    put32(p + 46, static_cast<uint32_t>(m_framesWritten));
    std::memcpy(p + 50, "data", 4);
    put32(p + 54, dataBytes);
    return m_file.seek(0) && m_file.write(header.data(), headerBytes) == headerBytes &&
           m_file.seek(headerBytes + m_framesWritten * bytesPerFrame);
}

void WavFileSink::enqueue(std::span<const float> samples, int64_t atFrame)
{
    if (samples.size() < 2 || m_status == Status::failed)
        return;
    if (const int64_t dropped = m_queue.write(samples, atFrame); dropped > 0)
        log::debug("audio", "file sink: " + std::to_string(dropped) + " frames did not fit and were dropped");
}

bool WavFileSink::isReadyForMoreData() const
{
    return m_status == Status::ready && m_file.isOpen() && m_queue.freeFrames() >= maxChunkFrames;
}

void WavFileSink::flush(int64_t fromFrame, std::function<void()> completion)
{
    m_queue.truncate(fromFrame);
    if (completion)
        post(std::move(completion));
}

void WavFileSink::flushAll()
{
    m_queue.clear();
}

void WavFileSink::setRate(double rate)
{
    m_rate = rate > 0 ? 1.0 : 0.0;
    // The timer runs only while a tick could write something, so a rate above 0 after a failure or
    // close() starts nothing.
    if (m_rate > 0 && m_file.isOpen() && m_status == Status::ready)
        m_timer.start();
    else
        m_timer.stop();
}

void WavFileSink::setRate(double rate, int64_t atFrame)
{
    m_queue.seek(std::max<int64_t>(atFrame, 0));
    setRate(rate);
}

int64_t WavFileSink::currentFrame() const
{
    return m_queue.readFrame();
}

void WavFileSink::drain(bool everything, bool notify)
{
    if (m_rate <= 0 || m_status != Status::ready || !m_file.isOpen())
        return;
    const int64_t end = m_queue.endFrame();
    const int64_t queued = m_queue.queuedFrames();
    const bool stillArriving = end != m_endAtLastWrite;
    // At 48000 Hz with a new chunk since the last tick, 30000 queued frames keep back 24000 and
    // write 6000; 20000 queued are all kept back.
    const int64_t keepBack = (everything || !stillArriving) ? 0 : std::min<int64_t>(queued, sampleRate() / 2);
    int64_t toWrite = queued - keepBack;
    // Stored even when nothing is written, so that the next tick without a new chunk sees the same
    // end and writes the frames kept back.
    m_endAtLastWrite = end;
    if (toWrite <= 0)
        return;
    while (toWrite > 0) {
        const int64_t run = std::min(toWrite, maxChunkFrames);
        const auto got =
            m_queue.read(std::span(m_scratch.data(), static_cast<std::size_t>(run) * channels), volumeForDevice());
        if (got.frames == 0)
            break;
        const qint64 bytes = got.frames * bytesPerFrame;
        // Checked before the write, so the 32-bit sizes in the header can still hold the count.
        if ((m_framesWritten * bytesPerFrame) + bytes > maxDataBytes)
            return failWith("the WAV size limit is reached");
        if constexpr (Q_BYTE_ORDER != Q_LITTLE_ENDIAN)
            for (int64_t i = 0; i < got.frames * channels; ++i)
                m_scratch[static_cast<std::size_t>(i)] = qToLittleEndian(m_scratch[static_cast<std::size_t>(i)]);
        if (m_file.write(reinterpret_cast<const char *>(m_scratch.data()), bytes) != bytes)
            return failWith(m_file.errorString());
        // Counted only after a complete write: after a partial one, the header written by close
        // covers just the chunks before it.
        m_framesWritten += got.frames;
        toWrite -= got.frames;
    }
    if (isRequestingData() && isReadyForMoreData())
        postReadyWakeUp();
    // Called directly, not posted, and last, when the counts and the playhead are up to date.
    // close passes false, so no observer runs inside it or the destructor.
    if (notify)
        fireTimeObserver();
}

void WavFileSink::failWith(const QString &why)
{
    log::warning("audio", "file sink: writing failed: " + why.toStdString());
    m_status = Status::failed;
    m_timer.stop();
    postFailure();
}

bool WavFileSink::close()
{
    if (!m_file.isOpen())
        return false;
    // Must come before writeHeader, which takes its sizes from m_framesWritten.
    drain(true, false);
    m_timer.stop();
    const bool ok = writeHeader() && m_file.flush();
    m_file.close();
    if (!ok)
        log::warning("audio", "file sink: the WAV header could not be completed");
    // After an earlier write failure the header is still completed for the frames that were
    // written, but the result is false.
    return ok && m_status == Status::ready;
}

} // namespace ostrel
