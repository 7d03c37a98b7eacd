/*
 * Plays queued audio against a clock that is moved by hand. Chunks go into m_queue, whose read
 * position is the playhead. While the rate is above 0, advance turns time into frames,
 * advanceFrames cuts them at the observer's due times, and consume takes each piece out of the
 * queue, keeping the samples when recording. Callbacks are posted and run later from the event
 * loop.
 */
#include "OstrelAudio/output/VirtualClockSink.h"

#include <algorithm>

namespace ostrel {

namespace {
int64_t defaultCapacity(int sampleRate)
{
    // The extra chunk is the room isReadyForMoreData asks for.
    return static_cast<int64_t>(sampleRate) * 46 + OutputRenderer::maxChunkFrames;
}
} // namespace

VirtualClockSink::VirtualClockSink(int sampleRate) : VirtualClockSink(sampleRate, Options{}) {}

VirtualClockSink::VirtualClockSink(int sampleRate, Options options)
    : OutputRenderer(sampleRate),
      m_queue(options.capacityFrames > 0 ? options.capacityFrames : defaultCapacity(sampleRate), 0),
      m_record(options.record), m_scratch(static_cast<std::size_t>(maxChunkFrames) * 2)
{}

VirtualClockSink::~VirtualClockSink() = default;

void VirtualClockSink::enqueue(std::span<const float> samples, int64_t atFrame)
{
    if (samples.size() < 2)
        return;
    m_queue.write(samples, atFrame);
}

bool VirtualClockSink::isReadyForMoreData() const
{
    return m_status == Status::ready && m_queue.freeFrames() >= maxChunkFrames;
}

void VirtualClockSink::flush(int64_t fromFrame, std::function<void()> completion)
{
    m_flushes.push_back(fromFrame);
    m_queue.truncate(fromFrame);
    if (completion)
        post(std::move(completion));
}

void VirtualClockSink::flushAll()
{
    m_queue.clear();
}

void VirtualClockSink::setRate(double rate)
{
    const double newRate = rate > 0 ? 1.0 : 0.0;
    if (newRate == m_rate)
        return;
    m_rate = newRate;
    // A change of rate starts the observer's interval afresh; the part of a frame in m_fraction is
    // kept.
    m_sinceTickFrames = 0;
    timeObserverChanged();
}

void VirtualClockSink::setRate(double rate, int64_t atFrame)
{
    m_queue.seek(std::max<int64_t>(atFrame, 0));
    setRate(rate);
}

int64_t VirtualClockSink::currentFrame() const
{
    return m_queue.readFrame();
}

void VirtualClockSink::advance(std::chrono::nanoseconds step)
{
    if (step <= std::chrono::nanoseconds::zero() || m_rate <= 0)
        return;
    // Time multiplied by the rate, so whole seconds of the product are frames. At 44100 Hz, 1 ms
    // gives 44.1 s: 44 frames now, and 0.1 s carried to the next call.
    const auto total = m_fraction + step * sampleRate();
    const int64_t frames = total / std::chrono::seconds(1);
    m_fraction = total - frames * std::chrono::seconds(1);
    advanceFrames(frames);
}

void VirtualClockSink::advanceFrames(int64_t frames)
{
    if (frames <= 0 || m_rate <= 0)
        return;
    // Rounded to the nearest frame: 15 ms at 44100 Hz is 661.5, so 662. At least 1, since an
    // interval of 0 would make the pieces empty and the loop endless.
    const int64_t interval = std::max<int64_t>(1, (timeInterval().count() * sampleRate() + 500) / 1000);
    // Moves in pieces that end on the periodic observer's due times, posting it at each.
    while (frames > 0) {
        const int64_t piece = std::min(frames, interval - m_sinceTickFrames);
        frames -= piece;
        m_sinceTickFrames += piece;
        consume(piece);
        if (m_sinceTickFrames >= interval) {
            m_sinceTickFrames = 0;
            if (hasTimeObserver())
                post([this] { fireTimeObserver(); });
        }
    }
}

void VirtualClockSink::consume(int64_t frames)
{
    if (!m_record) {
        m_queue.skip(frames);
    } else {
        while (frames > 0) {
            const int64_t run = std::min<int64_t>(frames, maxChunkFrames);
            const auto got = m_queue.read(std::span(m_scratch.data(), static_cast<std::size_t>(run) * 2), volume());
            m_heard.insert(m_heard.end(), m_scratch.begin(), m_scratch.begin() + got.frames * 2);
            // The queue ran out: only real frames are recorded, while advanceFrames still counts
            // the time towards the next observer call.
            if (got.frames < run)
                break;
            frames -= run;
        }
    }
    if (isRequestingData() && isReadyForMoreData())
        postReadyWakeUp();
}

void VirtualClockSink::fail()
{
    m_status = Status::failed;
    postFailure();
}

} // namespace ostrel
