/*
 * Queues decoded stereo blocks from a decode thread for the mixer, with one mutex over all
 * changing state. The writer waits for space, appends a block and finally marks an end or a
 * failure; the reader takes frames across block borders and wakes the writer. Used-up blocks go
 * back to the writer through a small spare list. Status changes call the callback after unlocking.
 */
#include "OstrelAudio/decode/DeckBuffer.h"

#include <algorithm>
#include <cmath>

namespace ostrel {

DeckBuffer::DeckBuffer(int64_t startFrame, int64_t capacityFrames, std::function<void()> onChange)
    : m_capacity(capacityFrames), m_onChange(std::move(onChange))
{
    m_state.nextFrame = startFrame;
}

int64_t DeckBuffer::capacityFor(double fadeSeconds, int64_t sampleRate)
{
    const double rate = double(sampleRate);
    // At 48000 Hz a 10 s fade gives 10 + 4 = 14 s, or 672000 frames; a 2 s fade gives 6 s, raised
    // to 8 s, or 384000. The rate must be above zero, as it divides here.
    const double fadeFrames = std::max(0.0, std::round(fadeSeconds * rate));
    return int64_t(std::llround(std::max(fadeFrames / rate + 4.0, 8.0) * rate));
}

void DeckBuffer::changed()
{
    if (m_onChange)
        m_onChange();
}

void DeckBuffer::append(std::vector<float> samples)
{
    if (samples.empty())
        return;
    {
        std::lock_guard lock(m_stateLock);
        // Two floats make a frame, so the vector must hold an even count. Capacity is not checked
        // here; that is left to waitForSpace().
        m_state.buffered += int64_t(samples.size() / 2);
        m_state.chunks.push_back(std::move(samples));
    }
    changed();
}

std::vector<float> DeckBuffer::spareBlock()
{
    std::vector<float> block;
    {
        std::lock_guard lock(m_stateLock);
        if (!m_state.spare.empty()) {
            block = std::move(m_state.spare.back());
            m_state.spare.pop_back();
        }
    }
    return block;
}

void DeckBuffer::waitForSpace(std::stop_token stop)
{
    std::unique_lock lock(m_stateLock);
    // The stop token ends the wait without the condition holding, so the caller has to check it
    // afterwards, as the deck loader does.
    m_spaceChanged.wait(lock, stop, [this] { return m_state.buffered < m_capacity || m_state.cancelled; });
}

void DeckBuffer::finish()
{
    {
        std::lock_guard lock(m_stateLock);
        m_state.eof = true;
    }
    changed();
}

void DeckBuffer::fail(std::exception_ptr error)
{
    {
        std::lock_guard lock(m_stateLock);
        m_state.failure = std::move(error);
    }
    changed();
}

void DeckBuffer::setDiagnostic(AudioItemDiagnostic diagnostic)
{
    {
        std::lock_guard lock(m_stateLock);
        m_state.diagnostic = std::move(diagnostic);
    }
    changed();
}

void DeckBuffer::setDecodedFrames(int64_t frames)
{
    std::lock_guard lock(m_stateLock);
    if (m_state.diagnostic)
        m_state.diagnostic->decodedFrames = frames;
}

void DeckBuffer::setTotalFrames(std::optional<int64_t> frames)
{
    {
        std::lock_guard lock(m_stateLock);
        m_state.totalFrames = frames;
    }
    changed();
}

std::vector<float> DeckBuffer::take(int64_t maxFrames)
{
    std::vector<float> result;
    take(maxFrames, result);
    return result;
}

void DeckBuffer::take(int64_t maxFrames, std::vector<float> &result)
{
    result.clear();
    bool wakeWriter = false;
    {
        std::lock_guard lock(m_stateLock);
        // A negative request counts as 0, and a request beyond the buffered frames is cut to them,
        // so the loop never runs out of chunks.
        const int64_t n = std::clamp<int64_t>(maxFrames, 0, m_state.buffered);
        result.reserve(size_t(n * 2));
        int64_t remaining = n;
        // With blocks of 100 and 50 frames and headOffset 60, taking 60 copies 40 from the first
        // block, retires it, then copies 20 from the second and leaves headOffset at 20.
        while (remaining > 0) {
            std::vector<float> &block = m_state.chunks.front();
            const int64_t blockFrames = int64_t(block.size() / 2);
            const int64_t fromBlock = std::min(remaining, blockFrames - m_state.headOffset);
            const auto begin = block.begin() + m_state.headOffset * 2;
            result.insert(result.end(), begin, begin + fromBlock * 2);
            remaining -= fromBlock;
            m_state.headOffset += fromBlock;
            if (m_state.headOffset == blockFrames) {
                // Once the spare list is full, the block is freed by pop_front() instead.
                if (m_state.spare.size() < spareLimit)
                    m_state.spare.push_back(std::move(block));
                m_state.chunks.pop_front();
                m_state.headOffset = 0;
            }
        }
        m_state.buffered -= n;
        // buffered falls by what nextFrame gains, so their sum moves only with appends; the deck
        // loader uses that sum as the frame it has reached.
        m_state.nextFrame += n;
        wakeWriter = m_state.buffered < m_capacity;
    }
    if (wakeWriter)
        m_spaceChanged.notify_all();
}

DeckBuffer::Snapshot DeckBuffer::snapshot() const
{
    // One lock for all fields, so the counts and the end marks belong to the same moment.
    std::lock_guard lock(m_stateLock);
    return Snapshot{m_state.buffered, m_state.nextFrame,   m_state.eof,
                    m_state.failure,  m_state.totalFrames, m_state.diagnostic};
}

void DeckBuffer::cancel()
{
    {
        std::lock_guard lock(m_stateLock);
        // Set under the lock, so a writer between testing the condition and going to sleep cannot
        // miss the wake-up.
        m_state.cancelled = true;
    }
    m_spaceChanged.notify_all();
}

} // namespace ostrel
