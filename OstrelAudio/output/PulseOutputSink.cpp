#include "OstrelAudio/output/PulseOutputSink.h"

#include "OstrelAudio/io/AudioReadError.h"
#include "OstrelAudio/output/IntegerSamples.h"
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
// Samples converted at a time for a stream in the device's integer format.
constexpr std::size_t scratchSamples = 8192;
constexpr auto streamRebuildDelay = std::chrono::milliseconds(200);
// The server asks for more audio once this much was played: the client wakes up for the stream about
// once a second.
constexpr auto minimumRequest = std::chrono::milliseconds(1000);
// A stream starts (and starts again after running dry) once this much is written; less is started
// explicitly when nothing more is queued.
constexpr auto startThreshold = std::chrono::milliseconds(500);
// A stream left with less than that starts once nothing more was queued for this long.
constexpr auto starvedStartDelay = std::chrono::milliseconds(100);
// A renderer that waits for room is woken once the server has taken this much of the queue, so the
// engine mixes a good part at a time instead of a chunk at each request of the server.
constexpr auto roomWakeUp = std::chrono::milliseconds(2000);
// Timing is asked for this often until the server reports the stream playing, then at the slower
// pace; the playhead is moved on locally between reports, and what changes the device's timing (the
// stream moved to another device, the device suspended or resumed) is asked about at once.
constexpr auto startingTimingInterval = std::chrono::milliseconds(20);
constexpr auto timingInterval = std::chrono::milliseconds(3000);
// While the server has started the stream but does not say it plays (just after it starts or runs
// dry and gets audio again), reports come this often.
constexpr auto notPlayingTimingInterval = std::chrono::milliseconds(100);
// The server's count of silence since the stream ran dry is "never played" beyond this.
constexpr int64_t implausibleSilenceBytes = int64_t(1) << 48;

// 51 seconds (45 ahead of the playhead, what the server holds, 2 of history beyond it, a chunk to
// spare), but at most 32 MiB: at rates above 80 kHz the queue holds less and the engine waits for
// room instead.
int64_t queueCapacity(int sampleRate)
{
    constexpr int64_t maxFrames = 4 * 1024 * 1024;
    constexpr int64_t seconds = 45 + PulseOutputSink::streamBuffer.count() / 1000 + 2;
    return std::min<int64_t>(static_cast<int64_t>(sampleRate) * seconds + OutputRenderer::maxChunkFrames, maxFrames);
}

pa_sample_spec sampleSpec(int sampleRate, pa_sample_format_t format = PA_SAMPLE_FLOAT32NE)
{
    return pa_sample_spec{format, static_cast<uint32_t>(sampleRate), channels};
}

// The stream's format: the device's own when it is 16- or 32-bit integer (the server then only copies
// what we hand it, instead of converting every sample), else 32-bit float.
pa_sample_format_t streamFormat(pa_sample_format_t device)
{
    return device == PA_SAMPLE_S16NE || device == PA_SAMPLE_S32NE ? device : PA_SAMPLE_FLOAT32NE;
}

// Whether a stream in that format goes through memory shared with the server (see onDeviceInfo).
bool sharesMemoryFor(pa_sample_format_t stream)
{
    return stream == PA_SAMPLE_FLOAT32NE;
}

// Converts float samples to the stream's integer format.
void convertSamples(const float *from, std::size_t count, pa_sample_format_t format, void *to)
{
    if (format == PA_SAMPLE_S16NE)
        floatToInt16(std::span(from, count), static_cast<int16_t *>(to));
    else
        floatToInt32(std::span(from, count), static_cast<int32_t *>(to));
}
} // namespace

PulseOutputSink::PulseOutputSink(int sampleRate)
    : OutputRenderer(sampleRate),
      m_queue(queueCapacity(sampleRate), static_cast<int64_t>(sampleRate) * (2 + 2 * streamBuffer.count() / 1000)),
      m_roomWakeFrames(std::clamp<int64_t>(static_cast<int64_t>(sampleRate) * roomWakeUp.count() / 1000, maxChunkFrames,
                                           m_queue.capacityFrames() / 4)),
      m_scratch(std::make_unique_for_overwrite<float[]>(scratchSamples))
{
    const pa_sample_spec spec = sampleSpec(sampleRate);
    if (!pa_sample_spec_valid(&spec))
        throw AudioReadError::unsupported("the session format");

    QObject::connect(&m_timeTimer, &QTimer::timeout, [this] { fireTimeObserver(); });

    m_connection = std::make_unique<PulseConnection>(
        "Ostrel", "ostrel-output",
        PulseConnection::Callbacks{[this](pa_context *context) { connectionReady(context); },
                                   [this] { connectionLost(); },
                                   [this](const std::string &why) { connectionUnreachable(why); }});
    // When this process has read the default device's format already (the device watcher reads it
    // before the first sink is made), the first connection is made in the memory mode it wants
    // instead of once more after the device's answer.
    if (const pa_sample_format_t known = pulse::knownDefaultDeviceFormat(); known != PA_SAMPLE_INVALID) {
        PulseConnection::Lock lock(*m_connection);
        m_connection->setSharedMemory(sharesMemoryFor(streamFormat(known)));
    }
    m_connection->start();
}

PulseOutputSink::~PulseOutputSink()
{
    m_connection->stop(); // no sound-server callback runs from here on
    m_startCheck.reset();
    m_rebuild.reset();
    m_timingEvent.reset();
    m_stream.reset();
}

// --- Sound-server side (loop lock held) ----------------------------------------------------------------

void PulseOutputSink::connectionReady(pa_context *context)
{
    m_outageReported = false;
    // The stream takes the default device's format, asked for once per connection.
    m_format = PA_SAMPLE_FLOAT32NE;
    pulse::release(pa_context_get_sink_info_by_name(context, "@DEFAULT_SINK@", &PulseOutputSink::onDeviceInfo, this));
}

void PulseOutputSink::onDeviceInfo(pa_context *, const pa_sink_info *info, int eol, void *self)
{
    auto *sink = static_cast<PulseOutputSink *>(self);
    if (info) {
        pulse::noteDefaultDeviceFormat(info->sample_spec.format);
        sink->m_format = streamFormat(info->sample_spec.format);
        return;
    }
    if (eol == 0)
        return;
    // The end of the answer (or an error: the format stays float). A stream in the device's own format
    // goes through the socket, never through memory shared with the server: the server would mix it
    // from that very memory and still hold some when this client leaves, and PulseAudio 16 then
    // aborts ("memblock_replace_import") when its playback thread lets go of it at the same moment.
    // A float stream is converted by the server into memory of its own and shares memory, which
    // costs the server less for it.
    const bool shared = sharesMemoryFor(sink->m_format);
    if (shared != sink->m_connection->sharesMemory()) {
        sink->m_connection->setSharedMemory(shared);
        // Not from inside the context's own callback.
        sink->m_rebuild = sink->m_connection->after(std::chrono::milliseconds(0), [sink] {
            sink->m_rebuild.reset();
            sink->m_connection->reconnect(); // no stream was made on this connection yet
        });
        return;
    }
    sink->restartStreamAt(sink->m_lastPlayhead);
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
    m_ranDry = false;
    m_rewriteFrom.reset();
    m_timing = {};
    m_lastPlayhead = frame;
    if (m_connection->isReady())
        makeStream();
}

void PulseOutputSink::makeStream()
{
    pa_context *context = m_connection->context();
    const pa_sample_spec spec = sampleSpec(sampleRate(), m_format);
    m_frameBytes = pa_frame_size(&spec);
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
    pa_stream_set_started_callback(m_stream.get(), &PulseOutputSink::onTimingChanged, this);
    pa_stream_set_moved_callback(m_stream.get(), &PulseOutputSink::onTimingChanged, this);
    pa_stream_set_suspended_callback(m_stream.get(), &PulseOutputSink::onTimingChanged, this);

    pa_buffer_attr attr;
    attr.maxlength = std::numeric_limits<uint32_t>::max();
    attr.tlength = static_cast<uint32_t>(pa_usec_to_bytes(std::chrono::microseconds(streamBuffer).count(), &spec));
    attr.prebuf = static_cast<uint32_t>(pa_usec_to_bytes(std::chrono::microseconds(startThreshold).count(), &spec));
    attr.minreq = static_cast<uint32_t>(pa_usec_to_bytes(std::chrono::microseconds(minimumRequest).count(), &spec));
    attr.fragsize = std::numeric_limits<uint32_t>::max();
    // Without PA_STREAM_ADJUST_LATENCY the server asks its device for the target length less two
    // requests (two seconds, the most a device usually takes, as for FFmpeg's own output): the device
    // and the server wake up for the stream about once a second or less. What must be heard at once
    // does not wait for it: the server takes back what its device has not played (see the header).
    // Timing is asked for on our own pace and moved on locally in between (libpulse's own
    // interpolation runs on while a stream starts corked).
    auto flags = PA_STREAM_NOFLAGS;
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
            sink->m_timingEvent = sink->m_connection->after(startingTimingInterval, [sink] { sink->requestTiming(); });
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
    // The server has handed on everything written; its device still plays the end.
    auto *sink = static_cast<PulseOutputSink *>(self);
    // With frames still queued the server only asked faster than they came (a stream starting): they
    // are on their way.
    if (stream == sink->m_stream.get() && sink->m_queue.queuedFrames() == 0) {
        sink->m_ranDry = true;
        sink->requestTiming();
    }
}

void PulseOutputSink::onTimingChanged(pa_stream *stream, void *self)
{
    auto *sink = static_cast<PulseOutputSink *>(self);
    if (stream == sink->m_stream.get())
        sink->requestTiming();
}

void PulseOutputSink::fill(std::size_t maxBytes)
{
    if (!m_streamReady || m_ranDry)
        return; // a stream that ran dry gets nothing more (see replaceDryStream)
    pa_stream *stream = m_stream.get();
    const std::size_t writable = pa_stream_writable_size(stream);
    if (writable == static_cast<std::size_t>(-1))
        return;
    const std::size_t bytesPerFrame = m_frameBytes;
    std::size_t wanted = std::min(maxBytes, writable) / bytesPerFrame * bytesPerFrame;
    // Audio handed on again replaces what the server holds from that frame on (it takes back what its
    // device has not played), so the write seeks there and covers at least what was written before:
    // a shorter write would leave the server's audio ending early, and the stream starting over.
    int64_t seekOffset = 0;
    pa_seek_mode_t seekMode = PA_SEEK_RELATIVE;
    if (const std::optional<int64_t> from = std::exchange(m_rewriteFrom, std::nullopt)) {
        const int64_t writtenEnd = m_streamStart + m_streamWritten;
        if (*from >= m_streamStart && *from < writtenEnd && m_queue.rewindTo(*from)) {
            m_streamWritten = *from - m_streamStart;
            seekOffset = m_streamWritten * static_cast<int64_t>(bytesPerFrame);
            seekMode = PA_SEEK_ABSOLUTE;
            wanted = std::max(wanted, static_cast<std::size_t>(writtenEnd - *from) * bytesPerFrame);
        }
    }
    bool wrote = false;
    while (wanted > 0) {
        void *data = nullptr;
        std::size_t size = wanted;
        if (pa_stream_begin_write(stream, &data, &size) < 0 || data == nullptr)
            break;
        size = std::min(size, wanted) / bytesPerFrame * bytesPerFrame;
        const int64_t frames = readConverted(data, static_cast<int64_t>(size / bytesPerFrame));
        if (frames == 0) {
            pa_stream_cancel_write(stream);
            break;
        }
        const std::size_t bytes = static_cast<std::size_t>(frames) * bytesPerFrame;
        if (pa_stream_write(stream, data, bytes, nullptr, std::exchange(seekOffset, 0),
                            std::exchange(seekMode, PA_SEEK_RELATIVE)) < 0)
            break;
        m_streamWritten += frames;
        wrote = true;
        wanted -= bytes;
        if (bytes < size)
            break; // the queue ran dry
    }
    playheadLocked();
    if (wrote) {
        startIfStarved();
        if (m_roomWanted.load(std::memory_order_relaxed) && m_queue.freeFrames() >= m_roomWakeFrames)
            postReadyWakeUp();
    }
}

int64_t PulseOutputSink::readConverted(void *data, int64_t frames)
{
    if (m_format == PA_SAMPLE_FLOAT32NE)
        return m_queue
            .read(std::span(static_cast<float *>(data), static_cast<std::size_t>(frames) * channels), volumeForDevice())
            .frames;
    auto *out = static_cast<char *>(data);
    int64_t done = 0;
    while (done < frames) {
        const auto asked = std::min<std::size_t>(static_cast<std::size_t>(frames - done) * channels, scratchSamples);
        const int64_t got = m_queue.read(std::span(m_scratch.get(), asked), volumeForDevice()).frames;
        convertSamples(m_scratch.get(), static_cast<std::size_t>(got) * channels, m_format,
                       out + static_cast<std::size_t>(done) * m_frameBytes);
        done += got;
        if (static_cast<std::size_t>(got) * channels < asked)
            break; // the queue ran dry
    }
    return done;
}

bool PulseOutputSink::replaceDryStream()
{
    // The server counts the silence of a stream that ran dry, and the playhead moves on by it, only
    // until the stream gets audio again (a stream that plays on after running dry mixes up that
    // count); so what follows goes to a new stream, from the playhead on (the queue keeps what the
    // old stream's device had not played yet).
    if (!m_ranDry || !m_streamReady)
        return false;
    const int64_t playhead = playheadLocked();
    if (playhead >= m_queue.endFrame())
        return false; // nothing left to play
    restartStreamAt(playhead);
    return true;
}

void PulseOutputSink::rewriteFrom(int64_t frame)
{
    if (replaceDryStream())
        return;
    m_rewriteFrom = frame;
    fill(std::numeric_limits<std::size_t>::max());
}

void PulseOutputSink::startIfStarved()
{
    // A stream that holds less than its start threshold and gets nothing more would wait forever:
    // once the queue has stayed empty for a moment, the last frames are started explicitly. Starting
    // at once whenever a write empties the queue would start a new stream while the engine is still
    // filling it: it would run dry, and the server would mix its device's buffer over again.
    if (!m_running || !m_streamReady || m_queue.queuedFrames() != 0 || m_startCheckArmed)
        return;
    m_startCheckArmed = true;
    if (m_startCheck) {
        m_connection->rearm(m_startCheck.get(), starvedStartDelay);
        return;
    }
    m_startCheck = m_connection->after(starvedStartDelay, [this] {
        m_startCheckArmed = false;
        if (m_running && m_streamReady && m_queue.queuedFrames() == 0)
            pulse::release(pa_stream_trigger(m_stream.get(), nullptr, nullptr));
    });
}

int64_t PulseOutputSink::playheadLocked() const
{
    if (!m_streamReady || !m_running || !m_timing.valid || !(m_timing.playing || m_timing.drained))
        return m_lastPlayhead; // corked, or not started yet: the clock stands still
    // The frame heard at the last report, moved on by the time since it was current; never past the
    // last frame written, and while the stream is drained never past what the server had handed on.
    const double age = static_cast<double>(pa_timeval_age(&m_timing.stamp)) * sampleRate() / 1e6;
    const int64_t limit = m_timing.drained ? std::min(m_timing.handedFrames, m_streamWritten) : m_streamWritten;
    const int64_t played = std::clamp<int64_t>(std::llround(m_timing.heardFrames + age), 0, limit);
    // Never backwards within one stream (a timing report may lag what was already shown).
    m_lastPlayhead = std::max(m_lastPlayhead, m_streamStart + played);
    return m_lastPlayhead;
}

void PulseOutputSink::onLatencyUpdate(pa_stream *stream, void *self)
{
    auto *sink = static_cast<PulseOutputSink *>(self);
    if (stream != sink->m_stream.get())
        return;
    const pa_timing_info *info = pa_stream_get_timing_info(stream);
    if (info == nullptr || info->read_index_corrupt || info->write_index_corrupt ||
        pa_timeval_cmp(&info->timestamp, &sink->m_timingNotBefore) < 0)
        return;
    sink->playheadLocked(); // keeps what the previous report showed
    const pa_sample_spec spec = sampleSpec(sink->sampleRate(), sink->m_format);
    const double frameBytes = static_cast<double>(sink->m_frameBytes);
    const int64_t handed = std::max<int64_t>(info->read_index, 0) / static_cast<int64_t>(sink->m_frameBytes);
    // What the device still holds of what was handed to it; after the stream ran dry, the silence
    // the server has handed on since counts as played too.
    const double inDevice = static_cast<double>(pa_usec_to_bytes(info->sink_usec, &spec)) / frameBytes;
    const bool drained = !info->playing && info->read_index == info->write_index && info->read_index > 0 &&
                         info->since_underrun >= 0 && info->since_underrun < implausibleSilenceBytes;
    const double silence = drained ? static_cast<double>(info->since_underrun) / frameBytes : 0.0;
    Timing timing;
    timing.valid = true;
    timing.playing = info->playing != 0;
    timing.drained = drained;
    timing.heardFrames = static_cast<double>(handed) + silence - inDevice;
    timing.handedFrames = handed;
    timing.stamp = info->timestamp;
    sink->m_timing = timing;
}

void PulseOutputSink::requestTiming()
{
    if (m_streamReady && m_running) // a corked stream's clock stands still: nothing to ask
        pulse::release(pa_stream_update_timing_info(m_stream.get(), nullptr, nullptr));
    auto interval = timingInterval;
    if (m_running && (!m_timing.valid || m_timing.handedFrames == 0))
        interval = startingTimingInterval;
    else if (m_running && !(m_timing.playing || m_timing.drained))
        interval = notPlayingTimingInterval;
    if (m_timingEvent)
        m_connection->rearm(m_timingEvent.get(), interval);
}

// --- Renderer's thread --------------------------------------------------------------------------------

void PulseOutputSink::enqueue(std::span<const float> samples, int64_t atFrame)
{
    if (samples.size() < 2)
        return;
    if (const int64_t dropped = m_queue.write(samples, atFrame); dropped > 0)
        log::debug("audio", "output: " + std::to_string(dropped) + " frames did not fit and were dropped");
    PulseConnection::Lock lock(*m_connection);
    if (!replaceDryStream())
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
            // The server holds audio past the cut. A new stream plays on from the playhead (the queue
            // keeps what the server held): handing the last frame before the cut on again would end the
            // server's stream there, but once it runs dry the server's device plays on what it had
            // mixed of the old audio.
            const int64_t start = std::min(playheadLocked(), fromFrame);
            m_queue.truncate(fromFrame);
            restartStreamAt(start);
        }
    }
    wakeIfRoom();
    if (completion)
        post(std::move(completion));
}

void PulseOutputSink::flushAll()
{
    {
        PulseConnection::Lock lock(*m_connection);
        const int64_t playhead = playheadLocked();
        const bool serverHoldsUnplayed = m_queue.readFrame() > playhead;
        m_queue.clear();
        if (serverHoldsUnplayed)
            restartStreamAt(playhead);
    }
    wakeIfRoom();
}

void PulseOutputSink::setRate(double rate)
{
    {
        PulseConnection::Lock lock(*m_connection);
        const bool running = rate > 0;
        if (running != m_running) {
            playheadLocked(); // where the clock stands when it stops
            // Reports from before the change say nothing about the clock after it.
            m_timing = {};
            pa_gettimeofday(&m_timingNotBefore);
            m_running = running;
            if (m_streamReady)
                pulse::release(pa_stream_cork(m_stream.get(), m_running ? 0 : 1, nullptr, nullptr));
            if (m_running && !replaceDryStream()) {
                fill(std::numeric_limits<std::size_t>::max());
                startIfStarved();
            }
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
    wakeIfRoom();
}

void PulseOutputSink::volumeChanged()
{
    PulseConnection::Lock lock(*m_connection);
    if (m_streamReady)
        rewriteFrom(playheadLocked());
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
    m_roomWanted = isRequestingData();
    wakeIfRoom();
}

void PulseOutputSink::wakeIfRoom()
{
    if (isRequestingData() && isReadyForMoreData())
        postReadyWakeUp();
}

void PulseOutputSink::updateTimers()
{
    if (m_running && hasTimeObserver()) {
        if (!m_timeTimer.isActive() || m_timeTimer.intervalAsDuration() != timeInterval())
            m_timeTimer.start(timeInterval());
    } else {
        m_timeTimer.stop();
    }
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

bool PulseOutputSink::sharesMemoryWithServer() const
{
    PulseConnection::Lock lock(*m_connection);
    return m_connection->sharesMemory();
}

int PulseOutputSink::connectionsMade() const
{
    PulseConnection::Lock lock(*m_connection);
    return m_connection->contextsMade();
}

} // namespace ostrel
