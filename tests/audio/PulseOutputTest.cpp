// The sound-server sink and the output observers against the PulseAudio daemon that scripts/test starts (PULSE_SERVER, with the
// null sink "ostrel_null" as the default sink).
#include "OstrelAudio/device/AudioOutputRoute.h"
#include "OstrelAudio/device/OutputRouteObserver.h"
#include "OstrelAudio/engine/AudioSessionController.h"
#include "OstrelAudio/output/PulseOutputSink.h"
#include "OutputTestSupport.h"
#include "PulseTestSupport.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>

using namespace ostrel;
using namespace ostrel::test;
using namespace std::chrono_literals;

namespace {

constexpr int rate = 44100;

std::vector<float> tone(int64_t frames, float amplitude = 0.5f, double hz = 440.0)
{
    std::vector<float> samples(static_cast<std::size_t>(frames * 2));
    for (int64_t i = 0; i < frames; ++i) {
        const auto v =
            static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate));
        samples[static_cast<std::size_t>(i * 2)] = v;
        samples[static_cast<std::size_t>(i * 2 + 1)] = v;
    }
    return samples;
}

void enqueueInChunks(OutputRenderer &sink, const std::vector<float> &samples, int64_t atFrame)
{
    const auto frames = static_cast<int64_t>(samples.size() / 2);
    for (int64_t at = 0; at < frames; at += OutputRenderer::maxChunkFrames) {
        const int64_t n = std::min(OutputRenderer::maxChunkFrames, frames - at);
        sink.enqueue(std::span(samples).subspan(static_cast<std::size_t>(at * 2), static_cast<std::size_t>(n * 2)),
                     atFrame + at);
    }
}

// The loudest 50 ms window of interleaved float audio, as RMS.
double loudestWindowRms(const QByteArray &raw)
{
    const auto *samples = reinterpret_cast<const float *>(raw.constData());
    const auto count = static_cast<std::size_t>(raw.size()) / sizeof(float);
    const std::size_t window = rate / 20 * 2;
    double best = 0;
    for (std::size_t start = 0; start + window <= count; start += window) {
        double sum = 0;
        for (std::size_t i = start; i < start + window; ++i)
            sum += double(samples[i]) * samples[i];
        best = std::max(best, std::sqrt(sum / window));
    }
    return best;
}

// A rising ramp of frames frames, from 0.02 to 0.92: a sample's value tells which frame it is, also on
// a monitor that missed the stream's first milliseconds.
std::vector<float> ramp(int64_t frames)
{
    std::vector<float> samples(static_cast<std::size_t>(frames * 2));
    for (int64_t i = 0; i < frames; ++i)
        samples[static_cast<std::size_t>(i * 2)] = samples[static_cast<std::size_t>(i * 2 + 1)] =
            0.02f + 0.9f * static_cast<float>(i) / static_cast<float>(frames);
    return samples;
}

// The ramp frame of the last loud sample before the first 10 ms of silence or the first jump of the
// ramp (or before the end) in a monitor recording, if any sound was heard.
std::optional<int64_t> lastFrameHeard(const QByteArray &raw, int64_t rampFrames)
{
    const auto *samples = reinterpret_cast<const float *>(raw.constData());
    const auto frames = static_cast<int64_t>(raw.size() / 8);
    int64_t onset = 0;
    while (onset < frames && samples[onset * 2] < 0.01f)
        ++onset;
    if (onset == frames)
        return std::nullopt;
    int64_t last = onset;
    for (int64_t f = onset, quiet = 0; f < frames && quiet < rate / 100; ++f) {
        quiet = samples[f * 2] < 0.01f ? quiet + 1 : 0;
        if (quiet > 0)
            continue;
        if (std::fabs(samples[f * 2] - samples[last * 2]) > 0.01f)
            break; // audio from another frame
        last = f;
    }
    return std::llround((samples[last * 2] - 0.02) / 0.9 * static_cast<double>(rampFrames));
}

// Records the default sink's monitor from construction to stop(). The recorder asks for half a second
// of latency, so the sink keeps a device buffer that long (a recorder asking for less would shrink it)
// and the server holds audio well past the playhead.
class MonitorRecording {
public:
    MonitorRecording()
    {
        m_recorder.start("parec", {"-d", "@DEFAULT_MONITOR@", "--format=float32le", "--rate=44100", "--channels=2",
                                   "--raw", "--latency-msec=500"});
        EXPECT_TRUE(m_recorder.waitForStarted());
        m_started.start();
        // An idle null sink mixes up to two seconds ahead; what it mixed before the recorder came
        // never reaches the recorder, also when a new stream makes the sink mix it again.
        runEventsUntil([] { return false; }, 2500ms);
    }
    ~MonitorRecording() { stop(); }
    // What the monitor heard up to now (the recorder gets it up to a second later).
    QByteArray stop()
    {
        if (m_recorder.state() == QProcess::NotRunning)
            return m_heard;
        const qint64 frames = m_started.elapsed() * rate / 1000;
        runEventsUntil(
            [&] {
                m_heard += m_recorder.readAllStandardOutput();
                return m_heard.size() / 8 >= frames;
            },
            5s);
        m_recorder.terminate();
        m_recorder.waitForFinished();
        m_heard += m_recorder.readAllStandardOutput();
        return m_heard;
    }

private:
    QProcess m_recorder;
    QElapsedTimer m_started;
    QByteArray m_heard;
};

class PulseOutputSinkTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pulseServerConfigured()) << pulseServerHint; }
};

} // namespace

TEST_F(PulseOutputSinkTest, playsAToneThatTheMonitorHearsWhileThePlayheadAdvancesToItsEnd)
{
    PulseOutputSink sink(rate);
    ASSERT_TRUE(sink.waitStreaming(5s));
    QProcess recorder;
    recorder.start("parec", {"-d", "@DEFAULT_MONITOR@", "--format=float32le", "--rate=44100", "--channels=2", "--raw",
                             "--latency-msec=20"});
    ASSERT_TRUE(recorder.waitForStarted());
    runEventsUntil([] { return false; }, 300ms); // the recorder connects

    enqueueInChunks(sink, tone(rate * 2), 0);
    EXPECT_EQ(sink.currentFrame(), 0) << "a stopped clock stands still";
    sink.setRate(1);
    ASSERT_TRUE(runEventsUntil([&] { return sink.currentFrame() >= rate; }));
    EXPECT_LE(sink.currentFrame(), rate * 2);
    ASSERT_TRUE(runEventsUntil([&] { return sink.currentFrame() == rate * 2; }))
        << "the last frames play out: " << sink.currentFrame();

    recorder.terminate();
    recorder.waitForFinished();
    const QByteArray heard = recorder.readAllStandardOutput();
    ASSERT_GT(heard.size(), rate * 8 / 2) << "the monitor recorded at least half a second";
    EXPECT_GT(loudestWindowRms(heard), 0.3) << "a 0.5 sine has an RMS of 0.35";
}

TEST_F(PulseOutputSinkTest, aPauseAVolumeChangeAndAFlushOfAudioTheServerHoldsAreHeardAtOnce)
{
    // The server holds seconds of our audio; what changes must still be heard at once: the
    // last frame the monitor hears before the silence (or before audio from the new frame) lies close
    // after the playhead at the change. The bound leaves room for a loaded machine and still fails
    // when the change waits for the server's buffer to play out; how soon it was heard is recorded
    // as a test property (bench/output-cost.py prints it).
    struct Case {
        const char *property;
        const char *name;
        std::function<void(PulseOutputSink &, int64_t playhead)> change;
    };
    const std::vector<Case> cases = {
        {"pauseMs", "the clock stops", [](PulseOutputSink &sink, int64_t) { sink.setRate(0); }},
        {"seekMs", "the clock moves a second on",
         [](PulseOutputSink &sink, int64_t playhead) { sink.setRate(1, playhead + rate); }},
        {"volumeMs", "the volume goes to 0", [](PulseOutputSink &sink, int64_t) { sink.setVolume(0.0f); }},
        {"flushMs", "the audio from 50 ms after the playhead is flushed",
         [](PulseOutputSink &sink, int64_t playhead) { sink.flush(playhead + rate / 20, {}); }},
    };
    constexpr int64_t length = rate * 3;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MonitorRecording recording;
        PulseOutputSink sink(rate);
        ASSERT_TRUE(sink.waitStreaming(5s));
        enqueueInChunks(sink, ramp(length), 0);
        sink.setRate(1);
        ASSERT_TRUE(runEventsUntil([&] { return sink.currentFrame() >= rate / 2; }));
        const int64_t playhead = sink.currentFrame();
        c.change(sink, playhead);
        runEventsUntil([] { return false; }, 1s);

        const std::optional<int64_t> last = lastFrameHeard(recording.stop(), length);
        ASSERT_TRUE(last) << "the monitor heard the ramp";
        RecordProperty(c.property, std::to_string((*last - playhead) * 1000 / rate));
        EXPECT_LT(*last, playhead + rate / 4) << "heard " << (*last - playhead) * 1000 / rate << " ms after";
        EXPECT_GT(*last, playhead - rate / 100) << "and not before it was made";
    }
}

TEST_F(PulseOutputSinkTest, thePlayheadReachesTheLastFrameOnlyOnceTheDeviceHasPlayedIt)
{
    // The server hands the end of the stream to its device well before the device plays it: a
    // player that stops once the playhead reaches the end (ostrel-play, the end of a queue) must not
    // cut the tail. The sink goes away as soon as the playhead is at the last frame; the monitor must
    // have heard that frame.
    MonitorRecording recording;
    {
        PulseOutputSink sink(rate);
        ASSERT_TRUE(sink.waitStreaming(5s));
        enqueueInChunks(sink, ramp(rate), 0);
        sink.setRate(1);
        ASSERT_TRUE(runEventsUntil([&] { return sink.currentFrame() == rate; }, 5s)) << sink.currentFrame();
    }
    const std::optional<int64_t> last = lastFrameHeard(recording.stop(), rate);
    ASSERT_TRUE(last) << "the monitor heard the ramp";
    EXPECT_GE(*last, rate - rate / 200) << "the tail was cut: " << (rate - *last) * 1000 / rate << " ms";
}

TEST_F(PulseOutputSinkTest, corkingStopsThePlayheadAndUncorkingResumesIt)
{
    PulseOutputSink sink(rate);
    ASSERT_TRUE(sink.waitStreaming(5s));
    enqueueInChunks(sink, tone(rate * 3), 0);
    int ticks = 0;
    sink.observeTime(50ms, [&](int64_t) { ++ticks; });
    sink.setRate(1);
    ASSERT_TRUE(runEventsUntil([&] { return sink.currentFrame() >= rate / 4; }));
    EXPECT_GT(ticks, 0) << "the periodic observer runs while the clock runs";
    sink.setRate(0);
    runEventsUntil([] { return false; }, 100ms); // the cork reaches the server
    const int64_t stopped = sink.currentFrame();
    const int ticksWhenStopped = ticks;
    runEventsUntil([] { return false; }, 300ms);
    EXPECT_EQ(sink.currentFrame(), stopped);
    EXPECT_EQ(ticks, ticksWhenStopped) << "and not while it stands still";
    EXPECT_LT(stopped, rate) << "it stopped well before the end";
    sink.setRate(1);
    ASSERT_TRUE(runEventsUntil([&] { return sink.currentFrame() > stopped + rate / 4; }));
    EXPECT_EQ(sink.streamsMade(), 1) << "a pause keeps the stream";
}

TEST_F(PulseOutputSinkTest, aFlushAheadEndsTheClockAtTheCut)
{
    // Past what the server holds (its four seconds and what its device took, and what it asked for
    // since) only the queue is shortened; before that a new stream plays on from the playhead. Either
    // way the clock runs to the cut and waits there.
    struct Case {
        const char *name;
        int64_t cut;
        int streams;
    };
    const std::vector<Case> cases = {
        {"past what the server holds", rate * 17 / 2, 1},
        {"into what the server holds", rate, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PulseOutputSink sink(rate);
        ASSERT_TRUE(sink.waitStreaming(5s));
        enqueueInChunks(sink, tone(rate * 9), 0);
        sink.setRate(1);
        ASSERT_TRUE(runEventsUntil([&] { return sink.currentFrame() >= rate / 10; }));
        bool completed = false;
        sink.flush(c.cut, [&] { completed = true; });
        EXPECT_FALSE(completed);
        ASSERT_TRUE(runEventsUntil([&] { return completed && sink.currentFrame() == c.cut; }, 15s))
            << sink.currentFrame();
        runEventsUntil([] { return false; }, 200ms);
        EXPECT_EQ(sink.currentFrame(), c.cut) << "a starved sink waits at the end of its audio";
        EXPECT_EQ(sink.streamsMade(), c.streams);
    }
}

TEST_F(PulseOutputSinkTest, audioArrivingAfterAStarvationIsPlayedFromWhereTheClockWaited)
{
    PulseOutputSink sink(rate);
    ASSERT_TRUE(sink.waitStreaming(5s));
    enqueueInChunks(sink, tone(rate / 2), 0);
    sink.setRate(1);
    ASSERT_TRUE(runEventsUntil([&] { return sink.currentFrame() == rate / 2; }));
    runEventsUntil([] { return false; }, 300ms); // starved, the clock still running
    enqueueInChunks(sink, tone(rate / 2), rate / 2);
    EXPECT_LT(sink.currentFrame(), rate / 2 + rate / 10) << "the new audio was not counted as heard at once";
    ASSERT_TRUE(runEventsUntil([&] { return sink.currentFrame() == rate; })) << sink.currentFrame();
}

TEST_F(PulseOutputSinkTest, movingTheClockStartsAFreshStreamAtThatFrame)
{
    PulseOutputSink sink(rate);
    ASSERT_TRUE(sink.waitStreaming(5s));
    enqueueInChunks(sink, tone(rate), 0);
    sink.setRate(1);
    ASSERT_TRUE(runEventsUntil([&] { return sink.currentFrame() >= rate / 10; }));
    sink.setRate(0, 0); // back into heard audio: nothing of it is played again
    EXPECT_EQ(sink.currentFrame(), 0);
    sink.setRate(1);
    runEventsUntil([] { return false; }, 300ms);
    EXPECT_EQ(sink.currentFrame(), 0) << "nothing is queued from frame 0 on";
    sink.stop(); // rate 0 and everything flushed, as a restart does
    sink.setRate(0, 0);
    EXPECT_EQ(sink.currentFrame(), 0);
    enqueueInChunks(sink, tone(rate), 0);
    sink.setRate(1);
    ASSERT_TRUE(runEventsUntil([&] { return sink.currentFrame() == rate; }));
    EXPECT_GE(sink.streamsMade(), 2);
}

TEST_F(PulseOutputSinkTest, whenTheServerGoesAwayThePlayheadWaitsAndPlaybackGoesOnOnceItIsBack)
{
    // A second protocol socket of the daemon stands for the server: unloading it drops every client
    // on it, loading it again is the server coming back. The sink's reconnection attempts must go to
    // that socket too, so PULSE_SERVER names it for the whole test; pactl talks to the daemon itself.
    const QString daemon = QString::fromUtf8(qgetenv("PULSE_SERVER"));
    const auto pactl = [&daemon](QStringList arguments, QByteArray *output = nullptr) {
        arguments.prepend("--server=" + daemon);
        return runPactl(arguments, output);
    };
    QTemporaryDir dir;
    const QString socket = dir.filePath("native");
    const QStringList load{"load-module", "module-native-protocol-unix", "auth-anonymous=1", "socket=" + socket};
    QByteArray module;
    ASSERT_EQ(pactl(load, &module), 0);
    ScopedEnvironment environment;
    environment.set("PULSE_SERVER", ("unix:" + socket.toUtf8()).constData());
    auto owned = std::make_unique<PulseOutputSink>(rate);
    PulseOutputSink &sink = *owned;
    ASSERT_TRUE(sink.waitStreaming(5s));

    enqueueInChunks(sink, tone(rate * 2), 0);
    sink.setRate(1);
    ASSERT_TRUE(runEventsUntil([&] { return sink.currentFrame() >= rate / 4; }));
    ASSERT_EQ(pactl({"unload-module", QString::fromUtf8(module.trimmed())}), 0);
    ASSERT_TRUE(runEventsUntil([&] { return !sink.isStreaming(); }));
    const int64_t stood = sink.currentFrame();
    runEventsUntil([] { return false; }, 1500ms); // at least one reconnection attempt fails
    EXPECT_EQ(sink.currentFrame(), stood) << "nothing plays while the server is away";

    ASSERT_EQ(pactl(load, &module), 0);
    ASSERT_TRUE(runEventsUntil([&] { return sink.isStreaming(); }));
    EXPECT_EQ(sink.streamsMade(), 2);
    ASSERT_TRUE(runEventsUntil([&] { return sink.currentFrame() == rate * 2; })) << sink.currentFrame();
    EXPECT_GE(sink.rate(), 1.0);
    pactl({"unload-module", QString::fromUtf8(module.trimmed())});
}

// --- Output device and route observation --------------------------------------------------------------

namespace {

// Loads a null sink and answers its module index (empty on failure).
QString loadNullSink(const QString &name, int sinkRate, const QString &properties = {}, const QString &format = {})
{
    QStringList arguments{"load-module", "module-null-sink", "sink_name=" + name, "rate=" + QString::number(sinkRate)};
    if (!properties.isEmpty())
        arguments << "sink_properties=\"" + properties + "\"";
    if (!format.isEmpty())
        arguments << "format=" + format;
    QByteArray module;
    if (runPactl(arguments, &module) != 0)
        return {};
    return QString::fromUtf8(module.trimmed());
}

// The sample format of this process's stream as the server lists it ("s16le", ...), empty when it
// lists none.
QString ownStreamFormat()
{
    QByteArray listing;
    if (runPactl({"list", "sink-inputs"}, &listing) != 0)
        return {};
    const QString ownProcess =
        QStringLiteral("application.process.id = \"%1\"").arg(QCoreApplication::applicationPid());
    for (const QString &input : QString::fromUtf8(listing).split("Sink Input #")) {
        if (!input.contains(ownProcess))
            continue;
        // The line that names the format, the channels and the rate ("...: s16le 2ch 44100Hz").
        static const QRegularExpression formatLine(QStringLiteral(": (\\S+) \\d+ch \\d+Hz"));
        if (const QRegularExpressionMatch match = formatLine.match(input); match.hasMatch())
            return match.captured(1);
    }
    return {};
}

class OutputObservationTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pulseServerConfigured()) << pulseServerHint; }
    void TearDown() override
    {
        if (!m_module.isEmpty())
            runPactl({"unload-module", m_module});
        runPactl({"set-default-sink", "ostrel_null"});
    }
    QString m_module; // a sink the test loaded
};

} // namespace

TEST_F(OutputObservationTest, theStreamIsInTheDevicesIntegerFormatThroughTheSocketOrInFloatThroughSharedMemory)
{
    struct Case {
        const char *device;
        const char *stream;
        bool sharedMemory;
    };
    for (const Case &c : {Case{"s16le", "s16le", false}, Case{"s32le", "s32le", false},
                          Case{"float32le", "float32le", true}, Case{"s24le", "float32le", true}}) {
        SCOPED_TRACE(c.device);
        m_module = loadNullSink("ostrel_format", rate, {}, c.device);
        ASSERT_FALSE(m_module.isEmpty());
        ASSERT_EQ(runPactl({"set-default-sink", "ostrel_format"}), 0);
        {
            // The session's device watcher reads the new default device first, as in the player: the
            // sink then connects once, in the memory mode that device's format wants.
            AudioSessionController session([](const AudioSessionEvent &) {});
            PulseOutputSink sink(rate);
            ASSERT_TRUE(sink.waitStreaming(5s));
            EXPECT_EQ(ownStreamFormat(), c.stream);
            EXPECT_EQ(sink.sharesMemoryWithServer(), c.sharedMemory);
            EXPECT_EQ(sink.connectionsMade(), 1);
            enqueueInChunks(sink, tone(rate / 2), 0);
            sink.setRate(1);
            EXPECT_TRUE(runEventsUntil([&] { return sink.currentFrame() == rate / 2; })) << sink.currentFrame();
        }
        ASSERT_EQ(runPactl({"unload-module", m_module}), 0);
        m_module.clear();
    }
}

TEST_F(OutputObservationTest, sessionControllerReportsTheRateOfANewDefaultAndTheRouteLostWhenItGoes)
{
    std::vector<AudioSessionEvent> events;
    AudioSessionController controller([&](const AudioSessionEvent &event) { events.push_back(event); });
    EXPECT_EQ(controller.initialRate(), 44100.0) << "the null sink's rate, read at creation";
    runEventsUntil([] { return false; }, 200ms);
    EXPECT_TRUE(events.empty()) << "the initial rate is not news";

    m_module = loadNullSink("ostrel_second", 48000);
    ASSERT_FALSE(m_module.isEmpty());
    ASSERT_EQ(runPactl({"set-default-sink", "ostrel_second"}), 0);
    ASSERT_TRUE(runEventsUntil([&] { return !events.empty(); }));
    EXPECT_EQ(events, (std::vector{AudioSessionEvent::outputRate(48000)}))
        << "a default-sink change, old sink still there";
    EXPECT_EQ(controller.currentRate(), 48000.0);

    events.clear();
    ASSERT_EQ(runPactl({"unload-module", m_module}), 0);
    m_module.clear();
    ASSERT_TRUE(runEventsUntil([&] { return events.size() >= 2; }));
    runEventsUntil([] { return false; }, 200ms);
    EXPECT_EQ(events, (std::vector{AudioSessionEvent::routeLost(), AudioSessionEvent::outputRate(44100)}))
        << "the sink went away: the route is lost once, then the fallback's rate";
}

TEST_F(OutputObservationTest, routeObserverReportsTheFirstReadingThenEveryDefaultSinkChange)
{
    std::vector<std::optional<OutputRoute>> routes;
    auto observer =
        AudioOutputRoute::observe([&](const std::optional<OutputRoute> &route) { routes.push_back(route); });
    ASSERT_TRUE(runEventsUntil([&] { return routes.size() == 1; }));
    EXPECT_EQ(routes[0], std::nullopt) << "a null sink is no route";
    EXPECT_TRUE(observer->hasReading());

    m_module = loadNullSink("ostrel_desk", 44100, "device.class=sound device.bus=usb device.description=Desk");
    ASSERT_FALSE(m_module.isEmpty());
    runEventsUntil([] { return false; }, 200ms);
    EXPECT_EQ(routes.size(), 1u) << "a new sink that is not the default changes nothing";
    ASSERT_EQ(runPactl({"set-default-sink", "ostrel_desk"}), 0);
    ASSERT_TRUE(runEventsUntil([&] { return routes.size() == 2; }));
    EXPECT_EQ(routes[1], (OutputRoute{OutputRoute::Kind::usb, "Desk"}));
    EXPECT_EQ(routes[1]->title(), "USB · Desk");
    EXPECT_EQ(observer->current(), routes[1]);

    ASSERT_EQ(runPactl({"unload-module", m_module}), 0);
    m_module.clear();
    ASSERT_TRUE(runEventsUntil([&] { return routes.size() == 3; }));
    EXPECT_EQ(routes[2], std::nullopt) << "back on the null sink";
}
