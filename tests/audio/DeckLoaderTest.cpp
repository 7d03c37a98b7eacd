#include "DemuxSupport.h"
#include "Eventually.h"
#include "FakeAudioSource.h"

#include "OstrelAudio/decode/DeckLoader.h"
#include "OstrelAudio/demux/MP4PacketSource.h"
#include "OstrelAudio/io/AudioNetworkThread.h"
#include "OstrelAudio/io/AudioReadError.h"
#include "OstrelAudio/io/ReadAheadCache.h"
#include "OstrelCore/playback/LocalFileSource.h"
#include "OstrelCore/values/ServerError.h"

#include <QFile>
#include <QUrl>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>

using namespace ostrel;
using namespace ostrel::test;
using namespace std::chrono_literals;

namespace {

constexpr int64_t chunk = ReadAheadCache::chunkSize;
constexpr int64_t unlimited = int64_t(1) << 40;

// Two channels of independent white noise: ALAC packets decode exactly whatever the restart point.
QString stereoNoise(int seconds, int rate)
{
    return QString("anoisesrc=d=%1:c=white:r=%2:a=0.5:s=1[a];anoisesrc=d=%1:c=white:r=%2:a=0.5:s=2[b];"
                   "[a][b]amerge[out0]")
        .arg(seconds)
        .arg(rate);
}

struct Files {
    FfmpegFixtures fixtures;
    QByteArray noise44;    // 10 s of ALAC at 44.1 kHz, moov first
    QByteArray long44;     // 30 s of the same: about 30 chunks, about 6 per batch of 64 packets
    QByteArray noise48;    // 10 s of ALAC at 48 kHz (480,000 frames)
    QByteArray short48;    // 2 s of ALAC at 48 kHz (96,000 frames)
    QByteArray adts;       // 1 s of ADTS AAC: no length information at all
    QByteArray fragmented; // 10 s of ALAC as a fragmented MP4 stream, as a transcode sends it
    Files()
    {
        const QStringList alac{"-c:a", "alac", "-movflags", "+faststart"};
        noise44 = fixtures.make("noise44.m4a", stereoNoise(10, 44100), alac);
        long44 = fixtures.make("long44.m4a", stereoNoise(30, 44100), alac);
        noise48 = fixtures.make("noise48.m4a", stereoNoise(10, 48000), alac);
        short48 = fixtures.make("short48.m4a", stereoNoise(2, 48000), alac);
        adts = fixtures.make("tone.aac", sineSource(44100), {"-c:a", "aac", "-f", "adts"});
        fragmented =
            fixtures.make("fragmented.mp4", stereoNoise(10, 44100),
                          {"-c:a", "alac", "-movflags", "empty_moov+default_base_moof", "-frag_duration", "500000"});
    }
};

Files &files()
{
    static Files made;
    return made;
}

std::exception_ptr failureOf(const DeckBuffer &buffer)
{
    return buffer.snapshot().failure;
}

template <typename E>
bool failedWith(const DeckBuffer &buffer)
{
    try {
        if (auto failure = failureOf(buffer))
            std::rethrow_exception(failure);
    } catch (const E &) {
        return true;
    } catch (...) {
    }
    return false;
}

class DeckLoaderTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeAudioSource> makeSource(QByteArray data)
    {
        auto source = std::make_shared<FakeAudioSource>(std::move(data));
        source->hint = "m4a";
        sources.push_back(source);
        return source;
    }

    // Runs a deck to its end (no back-pressure) and answers everything it wrote.
    std::vector<float> decodeAll(std::shared_ptr<AudioSource> source, int64_t rate, int64_t startFrame = 0)
    {
        auto buffer = std::make_shared<DeckBuffer>(startFrame, unlimited);
        {
            DeckLoader loader(DeckLoadContext{std::move(source), buffer, rate, network.context(), clock});
            EXPECT_TRUE(eventually([&] { return buffer->snapshot().eof || failureOf(*buffer); }));
        }
        EXPECT_FALSE(failureOf(*buffer));
        lastTotal = buffer->snapshot().totalFrames;
        return buffer->take(unlimited);
    }

    void TearDown() override
    {
        for (const auto &source : sources)
            EXPECT_TRUE(eventually([&] { return source->inFlight() == 0; }));
    }

    AudioNetworkThread network;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::vector<std::shared_ptr<FakeAudioSource>> sources;
    std::optional<int64_t> lastTotal;
};

} // namespace

TEST(DeckRestart, restartsOnAFortyMillisecondGridBeforeTheReachedFrame)
{
    EXPECT_EQ(DeckRestart::backoffFrames(44100), 4096);
    EXPECT_EQ(DeckRestart::quantumFrames(44100), 1764);
    EXPECT_EQ(DeckRestart::backoffFrames(48000), 4458);
    EXPECT_EQ(DeckRestart::quantumFrames(48000), 1920);
    EXPECT_EQ(DeckRestart::startFrame(1000000, 44100), 994896);
    EXPECT_EQ(1000000 - DeckRestart::startFrame(1000000, 44100), 5104);
    EXPECT_EQ(DeckRestart::startFrame(4000, 44100), 0) << "a failure before the backoff restarts at 0";
    EXPECT_EQ(DeckRestart::startFrame(0, 48000), 0);
    EXPECT_EQ(DeckRestart::retryDelay(0), 1s);
    EXPECT_EQ(DeckRestart::retryDelay(1), 2s);
    EXPECT_EQ(DeckRestart::retryDelay(2), 4s);
}

TEST_F(DeckLoaderTest, anEmptySourceFailsAtOnceWithoutRetry)
{
    auto source = makeSource(QByteArray());
    auto buffer = std::make_shared<DeckBuffer>(0, unlimited);
    DeckLoader loader(DeckLoadContext{source, buffer, 44100, network.context(), clock});
    ASSERT_TRUE(eventually([&] { return failureOf(*buffer) != nullptr; }));
    try {
        std::rethrow_exception(failureOf(*buffer));
    } catch (const AudioReadError &error) {
        EXPECT_EQ(error, AudioReadError::malformed("the source is empty"));
    }
    EXPECT_EQ(clock->pendingAlarms(), 0u);
    EXPECT_FALSE(buffer->snapshot().eof);
}

TEST_F(DeckLoaderTest, anUnreachableServerIsRetriedAfterOneTwoAndFourSecondsThenFails)
{
    auto source = makeSource(files().noise44);
    std::mutex timesLock;
    std::vector<Clock::Duration> attemptTimes;
    source->failRead = [&](const FakeAudioSource::ReadCall &call, int) {
        if (call.lower == 0) {
            std::lock_guard lock(timesLock);
            attemptTimes.push_back(clock->now());
        }
        return std::make_exception_ptr(ServerError::unreachable());
    };
    auto attempts = [&] {
        std::lock_guard lock(timesLock);
        return attemptTimes.size();
    };
    auto buffer = std::make_shared<DeckBuffer>(0, unlimited);
    DeckLoader loader(DeckLoadContext{source, buffer, 44100, network.context(), clock});

    ASSERT_TRUE(eventually([&] { return attempts() == 1 && clock->pendingAlarms() == 1; }));
    clock->advance(999ms);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(attempts(), 1u) << "no retry before its second is up";
    clock->advance(1ms);
    ASSERT_TRUE(eventually([&] { return attempts() == 2 && clock->pendingAlarms() == 1; }));
    clock->advance(2s);
    ASSERT_TRUE(eventually([&] { return attempts() == 3 && clock->pendingAlarms() == 1; }));
    EXPECT_FALSE(failureOf(*buffer));
    clock->advance(4s);
    ASSERT_TRUE(eventually([&] { return failureOf(*buffer) != nullptr; }));

    EXPECT_EQ(attemptTimes, (std::vector<Clock::Duration>{0s, 1s, 3s, 7s}));
    EXPECT_TRUE(failedWith<ServerError>(*buffer));
    EXPECT_EQ(clock->pendingAlarms(), 0u);
    EXPECT_FALSE(buffer->snapshot().eof);
}

TEST_F(DeckLoaderTest, retriesResumeExactlyWhereTheyStoppedAndProgressResetsTheWait)
{
    const std::vector<float> reference = decodeAll(makeSource(files().long44), 44100);
    ASSERT_EQ(reference.size(), 1323000u * 2);

    auto source = makeSource(files().long44);
    std::atomic<int64_t> failFromChunk = 7; // past the first batch
    source->failRead = [&](const FakeAudioSource::ReadCall &call, int) {
        return call.lower >= failFromChunk * chunk ? std::make_exception_ptr(ServerError::unreachable()) : nullptr;
    };
    auto buffer = std::make_shared<DeckBuffer>(0, unlimited);
    DeckLoader loader(DeckLoadContext{source, buffer, 44100, network.context(), clock});
    auto reached = [&] { return buffer->snapshot().nextFrame + buffer->snapshot().buffered; };
    auto waitsFor = [&](Clock::Duration delay) {
        // Exactly `delay` passes before the next attempt starts.
        const size_t readsBefore = source->reads().size();
        clock->advance(delay - 1ms);
        std::this_thread::sleep_for(30ms);
        EXPECT_EQ(source->reads().size(), readsBefore) << "retried before " << delay.count();
        clock->advance(1ms);
    };

    // The first attempt writes audio, then fails: the wait is one second.
    ASSERT_TRUE(eventually([&] { return clock->pendingAlarms() == 1; }));
    const int64_t firstReached = reached();
    EXPECT_GT(firstReached, 0);
    waitsFor(1s);
    // Still broken: no progress, so two seconds, then four.
    ASSERT_TRUE(eventually([&] { return clock->pendingAlarms() == 1 && source->reads().size() > 1; }));
    EXPECT_EQ(reached(), firstReached);
    waitsFor(2s);
    ASSERT_TRUE(eventually([&] { return clock->pendingAlarms() == 1; }));
    // Partly mended: the next attempt writes audio and fails further on; after that progress the wait
    // is one second again, however many retries came before.
    failFromChunk = 14; // past the second batch
    waitsFor(4s);
    ASSERT_TRUE(eventually([&] { return clock->pendingAlarms() == 1 && reached() > firstReached; }));
    failFromChunk = unlimited;
    waitsFor(1s);
    ASSERT_TRUE(eventually([&] { return buffer->snapshot().eof; }));

    EXPECT_FALSE(failureOf(*buffer));
    const std::vector<float> resumed = buffer->take(unlimited);
    ASSERT_EQ(resumed.size(), reference.size()) << "no frame lost or doubled at the restarts";
    EXPECT_TRUE(resumed == reference) << "the restarts continue sample for sample";
}

TEST_F(DeckLoaderTest, aLocalCopyIsTakenAtOnceInsteadOfWaiting)
{
    const std::vector<float> reference = decodeAll(makeSource(files().noise44), 44100);
    auto source = makeSource(files().noise44);
    source->failRead = [](const FakeAudioSource::ReadCall &call, int) {
        return call.lower >= 2 * chunk ? std::make_exception_ptr(ServerError::unreachable()) : nullptr;
    };
    source->local = std::make_shared<LocalFileSource>(QUrl::fromLocalFile(files().fixtures.path("noise44.m4a")),
                                                      std::string("m4a"));
    auto buffer = std::make_shared<DeckBuffer>(0, unlimited);
    {
        DeckLoader loader(DeckLoadContext{source, buffer, 44100, network.context(), clock});
        ASSERT_TRUE(eventually([&] { return buffer->snapshot().eof || failureOf(*buffer); }));
    }
    EXPECT_EQ(clock->pendingAlarms(), 0u) << "nothing waited";
    EXPECT_FALSE(failureOf(*buffer));
    EXPECT_TRUE(buffer->take(unlimited) == reference);
}

TEST_F(DeckLoaderTest, aRetryIntoAnMP3LandsExactlyAndKeepsItsGaplessLength)
{
    // 30 s of LAME MP3: a restart after a dropped connection seeks into the middle of the file.
    const QByteArray mp3 =
        files().fixtures.make("restart.mp3", stereoNoise(30, 44100), {"-c:a", "libmp3lame", "-b:a", "128k"});
    auto whole = makeSource(mp3);
    whole->hint = "mp3";
    const std::vector<float> reference = decodeAll(whole, 44100);
    const std::optional<int64_t> total = lastTotal;
    ASSERT_TRUE(total);
    EXPECT_EQ(int64_t(reference.size() / 2), *total);

    auto source = makeSource(mp3);
    source->hint = "mp3";
    std::atomic<bool> broken = true; // past the first chunk, until the retry wait begins
    source->failRead = [&](const FakeAudioSource::ReadCall &call, int) {
        const bool fail = call.lower >= chunk && broken;
        return fail ? std::make_exception_ptr(ServerError::unreachable()) : nullptr;
    };
    auto buffer = std::make_shared<DeckBuffer>(0, unlimited);
    DeckLoader loader(DeckLoadContext{source, buffer, 44100, network.context(), clock});
    ASSERT_TRUE(eventually([&] { return clock->pendingAlarms() == 1; }));
    const int64_t reached = buffer->snapshot().nextFrame + buffer->snapshot().buffered;
    EXPECT_GT(reached, 44100) << "the restart lands well inside the file";
    broken = false;
    clock->advance(1s);
    ASSERT_TRUE(eventually([&] { return buffer->snapshot().eof || failureOf(*buffer); }));
    EXPECT_FALSE(failureOf(*buffer));
    EXPECT_EQ(buffer->snapshot().totalFrames, total) << "the length stays known after the restart";
    const std::vector<float> resumed = buffer->take(unlimited);
    ASSERT_EQ(resumed.size(), reference.size()) << "no padding played, no frame lost or doubled";
    // Past the few packets the decoder needs to settle after the restart, the audio is the same.
    const size_t settled = size_t(reached + 4096) * 2;
    float worst = 0;
    for (size_t i = settled; i < resumed.size(); ++i)
        worst = std::max(worst, std::abs(resumed[i] - reference[i]));
    EXPECT_LT(worst, 1e-6f);
}

TEST_F(DeckLoaderTest, dataThatDoesNotReadAfterThePlayableEndEndsTheItemNormally)
{
    // 10 s of ALAC whose edit list plays only its first 100 ms; the file is cut in the batch after the
    // one that reaches them, while it still claims its whole length: the read past the playable end fails.
    QByteArray file = files().noise44;
    const qsizetype elst = file.indexOf("elst");
    ASSERT_GT(elst, 0);
    file.replace(elst + 12, 4, be32(100)); // 100 ms: the movie timescale of ffmpeg's files is 1000
    const int64_t cut = [&] {
        auto packets = MP4PacketSource::open(std::make_shared<MemoryByteReader>(file));
        EXPECT_EQ(packets->info().realFrames, 4410);
        // Inside the second batch (a batch holds 64 touching packets); the first plays the 100 ms.
        return packets->samples()[MP4PacketSource::batchPacketLimit + 5].offset + 100;
    }();
    auto source = std::make_shared<FakeAudioSource>(file.left(qsizetype(cut)), int64_t(file.size()));
    source->hint = "m4a";
    sources.push_back(source);
    const std::vector<float> out = decodeAll(source, 44100);
    EXPECT_EQ(out.size(), 4410u * 2);
    EXPECT_EQ(lastTotal, 4410);
}

TEST_F(DeckLoaderTest, aSourceWithoutOnePlayableFrameFails)
{
    // A FLAC header that states its length, and no frame after it.
    const QByteArray flac = files().fixtures.make("header.flac", sineSource(44100), {"-c:a", "flac"});
    const qsizetype firstFrame = flac.indexOf(QByteArray::fromHex("fff8"), 42);
    ASSERT_GT(firstFrame, 0);
    auto source = makeSource(flac.left(firstFrame));
    source->hint = "flac";
    auto buffer = std::make_shared<DeckBuffer>(0, unlimited);
    DeckLoader loader(DeckLoadContext{source, buffer, 44100, network.context(), clock});
    ASSERT_TRUE(eventually([&] { return buffer->snapshot().eof || failureOf(*buffer); }));
    ASSERT_TRUE(failedWith<AudioReadError>(*buffer)) << "a finished item with no frames";
    try {
        std::rethrow_exception(failureOf(*buffer));
    } catch (const AudioReadError &error) {
        EXPECT_EQ(error, AudioReadError::malformed("no playable frames")) << error.what();
    }
}

TEST_F(DeckLoaderTest, errorsOtherThanUnreachableFailTheDeckOnTheFirstAttempt)
{
    struct Case {
        const char *name;
        std::exception_ptr error;
    };
    const Case cases[] = {
        {"not found", std::make_exception_ptr(ServerError::notFound())},
        {"unauthorized", std::make_exception_ptr(ServerError::unauthorized())},
        // A cancellation that did not come from dropping the deck must not end it silently.
        {"a stray cancellation", std::make_exception_ptr(CancellationError())},
    };
    for (const Case &c : cases) {
        auto source = makeSource(files().noise44);
        source->failRead = [error = c.error](const FakeAudioSource::ReadCall &, int) { return error; };
        auto buffer = std::make_shared<DeckBuffer>(0, unlimited);
        DeckLoader loader(DeckLoadContext{source, buffer, 44100, network.context(), clock});
        ASSERT_TRUE(eventually([&] { return failureOf(*buffer) != nullptr; })) << c.name;
        EXPECT_EQ(source->reads().size(), 1u) << c.name << ": no retry";
        EXPECT_EQ(clock->pendingAlarms(), 0u) << c.name;
    }
}

TEST_F(DeckLoaderTest, droppingTheDeckWhileItWaitsForRoomLeavesNoMark)
{
    auto source = makeSource(files().noise44);
    auto buffer = std::make_shared<DeckBuffer>(0, 8192);
    auto loader = std::make_unique<DeckLoader>(DeckLoadContext{source, buffer, 44100, network.context(), clock});
    ASSERT_TRUE(eventually([&] { return buffer->snapshot().buffered >= 8192; }));
    std::this_thread::sleep_for(30ms);
    const int64_t held = buffer->snapshot().buffered;
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(buffer->snapshot().buffered, held) << "the writer waits for room";
    EXPECT_LE(held, 8192 + 64 * 4096) << "at most one batch of 64 packets past the capacity";
    loader.reset(); // requests the stop and joins: the wait must wake
    const DeckBuffer::Snapshot snapshot = buffer->snapshot();
    EXPECT_FALSE(snapshot.eof);
    EXPECT_FALSE(snapshot.failure);
}

TEST_F(DeckLoaderTest, droppingTheDeckDuringARetryWaitLeavesNoMark)
{
    auto source = makeSource(files().noise44);
    source->failRead = [](const FakeAudioSource::ReadCall &, int) {
        return std::make_exception_ptr(ServerError::unreachable());
    };
    auto buffer = std::make_shared<DeckBuffer>(0, unlimited);
    auto loader = std::make_unique<DeckLoader>(DeckLoadContext{source, buffer, 44100, network.context(), clock});
    ASSERT_TRUE(eventually([&] { return clock->pendingAlarms() == 1; }));
    loader.reset();
    EXPECT_FALSE(buffer->snapshot().eof);
    EXPECT_FALSE(buffer->snapshot().failure);
}

TEST_F(DeckLoaderTest, aLaterStartSeeksTheSourceAtItsOwnRate)
{
    // 96,000 frames at 48 kHz; the deck starts at item frame 44,100 of a 44.1 kHz session, which is
    // source frame 48,000: one second of audio is left.
    const std::vector<float> out = decodeAll(makeSource(files().short48), 44100, 44100);
    EXPECT_EQ(out.size(), 44100u * 2);
    EXPECT_EQ(lastTotal, 88200);
}

TEST_F(DeckLoaderTest, thePlayableLengthIsExactAtTheSessionRate)
{
    // 480,000 frames at 48 kHz are 441,000 at 44.1 kHz, to the frame.
    const std::vector<float> out = decodeAll(makeSource(files().noise48), 44100);
    EXPECT_EQ(out.size(), 441000u * 2);
    EXPECT_EQ(lastTotal, 441000);
}

TEST_F(DeckLoaderTest, aSourceWithoutALengthPublishesNoTotalAndPlaysToItsEnd)
{
    auto source = makeSource(files().adts);
    source->hint = "aac";
    const std::vector<float> out = decodeAll(source, 44100);
    EXPECT_FALSE(lastTotal.has_value());
    // Every decoded frame after the seek's skip is kept: whole AAC packets of 1,024 frames.
    EXPECT_GE(out.size() / 2, 44100u);
    EXPECT_EQ(out.size() / 2 % 1024, 0u);
}

TEST_F(DeckLoaderTest, aFragmentedStreamPlaysPastItsFirstFragment)
{
    // The stream learns its length one fragment at a time; reaching the first fragment's length is
    // not the end of the item.
    auto source = makeSource(files().fragmented);
    source->streamOnly = true;
    source->hint = "mp4";
    source->streamChunkSize = 65536;
    const std::vector<float> out = decodeAll(source, 44100);
    EXPECT_EQ(out.size(), 441000u * 2);
    EXPECT_EQ(lastTotal, 441000);
    EXPECT_EQ(source->streamStarts(), std::vector<double>{0.0});
}

TEST_F(DeckLoaderTest, aStreamOnlySourceRestartsItsStreamAtTheRestartTime)
{
    auto source = makeSource(files().fragmented);
    source->streamOnly = true;
    source->hint = "mp4";
    source->streamChunkSize = 65536;
    source->streamFailsAfter = files().fragmented.size() / 2;
    source->failingStreams = 1;
    source->streamError = std::make_exception_ptr(ServerError::unreachable());
    auto buffer = std::make_shared<DeckBuffer>(0, unlimited);
    DeckLoader loader(DeckLoadContext{source, buffer, 44100, network.context(), clock});

    ASSERT_TRUE(eventually([&] { return clock->pendingAlarms() == 1; }));
    const int64_t reached = buffer->snapshot().nextFrame + buffer->snapshot().buffered;
    EXPECT_GT(reached, 0) << "the first stream wrote audio before it failed";
    clock->advance(1s); // progress was made: the wait is one second
    ASSERT_TRUE(eventually([&] { return buffer->snapshot().eof || failureOf(*buffer); }));
    EXPECT_FALSE(failureOf(*buffer));
    const std::vector<double> starts = source->streamStarts();
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0], 0.0);
    EXPECT_DOUBLE_EQ(starts[1], double(DeckRestart::startFrame(reached, 44100)) / 44100.0);
}
