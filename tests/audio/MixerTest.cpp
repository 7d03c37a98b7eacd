// The mixer and its values: crossfade placement and gain curves, gapless joins, gain, soft clip,
// failures, deck management, and the timeline and position helpers.
#include "ScriptedDecks.h"

#include "OstrelAudio/mix/MixKernel.h"
#include "OstrelAudio/mix/Mixer.h"
#include "OstrelAudio/mix/SessionFormat.h"
#include "OstrelAudio/mix/Timeline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace ostrel::test {
namespace {

struct Chunk {
    MixSpan span;
    std::vector<float> samples;
};

struct MixRun {
    std::vector<Chunk> chunks;
    std::vector<std::pair<int64_t, std::exception_ptr>> failures;
    MixStep::Kind last = MixStep::Kind::waiting;
};

class MixerTest : public ::testing::Test {
protected:
    ScriptedDecks decks;
    std::vector<AudioItem> items;
    std::unique_ptr<Mixer> mixer;

    void make(int64_t rate = 44100, MixPosition position = {})
    {
        Mixer::Config config;
        config.items = items;
        config.position = position;
        config.format = SessionFormat{rate};
        config.startDeck = decks.starter();
        mixer = std::make_unique<Mixer>(std::move(config));
    }

    // Steps until the mixer waits or finishes (failures are collected and stepping goes on).
    MixRun run(int64_t maxFrames = 4096, int limit = 100000)
    {
        MixRun result;
        for (int i = 0; i < limit; ++i) {
            MixStep step = mixer->next(maxFrames);
            result.last = step.kind();
            if (auto *audio = std::get_if<MixStep::Audio>(&step.value)) {
                result.chunks.push_back({audio->span, {audio->samples.begin(), audio->samples.end()}});
                continue;
            }
            if (auto *failed = std::get_if<MixStep::Failed>(&step.value)) {
                result.failures.emplace_back(failed->index, failed->error);
                continue;
            }
            return result;
        }
        ADD_FAILURE() << "the mixer never settled";
        return result;
    }
};

std::string messageOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AudioReadError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return e.what();
    }
}

TEST_F(MixerTest, crossfadeStartsWhereTheFadeLengthRemainsAndFollowsEqualPowerCurves)
{
    // R = 44,100, a primary of 441,000 frames with a 5-second fade (220,500 frames).
    items = {scriptedItem("a", TrackTransition::fade(5.0)), scriptedItem("b")};
    decks.scripts["a"] = {.frames = 441000, .level = 0.5f, .constant = true};
    decks.scripts["b"] = {.frames = 441000, .level = 0.5f, .constant = true};
    make();
    const MixRun result = run();
    EXPECT_EQ(result.last, MixStep::Kind::finished);

    // One chunk ends exactly at item frame 220,500; the next starts the crossfade there.
    const auto fadeBegins = std::find_if(result.chunks.begin(), result.chunks.end(),
                                         [](const Chunk &c) { return c.span.start.secondary.has_value(); });
    ASSERT_NE(fadeBegins, result.chunks.end());
    ASSERT_NE(fadeBegins, result.chunks.begin());
    const Chunk &before = *std::prev(fadeBegins);
    EXPECT_EQ(before.span.start.primaryFrame + before.span.frames, 220500);
    EXPECT_EQ(fadeBegins->span.start.fadeTotal, 220500);
    EXPECT_EQ(fadeBegins->span.start.fadeDone, 0);
    EXPECT_EQ(fadeBegins->span.start.secondary, 1);

    // Every crossfade frame is 0.5 × cos θ + 0.5 × sin θ; the curve falls from about 1 to about 0.
    int64_t fadeFrames = 0;
    for (auto chunk = fadeBegins; chunk != result.chunks.end() && chunk->span.start.secondary; ++chunk) {
        for (int64_t t = 0; t < chunk->span.frames; t += 97) {
            const auto gains = MixKernel::fadeGains(chunk->span.start.fadeDone + t, 220500, 1.0f, 1.0f);
            EXPECT_NEAR(chunk->samples[size_t(2 * t)], 0.5f * gains.out + 0.5f * gains.in, 2e-6f);
        }
        fadeFrames += chunk->span.frames;
    }
    EXPECT_EQ(fadeFrames, 220500);
    const auto first = MixKernel::fadeGains(0, 220500, 1.0f, 1.0f);
    const auto last = MixKernel::fadeGains(220499, 220500, 1.0f, 1.0f);
    EXPECT_NEAR(first.out, 1.0f, 1e-6f);
    EXPECT_NEAR(last.out, 0.0f, 1e-5f);

    // After the crossfade the incoming item plays alone from frame 220,500 to its end.
    const Chunk &after = *std::find_if(fadeBegins, result.chunks.end(),
                                       [](const Chunk &c) { return !c.span.start.secondary.has_value(); });
    EXPECT_EQ(after.span.start.primary, 1);
    EXPECT_EQ(after.span.start.primaryFrame, 220500);
    int64_t total = 0;
    for (const Chunk &chunk : result.chunks)
        total += chunk.span.frames;
    EXPECT_EQ(total, 441000 + 441000 - 220500);
}

TEST_F(MixerTest, crossfadeGainsFollowTheQuarterWaveAtTheEdges)
{
    const auto first = MixKernel::fadeGains(0, 1000, 1.0f, 1.0f);
    EXPECT_NEAR(first.out, 1.0f, 1e-6f);
    EXPECT_NEAR(first.in, 0.000785398f, 1e-8f);
    const auto last = MixKernel::fadeGains(999, 1000, 1.0f, 1.0f);
    EXPECT_NEAR(last.out, 0.000785398f, 1e-8f);
    EXPECT_NEAR(last.in, 1.0f, 1e-6f);
    const auto none = MixKernel::fadeGains(0, 0, 1.0f, 0.7f);
    EXPECT_EQ(none.out, 0.0f);
    EXPECT_EQ(none.in, 0.7f);
}

TEST_F(MixerTest, crossfadeRampsMatchTheExactCurveAcrossAWholeChunk)
{
    // The kernel steps the angle by rotation; it must stay on the exact curve everywhere.
    const int64_t frames = 4096;
    std::vector<float> a(size_t(frames * 2), 1.0f), b(size_t(frames * 2), 0.0f), c(size_t(frames * 2), 0.0f),
        out(a.size()), in(a.size());
    for (int64_t fadeDone : {int64_t(0), int64_t(100000), int64_t(216404)}) {
        MixKernel::crossfade(a, b, out, fadeDone, 220500, 0.8f, 1.0f); // the out-gain alone
        MixKernel::crossfade(c, a, in, fadeDone, 220500, 0.8f, 1.0f);  // the in-gain alone
        for (int64_t t = 0; t < frames; ++t) {
            const auto exact = MixKernel::fadeGains(fadeDone + t, 220500, 0.8f, 1.0f);
            ASSERT_NEAR(out[size_t(2 * t)], exact.out, 2e-7f) << "fadeDone " << fadeDone << " frame " << t;
            ASSERT_NEAR(in[size_t(2 * t + 1)], exact.in, 2e-7f);
        }
    }
}

TEST_F(MixerTest, aShortKnownIncomingItemShortensTheCrossfadeToItsLength)
{
    items = {scriptedItem("a", TrackTransition::fade(5.0)), scriptedItem("b")};
    decks.scripts["a"] = {.frames = 441000};
    decks.scripts["b"] = {.frames = 100000};
    make();
    const MixRun result = run();
    const auto fade = std::find_if(result.chunks.begin(), result.chunks.end(),
                                   [](const Chunk &c) { return c.span.start.secondary.has_value(); });
    ASSERT_NE(fade, result.chunks.end());
    EXPECT_EQ(fade->span.start.fadeTotal, 100000);
}

TEST_F(MixerTest, gaplessJoinPlaysThePrimaryToItsEndAndTheNextFromFrameZero)
{
    items = {scriptedItem("a"), scriptedItem("b"), scriptedItem("c")};
    decks.scripts["a"] = {.frames = 10000, .level = 0.1f};
    decks.scripts["b"] = {.frames = 5000, .level = 0.2f, .knownLength = false};
    decks.scripts["c"] = {.frames = 7000, .level = 0.3f};
    make();
    const MixRun result = run();
    EXPECT_EQ(result.last, MixStep::Kind::finished);

    // Concatenated output: item a frames 0..9999, then b 0..4999, then c 0..6999, nothing between.
    std::vector<std::pair<float, int64_t>> heard;
    int64_t expectedOut = 0;
    for (const Chunk &chunk : result.chunks) {
        EXPECT_EQ(chunk.span.outStart, expectedOut);
        EXPECT_FALSE(chunk.span.start.secondary);
        expectedOut += chunk.span.frames;
        const float level = chunk.samples[0];
        for (int64_t t = 0; t < chunk.span.frames; ++t)
            ASSERT_EQ(chunk.samples[size_t(2 * t)], level) << "a chunk mixes two items";
    }
    int64_t out = 0;
    for (const auto &[level, frames] :
         std::vector<std::pair<float, int64_t>>{{0.1f, 10000}, {0.2f, 5000}, {0.3f, 7000}}) {
        for (int64_t f = 0; f < frames; f += 499) {
            const int64_t at = out + f;
            const Chunk &chunk = *std::find_if(result.chunks.begin(), result.chunks.end(), [at](const Chunk &c) {
                return c.span.outStart <= at && at < c.span.outEnd();
            });
            const size_t i = size_t(2 * (at - chunk.span.outStart));
            ASSERT_EQ(chunk.samples[i], level);
            ASSERT_FLOAT_EQ(chunk.samples[i + 1], float(f) * frameStep);
        }
        out += frames;
    }
    EXPECT_EQ(expectedOut, 22000);
    EXPECT_EQ(mixer->outFrame(), 22000);
}

TEST_F(MixerTest, aFadingItemOfUnknownLengthWaitsUntilItsEndIsKnown)
{
    // F = 1000 frames at R = 1000; maxFrames 100: plays only while more than 1100 frames are buffered.
    items = {scriptedItem("a", TrackTransition::fade(1.0)), scriptedItem("b")};
    decks.scripts["a"] = {.frames = 5000, .knownLength = false, .deferred = true};
    decks.scripts["b"] = {.frames = 5000};
    make(1000);
    EXPECT_EQ(run(100).last, MixStep::Kind::waiting); // nothing written yet
    decks.write("a", 3000, false);
    const MixRun partial = run(100);
    EXPECT_EQ(partial.last, MixStep::Kind::waiting);
    int64_t played = 0;
    for (const Chunk &chunk : partial.chunks)
        played += chunk.span.frames;
    EXPECT_EQ(played, 3000 - 1100); // stops once no more than maxFrames + F are left buffered
    decks.write("a");               // the rest, then the end
    const MixRun rest = run(100);
    EXPECT_EQ(rest.last, MixStep::Kind::finished);
    const auto fade = std::find_if(rest.chunks.begin(), rest.chunks.end(),
                                   [](const Chunk &c) { return c.span.start.secondary.has_value(); });
    ASSERT_NE(fade, rest.chunks.end());
    EXPECT_EQ(fade->span.start.primaryFrame, 4000);
    EXPECT_EQ(fade->span.start.fadeTotal, 1000);
}

TEST_F(MixerTest, anEmptyNextItemIsReportedOnceAndTheOneAfterIsTried)
{
    items = {scriptedItem("a", TrackTransition::fade(0.5)), scriptedItem("empty"), scriptedItem("c")};
    decks.scripts["a"] = {.frames = 3000};
    decks.scripts["empty"] = {.frames = 0};
    decks.scripts["c"] = {.frames = 3000, .level = 0.3f};
    make(1000);
    const MixRun result = run(256);
    EXPECT_EQ(result.last, MixStep::Kind::finished);
    ASSERT_EQ(result.failures.size(), 1u);
    EXPECT_EQ(result.failures[0].first, 1);
    EXPECT_EQ(messageOf(result.failures[0].second), "the item has no audio");
    const auto fade = std::find_if(result.chunks.begin(), result.chunks.end(),
                                   [](const Chunk &c) { return c.span.start.secondary.has_value(); });
    ASSERT_NE(fade, result.chunks.end());
    EXPECT_EQ(fade->span.start.secondary, 2); // a crossfades into c
}

TEST_F(MixerTest, failuresAreReportedOnceWhereverTheyAreMet)
{
    const auto broken = std::make_exception_ptr(AudioReadError::malformed("broken"));
    struct Case {
        const char *name;
        TrackTransition transition;
        DeckScript first;
        DeckScript second;
        int64_t failedIndex;
        int64_t expectedFrames;
    };
    const std::vector<Case> cases = {
        // The primary fails after 2000 frames: its audio plays, then it is reported and b follows.
        {"failed primary, gapless",
         TrackTransition::gapless(),
         {.frames = 2000, .knownLength = false, .failure = broken},
         {.frames = 1000},
         0,
         3000},
        // The incoming item fails before any of it was mixed: the crossfade is abandoned.
        {"failed incoming", TrackTransition::fade(0.5), {.frames = 2000}, {.frames = 0, .failure = broken}, 1, 2000},
        // The outgoing item's failure is met at its end: it fades out fully, then is reported.
        {"failed outgoing, reported after its fade",
         TrackTransition::fade(0.5),
         {.frames = 2000, .knownLength = false, .failure = broken},
         {.frames = 1000},
         0,
         2000 + 1000 - 500},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        decks = ScriptedDecks{};
        items = {scriptedItem("a", c.transition), scriptedItem("b")};
        decks.scripts["a"] = c.first;
        decks.scripts["b"] = c.second;
        make(1000);
        const MixRun result = run(256);
        EXPECT_EQ(result.last, MixStep::Kind::finished);
        ASSERT_EQ(result.failures.size(), 1u);
        EXPECT_EQ(result.failures[0].first, c.failedIndex);
        EXPECT_EQ(messageOf(result.failures[0].second), "broken");
        int64_t frames = 0;
        for (const Chunk &chunk : result.chunks)
            frames += chunk.span.frames;
        EXPECT_EQ(frames, c.expectedFrames);
    }
}

TEST_F(MixerTest, gainScalesAnItemsSamplesUnlessItIsUnity)
{
    struct Case {
        std::optional<double> gainDecibels;
        float factor;
    };
    for (const Case &c : {Case{-6.0, 0.501187f}, Case{0.0, 1.0f}, Case{std::nullopt, 1.0f},
                          Case{std::numeric_limits<double>::quiet_NaN(), 1.0f}}) {
        std::vector<float> samples = {0.5f, -0.25f};
        MixKernel::applyGain(samples, c.gainDecibels);
        EXPECT_NEAR(samples[0], 0.5f * c.factor, 1e-6f);
        EXPECT_NEAR(samples[1], -0.25f * c.factor, 1e-6f);
    }
    items = {scriptedItem("a", TrackTransition::gapless(), -6.0)};
    decks.scripts["a"] = {.frames = 100, .level = 0.5f, .constant = true};
    make(1000);
    const MixRun result = run();
    ASSERT_FALSE(result.chunks.empty());
    EXPECT_NEAR(result.chunks[0].samples[0], 0.5f * 0.501187f, 1e-6f);
}

TEST_F(MixerTest, softClipBendsOnlyLoudChunksAboveTheThreshold)
{
    struct Case {
        float in;
        float out;
    };
    std::vector<float> loud = {1.0f, 1.5f, -1.5f, 2.0f, 3.0f, 0.5f, 0.89f};
    MixKernel::softClip(loud);
    const std::vector<Case> expected = {{1.0f, 0.9737754f}, {1.5f, 0.9999967f}, {-1.5f, -0.9999967f}, {2.0f, 1.0f},
                                        {3.0f, 1.0f},       {0.5f, 0.5f},       {0.89f, 0.89f}};
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(loud[i], expected[i].out, 2e-7f) << "input " << expected[i].in;
    EXPECT_EQ(loud[3], 1.0f);
    // Across the whole range the chunk's curve stays within a unit in the last place of the exact one
    // (tanh in double precision), never exceeds 1 and keeps the sign.
    std::vector<float> sweep;
    for (float x = 0.8901f; x < 12.0f; x *= 1.0003f) {
        sweep.push_back(x);
        sweep.push_back(-x);
    }
    std::vector<float> clipped = sweep;
    MixKernel::softClip(clipped);
    for (size_t i = 0; i < sweep.size(); ++i) {
        ASSERT_NEAR(clipped[i], MixKernel::softClipSample(sweep[i]), 1.2e-7f) << sweep[i];
        ASSERT_LE(std::fabs(clipped[i]), 1.0f);
        ASSERT_EQ(std::signbit(clipped[i]), std::signbit(sweep[i]));
    }
    std::vector<float> quiet = {0.89f, -0.89f, 0.1f};
    MixKernel::softClip(quiet);
    EXPECT_EQ(quiet, (std::vector<float>{0.89f, -0.89f, 0.1f}));
}

TEST_F(MixerTest, theNextItemsSourceCanBeReplacedOnlyBeforeItsDeckStarts)
{
    items = {scriptedItem("a"), scriptedItem("b")};
    decks.scripts["a"] = {.frames = 100000, .deferred = true};
    decks.scripts["b"] = {.frames = 1000};
    make(1000);
    run(); // a has nothing yet: b is not prestarted (its length is far from the end)
    EXPECT_TRUE(mixer->replaceSource(std::make_shared<ScriptSource>(), 1));
    EXPECT_FALSE(mixer->replaceSource(std::make_shared<ScriptSource>(), 0)); // the primary
    decks.write("a", 95000, false);                                          // 8 s of lead at R = 1000: b is prestarted
    run();
    EXPECT_EQ(decks.startCount("b"), 1);
    EXPECT_FALSE(mixer->replaceSource(std::make_shared<ScriptSource>(), 1));
}

TEST_F(MixerTest, replaceItemsKeepsDecksOfSameTokensAndDropsAPlannedCrossfade)
{
    items = {scriptedItem("a", TrackTransition::fade(0.5)), scriptedItem("b"), scriptedItem("c")};
    decks.scripts["a"] = {.frames = 1000};
    decks.scripts["b"] = {.frames = 1000, .deferred = true};
    decks.scripts["c"] = {.frames = 1000};
    make(1000);
    // a plays to its fade point and then waits for b's first audio... the crossfade is not planned yet.
    EXPECT_EQ(run(256).last, MixStep::Kind::waiting);
    EXPECT_FALSE(mixer->position().secondary);
    decks.write("b", 10, false);
    MixStep step = mixer->next(0); // plans the crossfade (a zero-frame request mixes nothing)
    EXPECT_TRUE(mixer->position().secondary) << int(step.kind());

    // Same tokens: every deck stays.
    auto same = items;
    mixer->replaceItems(same, false);
    EXPECT_TRUE(mixer->decks().contains(0));
    EXPECT_TRUE(mixer->decks().contains(1));
    EXPECT_TRUE(mixer->position().secondary);

    // A transition change with the crossfade planned and not begun: the plan is dropped.
    mixer->replaceItems(same, true);
    EXPECT_FALSE(mixer->position().secondary);

    // Another token at index 1: its deck is cancelled.
    auto changed = items;
    changed[1] = scriptedItem("x");
    const auto *deckB = decks.latest("b");
    mixer->replaceItems(changed, false);
    EXPECT_FALSE(mixer->decks().contains(1));
    EXPECT_TRUE(*deckB->cancelled);
}

TEST(MixValuesTest, rescalingKeepsACrossfadeUnderWay)
{
    MixPosition position{2, 441000, 3, 1000, 1000, 220500};
    const MixPosition rescaled = position.rescaled(44100, 48000);
    EXPECT_EQ(rescaled.primaryFrame, 480000);
    EXPECT_EQ(rescaled.secondaryFrame, 1088);
    EXPECT_EQ(rescaled.fadeDone, 1088);
    EXPECT_EQ(rescaled.fadeTotal, 240000);
    EXPECT_EQ(position.rescaled(44100, 44100), position);
    // A crossfade nearly done stays short of its end; one just begun stays begun.
    const MixPosition late = MixPosition{0, 0, 1, 220499, 220499, 220500}.rescaled(44100, 22050);
    EXPECT_EQ(late.fadeTotal, 110250);
    EXPECT_EQ(late.fadeDone, 110249);
    EXPECT_EQ((MixPosition{0, 0, 1, 1, 1, 220500}).rescaled(48000, 8000).fadeDone, 1);
}

TEST(MixValuesTest, sessionRateTakesOnlyUsableReadings)
{
    struct Case {
        std::optional<double> reading;
        int64_t rate;
    };
    for (const Case &c : {Case{std::nullopt, 44100}, Case{0.5, 44100}, Case{47999.6, 48000}, Case{192001, 192000},
                          Case{9'999'999, 192000}, Case{10'000'000, 44100}, Case{std::nan(""), 44100},
                          Case{-48000, 44100}, Case{96000, 96000}})
        EXPECT_EQ(SessionFormat::rate(c.reading), c.rate) << (c.reading ? *c.reading : -1);
    EXPECT_EQ(SessionFormat::convert(1000, 44100, 48000), 1088);
    EXPECT_EQ(SessionFormat::convert(1000, 48000, 48000), 1000);
}

TEST(MixValuesTest, timelineMapsOutputFramesBackToItems)
{
    Timeline timeline;
    timeline.append({0, 100, MixPosition::plain(0, 500)});
    timeline.append({100, 100, MixPosition{0, 600, 1, 0, 0, 150}});
    timeline.append({200, 100, MixPosition{0, 700, 1, 100, 100, 150}});
    timeline.append({400, 50, MixPosition::plain(1, 300)}); // after a gap

    EXPECT_EQ(timeline.span(99)->outStart, 0);
    EXPECT_EQ(timeline.span(100)->outStart, 100);
    EXPECT_FALSE(timeline.span(300));
    EXPECT_FALSE(timeline.span(-1));

    // Exactly at a span's end where the next begins: the next span's start.
    EXPECT_EQ(timeline.position(100), (MixPosition{0, 600, 1, 0, 0, 150}));
    // Inside a crossfade that ends within the span: the incoming item.
    EXPECT_EQ(timeline.position(260), MixPosition::plain(1, 160));
    EXPECT_EQ(timeline.position(210), (MixPosition{0, 710, 1, 110, 110, 150}));
    EXPECT_FALSE(timeline.position(350));                           // in the gap
    EXPECT_EQ(timeline.position(1000), MixPosition::plain(1, 350)); // past the end: where mixing stopped
    EXPECT_FALSE(Timeline{}.position(0));

    EXPECT_EQ(timeline.fadeStart(250), 100);
    EXPECT_EQ(timeline.fadeStart(120), 100);
    EXPECT_FALSE(timeline.fadeStart(50));

    Timeline trimmed = timeline;
    trimmed.trim(150);
    ASSERT_EQ(trimmed.spans.size(), 2u);
    EXPECT_EQ(trimmed.spans.back().frames, 50);
    Timeline dropped = timeline;
    dropped.dropSpans(200);
    ASSERT_EQ(dropped.spans.size(), 2u);
    EXPECT_EQ(dropped.spans.front().outStart, 200);
}

} // namespace
} // namespace ostrel::test
