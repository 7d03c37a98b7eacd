#include "OstrelAudio/output/PulseOutputSink.h"

#include "OstrelAudio/io/AudioReadError.h"
#include "OstrelPlatform/system/Log.h"

#include <pulse/channelmap.h>
#include <pulse/error.h>
#include <pulse/sample.h>
#include <pulse/timeval.h>

#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <limits>

namespace ostrel {

using pulse::PulseConnection;

namespace {
constexpr int channels = 2;
constexpr std::size_t bytesPerFrame = channels * sizeof(float);
constexpr auto streamRebuildDelay = std::chrono::milliseconds(200);
constexpr auto minimumRequest = std::chrono::milliseconds(10);
constexpr auto wakeCheckInterval = std::chrono::milliseconds(50);
constexpr auto timingInterval = std::chrono::milliseconds(40);

// 48 seconds (45 ahead of the playhead, 2 of history, a chunk to spare), but at most 32 MiB: at rates
// above 88.2 kHz the queue holds less and the engine waits for room instead.
int64_t queueCapacity(int sampleRate)
{
    constexpr int64_t maxFrames = 4 * 1024 * 1024;
    return std::min<int64_t>(static_cast<int64_t>(sampleRate) * 48 + OutputRenderer::maxChunkFrames, maxFrames);
}

pa_sample_spec sampleSpec(int sampleRate)
{
    return pa_sample_spec{PA_SAMPLE_FLOAT32NE, static_cast<uint32_t>(sampleRate), channels};
}
} // namespace

PulseOutputSink::PulseOutputSink(int sampleRate)
    : OutputRenderer(sampleRate), m_queue(queueCapacity(sampleRate), static_cast<int64_t>(sampleRate) * 2)
{
    const pa_sample_spec spec = sampleSpec(sampleRate);
    if (!pa_sample_spec_valid(&spec))
        throw AudioReadError::unsupported("the session format");

    QObject::connect(&m_timeTimer, &QTimer::timeout, [this] { fireTimeObserver(); });
    m_wakeTimer.setInterval(wakeCheckInterval);
    QObject::connect(&m_wakeTimer, &QTimer::timeout, [this] {
        if (isRequestingData() && isReadyForMoreData())
            postReadyWakeUp();
    });

    m_connection = std::make_unique<PulseConnection>(
        "Ostrel", "ostrel-output",
        PulseConnection::Callbacks{[this](pa_context *context) { connectionReady(context); },
                                   [this] { connectionLost(); },
                                   [this](const std::string &why) { connectionUnreachable(why); }});
    m_connection->start();
}

PulseOutputSink::~PulseOutputSink()
{
    m_connection->stop(); // no sound-server callback runs from here on
    m_rebuild.reset();
    m_timingEvent.reset();
    m_stream.reset();
}

// --- Sound-server side (loop lock held) ----------------------------------------------------------------

void PulseOutputSink::connectionReady(pa_context *)
{
    m_outageReported = false;
    restartStreamAt(m_lastPlayhead);
}

void PulseOutputSink::connectionLost()
{
    m_lastPlayhead = playheadLocked();
    m_streamReady = false;
    m_rebuild.reset();
    m_stream.reset();
    log::info("audio", "output: the sound server went away; playing on once it is back");
    m_outageReported = true;
    postUnavailable("the sound server went away");
}

void PulseOutputSink::connectionUnreachable(const std::string &why)
{
    if (m_outageReported)
        return;
    m_outageReported = true;
    postUnavailable("no sound server answers: " + why);
}

void PulseOutputSink::restartStreamAt(int64_t frame)
{
    m_rebuild.reset();
    m_stream.reset();
    m_streamReady = false;
    m_queue.seek(frame);
    m_streamStart = frame;
    m_streamWritten = 0;
    m_underflowed = false;
    m_timing = {};
    m_lastPlayhead = frame;
    if (m_connection->isReady())
        makeStream();
}

void PulseOutputSink::makeStream()
{
    pa_context *context = m_connection->context();
    const pa_sample_spec spec = sampleSpec(sampleRate());
    pa_channel_map map;
    pa_channel_map_init_stereo(&map);
    pulse::ProplistPtr props(pa_proplist_new());
    pa_proplist_sets(props.get(), PA_PROP_MEDIA_ROLE, "music");
    pa_proplist_sets(props.get(), PA_PROP_MEDIA_NAME, "Music");
    m_stream.reset(pa_stream_new_with_proplist(context, "Music", &spec, &map, props.get()));
    if (!m_stream) {
        log::warning("audio",
                     std::string("output: no stream could be made: ") + pa_strerror(pa_context_errno(context)));
        return;
    }
    ++m_streamsMade;
    pa_stream_set_state_callback(m_stream.get(), &PulseOutputSink::onStreamState, this);
    pa_stream_set_write_callback(m_stream.get(), &PulseOutputSink::onWrite, this);
    pa_stream_set_underflow_callback(m_stream.get(), &PulseOutputSink::onUnderflow, this);
    pa_stream_set_latency_update_callback(m_stream.get(), &PulseOutputSink::onLatencyUpdate, this);

    pa_buffer_attr attr;
    attr.maxlength = std::numeric_limits<uint32_t>::max();
    attr.tlength = static_cast<uint32_t>(pa_usec_to_bytes(std::chrono::microseconds(deviceBuffer).count(), &spec));
    attr.prebuf = std::numeric_limits<uint32_t>::max();
    attr.minreq = static_cast<uint32_t>(pa_usec_to_bytes(std::chrono::microseconds(minimumRequest).count(), &spec));
    attr.fragsize = std::numeric_limits<uint32_t>::max();
    // Timing is asked for every 40 ms and moved on locally in between (libpulse's own interpolation
    // runs on while a stream starts corked).
    auto flags = PA_STREAM_ADJUST_LATENCY;
    if (!m_running)
        flags = static_cast<pa_stream_flags_t>(flags | PA_STREAM_START_CORKED);
    if (pa_stream_connect_playback(m_stream.get(), nullptr, &attr, flags, nullptr, nullptr) < 0) {
        log::warning("audio",
                     std::string("output: the stream could not connect: ") + pa_strerror(pa_context_errno(context)));
        m_stream.reset();
        m_rebuild = m_connection->after(streamRebuildDelay, [this] { restartStreamAt(m_lastPlayhead); });
    }
}

void PulseOutputSink::onStreamState(pa_stream *stream, void *self)
{
    auto *sink = static_cast<PulseOutputSink *>(self);
    if (stream != sink->m_stream.get())
        return;
    switch (pa_stream_get_state(stream)) {
    case PA_STREAM_READY:
        sink->m_streamReady = true;
        pulse::release(pa_stream_cork(stream, sink->m_running ? 0 : 1, nullptr, nullptr));
        sink->fill(std::numeric_limits<std::size_t>::max());
        if (!sink->m_timingEvent)
            sink->m_timingEvent = sink->m_connection->after(timingInterval, [sink] { sink->requestTiming(); });
        break;
    case PA_STREAM_FAILED:
        sink->m_lastPlayhead = sink->playheadLocked();
        sink->m_streamReady = false;
        log::info("audio", "output: the stream failed; making a new one");
        // A stream cannot be freed inside its own callback: the rebuild replaces it.
        sink->m_rebuild =
            sink->m_connection->after(streamRebuildDelay, [sink] { sink->restartStreamAt(sink->m_lastPlayhead); });
        break;
    default:
        break;
    }
}

void PulseOutputSink::onWrite(pa_stream *stream, std::size_t bytes, void *self)
{
    auto *sink = static_cast<PulseOutputSink *>(self);
    if (stream == sink->m_stream.get())
        sink->fill(bytes);
}

void PulseOutputSink::onUnderflow(pa_stream *stream, void *self)
{
    auto *sink = static_cast<PulseOutputSink *>(self);
    if (stream == sink->m_stream.get()) {
        sink->m_underflowed = true;
        sink->m_timing.playing = false; // the last report is stale until the stream plays again
    }
}

void PulseOutputSink::fill(std::size_t maxBytes)
{
    if (!m_streamReady)
        return;
    pa_stream *stream = m_stream.get();
    const std::size_t writable = pa_stream_writable_size(stream);
    if (writable == static_cast<std::size_t>(-1))
        return;
    std::size_t wanted = std::min(maxBytes, writable) / bytesPerFrame * bytesPerFrame;
    bool wrote = false;
    while (wanted > 0) {
        void *data = nullptr;
        std::size_t size = wanted;
        if (pa_stream_begin_write(stream, &data, &size) < 0 || data == nullptr)
            break;
        size = std::min(size, wanted) / bytesPerFrame * bytesPerFrame;
        const auto got = m_queue.read(std::span(static_cast<float *>(data), size / sizeof(float)), volumeForDevice());
        if (got.frames == 0) {
            pa_stream_cancel_write(stream);
            break;
        }
        const std::size_t bytes = static_cast<std::size_t>(got.frames) * bytesPerFrame;
        if (pa_stream_write(stream, data, bytes, nullptr, 0, PA_SEEK_RELATIVE) < 0)
            break;
        m_streamWritten += got.frames;
        m_underflowed = false;
        wrote = true;
        wanted -= bytes;
        if (bytes < size)
            break; // the queue ran dry
    }
    playheadLocked();
    if (wrote)
        startIfStarved();
}

void PulseOutputSink::startIfStarved()
{
    // A stream that holds less than its start threshold and gets nothing more would wait forever: the
    // last frames of the queue are started explicitly.
    if (m_running && m_streamReady && m_queue.queuedFrames() == 0)
        pulse::release(pa_stream_trigger(m_stream.get(), nullptr, nullptr));
}

int64_t PulseOutputSink::playheadLocked() const
{
    if (!m_streamReady)
        return m_lastPlayhead;
    int64_t played = 0;
    if (m_underflowed) {
        played = m_streamWritten; // the server played everything it was given
    } else if (m_running && m_timing.valid && m_timing.playing) {
        // The position at the last timing report, moved on by the time since it was current.
        const pa_usec_t usec = m_timing.playedUsec + pa_timeval_age(&m_timing.stamp);
        played = std::llround(static_cast<double>(usec) * sampleRate() / 1e6);
    } else {
        return m_lastPlayhead; // corked, or not started yet: the clock stands still
    }
    // Never backwards within one stream (a timing report may lag what was already shown).
    m_lastPlayhead = std::max(m_lastPlayhead, m_streamStart + std::clamp<int64_t>(played, 0, m_streamWritten));
    return m_lastPlayhead;
}

void PulseOutputSink::onLatencyUpdate(pa_stream *stream, void *self)
{
    auto *sink = static_cast<PulseOutputSink *>(self);
    if (stream != sink->m_stream.get())
        return;
    const pa_timing_info *info = pa_stream_get_timing_info(stream);
    if (info == nullptr || info->read_index_corrupt)
        return;
    sink->playheadLocked(); // keeps what the previous report showed
    const pa_sample_spec spec = sampleSpec(sink->sampleRate());
    const pa_usec_t handed = pa_bytes_to_usec(static_cast<uint64_t>(std::max<int64_t>(info->read_index, 0)), &spec);
    // Handed to the sink, less what the sink still holds: the frame being heard.
    const pa_usec_t inFlight = info->sink_usec;
    sink->m_timing = Timing{true, info->playing != 0,
                            handed + info->transport_usec > inFlight ? handed + info->transport_usec - inFlight : 0,
                            info->timestamp};
}

void PulseOutputSink::requestTiming()
{
    if (m_streamReady && m_running) // a corked stream's clock stands still: nothing to ask
        pulse::release(pa_stream_update_timing_info(m_stream.get(), nullptr, nullptr));
    if (m_timingEvent)
        m_connection->rearm(m_timingEvent.get(), timingInterval);
}

// --- Renderer's thread --------------------------------------------------------------------------------

void PulseOutputSink::enqueue(std::span<const float> samples, int64_t atFrame)
{
    if (samples.size() < 2)
        return;
    if (const int64_t dropped = m_queue.write(samples, atFrame); dropped > 0)
        log::debug("audio", "output: " + std::to_string(dropped) + " frames did not fit and were dropped");
    PulseConnection::Lock lock(*m_connection);
    fill(std::numeric_limits<std::size_t>::max());
}

bool PulseOutputSink::isReadyForMoreData() const
{
    return m_queue.freeFrames() >= maxChunkFrames;
}

void PulseOutputSink::flush(int64_t fromFrame, std::function<void()> completion)
{
    {
        PulseConnection::Lock lock(*m_connection);
        if (fromFrame >= m_queue.readFrame()) {
            m_queue.truncate(fromFrame); // only our queue: the server's buffer is untouched
        } else {
            const int64_t start = std::min(playheadLocked(), fromFrame);
            m_queue.truncate(fromFrame);
            restartStreamAt(start);
        }
    }
    if (completion)
        post(std::move(completion));
}

void PulseOutputSink::flushAll()
{
    PulseConnection::Lock lock(*m_connection);
    const int64_t playhead = playheadLocked();
    const bool serverHoldsUnplayed = m_queue.readFrame() > playhead;
    m_queue.clear();
    if (serverHoldsUnplayed)
        restartStreamAt(playhead);
}

void PulseOutputSink::setRate(double rate)
{
    {
        PulseConnection::Lock lock(*m_connection);
        const bool running = rate > 0;
        if (running != m_running) {
            playheadLocked(); // where the clock stands when it stops
            m_running = running;
            if (m_streamReady)
                pulse::release(pa_stream_cork(m_stream.get(), m_running ? 0 : 1, nullptr, nullptr));
            if (m_running) {
                fill(std::numeric_limits<std::size_t>::max());
                startIfStarved();
            }
            m_timing.playing = false; // until the server reports the stream playing again
            requestTiming();
        }
    }
    updateTimers();
}

void PulseOutputSink::setRate(double rate, int64_t atFrame)
{
    {
        PulseConnection::Lock lock(*m_connection);
        atFrame = std::max<int64_t>(atFrame, 0);
        const int64_t playhead = playheadLocked();
        if (atFrame != playhead) {
            if (atFrame < playhead)
                m_queue.clear();  // what lies before the playhead was heard: it is not played again
            m_running = rate > 0; // the new stream starts corked or not
            restartStreamAt(atFrame);
        }
    }
    setRate(rate);
}

int64_t PulseOutputSink::currentFrame() const
{
    PulseConnection::Lock lock(*m_connection);
    return playheadLocked();
}

void PulseOutputSink::timeObserverChanged()
{
    updateTimers();
}

void PulseOutputSink::dataRequestChanged()
{
    updateTimers();
}

void PulseOutputSink::updateTimers()
{
    if (m_running && hasTimeObserver()) {
        if (!m_timeTimer.isActive() || m_timeTimer.intervalAsDuration() != timeInterval())
            m_timeTimer.start(timeInterval());
    } else {
        m_timeTimer.stop();
    }
    if (isRequestingData())
        m_wakeTimer.start();
    else
        m_wakeTimer.stop();
}

bool PulseOutputSink::isStreaming() const
{
    PulseConnection::Lock lock(*m_connection);
    return m_streamReady;
}

bool PulseOutputSink::waitStreaming(std::chrono::milliseconds limit)
{
    QElapsedTimer timer;
    timer.start();
    while (!isStreaming()) {
        if (timer.elapsed() > limit.count())
            return false;
        QThread::msleep(5);
    }
    return true;
}

int PulseOutputSink::streamsMade() const
{
    PulseConnection::Lock lock(*m_connection);
    return m_streamsMade;
}

} // namespace ostrel
