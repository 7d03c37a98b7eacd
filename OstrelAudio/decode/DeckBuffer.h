#pragma once
// DeckBuffer: one item's decoded audio between its decode thread (the writer) and the mixer (the
// reader). Audio is 32-bit float, two interleaved channels (left, right), at the session rate.
//
// Back-pressure: the writer calls waitForSpace() before each batch and blocks while the buffer holds
// `capacity` frames or more. The capacity is a high-water mark, not a hard limit: the buffer may
// exceed it by one batch. take() by the mixer wakes the writer once fewer than `capacity` frames are
// left; cancel() (the deck was dropped) wakes it for good, and so does the writer's stop request.
//
// Status: the writer ends by finish() (the item ended normally) or fail(error), or with neither when
// it was cancelled. eof and failure are never cleared once set; cancelled is never cleared.
//
// Threads: any method may be called from any thread. Every access to the state holds `stateLock`
// for a short copy; onChange is always called after the lock is released, so it may take other
// locks or post work.
#include "OstrelAudio/engine/AudioItemDiagnostic.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <vector>

namespace ostrel {

class DeckBuffer {
public:
    struct Snapshot {
        int64_t buffered = 0;
        int64_t nextFrame = 0;
        bool eof = false;
        std::exception_ptr failure;
        std::optional<int64_t> totalFrames;
        std::optional<AudioItemDiagnostic> diagnostic;
    };

    // startFrame: the item frame the deck starts at (0 for a fresh start). onChange may be empty.
    DeckBuffer(int64_t startFrame, int64_t capacityFrames, std::function<void()> onChange = {});
    DeckBuffer(const DeckBuffer &) = delete;
    DeckBuffer &operator=(const DeckBuffer &) = delete;

    // The mixer's capacity for a deck: round(max(F / R + 4, 8) × R) frames, F being the item's fade
    // length in frames (round(fadeSeconds × R), not below 0; 0 for a gapless item).
    static int64_t capacityFor(double fadeSeconds, int64_t sampleRate);

    int64_t capacity() const { return m_capacity; }

    // --- writer side (the item's decode thread) ---

    // Adds the samples as one block; an empty list does nothing (and calls no onChange).
    void append(std::vector<float> samples);
    // A vector for the next block: a block the reader has used up, old samples still in it, when there
    // is one (the buffer keeps up to spareLimit of them), else an empty one. A writer that overwrites
    // and sizes these stops allocating, zeroing and faulting fresh pages in once the first few went round.
    std::vector<float> spareBlock();
    static constexpr size_t spareLimit = 4;
    // Blocks while buffered >= capacity, unless the buffer is cancelled or stop is requested.
    void waitForSpace(std::stop_token stop = {});
    void finish();
    // Records the error (replacing an earlier one).
    void fail(std::exception_ptr error);
    void setDiagnostic(AudioItemDiagnostic diagnostic);
    // Updates the diagnostic's decodedFrames; nothing when there is no diagnostic. No onChange.
    void setDecodedFrames(int64_t frames);
    void setTotalFrames(std::optional<int64_t> frames);

    // --- reader side (the mixer; the engine core reads snapshots) ---

    // The next min(maxFrames, buffered) frames in write order. Never calls onChange.
    std::vector<float> take(int64_t maxFrames);
    // The same into `out` (replacing its contents); reuses out's storage, so a reader that keeps one
    // vector allocates nothing once it is large enough.
    void take(int64_t maxFrames, std::vector<float> &out);
    Snapshot snapshot() const;
    // The deck was dropped: wakes a waiting writer; every later waitForSpace returns at once. The
    // buffered audio stays.
    void cancel();

private:
    struct State {
        std::deque<std::vector<float>> chunks;
        std::vector<std::vector<float>> spare; // used-up blocks kept for spareBlock()
        int64_t headOffset = 0;                // frames of chunks.front() already taken
        int64_t buffered = 0;
        int64_t nextFrame = 0;
        bool eof = false;
        std::exception_ptr failure;
        std::optional<int64_t> totalFrames;
        std::optional<AudioItemDiagnostic> diagnostic;
        bool cancelled = false;
    };

    void changed();

    // Immutable after construction.
    const int64_t m_capacity;
    const std::function<void()> m_onChange;

    // Guarded by stateLock.
    mutable std::mutex m_stateLock;
    std::condition_variable_any m_spaceChanged; // the writer waits on it with stateLock
    State m_state;
};

} // namespace ostrel
