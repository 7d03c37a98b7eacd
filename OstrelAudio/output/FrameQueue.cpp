/*
 * Keeps stereo frames in a ring addressed by absolute frame number, with three indices
 * m_retainStart <= m_readFrame <= m_end that span at most m_capacity frames. Writing moves m_end,
 * reading and skipping move m_readFrame and let old history go, and the other calls shift indices
 * without touching samples. Ranges are split at the ring's edge in one shared helper. The public
 * methods that use the indices take m_queueLock themselves, so they must not call each other; the
 * private helpers rely on the caller's lock.
 */
#include "OstrelAudio/output/FrameQueue.h"

#include "OstrelPlatform/system/FreshMemory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <sys/mman.h>

namespace ostrel {

namespace {

float *allocateRing(std::size_t samples)
{
    const std::size_t bytes = samples * sizeof(float);
    if (bytes < largePageBytes) {
        if (auto *small = static_cast<float *>(std::malloc(bytes)))
            return small;
        throw std::bad_alloc();
    }
    // aligned_alloc wants a multiple of the alignment, so one byte over a large page takes two
    // whole pages.
    const std::size_t rounded = (bytes + largePageBytes - 1) / largePageBytes * largePageBytes;
    auto *ring = static_cast<float *>(std::aligned_alloc(largePageBytes, rounded));
    if (!ring)
        throw std::bad_alloc();
    madvise(ring, rounded, MADV_HUGEPAGE); // advice only: without huge pages it stays as it is
    return ring;
}

} // namespace

void FrameQueue::Release::operator()(float *samples) const noexcept
{
    std::free(samples);
}

// A capacity of at least 1 keeps the modulo in slot() from dividing by zero. History is capped at
// half the ring, so a capacity of 1 keeps none.
FrameQueue::FrameQueue(int64_t capacityFrames, int64_t retainFrames)
    : m_capacity(std::max<int64_t>(capacityFrames, 1)), m_retain(std::clamp<int64_t>(retainFrames, 0, m_capacity / 2))
{}

std::size_t FrameQueue::slot(int64_t frame) const
{
    // The second modulo brings negative frames into range: with capacity 8, frame -3 gives -3,
    // then 5, and so sample index 10.
    const int64_t index = ((frame % m_capacity) + m_capacity) % m_capacity;
    return static_cast<std::size_t>(index) * 2;
}

template <typename Fn>
void FrameQueue::forEachRun(int64_t first, int64_t frames, Fn &&fn)
{
    for (int64_t done = 0; done < frames;) {
        const std::size_t at = slot(first + done);
        // With capacity 8, five frames from frame 6 come as a run of 2 at ring frame 6 and a run
        // of 3 at ring frame 0.
        const int64_t run = std::min<int64_t>(frames - done, m_capacity - static_cast<int64_t>(at / 2));
        fn(m_samples.get() + at, done, run);
        done += run;
    }
}

int64_t FrameQueue::write(std::span<const float> samples, int64_t atFrame)
{
    int64_t frames = static_cast<int64_t>(samples.size() / 2);
    const float *data = samples.data();
    std::lock_guard lock(m_queueLock);

    if (atFrame < m_readFrame) { // already handed on: drop the part before the read position
        // With m_readFrame at 100, a chunk of 50 frames at 80 loses 20 and goes on as 30 frames at
        // 100. A wholly late chunk returns 0 below, before it can replace queued frames.
        const int64_t late = std::min(frames, m_readFrame - atFrame);
        data += late * 2;
        frames -= late;
        atFrame += late;
    }
    if (frames <= 0)
        return 0;
    if (!m_samples) // read() and seek() only reach written frames, so nothing reads it uncleared
        m_samples.reset(allocateRing(static_cast<std::size_t>(m_capacity) * 2));
    if (atFrame < m_end)
        m_end = atFrame; // replaces queued frames from its start on

    // Room: the whole ring minus what is still queued; kept history gives way.
    const int64_t room = m_capacity - (m_end - m_readFrame);
    // With capacity 8, m_readFrame 10, m_end 14 and 4 frames at 16, room is 4: 2 frames of silence
    // and 2 of the chunk go in, m_end becomes 18 and 2 is returned.
    const int64_t gap = atFrame - m_end;
    const int64_t silence = std::min(gap, room);
    const int64_t taken = std::clamp<int64_t>(room - silence, 0, frames);
    const int64_t newEnd = m_end + silence + taken;
    // The ring reaches back m_capacity frames from newEnd; older history is about to be
    // overwritten, so seek() and rewindTo() must no longer accept it.
    m_retainStart = std::max(m_retainStart, newEnd - m_capacity);

    forEachRun(m_end, silence, [this](float *to, int64_t, int64_t run) {
        mapFor(to, run);
        std::fill_n(to, run * 2, 0.0f);
    });
    forEachRun(atFrame, taken, [this, data](float *to, int64_t done, int64_t run) {
        mapFor(to, run);
        std::memcpy(to, data + done * 2, static_cast<std::size_t>(run) * 2 * sizeof(float));
    });
    m_end = newEnd;
    return frames - taken;
}

void FrameQueue::mapFor(const float *from, int64_t frames)
{
    const std::size_t ringBytes = static_cast<std::size_t>(m_capacity) * 2 * sizeof(float);
    if (ringBytes < largePageBytes || frames <= 0)
        return; // a small ring comes from the heap, as it is
    const auto offset = static_cast<std::size_t>(from - m_samples.get()) * sizeof(float);
    const std::size_t last = (offset + static_cast<std::size_t>(frames) * 2 * sizeof(float) - 1) / largePageBytes;
    // The mask has 64 bits, so the loop ends after step 63; a write beyond that touches its pages
    // without mapping them ahead.
    for (std::size_t step = offset / largePageBytes; step <= last && step < 64; ++step) {
        if (m_mappedSteps & (uint64_t(1) << step))
            continue;
        m_mappedSteps |= uint64_t(1) << step;
        const std::size_t begin = step * largePageBytes;
        mapForWriting(reinterpret_cast<char *>(m_samples.get()) + begin, std::min(largePageBytes, ringBytes - begin));
    }
}

FrameQueue::Read FrameQueue::read(std::span<float> out, float gain)
{
    std::lock_guard lock(m_queueLock);
    const int64_t frames = std::min<int64_t>(static_cast<int64_t>(out.size() / 2), m_end - m_readFrame);
    Read result{m_readFrame, std::max<int64_t>(frames, 0)};
    forEachRun(m_readFrame, result.frames, [&out, gain](const float *from, int64_t done, int64_t run) {
        float *to = out.data() + done * 2;
        if (gain == 1.0f)
            std::memcpy(to, from, static_cast<std::size_t>(run) * 2 * sizeof(float));
        else
            for (int64_t i = 0; i < run * 2; ++i)
                to[i] = from[i] * gain;
    });
    m_readFrame += result.frames;
    m_retainStart = std::max(m_retainStart, m_readFrame - m_retain);
    return result;
}

FrameQueue::Read FrameQueue::skip(int64_t maxFrames)
{
    std::lock_guard lock(m_queueLock);
    Read result{m_readFrame, std::clamp<int64_t>(maxFrames, 0, m_end - m_readFrame)};
    m_readFrame += result.frames;
    m_retainStart = std::max(m_retainStart, m_readFrame - m_retain);
    return result;
}

// With m_retainStart 50, m_readFrame 80 and m_end 120, a cut at 70 sets m_readFrame and m_end to
// 70 and keeps the history from 50.
void FrameQueue::truncate(int64_t fromFrame)
{
    std::lock_guard lock(m_queueLock);
    if (fromFrame >= m_end)
        return;
    m_end = fromFrame;
    m_readFrame = std::min(m_readFrame, fromFrame);
    m_retainStart = std::min(m_retainStart, fromFrame); // a cut before the kept history leaves none of it
}

void FrameQueue::clear()
{
    std::lock_guard lock(m_queueLock);
    m_retainStart = m_end = m_readFrame;
}

bool FrameQueue::seek(int64_t frame)
{
    std::lock_guard lock(m_queueLock);
    // A move forward leaves m_retainStart alone, so more than m_retain frames can stay behind
    // m_readFrame until a later read, skip or write trims them.
    if (frame >= m_retainStart && frame <= m_end) {
        m_readFrame = frame;
        return true;
    }
    m_retainStart = m_readFrame = m_end = frame;
    return false;
}

bool FrameQueue::rewindTo(int64_t frame)
{
    std::lock_guard lock(m_queueLock);
    if (frame < m_retainStart || frame > m_readFrame)
        return false;
    m_readFrame = frame;
    return true;
}

int64_t FrameQueue::readFrame() const
{
    std::lock_guard lock(m_queueLock);
    return m_readFrame;
}

int64_t FrameQueue::endFrame() const
{
    std::lock_guard lock(m_queueLock);
    return m_end;
}

int64_t FrameQueue::queuedFrames() const
{
    std::lock_guard lock(m_queueLock);
    return m_end - m_readFrame;
}

int64_t FrameQueue::freeFrames() const
{
    std::lock_guard lock(m_queueLock);
    return m_capacity - (m_end - m_readFrame);
}

} // namespace ostrel
