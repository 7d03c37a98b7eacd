#pragma once
// PulseOutputSink: the OutputRenderer that plays through the sound server (PulseAudio, or PipeWire
// through pipewire-pulse), on its default sink, as stereo 32-bit float (native byte order) at the
// renderer's rate.
//
// How it plays
//   - Chunks go into the renderer's own frame queue (48 seconds, at most 32 MiB, preallocated). The
//     server's stream holds up to a second (deviceBuffer) and asks for more every 100 ms, so the
//     server wakes up for us about ten times a second. Whatever must be heard at once does not wait
//     for that second to play out: a flush from a frame the server already holds hands the last
//     frame before the cut on again at its place in the stream (the server drops what it holds
//     after it, and takes back what its device has not played yet), and a volume change hands the
//     queued audio on again, at the new volume, from 20 ms after the playhead. Rate 0 corks the
//     stream, which the server also applies at once.
//   - The stream's write callback, on the sound-server thread, only copies already-mixed frames from
//     the queue into the server's buffer (volume applied): no allocation, and the queue's lock is held
//     for one copy. (Only when it hands over the last queued frames of a starved stream does it ask
//     the server to start playing them, which is one small request.) Room for more data is looked for
//     every 200 ms on the renderer's thread while data is requested (the queue runs 45 s ahead).
//   - The playhead is the stream's played position as the server's timing reports it (read index less
//     the sink's latency, asked for every 500 ms (every 40 ms until it plays) and moved on by the time
//     since the report), mapped back to our frames: the stream's first frame is the frame it was
//     started at, and frames handed on again take the place of those they replace. After an underflow everything written counts as played; while corked,
//     or before the server starts passing the stream on, the playhead stands still.
//   - Rate 0 corks the stream (what the server holds stays and plays on uncork); moving the clock to
//     another frame, a flush that reaches within 20 ms of the playhead, and flushAll while the server
//     holds unplayed audio replace the stream, which starts at the new frame.
//
// Failures
//   - The stream fails (its sink was removed, the server killed it): a new stream is made 200 ms later
//     on the current default sink and plays on from the playhead; frames the old stream held but had
//     not played are played again from the queue (it keeps two seconds of history for this).
//   - The sound server goes away or restarts: the playhead stands still, the connection is tried again
//     every second, and once it is back a new stream plays on from the playhead.
//   - The status stays ready: the sink never needs replacing. A failed connection at creation is not
//     an error either; the sink plays once the server is there.
//
// Threads: renderer's thread only (see OutputRenderer.h), except the sound-server thread's callbacks.
#include "OstrelAudio/output/FrameQueue.h"
#include "OstrelAudio/output/OutputRenderer.h"
#include "OstrelAudio/output/PulseConnection.h"

#include <QTimer>
#include <cstdint>
#include <memory>
#include <optional>
#include <sys/time.h>

namespace ostrel {

class PulseOutputSink final : public OutputRenderer {
public:
    // The stream's target latency (server-side buffering, the device buffer). Large, so the server
    // wakes up seldom; pause, seek, volume and re-planned audio are heard at once all the same, as
    // the server takes back what it holds (see "How it plays").
    static constexpr std::chrono::milliseconds deviceBuffer{1000};

    explicit PulseOutputSink(int sampleRate);
    ~PulseOutputSink() override;

    void enqueue(std::span<const float> samples, int64_t atFrame) override;
    bool isReadyForMoreData() const override;
    void flush(int64_t fromFrame, std::function<void()> completion) override;
    void flushAll() override;

    double rate() const override { return m_running ? 1.0 : 0.0; }
    void setRate(double rate) override;
    void setRate(double rate, int64_t atFrame) override;
    int64_t currentFrame() const override;

    Status status() const override { return Status::ready; }

    // --- Diagnostics and tests ---
    // Whether a stream is connected and taking audio now.
    bool isStreaming() const;
    // Waits up to limit for a stream to be connected (blocks the calling thread).
    bool waitStreaming(std::chrono::milliseconds limit);
    // How many streams have been made (each replacement counts).
    int streamsMade() const;

protected:
    void timeObserverChanged() override;
    void dataRequestChanged() override;
    void volumeChanged() override;

private:
    // Sound-server lock held:
    void connectionReady(pa_context *context);
    void connectionLost();
    void connectionUnreachable(const std::string &why);
    void makeStream();
    void restartStreamAt(int64_t frame);
    void fill(std::size_t maxBytes);
    // Hands the queued audio on again from frame (at least a little after the playhead) on.
    void rewriteFrom(int64_t frame);
    int64_t framesIn(std::chrono::milliseconds duration) const;
    int64_t playheadLocked() const;
    void startIfStarved();
    static void onStreamState(pa_stream *stream, void *self);
    static void onWrite(pa_stream *stream, std::size_t bytes, void *self);
    static void onUnderflow(pa_stream *stream, void *self);
    static void onLatencyUpdate(pa_stream *stream, void *self);
    void requestTiming();

    void updateTimers(); // renderer's thread

    FrameQueue m_queue; // its own lock
    std::unique_ptr<pulse::PulseConnection> m_connection;

    // Renderer's thread only.
    bool m_running = false; // also read under the sound-server lock, written while holding it
    QTimer m_timeTimer;     // the periodic time observer, while the clock runs
    QTimer m_wakeTimer;     // looks for room while data is requested

    // Guarded by the sound-server loop lock.
    pulse::StreamPtr m_stream;
    bool m_streamReady = false;
    int64_t m_streamStart = 0;            // our frame at the stream's first frame
    int64_t m_streamWritten = 0;          // frames written into the stream
    bool m_underflowed = false;           // the server played everything written so far
    std::optional<int64_t> m_rewriteFrom; // the next write replaces the server's audio from this frame
    struct Timing {
        bool valid = false;
        bool playing = false;     // the server passes the stream's data on to the device
        pa_usec_t playedUsec = 0; // the stream position heard when the report was current
        struct timeval stamp {};  // when that was
    };
    Timing m_timing;
    pulse::TimeEventPtr m_timingEvent; // asks for timing while a stream exists
    mutable int64_t m_lastPlayhead = 0;
    pulse::TimeEventPtr m_rebuild;
    int m_streamsMade = 0;
    bool m_outageReported = false; // the renderer's owner was told the server cannot be reached
};

} // namespace ostrel
