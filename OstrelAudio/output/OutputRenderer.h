#pragma once
// OutputRenderer: the engine's only contact with the sound output. The engine core feeds it chunks of
// mixed interleaved stereo 32-bit float samples, each stamped with its output frame, and reads and
// drives its clock. Everything else in the engine counts frames at the renderer's sample rate; frame f
// is heard at clock time f / sampleRate() seconds.
//
// Three sinks implement it:
//   PulseOutputSink   the sound server (PulseAudio or pipewire-pulse): the real output
//   VirtualClockSink  a clock advanced by the test; the playhead follows it (deterministic tests)
//   WavFileSink       writes what it is given to a WAV file as fast as the engine produces it
//
// Lifecycle and threads
//   - A renderer is created, used and destroyed on one thread: the engine thread, which runs a Qt
//     event loop. Every member is called there; none blocks for longer than a brief lock.
//   - Every callback (data wake-up, periodic time, flush completion, failure) runs on that thread,
//     posted through its event loop, never inside the call that caused it. Callbacks still queued when
//     the renderer is destroyed are dropped.
//   - One renderer exists per output sample rate. The engine replaces it (stop(), then destroy, then a
//     new one) when the output rate changes or the status turns to failed. Callers keep a generation
//     number per renderer and ignore late callbacks of an older one.
//   - Creation fails with AudioReadError::unsupported("the session format") when the rate is unusable
//     (below 1 or above 384000).
//
// Queue and clock
//   - The renderer holds its own frame-indexed queue. enqueue() normally continues where the last chunk
//     ended; a chunk that starts past the end is preceded by silence, one that overlaps queued audio
//     replaces it from its start frame, and the part of a chunk that lies before the playhead is dropped.
//   - The clock has a rate of 0 (stopped) or 1 (running) and a position, the playhead (currentFrame()).
//     While running, the playhead advances as the queued audio is heard; it never passes the end of
//     the queued audio (a starved renderer waits there, silent) and stands still while stopped.
//   - setRate(0) stops the clock where it is; audio not yet heard stays queued. setRate(r, atFrame)
//     also moves the clock to atFrame: queued audio from atFrame on is heard next (frames skipped
//     over are dropped; moving back never plays heard audio again).
//   - A renderer starts stopped at frame 0 with an empty queue and volume 1.
//   - The renderers never drop queued audio on their own (there is no automatic-flush notice): the
//     sound-server sink rebuilds its stream itself and plays on from the playhead.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include <QObject>

namespace ostrel {

class OutputRenderer {
public:
    enum class Status { ready, failed };

    // The largest chunk enqueue() takes; while isReadyForMoreData() a chunk of this size always fits.
    static constexpr int64_t maxChunkFrames = 4096;

    virtual ~OutputRenderer();
    OutputRenderer(const OutputRenderer &) = delete;
    OutputRenderer &operator=(const OutputRenderer &) = delete;

    int sampleRate() const { return m_sampleRate; }

    // --- Chunks -------------------------------------------------------------------------------------

    // Queues interleaved stereo samples (left, right) whose first frame is atFrame. Fewer than 2
    // samples: nothing; an odd last sample is ignored. A chunk that does not fit is cut and the rest
    // dropped (logged at debug level); nothing is reported.
    virtual void enqueue(std::span<const float> samples, int64_t atFrame) = 0;

    // Whether a chunk of maxChunkFrames fits now.
    virtual bool isReadyForMoreData() const = 0;

    // Asks to be called (on the renderer's thread) when it is ready for more data; the wake-up repeats
    // each time room frees up, until stopRequestingData(). A new request replaces the previous one.
    void requestDataWhenReady(std::function<void()> onReady);
    void stopRequestingData();
    bool isRequestingData() const { return static_cast<bool>(m_onReady); }

    // Drops every queued frame at or after fromFrame, including audio already handed to the device
    // when the cut lies before it; the clock keeps its rate and position (when the cut lies before the
    // playhead the clock moves back to the cut). completion runs afterwards on the renderer's thread.
    virtual void flush(int64_t fromFrame, std::function<void()> completion) = 0;
    // Drops everything queued, at once; the clock keeps its rate and position.
    virtual void flushAll() = 0;

    // Ends playback: stops data wake-ups, removes the time observer, stops the clock (rate 0, where it
    // stands) and flushes everything.
    void stop();

    // --- Clock --------------------------------------------------------------------------------------

    virtual double rate() const = 0;
    // rate > 0 runs the clock (at 1), anything else stops it.
    virtual void setRate(double rate) = 0;
    virtual void setRate(double rate, int64_t atFrame) = 0;
    // The playhead: the frame being heard now, at least 0.
    virtual int64_t currentFrame() const = 0;
    double currentSeconds() const { return static_cast<double>(currentFrame()) / m_sampleRate; }

    // Calls handler with the playhead every interval while the clock runs (a new observer replaces
    // the previous one; there is at most one).
    void observeTime(std::chrono::milliseconds interval, std::function<void(int64_t)> handler);
    void removeTimeObserver();
    bool hasTimeObserver() const { return static_cast<bool>(m_timeHandler); }

    // --- Volume and status --------------------------------------------------------------------------

    // Linear gain applied to every frame not yet handed to the device; clamped into [0, 1], NaN 0.
    void setVolume(float volume);
    float volume() const;

    // failed means the renderer cannot play any more and must be replaced. onFailure (optional) is
    // called once on the renderer's thread when the status turns to failed.
    virtual Status status() const = 0;
    void setFailureHandler(std::function<void()> onFailure) { m_onFailure = std::move(onFailure); }
    // onUnavailable (optional) is called on the renderer's thread when the output cannot be reached for
    // now (no sound server answers), with the reason in words; the renderer keeps trying and plays once
    // it can. Once per outage.
    void setUnavailableHandler(std::function<void(const std::string &reason)> onUnavailable)
    {
        m_onUnavailable = std::move(onUnavailable);
    }

protected:
    explicit OutputRenderer(int sampleRate); // throws AudioReadError for an unusable rate

    // For the sinks. Thread-safe: post to the renderer's thread.
    void postReadyWakeUp();                   // calls the data wake-up when still requested and ready
    void postFailure();                       // calls the failure handler once
    void postUnavailable(std::string reason); // calls the unavailable handler
    void post(std::function<void()> fn);

    // Renderer's thread only.
    void fireTimeObserver(); // calls the time handler with the playhead, when there is one
    std::chrono::milliseconds timeInterval() const { return m_timeInterval; }
    // Called after the time observer was set or removed, and by the sinks when the clock starts or
    // stops, so a sink can arm or disarm its periodic timer.
    virtual void timeObserverChanged() {}
    // Called after a data request was made or ended (a sink that watches for room arms a timer).
    virtual void dataRequestChanged() {}
    // Called after the volume changed (a sink that hands audio on ahead of the playhead hands it on
    // again at the new volume).
    virtual void volumeChanged() {}

    // Volume as the device thread reads it.
    float volumeForDevice() const;

private:
    const int m_sampleRate;
    // Lives on the renderer's thread; the target of every posted callback.
    std::unique_ptr<QObject> m_context;

    // Renderer's thread only.
    std::function<void()> m_onReady;
    std::function<void(int64_t)> m_timeHandler;
    std::chrono::milliseconds m_timeInterval{250};
    std::function<void()> m_onFailure;
    bool m_failureReported = false;
    std::function<void(const std::string &)> m_onUnavailable;

    // Read from other threads.
    std::atomic<float> m_volume{1.0f};
    std::atomic<bool> m_wakeUpPosted{false}; // one data wake-up at a time is on its way
    std::atomic<bool> m_failurePosted{false};
};

} // namespace ostrel
