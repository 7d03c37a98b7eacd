#pragma once
// VirtualClockSink: an OutputRenderer whose clock moves only when the test advances it, for
// deterministic engine tests.
//
// advance(d) moves time by d: while the clock runs, the playhead follows time frame by frame but stops
// at the end of the queued audio (a starved sink waits there); while it is stopped nothing moves. The
// periodic time observer fires once for every full interval of running time, posted like every other
// callback (run the event loop to deliver them). With recording on, every frame heard is kept, with
// the volume applied, so a test can check what the listener got.
//
// Renderer's thread only, like every OutputRenderer (see OutputRenderer.h).
#include "OstrelAudio/output/FrameQueue.h"
#include "OstrelAudio/output/OutputRenderer.h"

#include <vector>

namespace ostrel {

class VirtualClockSink final : public OutputRenderer {
public:
    struct Options {
        bool record = false;        // keep every frame heard
        int64_t capacityFrames = 0; // 0: 46 seconds at the rate
    };
    explicit VirtualClockSink(int sampleRate);
    VirtualClockSink(int sampleRate, Options options);
    ~VirtualClockSink() override;

    void enqueue(std::span<const float> samples, int64_t atFrame) override;
    bool isReadyForMoreData() const override;
    void flush(int64_t fromFrame, std::function<void()> completion) override;
    void flushAll() override;

    double rate() const override { return m_rate; }
    void setRate(double rate) override;
    void setRate(double rate, int64_t atFrame) override;
    int64_t currentFrame() const override;

    Status status() const override { return m_status; }

    // --- For tests ---
    void advance(std::chrono::nanoseconds step);
    void advanceFrames(int64_t frames);
    // Turns the status to failed (posting the failure handler), as a broken device would.
    void fail();
    int64_t queuedFrames() const { return m_queue.queuedFrames(); }
    int64_t endFrame() const { return m_queue.endFrame(); }
    const std::vector<float> &heard() const { return m_heard; } // interleaved, with volume applied
    // Every flush's start frame, in order (flushAll records none).
    const std::vector<int64_t> &flushes() const { return m_flushes; }

private:
    void consume(int64_t frames);

    FrameQueue m_queue;
    const bool m_record;
    double m_rate = 0.0;
    Status m_status = Status::ready;
    int64_t m_sinceTickFrames = 0;          // running time since the last periodic callback
    std::chrono::nanoseconds m_fraction{0}; // time not yet worth a whole frame
    std::vector<float> m_heard;
    std::vector<float> m_scratch;
    std::vector<int64_t> m_flushes;
};

} // namespace ostrel
