// The renderer's frame queue, the integer sample formats, the virtual-clock sink and the WAV file sink.
#include "OstrelAudio/io/AudioReadError.h"
#include "OstrelAudio/output/FrameQueue.h"
#include "OstrelAudio/output/IntegerSamples.h"
#include "OstrelAudio/output/VirtualClockSink.h"
#include "OstrelAudio/output/WavFileSink.h"
#include "OutputTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <cmath>
#include <csignal>
#include <cstring>
#include <limits>
#include <sys/resource.h>

using namespace ostrel;
using namespace ostrel::test;
using namespace std::chrono_literals;

namespace {

// Samples are interleaved stereo, so frame n is samples 2n and 2n + 1: first 70 and count 10
// select samples 140 to 159. There is no range check, so the frames asked for must lie inside the
// vector.
std::vector<float> framesOf(const std::vector<float> &samples, int64_t first, int64_t count)
{
    return {samples.begin() + first * 2, samples.begin() + (first + count) * 2};
}

std::vector<float> silence(int64_t frames)
{
    return std::vector<float>(static_cast<std::size_t>(frames * 2), 0.0f);
}

std::vector<float> concat(std::initializer_list<std::vector<float>> parts)
{
    std::vector<float> all;
    for (const auto &part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

} // namespace

// --- FrameQueue ---------------------------------------------------------------------------------------

TEST(FrameQueue, writesAcrossTheRingEdgeAndReadsBackInOrder)
{
    FrameQueue queue(100, 10);
    const auto first = rampFrames(80);
    queue.write(first, 0);
    std::vector<float> out(140);
    EXPECT_EQ(queue.read(out, 1.0f).frames, 70);
    const auto second = rampFrames(60, 1000);
    // The return value is the number of frames that did not fit. Ten frames are still queued, so
    // 60 more make 70 of 100: 20 go into slots 80 to 99 and 40 into slots 0 to 39.
    EXPECT_EQ(queue.write(second, 80), 0); // wraps past slot 99
    std::vector<float> rest(140);
    const auto got = queue.read(rest, 1.0f);
    EXPECT_EQ(got.firstFrame, 70);
    EXPECT_EQ(got.frames, 70);
    EXPECT_EQ(rest, concat({framesOf(first, 70, 10), second}));
}

TEST(FrameQueue, aWriteAfterTheEndIsPrecededBySilenceInFreshAndReusedSlots)
{
    FrameQueue queue(100, 0);
    std::vector<float> out(200);
    const auto first = rampFrames(30, 500);
    queue.write(first, 20); // the ring's first write: its memory was never cleared
    auto got = queue.read(out, 1.0f);
    EXPECT_EQ(got.frames, 50);
    EXPECT_EQ(framesOf(out, 0, 50), concat({silence(20), first}));

    // These frames take slots 50 to 99 and then 0 to 19. After the skip the read position is 120,
    // and the write at 160 leaves frames 120 to 159 open, which are slots 20 to 59.
    queue.write(rampFrames(70, 900), 50); // fills the slots the next gap lands on
    queue.skip(70);
    const auto second = rampFrames(10, 2000);
    queue.write(second, 160); // slots 20..59 held frames; they must read as silence
    got = queue.read(out, 1.0f);
    EXPECT_EQ(got.firstFrame, 120);
    EXPECT_EQ(got.frames, 50);
    EXPECT_EQ(framesOf(out, 0, 50), concat({silence(40), second}));
}

TEST(FrameQueue, refusesWhatDoesNotFitButReclaimsKeptHistory)
{
    FrameQueue queue(100, 50);
    queue.write(rampFrames(100), 0);
    EXPECT_EQ(queue.freeFrames(), 0);
    EXPECT_EQ(queue.write(rampFrames(10), 100), 10);
    queue.skip(40); // 40 frames handed on, kept as history
    EXPECT_EQ(queue.freeFrames(), 40);
    // The 40 skipped frames are within the 50 frames of history, yet they count as free: new audio
    // goes before history. So 40 of these 50 frames fit, the end becomes 140, and 10 are refused.
    EXPECT_EQ(queue.write(rampFrames(50), 100), 10);
    EXPECT_EQ(queue.endFrame(), 140);
    EXPECT_FALSE(queue.seek(0)) << "the history was overwritten by the new frames";
}

TEST(FrameQueue, seekBackIntoKeptHistoryReplaysTheSameFrames)
{
    FrameQueue queue(1000, 100);
    const auto samples = rampFrames(300);
    queue.write(samples, 0);
    queue.skip(250);
    EXPECT_TRUE(queue.seek(180));
    std::vector<float> out(40);
    queue.read(out, 1.0f);
    EXPECT_EQ(out, framesOf(samples, 180, 20));
    // The read position had reached 250, so history begins at 150, and going back to 200 does not
    // extend it. A refused seek still moves the queue to the asked frame and leaves it empty
    // there.
    EXPECT_FALSE(queue.seek(100)) << "older than the kept history";
    EXPECT_EQ(queue.queuedFrames(), 0);
    EXPECT_EQ(queue.readFrame(), 100);
}

TEST(FrameQueue, truncateBeforeTheReadPositionMovesItBack)
{
    FrameQueue queue(1000, 100);
    queue.write(rampFrames(300), 0);
    queue.skip(200);
    // A cut at 250 lies ahead of the read position 200 and shortens the queue alone. The cut at
    // 150 lies behind it, so the read position has to follow, or it would stand past the end.
    queue.truncate(250);
    EXPECT_EQ(queue.readFrame(), 200);
    EXPECT_EQ(queue.endFrame(), 250);
    queue.truncate(150);
    EXPECT_EQ(queue.readFrame(), 150);
    EXPECT_EQ(queue.endFrame(), 150);
    EXPECT_TRUE(queue.seek(120)) << "history before the cut stays";
}

// --- Integer samples -----------------------------------------------------------------------------------

TEST(IntegerSamples, clampScaleAndRoundToNearestEvenWhereverASampleFallsInTheRun)
{
    // The scale is the largest positive integer of the format, so -1 gives -32767 and not -32768.
    // For 16 bits, 0.25 * 32767 is 8191.75 and rounds to 8192, while 0.5 * 32767 is exactly
    // halfway and goes to the even neighbour.
    struct Case {
        const char *name;
        float sample;
        int16_t int16;
        int32_t int32;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"silence", 0.0f, 0, 0},
        {"full scale", 1.0f, 32767, 2147483647},
        {"negative full scale", -1.0f, -32767, -2147483647},
        {"above full scale, clamped", 1.5f, 32767, 2147483647},
        {"below negative full scale, clamped", -3.0f, -32767, -2147483647},
        {"infinity, clamped", infinity, 32767, 2147483647},
        {"negative infinity, clamped", -infinity, -32767, -2147483647},
        {"NaN, silent", nan, 0, 0},
        {"a half rounds to even (16383.5 to 16384)", 0.5f, 16384, 1073741824},
        {"a negative half rounds to even (-16383.5 to -16384)", -0.5f, -16384, -1073741824},
        {"a quarter, to nearest", 0.25f, 8192, 536870912},
        {"the smallest 16-bit step", 1.0f / 32767.0f, 1, 65538},
    };
    // A run of 19 samples holds the case at each place in turn: in the vector body (groups of four and
    // eight) and in the scalar rest after it. The others are a ramp with known values.
    constexpr std::size_t runLength = 19;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // 19 is two groups of eight plus three, or four groups of four plus three, so places 16 to
        // 18 fall in the scalar rest either way.
        for (std::size_t at = 0; at < runLength; ++at) {
            std::vector<float> run(runLength);
            for (std::size_t i = 0; i < runLength; ++i)
                run[i] = float(i) / 64.0f - 0.125f; // exact: i * 512 - 4096 of 32768
            run[at] = c.sample;
            std::vector<int16_t> int16(runLength);
            std::vector<int32_t> int32(runLength);
            floatToInt16(run, int16.data());
            floatToInt32(run, int32.data());
            for (std::size_t i = 0; i < runLength; ++i) {
                SCOPED_TRACE("place " + std::to_string(i) + " of the case at " + std::to_string(at));
                if (i == at) {
                    EXPECT_EQ(int16[i], c.int16);
                    EXPECT_EQ(int32[i], c.int32);
                } else {
                    // The neighbours are checked too, so a NaN or infinity that spoiled its whole
                    // vector group would show. lrint and llrint round halves to even in the
                    // default rounding mode. The 32-bit product is taken in double because float
                    // cannot hold 2147483647 and would use 2147483648.
                    EXPECT_EQ(int16[i], std::lrint(run[i] * 32767.0f));
                    EXPECT_EQ(int32[i], std::llrint(double(run[i]) * 2147483647.0));
                }
            }
        }
    }
}

// --- VirtualClockSink ---------------------------------------------------------------------------------

TEST(VirtualClockSink, refusesUnusableRatesWithTheSessionFormatError)
{
    for (const int rate : {0, -44100, 400000}) {
        try {
            VirtualClockSink sink(rate);
            ADD_FAILURE() << rate << " was accepted";
        } catch (const AudioReadError &error) {
            EXPECT_EQ(error, AudioReadError::unsupported("the session format")) << rate;
        }
    }
}

TEST(VirtualClockSink, playheadFollowsTimeOnlyWhileRunningAndWaitsAtTheEndOfTheQueue)
{
    // At 1000 Hz one frame lasts one millisecond, so the times below read as frame counts.
    VirtualClockSink sink(1000);
    sink.enqueue(rampFrames(500), 0);
    sink.advance(100ms);
    EXPECT_EQ(sink.currentFrame(), 0) << "a stopped clock stands still";
    sink.setRate(1);
    sink.advance(100ms);
    EXPECT_EQ(sink.currentFrame(), 100);
    // Each step is 1.5 frames. Dropping the fraction each time would end at 102; carrying it over
    // gives 103.
    sink.advance(1500us);
    sink.advance(1500us);
    EXPECT_EQ(sink.currentFrame(), 103) << "fractions of a frame add up";
    sink.setRate(0);
    sink.advance(1s);
    EXPECT_EQ(sink.currentFrame(), 103);
    EXPECT_EQ(sink.queuedFrames(), 397) << "stopping keeps what was not heard";
    sink.setRate(1);
    // Ten seconds would be 10000 frames, but 397 are queued, so the playhead stops at 500. The
    // unused time is not made up later: once more audio arrives, an advance of 40 lands at 540.
    sink.advance(10s);
    EXPECT_EQ(sink.currentFrame(), 500) << "a starved sink waits at the end of its audio";
    sink.enqueue(rampFrames(100), 500);
    sink.advanceFrames(40);
    EXPECT_EQ(sink.currentFrame(), 540);
}

TEST(VirtualClockSink, listenerHearsChunksAsPlacedByTheirFrames)
{
    const auto a = rampFrames(100, 0);
    const auto b = rampFrames(50, 10000);
    const auto c = rampFrames(30, 20000);
    const auto late = rampFrames(40, 30000);
    VirtualClockSink sink(1000, {.record = true});
    sink.enqueue(a, 0);
    // With b on frames 80 to 129 and c on 140 to 169, the first 170 frames heard are 80 of a, 50
    // of b, 10 silent and 30 of c.
    sink.enqueue(b, 80);                         // overlaps: replaces a from frame 80
    sink.enqueue(c, 140);                        // leaves a gap of 10 frames: silence
    sink.enqueue(std::vector<float>{1.0f}, 170); // a single sample: nothing
    sink.setRate(1);
    sink.advanceFrames(170);
    sink.enqueue(late, 150); // 20 frames lie before the playhead: dropped, the rest queued at 170
    // late spans frames 150 to 189, so 20 frames are left to play after the playhead at 170, and
    // the advance of 100 stops at 190.
    sink.advanceFrames(100);
    EXPECT_EQ(sink.currentFrame(), 190);
    EXPECT_EQ(sink.heard(), concat({framesOf(a, 0, 80), b, silence(10), c, framesOf(late, 20, 20)}));
}

TEST(VirtualClockSink, settingTheRateAtAFrameMovesTheClockThere)
{
    VirtualClockSink sink(1000, {.record = true});
    const auto samples = rampFrames(400);
    sink.enqueue(samples, 0);
    sink.setRate(1);
    sink.advanceFrames(100);
    // Frames 100 to 299 are jumped over, and although they were queued they do not count as heard.
    sink.setRate(0, 300); // e.g. starvation at the end of enqueued audio, or a jump
    EXPECT_EQ(sink.currentFrame(), 300);
    EXPECT_EQ(sink.rate(), 0);
    // Going back also drops the still unplayed frames 300 to 399, so audio has to be enqueued anew
    // from frame 50.
    sink.setRate(1, 50); // back into heard audio: the queue restarts there, empty
    EXPECT_EQ(sink.currentFrame(), 50);
    EXPECT_EQ(sink.queuedFrames(), 0);
    sink.enqueue(rampFrames(10, 5000), 50);
    sink.advanceFrames(10);
    EXPECT_EQ(sink.heard(), concat({framesOf(samples, 0, 100), rampFrames(10, 5000)}));
}

TEST(VirtualClockSink, flushDropsFromTheCutAndCompletesLater)
{
    VirtualClockSink sink(1000, {.record = true});
    const auto samples = rampFrames(400);
    sink.enqueue(samples, 0);
    sink.setRate(1);
    sink.advanceFrames(100);
    bool completed = false;
    // The cut is ahead of the playhead, so frames 100 to 249 still play. The completion is posted
    // to the event loop and runs in deliverPosted, after flush has returned.
    sink.flush(250, [&] { completed = true; });
    EXPECT_FALSE(completed) << "the completion never runs inside flush";
    EXPECT_EQ(sink.endFrame(), 250);
    EXPECT_EQ(sink.currentFrame(), 100) << "the clock keeps its position";
    EXPECT_EQ(sink.rate(), 1.0) << "and its rate";
    deliverPosted();
    EXPECT_TRUE(completed);
    const auto replacement = rampFrames(100, 9000);
    sink.enqueue(replacement, 250);
    // 250 frames are left to play, 150 kept and 100 replaced, so the playhead stops at 350. That
    // puts the next cut, at 200, behind it.
    sink.advanceFrames(400);
    EXPECT_EQ(sink.heard(), concat({framesOf(samples, 0, 250), replacement}));

    sink.flush(200, nullptr); // before the playhead: the clock moves back to the cut
    EXPECT_EQ(sink.currentFrame(), 200);
}

TEST(VirtualClockSink, stopEndsWakeUpsObserverAndClockAndEmptiesTheQueue)
{
    VirtualClockSink sink(1000);
    sink.enqueue(rampFrames(300), 0);
    sink.setRate(1);
    sink.advanceFrames(10);
    sink.observeTime(250ms, [](int64_t) {});
    sink.requestDataWhenReady([] {});
    // 290 frames are still queued here. They are dropped, but the playhead keeps its place at 10.
    sink.stop();
    EXPECT_FALSE(sink.isRequestingData());
    EXPECT_FALSE(sink.hasTimeObserver());
    EXPECT_EQ(sink.rate(), 0);
    EXPECT_EQ(sink.queuedFrames(), 0);
    EXPECT_EQ(sink.currentFrame(), 10);

    VirtualClockSink idle(1000); // not requesting, no observer: still stops and flushes
    idle.enqueue(rampFrames(10), 0);
    idle.stop();
    EXPECT_EQ(idle.queuedFrames(), 0);
}

TEST(VirtualClockSink, periodicObserverFiresOncePerIntervalOfRunningTime)
{
    VirtualClockSink sink(1000);
    sink.enqueue(rampFrames(2000), 0);
    std::vector<int64_t> seen;
    sink.observeTime(100ms, [&](int64_t) { ADD_FAILURE() << "a replaced observer fired"; });
    sink.observeTime(250ms, [&](int64_t frame) { seen.push_back(frame); });
    sink.advance(1s);
    deliverPosted();
    EXPECT_TRUE(seen.empty()) << "no callbacks while stopped";
    sink.setRate(1);
    // An interval is 250 frames: this step passes 250 and 500, the next one 750 and 1000, hence
    // four calls. Counting afresh from 600 would miss one. The 2000 queued frames keep the
    // playhead from running out of audio.
    sink.advance(600ms);
    sink.advance(400ms);
    deliverPosted();
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen.back(), 1000);
    sink.removeTimeObserver();
    sink.advance(500ms);
    deliverPosted();
    EXPECT_EQ(seen.size(), 4u);
}

TEST(VirtualClockSink, wakesTheRequesterWhenRoomFreesUp)
{
    VirtualClockSink sink(1000, {.capacityFrames = 3 * OutputRenderer::maxChunkFrames});
    const auto chunk = rampFrames(OutputRenderer::maxChunkFrames);
    for (int i = 0; i < 3; ++i)
        sink.enqueue(chunk, i * OutputRenderer::maxChunkFrames);
    EXPECT_FALSE(sink.isReadyForMoreData());
    int wakeUps = 0;
    sink.requestDataWhenReady([&] { ++wakeUps; });
    sink.setRate(1);
    // Room for 100 frames does not make the sink ready. Once a further chunk's length has played,
    // a whole chunk fits and the requester is woken.
    sink.advanceFrames(100);
    deliverPosted();
    EXPECT_EQ(wakeUps, 0) << "not ready yet";
    sink.advanceFrames(OutputRenderer::maxChunkFrames);
    deliverPosted();
    EXPECT_EQ(wakeUps, 1);
    sink.stopRequestingData();
    sink.advanceFrames(OutputRenderer::maxChunkFrames);
    deliverPosted();
    EXPECT_EQ(wakeUps, 1);
}

TEST(VirtualClockSink, volumeScalesWhatIsHeardAndIsClamped)
{
    VirtualClockSink sink(1000, {.record = true});
    sink.setVolume(0.5f);
    sink.enqueue(std::vector<float>{1.0f, -1.0f, 0.5f, 0.25f}, 0);
    sink.setRate(1);
    sink.advanceFrames(2);
    EXPECT_EQ(sink.heard(), (std::vector<float>{0.5f, -0.5f, 0.25f, 0.125f}));
    // NaN needs its own case because it compares false with both bounds, so a plain range check
    // could let it through to the samples. It has to become 0.
    const std::pair<float, float> cases[] = {{1.5f, 1.0f}, {-0.2f, 0.0f}, {NAN, 0.0f}, {0.3f, 0.3f}};
    for (const auto &[given, kept] : cases) {
        sink.setVolume(given);
        EXPECT_EQ(sink.volume(), kept) << given;
    }
}

TEST(VirtualClockSink, failureTurnsTheStatusAndCallsTheHandlerOnce)
{
    VirtualClockSink sink(1000);
    int failures = 0;
    sink.setFailureHandler([&] { ++failures; });
    // The status changes inside fail, while the handler is posted and runs in deliverPosted. A
    // second failure must not post it again.
    sink.fail();
    sink.fail();
    EXPECT_EQ(sink.status(), OutputRenderer::Status::failed);
    EXPECT_FALSE(sink.isReadyForMoreData());
    EXPECT_EQ(failures, 0);
    deliverPosted();
    EXPECT_EQ(failures, 1);
}

// --- WavFileSink --------------------------------------------------------------------------------------

namespace {

// The numbers start at zero, so a file without its fmt or fact chunk shows up as a mismatch in the
// checks of the test.
struct ParsedWav {
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint32_t byteRate = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    uint32_t factFrames = 0;
    std::vector<float> samples;
};

// Reads a RIFF/WAVE file chunk by chunk; fails the test on anything inconsistent.
ParsedWav parseWav(const QString &path)
{
    ParsedWav wav;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot open " << path.toStdString();
        return wav;
    }
    const QByteArray bytes = file.readAll();
    // Neither lambda checks bounds, so the size tests for the file header and each chunk header
    // have to come before the reads.
    auto u32 = [&](qsizetype at) { return qFromLittleEndian<uint32_t>(bytes.constData() + at); };
    auto u16 = [&](qsizetype at) { return qFromLittleEndian<uint16_t>(bytes.constData() + at); };
    if (bytes.size() < 12 || bytes.left(4) != "RIFF" || bytes.mid(8, 4) != "WAVE") {
        ADD_FAILURE() << "not a RIFF/WAVE file";
        return wav;
    }
    // The RIFF size leaves out the first 8 bytes, which are the tag and the size field itself. A
    // header that was not completed at closing would fail here.
    EXPECT_EQ(u32(4), static_cast<uint32_t>(bytes.size() - 8)) << "RIFF size";
    qsizetype at = 12;
    bool sawData = false;
    while (at + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(at, 4);
        const uint32_t size = u32(at + 4);
        const qsizetype body = at + 8;
        // The sum is taken in qsizetype, so on a 64-bit platform adding a 32-bit size does not
        // wrap, and an oversized chunk is caught before its samples are copied.
        if (body + size > bytes.size()) {
            ADD_FAILURE() << "chunk " << id.toStdString() << " runs past the end";
            return wav;
        }
        if (id == "fmt ") {
            wav.formatTag = u16(body);
            wav.channels = u16(body + 2);
            wav.sampleRate = u32(body + 4);
            wav.byteRate = u32(body + 8);
            wav.blockAlign = u16(body + 12);
            wav.bitsPerSample = u16(body + 14);
        } else if (id == "fact") {
            wav.factFrames = u32(body);
        } else if (id == "data") {
            sawData = true;
            wav.samples.resize(size / 4);
            for (std::size_t i = 0; i < wav.samples.size(); ++i)
                wav.samples[i] = qFromLittleEndian<float>(bytes.constData() + body + i * 4);
        }
        // A body of odd size is followed by a pad byte that its size does not count, so a size of
        // 5 moves on by 6.
        at = body + size + (size & 1);
    }
    // An empty data chunk and a missing one both leave samples empty; the flag tells them apart.
    EXPECT_TRUE(sawData);
    return wav;
}

} // namespace

TEST(WavFileSink, writesAValidFloatWavOfExactlyTheFramesHeard)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("out.wav");
    auto samples = rampFrames(30000);
    for (auto &s : samples)
        s = std::sin(s * 0.001f); // values that are not round numbers
    {
        WavFileSink sink(path, 48000);
        for (int64_t at = 0; at < 30000; at += OutputRenderer::maxChunkFrames) {
            const int64_t n = std::min<int64_t>(OutputRenderer::maxChunkFrames, 30000 - at);
            sink.enqueue(framesOf(samples, at, n), at);
        }
        // The sink writes from the event loop once its clock runs, so events are pumped until the
        // playhead reaches the end before the file is closed.
        sink.setRate(1);
        ASSERT_TRUE(runEventsUntil([&] { return sink.currentFrame() == 30000; }));
        EXPECT_EQ(sink.framesWritten(), 30000);
        EXPECT_TRUE(sink.close());
    }
    const ParsedWav wav = parseWav(path);
    // Format tag 3 is IEEE float. A frame is 2 channels of 4 bytes, so blockAlign is 8 and the
    // byte rate is 384000. The samples compare exactly because floats at full volume are stored
    // unconverted.
    EXPECT_EQ(wav.formatTag, 3);
    EXPECT_EQ(wav.channels, 2);
    EXPECT_EQ(wav.sampleRate, 48000u);
    EXPECT_EQ(wav.byteRate, 48000u * 8);
    EXPECT_EQ(wav.blockAlign, 8);
    EXPECT_EQ(wav.bitsPerSample, 32);
    EXPECT_EQ(wav.factFrames, 30000u);
    EXPECT_EQ(wav.samples, samples);
}

TEST(WavFileSink, keepsHalfASecondBackWhileChunksArriveThenWritesTheRest)
{
    QTemporaryDir dir;
    WavFileSink sink(dir.filePath("out.wav"), 1000);
    std::vector<int64_t> observed;
    sink.observeTime(250ms, [&](int64_t frame) { observed.push_back(frame); });
    sink.enqueue(rampFrames(2000), 0);
    sink.setRate(1);
    ASSERT_TRUE(runEventsUntil([&] { return sink.currentFrame() > 0; }));
    EXPECT_EQ(sink.currentFrame(), 1500) << "half a second stays ahead of the playhead";
    ASSERT_TRUE(runEventsUntil([&] { return sink.currentFrame() == 2000; }));
    // The first write passes six 250 ms marks yet makes one call, with the position reached. The
    // virtual clock sink, by contrast, makes one call per mark.
    EXPECT_EQ(observed, (std::vector<int64_t>{1500, 2000}));
}

TEST(WavFileSink, writesNothingWhileStoppedAndNothingFlushed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("out.wav");
    const auto samples = rampFrames(3000);
    {
        WavFileSink sink(path, 1000);
        sink.setVolume(0.5f);
        sink.enqueue(samples, 0);
        QCoreApplication::processEvents();
        EXPECT_EQ(sink.framesWritten(), 0);
        // The cut leaves frames 0 to 999. All of them must reach the file: the half second held
        // back, here 500 frames, is a delay and not a loss.
        sink.flush(1000, nullptr);
        sink.setRate(1);
        ASSERT_TRUE(runEventsUntil([&] { return sink.currentFrame() == 1000; }));
    } // destruction completes the header
    auto expected = framesOf(samples, 0, 1000);
    for (auto &s : expected)
        s *= 0.5f;
    const ParsedWav wav = parseWav(path);
    EXPECT_EQ(wav.factFrames, 1000u);
    EXPECT_EQ(wav.samples, expected);
}

TEST(WavFileSink, aFileThatCannotBeOpenedFailsConstruction)
{
    QTemporaryDir dir;
    EXPECT_THROW(WavFileSink(dir.filePath("missing/out.wav"), 44100), std::runtime_error);
}

TEST(WavFileSink, aWriteThatFailsTurnsTheStatusToFailedAndSaysSoOnce)
{
    // The process may write files of at most 64 KiB for a while: the data writes fail past that (with
    // EFBIG; SIGXFSZ is ignored meanwhile).
    QTemporaryDir dir;
    struct rlimit before {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    // The default action of SIGXFSZ ends the process, so it is ignored before the limit goes down.
    // The write then returns an error that the sink can act on.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = before;
    // The hard limit stays as it is, since an unprivileged process could not raise it again
    // afterwards.
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // Puts limit and handler back at scope exit, also when an ASSERT below returns early. The sink
    // is declared later and so destroyed first, still under the small limit.
    struct Restore {
        rlimit limit;
        void (*handler)(int);
        ~Restore()
        {
            setrlimit(RLIMIT_FSIZE, &limit);
            std::signal(SIGXFSZ, handler);
        }
    } restore{before, previousHandler};

    WavFileSink sink(dir.filePath("out.wav"), 1000);
    int failures = 0;
    sink.setFailureHandler([&] { ++failures; });
    sink.enqueue(rampFrames(20000), 0); // 160 000 bytes
    sink.setRate(1);
    ASSERT_TRUE(runEventsUntil([&] { return failures > 0; }));
    EXPECT_EQ(sink.status(), OutputRenderer::Status::failed);
    EXPECT_FALSE(sink.isReadyForMoreData());
    EXPECT_FALSE(sink.close()) << "a file that could not be completed is not reported as written";
    // close has failed as well by now, and pumping events once more shows that it did not cause a
    // second call.
    deliverPosted();
    EXPECT_EQ(failures, 1);
}
