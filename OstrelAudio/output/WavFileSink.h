#pragma once
// WavFileSink: an OutputRenderer that writes what it is given to a WAV file (stereo, 32-bit IEEE
// float, little-endian, at the renderer's rate) as fast as the engine produces it, for tools and
// tests that want the engine's output without a sound server.
//
// Its clock runs by writing: while the rate is 1, a 10 ms timer on the renderer's thread writes the
// queued frames to the file and the playhead moves past them. It keeps back up to half a second while
// new chunks keep arriving, so the engine sees audio ahead of the playhead and keeps playing; once no
// chunk arrived since the last write, it writes everything. The periodic time observer fires after
// every write that moved the playhead. Audio is written with the volume applied; moving the clock
// (setRate at a frame) or flushing never takes back what is already in the file.
//
// The header's sizes are written at close() (or destruction). A file that cannot be opened fails the
// construction (std::runtime_error); a write that fails (disk full, or the 4 GiB WAV limit) turns the
// status to failed, reports it through the failure handler and stops writing.
//
// Renderer's thread only, like every OutputRenderer (see OutputRenderer.h).
#include "OstrelAudio/output/FrameQueue.h"
#include "OstrelAudio/output/OutputRenderer.h"

#include <QFile>
#include <QString>
#include <QTimer>
#include <vector>

namespace ostrel {

class WavFileSink final : public OutputRenderer {
public:
    WavFileSink(const QString &path, int sampleRate);
    ~WavFileSink() override;

    void enqueue(std::span<const float> samples, int64_t atFrame) override;
    bool isReadyForMoreData() const override;
    void flush(int64_t fromFrame, std::function<void()> completion) override;
    void flushAll() override;

    double rate() const override { return m_rate; }
    void setRate(double rate) override;
    void setRate(double rate, int64_t atFrame) override;
    int64_t currentFrame() const override;

    Status status() const override { return m_status; }

    // Writes what is queued when the clock runs, fixes up the header and closes the file; later calls
    // do nothing. Returns false when the file could not be completed.
    bool close();
    int64_t framesWritten() const { return m_framesWritten; }

private:
    void drain(bool everything, bool notify);
    bool writeHeader();
    void failWith(const QString &why);

    QFile m_file;
    FrameQueue m_queue;
    QTimer m_timer;
    double m_rate = 0.0;
    Status m_status = Status::ready;
    int64_t m_framesWritten = 0;
    int64_t m_endAtLastWrite = -1; // the queue's end when the timer last wrote
    std::vector<float> m_scratch;
};

} // namespace ostrel
