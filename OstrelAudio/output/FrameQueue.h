#pragma once
// FrameQueue: the output renderers' queue of mixed stereo float frames, indexed by output frame.
// The ring is allocated by the first write (a queue that never plays holds no memory for it) and
// never again; its pages are not cleared, since only written frames are ever read.
//
// It holds the frames [retainStart, end): those before readFrame() were handed on (to the device or
// to the listener) and are kept, up to retainFrames of them, so a device that loses its buffer can be
// fed again from an earlier frame (seek); those from readFrame() on are still queued. Writing new
// frames reclaims kept history before it refuses anything.
//
// Thread-safe: every member takes queueLock, held only for index arithmetic and one copy of at most
// one chunk (and, a few times in the queue's life, the mapping of a fresh stretch of the ring), so the
// device thread's read never waits long.
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>

namespace ostrel {

class FrameQueue {
public:
    FrameQueue(int64_t capacityFrames, int64_t retainFrames);

    // Writes interleaved stereo samples whose first frame is atFrame (an odd last sample is ignored).
    // Frames before readFrame() are dropped; a start before end() replaces the queued frames from
    // there; a start after end() is preceded by silence. Returns the frames that did not fit (dropped
    // from the chunk's tail).
    int64_t write(std::span<const float> samples, int64_t atFrame);

    // Copies up to out.size() / 2 frames from readFrame() on into out, multiplied by gain, and moves
    // readFrame() past them. Returns the number of frames copied and the frame of the first one.
    struct Read {
        int64_t firstFrame = 0;
        int64_t frames = 0;
    };
    Read read(std::span<float> out, float gain);
    // Moves readFrame() past up to maxFrames queued frames without copying them.
    Read skip(int64_t maxFrames);

    // Drops every frame at or after fromFrame; readFrame() moves back to fromFrame when it was past it.
    void truncate(int64_t fromFrame);
    // Drops everything: end() and the kept history start at readFrame().
    void clear();
    // Moves readFrame() to frame. Inside [retainStart, end] the frames stay; elsewhere the queue is
    // emptied and starts at frame. Returns whether the frames were kept.
    bool seek(int64_t frame);
    // Moves readFrame() back to frame when the frames from there on are still kept; otherwise changes
    // nothing. Returns whether it moved.
    bool rewindTo(int64_t frame);

    int64_t readFrame() const;
    int64_t endFrame() const;
    int64_t queuedFrames() const; // end - readFrame
    // Frames a write can take now (kept history counts as free).
    int64_t freeFrames() const;
    int64_t capacityFrames() const { return m_capacity; }

private:
    std::size_t slot(int64_t frame) const; // index of the frame's left sample in m_samples
    // Calls fn(samples, done, run) for the frames [first, first + frames) in runs that do not cross
    // the ring's edge: samples is the run's first sample in the ring, done the frames before it.
    template <typename Fn>
    void forEachRun(int64_t first, int64_t frames, Fn &&fn);

    const int64_t m_capacity;
    const int64_t m_retain;

    mutable std::mutex m_queueLock; // guards everything below
    struct Release {
        void operator()(float *samples) const noexcept;
    };
    // 2 x capacity, allocated by the first write; a large ring in huge pages where the system has
    // them (a few page faults instead of thousands as it fills the first time).
    std::unique_ptr<float[], Release> m_samples;
    // Which large-page stretches of a large ring are mapped already: a write reaching into one not yet
    // mapped maps it whole first, in one step (once per stretch, so a few times per queue).
    uint64_t m_mappedSteps = 0;
    void mapFor(const float *from, int64_t frames);
    int64_t m_retainStart = 0;
    int64_t m_readFrame = 0;
    int64_t m_end = 0;
};

} // namespace ostrel
