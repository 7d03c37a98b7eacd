#pragma once
// PulseOutputSink: the OutputRenderer that plays through the sound server (PulseAudio, or PipeWire
// through pipewire-pulse), on its default sink, in stereo at the renderer's rate.
//
// How it plays
//   - The stream is in the default device's own sample format when that is 16- or 32-bit integer
//     (native byte order), so the server only passes it on; the audio then goes through the socket,
//     since a server that mixes straight from memory it shares with a client can abort when the
//     client leaves (PulseAudio 16, see onDeviceInfo). Otherwise it is 32-bit float, which the server
//     converts, handed over in shared memory. The format is asked for on each connection; the first
//     one is made in the memory mode of the format the process last read, if any.
//   - Chunks go into the renderer's own frame queue (51 seconds, at most 32 MiB, in huge pages where
//     the system has them). The server holds up to four seconds of the stream (streamBuffer; up to
//     two of them in its device's buffer) and asks for more a second at a time, so the server, its
//     device and this client wake up for the stream about once a second instead of a hundred times.
//     The queue keeps ten seconds of history, more than the server holds.
//   - Whatever must be heard at once does not wait for those seconds to play out, because the server
//     takes back what its device has not played yet: rate 0 corks the stream; a flush that reaches
//     into audio the server holds hands the last frame before the cut on again at its place in the
//     stream, which ends the server's audio there (what is enqueued next follows from there); a volume
//     change hands the queued audio on again, at the new volume, from the playhead on. Moving the clock
//     to another frame, a flush before the playhead and flushAll while the server holds unplayed audio
//     replace the stream, which starts at the new frame.
//   - The stream's write callback, on the sound-server thread, only copies already-mixed frames from
//     the queue into the server's buffer (volume applied): no allocation, and the queue's lock is held
//     for one copy. (Only when the queue of a stream that has not started stays empty for a moment
//     does it ask the server to start playing what it holds, which is one small request.) A renderer owner waiting for
//     room is woken from there once the server has taken two seconds of the queue (or at once when
//     there is room as it asks), never by polling.
//   - The playhead is the frame being heard, from the server's timing: what the server handed its
//     device less what the device still holds, moved on by the time since the report. Reports are
//     asked for every 20 ms until the stream plays, then every three seconds, and at once when the
//     stream runs dry, starts again, moves to another device or its device is suspended or resumed
//     (the local clock keeps close to the device's in between). Once the server has handed on
//     everything written (the stream ran dry), its device still plays the end for up to its whole
//     latency: the playhead keeps moving, from the silence the server counted since, and stops at
//     the last frame written, so the end of the last item is reported once it has been heard. While
//     corked, or before the server starts passing the stream on, the playhead stands still. Frames
//     map to ours through the frame the stream started at: a stream only ever gets consecutive
//     frames (audio handed on again takes the place of what it replaces).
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

#include <pulse/introspect.h>

#include <QTimer>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <sys/time.h>

namespace ostrel {

class PulseOutputSink final : public OutputRenderer {
public:
    // What the server buffers for us, its device's buffer included.
    static constexpr std::chrono::milliseconds streamBuffer{4000};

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
    // Whether the connection hands audio to the server through shared memory (else through the socket).
    bool sharesMemoryWithServer() const;
    // How many connections to the server were made (a change of memory mode connects again).
    int connectionsMade() const;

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
    // Hands the queued audio on again from frame on, replacing what the server holds from there.
    void rewriteFrom(int64_t frame);
    // Replaces a stream that ran dry by a new one from the playhead when there is audio to play.
    bool replaceDryStream();
    int64_t playheadLocked() const;
    void startIfStarved();
    static void onDeviceInfo(pa_context *context, const pa_sink_info *info, int eol, void *self);
    // Reads up to frames from the queue into the stream's buffer, in the stream's format.
    int64_t readConverted(void *data, int64_t frames);
    static void onStreamState(pa_stream *stream, void *self);
    static void onWrite(pa_stream *stream, std::size_t bytes, void *self);
    static void onUnderflow(pa_stream *stream, void *self);
    static void onLatencyUpdate(pa_stream *stream, void *self);
    // The stream started playing, moved to another device, or its device was suspended or resumed.
    static void onTimingChanged(pa_stream *stream, void *self);
    void requestTiming();

    void updateTimers(); // renderer's thread
    void wakeIfRoom();   // renderer's thread: a waiting owner is woken when a chunk fits now

    FrameQueue m_queue; // its own lock
    std::unique_ptr<pulse::PulseConnection> m_connection;

    // Renderer's thread only.
    bool m_running = false; // also read under the sound-server lock, written while holding it
    QTimer m_timeTimer;     // the periodic time observer, while the clock runs
    // Read on the sound-server thread: the renderer's owner waits for room, and how much wakes it.
    std::atomic<bool> m_roomWanted{false};
    const int64_t m_roomWakeFrames;

    // Guarded by the sound-server loop lock.
    pulse::StreamPtr m_stream;
    pa_sample_format_t m_format = PA_SAMPLE_FLOAT32NE; // the stream's (see streamFormat)
    std::size_t m_frameBytes = 2 * sizeof(float);
    std::unique_ptr<float[]> m_scratch; // samples on their way to an integer format
    bool m_streamReady = false;
    int64_t m_streamStart = 0;            // our frame at the stream's first frame
    int64_t m_streamWritten = 0;          // frames written into the stream (its write position)
    bool m_ranDry = false;                // the server handed on everything written (its device may still play it)
    std::optional<int64_t> m_rewriteFrom; // the next write replaces the server's audio from this frame
    struct Timing {
        bool valid = false;
        bool playing = false;     // the server passes the stream's data on to its device
        bool drained = false;     // it has handed on everything written; the device plays out the end
        double heardFrames = 0;   // the stream frame heard when the report was current
        int64_t handedFrames = 0; // what the server had handed on then
        struct timeval stamp {};  // when that was
    };
    Timing m_timing;
    struct timeval m_timingNotBefore {}; // the clock last started or stopped: older reports are ignored
    pulse::TimeEventPtr m_timingEvent;   // asks for timing while a stream exists
    mutable int64_t m_lastPlayhead = 0;
    pulse::TimeEventPtr m_rebuild;
    pulse::TimeEventPtr m_startCheck; // starts a stream whose queue stayed empty (startIfStarved)
    bool m_startCheckArmed = false;
    int m_streamsMade = 0;
    bool m_outageReported = false; // the renderer's owner was told the server cannot be reached
};

} // namespace ostrel
