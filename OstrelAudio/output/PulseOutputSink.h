#pragma once
// PulseOutputSink: the OutputRenderer that plays through the sound server (PulseAudio, or PipeWire
// through pipewire-pulse), on its default sink, as stereo 32-bit float (native byte order) at the
// renderer's rate.
//
// How it plays
//   - Chunks go into the renderer's own frame queue (48 seconds, at most 32 MiB, preallocated). The
//     server's stream keeps only a small device buffer (80 ms target latency), so a flush from a
//     frame the engine may still re-plan (150 ms and more ahead of the playhead) only shortens our
//     queue and never touches audio already handed to the server.
//   - The stream's write callback, on the sound-server thread, only copies already-mixed frames from
//     the queue into the server's buffer (volume applied): no allocation, and the queue's lock is held
//     for one copy. (Only when it hands over the last queued frames of a starved stream does it ask
//     the server to start playing them, which is one small request.) Room for more data is looked for
//     every 50 ms on the renderer's thread while data is requested.
//   - The playhead is the stream's played position as the server's timing reports it (read index less
//     the sink's latency, asked for every 40 ms and moved on by the time since the report), mapped back
//     to our frames: the stream's first frame is the frame it was started at, and a stream only ever
//     gets consecutive frames. After an underflow everything written counts as played; while corked,
//     or before the server starts passing the stream on, the playhead stands still.
//   - Rate 0 corks the stream (what the server holds stays and plays on uncork); moving the clock to
//     another frame, a flush that reaches into audio already handed over, and flushAll while the
//     server holds unplayed audio replace the stream, which starts at the new frame.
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
#include <sys/time.h>

namespace ostrel {

class PulseOutputSink final : public OutputRenderer {
public:
    // The stream's target latency (server-side buffering, the device buffer).
    static constexpr std::chrono::milliseconds deviceBuffer{80};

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

private:
    // Sound-server lock held:
    void connectionReady(pa_context *context);
    void connectionLost();
    void connectionUnreachable(const std::string &why);
    void makeStream();
    void restartStreamAt(int64_t frame);
    void fill(std::size_t maxBytes);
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
    int64_t m_streamStart = 0;   // our frame at the stream's first frame
    int64_t m_streamWritten = 0; // frames written into the stream
    bool m_underflowed = false;  // the server played everything written so far
    struct Timing {
        bool valid = false;
        bool playing = false;     // the server passes the stream's data on to the device
        pa_usec_t playedUsec = 0; // the stream position heard when the report was current
        struct timeval stamp {};  // when that was
    };
    Timing m_timing;
    pulse::TimeEventPtr m_timingEvent; // asks for timing every 40 ms while a stream exists
    mutable int64_t m_lastPlayhead = 0;
    pulse::TimeEventPtr m_rebuild;
    int m_streamsMade = 0;
    bool m_outageReported = false; // the renderer's owner was told the server cannot be reached
};

} // namespace ostrel
