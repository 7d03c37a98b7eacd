// The engine core in a deterministic simulation: virtual-clock sinks moved by the test and scripted
// decks. Event order within a tick, crossfade and gapless reports, the remix rule, failures, the end of
// the queue, rate changes and renderer rebuilds.
#include "EngineSimulation.h"

#include "OstrelAudio/mix/MixKernel.h"

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

constexpr int64_t R = 8000;

// The heard frame at output frame f: (left, right).
std::pair<float, float> heardAt(const VirtualClockSink &sink, int64_t f)
{
    return {sink.heard()[size_t(2 * f)], sink.heard()[size_t(2 * f + 1)]};
}

TEST(EngineCoreTest, aGaplessJoinReportsEndedAndStartedInOneTickAndPlaysEveryFrame)
{
    EngineSimulation sim(R);
    sim.decks.scripts["a"] = {.frames = 2 * R, .level = 0.1f};
    sim.decks.scripts["b"] = {.frames = 2 * R, .level = 0.2f};
    sim.core->load({scriptedItem("a"), scriptedItem("b")}, 0, true, 0);
    sim.drain();
    sim.advance(5s);

    EXPECT_EQ(sim.events(), (Strings{"started a", "ended a", "started b", "ended b"}));
    const int64_t endedA = sim.find("ended a");
    EXPECT_EQ(sim.find("started b"), endedA + 1); // same tick, in that order
    // The first tick whose playhead lies in b's audio.
    EXPECT_GE(sim.outputs[size_t(endedA)].playhead, 2 * R);
    EXPECT_LT(sim.outputs[size_t(endedA)].playhead, 2 * R + R / 4 + 1);
    // The last item heard out: one ended for it, then paused.
    EXPECT_EQ(sim.story().back(), "state paused");
    EXPECT_TRUE(sim.core->queueOver());

    // The listener heard a's frames, then b's from frame 0, with nothing in between.
    const VirtualClockSink &sink = sim.sink();
    ASSERT_GE(int64_t(sink.heard().size()), 2 * 4 * R);
    for (int64_t f = 0; f < 4 * R; ++f) {
        const auto [left, right] = heardAt(sink, f);
        const bool inA = f < 2 * R;
        ASSERT_EQ(left, inA ? 0.1f : 0.2f) << "frame " << f;
        ASSERT_FLOAT_EQ(right, float(inA ? f : f - 2 * R) * frameStep) << "frame " << f;
    }

    // Play after the queue has played out does nothing.
    const size_t before = sim.outputs.size();
    sim.core->play();
    sim.drain();
    EXPECT_FALSE(sim.core->wantsPlay());
    for (size_t i = before; i < sim.outputs.size(); ++i)
        EXPECT_NE(sim.outputs[i].output.kind(), EngineCoreOutput::Kind::state);
}

TEST(EngineCoreTest, aCrossfadeReportsTheIncomingItemAtItsFirstTickAndMixesEqualPower)
{
    EngineSimulation sim(R);
    sim.decks.scripts["a"] = {.frames = 3 * R, .level = 0.5f, .constant = true};
    sim.decks.scripts["b"] = {.frames = 3 * R, .level = 0.5f, .constant = true};
    sim.core->load({scriptedItem("a", TrackTransition::fade(1.0)), scriptedItem("b")}, 0, true, 0);
    sim.drain();
    sim.advance(6s);

    EXPECT_EQ(sim.events(), (Strings{"started a", "ended a", "started b", "ended b"}));
    const int64_t startedB = sim.find("started b");
    EXPECT_EQ(sim.find("ended a"), startedB - 1);
    // Reported at the first tick inside the crossfade (a's frames 2 s .. 3 s), not at its end.
    EXPECT_GE(sim.outputs[size_t(startedB)].playhead, 2 * R);
    EXPECT_LT(sim.outputs[size_t(startedB)].playhead, 2 * R + R / 4 + 1);

    const VirtualClockSink &sink = sim.sink();
    for (int64_t t : {int64_t(0), R / 2, R - 1}) {
        const auto gains = MixKernel::fadeGains(t, R, 1.0f, 1.0f);
        EXPECT_NEAR(heardAt(sink, 2 * R + t).first, 0.5f * (gains.out + gains.in), 1e-5f) << t;
    }
    EXPECT_NEAR(heardAt(sink, 2 * R + R / 2).first, 0.5f * std::sqrt(2.0f), 1e-3f); // equal power midway
}

TEST(EngineCoreTest, aGainChangeRemixesOnlyFrom150MillisecondsAfterThePlayhead)
{
    EngineSimulation sim(R);
    sim.decks.scripts["a"] = {.frames = 10 * R, .level = 0.5f, .constant = true};
    sim.decks.scripts["b"] = {.frames = 10 * R, .level = 0.5f, .constant = true};
    sim.core->load({scriptedItem("a"), scriptedItem("b")}, 0, true, 0);
    sim.drain();
    sim.advance(1s);
    EXPECT_EQ(sim.core->outFrame(), 20 * R); // everything is mixed ahead

    // The upcoming item: remixed from its first span, well ahead.
    sim.core->setGain(-6.0, AudioItemToken{"b"});
    sim.drain();
    ASSERT_EQ(sim.sink().flushes().size(), 1u);
    EXPECT_EQ(sim.sink().flushes()[0], 10 * R);

    // The audible item: never re-planned within 150 ms of the playhead.
    const int64_t playhead = sim.sink().currentFrame();
    sim.core->setGain(-6.0, AudioItemToken{"a"});
    sim.drain();
    ASSERT_EQ(sim.sink().flushes().size(), 2u);
    const int64_t cut = sim.sink().flushes()[1];
    EXPECT_EQ(cut, playhead + int64_t(R * 0.15));
    // The same value again changes nothing.
    sim.core->setGain(-6.0, AudioItemToken{"a"});
    sim.drain();
    EXPECT_EQ(sim.sink().flushes().size(), 2u);

    sim.advance(11s);
    const VirtualClockSink &sink = sim.sink();
    EXPECT_EQ(heardAt(sink, cut - 1).first, 0.5f);
    EXPECT_NEAR(heardAt(sink, cut).first, 0.5f * 0.501187f, 1e-6f);
    EXPECT_NEAR(heardAt(sink, 10 * R + 5).first, 0.5f * 0.501187f, 1e-6f);
    EXPECT_EQ(sim.events(), (Strings{"started a", "ended a", "started b"}));
}

TEST(EngineCoreTest, aTransitionChangeReplansACrossfadeNotYetBegun)
{
    EngineSimulation sim(R);
    sim.decks.scripts["a"] = {.frames = 4 * R, .level = 0.5f, .constant = true};
    sim.decks.scripts["b"] = {.frames = 4 * R, .level = 0.5f, .constant = true};
    sim.core->load({scriptedItem("a", TrackTransition::fade(2.0)), scriptedItem("b")}, 0, true, 0);
    sim.drain();
    sim.advance(500ms);
    EXPECT_EQ(sim.core->outFrame(), 6 * R);
    sim.core->setTransition(TrackTransition::fade(1.0), AudioItemToken{"a"});
    sim.drain();
    // The planned crossfade is flushed from its first frame and mixed again, 1 s long.
    ASSERT_EQ(sim.sink().flushes().size(), 1u);
    EXPECT_EQ(sim.sink().flushes()[0], 2 * R);
    sim.advance(8s);
    EXPECT_EQ(sim.core->outFrame(), 7 * R);
    EXPECT_EQ(heardAt(sim.sink(), 3 * R - 1).first, 0.5f);
    EXPECT_NEAR(heardAt(sim.sink(), 3 * R + R / 2).first, 0.5f * std::sqrt(2.0f), 1e-3f);
}

TEST(EngineCoreTest, aGaplessJoinAlreadyMixedBecomesTheNewCrossfade)
{
    // The join was mixed gapless 45 s ahead; a fade set afterwards still applies to it.
    EngineSimulation sim(R);
    sim.decks.scripts["a"] = {.frames = 4 * R, .level = 0.5f, .constant = true};
    sim.decks.scripts["b"] = {.frames = 4 * R, .level = 0.5f, .constant = true};
    sim.core->load({scriptedItem("a"), scriptedItem("b")}, 0, true, 0);
    sim.drain();
    sim.advance(500ms);
    EXPECT_EQ(sim.core->outFrame(), 8 * R);
    sim.core->setTransition(TrackTransition::fade(1.0), AudioItemToken{"a"});
    sim.drain();
    ASSERT_EQ(sim.sink().flushes().size(), 1u);
    EXPECT_EQ(sim.sink().flushes()[0], 3 * R); // a's last second is mixed again
    sim.advance(8s);
    EXPECT_EQ(sim.core->outFrame(), 7 * R);
    EXPECT_EQ(heardAt(sim.sink(), 3 * R - 1).first, 0.5f);
    EXPECT_NEAR(heardAt(sim.sink(), 3 * R + R / 2).first, 0.5f * std::sqrt(2.0f), 1e-3f);
    EXPECT_EQ(sim.events(), (Strings{"started a", "ended a", "started b", "ended b"}));
}

TEST(EngineCoreTest, failuresAreReportedWhenThePlayheadReachesThem)
{
    EngineSimulation sim(R);
    const auto broken = std::make_exception_ptr(AudioReadError::malformed("broken"));
    sim.decks.scripts["a"] = {.frames = R, .level = 0.1f};
    sim.decks.scripts["b"] = {.frames = 0, .failure = broken};
    sim.decks.scripts["c"] = {.frames = 0, .failure = broken};
    sim.decks.scripts["d"] = {.frames = R, .level = 0.2f};
    sim.core->load({scriptedItem("a"), scriptedItem("b"), scriptedItem("c"), scriptedItem("d")}, 0, true, 0);
    sim.drain();
    EXPECT_EQ(sim.events(), (Strings{"started a"})); // nothing failed is reported ahead of time
    sim.advance(3s);
    EXPECT_EQ(sim.events(), (Strings{"started a", "ended a", "started d", "failed b", "failed c", "ended d"}));
    const int64_t failedB = sim.find("failed b");
    EXPECT_GE(sim.outputs[size_t(failedB)].playhead, R);
    // Classified: a read error is a decode failure.
    const auto &failed = std::get<EngineCoreOutput::Failed>(sim.outputs[size_t(failedB)].output.value);
    EXPECT_EQ(failed.failure, AudioFailure::decode());
    // Within the tick: ended, started, the due failures, then the position.
    EXPECT_EQ(sim.outputs[size_t(failedB) + 2].output.kind(), EngineCoreOutput::Kind::position);
}

TEST(EngineCoreTest, aStarvedClockStopsAtTheLastQueuedFrameAndResumesWithASecondQueued)
{
    EngineSimulation sim(R);
    sim.decks.scripts["a"] = {.frames = 10 * R, .knownLength = false, .deferred = true};
    sim.core->load({scriptedItem("a")}, 0, true, 0);
    sim.drain();
    EXPECT_EQ(sim.core->lastState(), AudioEngineState::waiting);
    sim.decks.write("a", R * 3 / 10, false); // 0.3 s: not enough right after a restart
    sim.drain();
    EXPECT_EQ(sim.core->lastState(), AudioEngineState::waiting);
    sim.decks.write("a", R / 10, false); // 0.4 s
    sim.drain();
    EXPECT_EQ(sim.core->lastState(), AudioEngineState::playing);

    sim.advance(1s);
    EXPECT_EQ(sim.core->lastState(), AudioEngineState::waiting);
    EXPECT_EQ(sim.sink().currentFrame(), R * 4 / 10); // stopped exactly at the end of the queued audio
    EXPECT_EQ(sim.sink().rate(), 0.0);
    sim.decks.write("a", R / 2, false); // half a second: resuming needs a whole one now
    sim.drain();
    EXPECT_EQ(sim.core->lastState(), AudioEngineState::waiting);
    sim.core->pause(); // pausing while waiting
    EXPECT_EQ(sim.core->lastState(), AudioEngineState::paused);
    sim.core->play();
    sim.decks.write("a", R / 2, false);
    sim.drain();
    EXPECT_EQ(sim.core->lastState(), AudioEngineState::playing);
    sim.advance(500ms);
    EXPECT_EQ(sim.events(), (Strings{"started a"}));
}

TEST(EngineCoreTest, anItemRemovedWhileTheClockWaitsForItIsNeverHeard)
{
    // a plays out while b's bytes are held: the clock stops at a's last frame. Some of b arrives and is
    // mixed, not enough to resume; then b leaves the queue (dropped, or replaced by c). With the clock
    // standing still nothing is about to be heard, so none of b's frames may reach the listener and b is
    // never reported; c, when it takes b's place, is heard from its first frame and started once.
    struct Case {
        const char *name;
        int64_t mixedOfB;         // b's frames mixed before it leaves
        bool replacedByC;         // c takes b's place
        bool pausedByTheListener; // the clock stands still for a pause, not for want of audio
    };
    const Case cases[] = {
        {"b dropped after less than the head-room of it was mixed", R / 20, false, false},
        {"b dropped after more than the head-room of it was mixed", R / 2, false, false},
        {"b replaced by c after some of it was mixed", R / 2, true, false},
        {"b dropped while paused at a's end", R / 2, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EngineSimulation sim(R);
        sim.decks.scripts["a"] = {.frames = R, .level = 0.1f};
        sim.decks.scripts["b"] = {.frames = 2 * R, .level = 0.2f, .deferred = true};
        sim.decks.scripts["c"] = {.frames = R, .level = 0.3f};
        sim.core->load({scriptedItem("a"), scriptedItem("b")}, 0, true, 0);
        sim.drain();
        sim.advance(2s);
        ASSERT_EQ(sim.sink().currentFrame(), R);
        ASSERT_EQ(sim.core->lastState(), AudioEngineState::waiting);
        if (c.pausedByTheListener)
            sim.core->pause();
        sim.decks.write("b", c.mixedOfB, false);
        sim.drain();
        ASSERT_EQ(sim.core->outFrame(), R + c.mixedOfB);
        ASSERT_EQ(sim.sink().currentFrame(), R) << "too little of b to resume";

        std::vector<AudioItem> upcoming;
        if (c.replacedByC)
            upcoming.push_back(scriptedItem("c"));
        sim.core->replaceUpcoming(upcoming, TrackTransition::gapless());
        sim.drain();
        if (c.pausedByTheListener)
            sim.core->play();
        sim.drain();
        sim.advance(3s);

        const int64_t total = c.replacedByC ? 2 * R : R;
        const int64_t heard = int64_t(sim.sink().heard().size()) / 2;
        EXPECT_EQ(heard, total);
        for (int64_t f = 0; f < std::min(heard, total); ++f) {
            const bool inA = f < R;
            const auto [left, right] = heardAt(sim.sink(), f);
            ASSERT_EQ(left, inA ? 0.1f : 0.3f) << "frame " << f;
            ASSERT_FLOAT_EQ(right, float(inA ? f : f - R) * frameStep) << "frame " << f;
        }
        const Strings expected =
            c.replacedByC ? Strings{"started a", "ended a", "started c", "ended c"} : Strings{"started a", "ended a"};
        EXPECT_EQ(sim.events(), expected);
        EXPECT_TRUE(sim.core->queueOver());
    }
}

TEST(EngineCoreTest, aQueueThatRunsDryExactlyAtItsEndStillEnds)
{
    // The last deck has written all its audio but not yet said it is finished when the clock reaches
    // the end of that audio: the clock stops there, and the end must still be reported once the deck
    // finishes, although no running clock will tick again.
    EngineSimulation sim(R);
    sim.decks.scripts["a"] = {.frames = R, .knownLength = false, .deferred = true};
    sim.core->load({scriptedItem("a")}, 0, true, 0);
    sim.drain();
    sim.decks.write("a", R, false);
    sim.drain();
    EXPECT_EQ(sim.core->lastState(), AudioEngineState::playing);
    sim.advance(2s);
    EXPECT_EQ(sim.core->lastState(), AudioEngineState::waiting);
    EXPECT_EQ(sim.events(), (Strings{"started a"}));

    sim.decks.write("a", -1, true); // nothing more: the deck finishes
    sim.drain();
    EXPECT_EQ(sim.events(), (Strings{"started a", "ended a"}));
    EXPECT_NE(sim.core->lastState(), AudioEngineState::waiting);
    sim.core->play(); // the queue is over: play does not start waiting again
    sim.drain();
    EXPECT_NE(sim.core->lastState(), AudioEngineState::waiting);
}

TEST(EngineCoreTest, aReportedFailureIsNotReportedAgainAfterARemixButAgainAfterAJumpToIt)
{
    EngineSimulation sim(R);
    sim.decks.scripts["a"] = {.frames = R};
    sim.decks.scripts["b"] = {.frames = 0, .failure = std::make_exception_ptr(AudioReadError::malformed("broken"))};
    sim.decks.scripts["c"] = {.frames = 4 * R};
    sim.core->load({scriptedItem("a"), scriptedItem("b"), scriptedItem("c")}, 0, true, 0);
    sim.drain();
    sim.advance(1500ms);
    EXPECT_EQ(sim.events(), (Strings{"started a", "ended a", "started c", "failed b"}));
    sim.core->setGain(-3.0, AudioItemToken{"c"}); // remixes c, meets nothing of b again
    sim.drain();
    sim.advance(500ms);
    EXPECT_EQ(sim.events().size(), 4u);
    sim.core->jump(AudioItemToken{"b"});
    sim.drain();
    sim.advance(500ms);
    // b fails again and c, audible before the jump, plays on from its start (no item change to report).
    EXPECT_EQ(sim.events(), (Strings{"started a", "ended a", "started c", "failed b", "failed b"}));
}

TEST(EngineCoreTest, aQueueThatOnlyFailsStopsWantingPlayback)
{
    EngineSimulation sim(R);
    sim.decks.scripts["a"] = {.frames = 0, .failure = std::make_exception_ptr(std::runtime_error("gone"))};
    sim.decks.scripts["b"] = {.frames = 0, .failure = std::make_exception_ptr(AudioReadError::malformed("broken"))};
    sim.core->load({scriptedItem("a"), scriptedItem("b")}, 0, true, 0);
    sim.drain();
    EXPECT_TRUE(sim.core->queueOver());
    EXPECT_FALSE(sim.core->wantsPlay());
    EXPECT_EQ(sim.events(), (Strings{"failed a", "failed b"}));
    const auto &failed = std::get<EngineCoreOutput::Failed>(sim.outputs[size_t(sim.find("failed a"))].output.value);
    EXPECT_EQ(failed.failure, AudioFailure::source());
    EXPECT_EQ(sim.core->lastState(), AudioEngineState::paused);
}

TEST(EngineCoreTest, loadClampsItsStartAndAnEmptyQueueWaitsOnlyWhenPlayIsWanted)
{
    struct Case {
        int64_t startIndex;
        double seconds;
        std::string started;
        int64_t firstRight; // the right sample of the first frame heard, in frames
    };
    for (const Case &c : {Case{5, 0, "b", 0}, Case{-3, 0, "a", 0}, Case{0, -2.0, "a", 0}, Case{1, 0.5, "b", R / 2}}) {
        EngineSimulation sim(R);
        sim.decks.scripts["a"] = {.frames = 2 * R};
        sim.decks.scripts["b"] = {.frames = 2 * R};
        sim.core->load({scriptedItem("a"), scriptedItem("b")}, c.startIndex, true, c.seconds);
        sim.drain();
        sim.advance(100ms);
        ASSERT_FALSE(sim.events().empty());
        EXPECT_EQ(sim.events().front(), "started " + c.started);
        EXPECT_FLOAT_EQ(sim.sink().heard()[1], float(c.firstRight) * frameStep);
    }
    for (const bool play : {true, false}) {
        EngineSimulation sim(R);
        sim.core->load({}, 0, play, 0);
        sim.drain();
        EXPECT_EQ(sim.core->lastState(), play ? AudioEngineState::waiting : AudioEngineState::paused);
    }
}

TEST(EngineCoreTest, seekKeepsTheItemQuietAndJumpReportsNoEndedForTheItemLeft)
{
    EngineSimulation sim(R);
    sim.decks.scripts["a"] = {.frames = 4 * R};
    sim.decks.scripts["b"] = {.frames = 4 * R};
    sim.core->load({scriptedItem("a"), scriptedItem("b")}, 0, true, 0);
    sim.drain();
    sim.advance(500ms);
    sim.core->seek(3.0);
    sim.drain();
    sim.advance(300ms);
    EXPECT_EQ(sim.events(), (Strings{"started a"}));
    EXPECT_TRUE(sim.core->wantsPlay());
    sim.core->jump(AudioItemToken{"b"});
    sim.drain();
    sim.advance(300ms);
    EXPECT_EQ(sim.events(), (Strings{"started a", "started b"}));
    sim.core->jump(AudioItemToken{"missing"}); // not queued: nothing
    sim.drain();
    EXPECT_EQ(sim.core->items().size(), 2u);
}

TEST(EngineCoreTest, aRateChangeRebuildsTheOutputAndKeepsTheListeningPosition)
{
    EngineSimulation sim(R);
    sim.decks.scripts["a"] = {.frames = 10 * R};
    sim.core->load({scriptedItem("a")}, 0, true, 0);
    sim.drain();
    sim.advance(1s);
    const int64_t heardFrames = sim.sink().currentFrame();

    for (const double ignored : {0.0, -1.0, std::nan("")})
        sim.core->applyOutputRate(ignored);
    sim.core->applyOutputRate(double(R)); // the same rate
    EXPECT_EQ(sim.sinks.size(), 1u);

    sim.core->applyOutputRate(2.0 * R);
    sim.drain();
    ASSERT_EQ(sim.sinks.size(), 2u);
    EXPECT_EQ(sim.sink().sampleRate(), 2 * R);
    EXPECT_NE(sim.find("outputRate " + std::to_string(2 * R)), -1);
    sim.advance(500ms);
    // The new output starts where the listener was, rescaled (the scripted decks count frames at the
    // session rate they are given).
    EXPECT_NEAR(sim.sink().heard()[1] / frameStep, double(2 * heardFrames), 2.0);
    EXPECT_EQ(sim.events(), (Strings{"started a"})); // no item change
}

TEST(EngineCoreTest, aFailedRendererIsReplacedAndPlaybackGoesOnFromTheListeningPosition)
{
    EngineSimulation sim(R);
    sim.decks.scripts["a"] = {.frames = 10 * R};
    sim.core->load({scriptedItem("a")}, 0, true, 0);
    sim.drain();
    sim.advance(2s);
    const int64_t heardFrames = sim.sink().currentFrame();
    sim.sink().fail();
    sim.drain();
    ASSERT_EQ(sim.sinks.size(), 2u);
    EXPECT_EQ(sim.sink().sampleRate(), R);
    sim.advance(500ms);
    EXPECT_EQ(sim.core->lastState(), AudioEngineState::playing);
    EXPECT_NEAR(sim.sink().heard()[1] / frameStep, double(heardFrames), 1.0);
    EXPECT_EQ(sim.events(), (Strings{"started a"}));
}

TEST(EngineCoreTest, outputDeviceEventsPauseResumeAndRebuild)
{
    EngineSimulation sim(R);
    sim.decks.scripts["a"] = {.frames = 20 * R};
    sim.core->load({scriptedItem("a")}, 0, true, 0);
    sim.drain();
    sim.advance(500ms);
    EXPECT_EQ(sim.core->lastState(), AudioEngineState::playing);

    // An interruption resumes only when it says so and playback was wanted when it began.
    sim.core->handleSessionEvent(AudioSessionEvent::interruptionBegan());
    EXPECT_EQ(sim.core->lastState(), AudioEngineState::paused);
    sim.core->handleSessionEvent(AudioSessionEvent::interruptionEnded(true));
    EXPECT_TRUE(sim.core->wantsPlay());
    sim.core->handleSessionEvent(AudioSessionEvent::interruptionBegan());
    sim.core->handleSessionEvent(AudioSessionEvent::interruptionEnded(false));
    EXPECT_FALSE(sim.core->wantsPlay());
    sim.core->handleSessionEvent(AudioSessionEvent::interruptionBegan()); // not playing when it began
    sim.core->handleSessionEvent(AudioSessionEvent::interruptionEnded(true));
    EXPECT_FALSE(sim.core->wantsPlay());

    // A lost route stops playback until the next play.
    sim.core->play();
    sim.core->handleSessionEvent(AudioSessionEvent::routeLost());
    EXPECT_FALSE(sim.core->wantsPlay());
    EXPECT_EQ(sim.core->lastState(), AudioEngineState::paused);

    // Rates: unusable readings are ignored; absurd ones become 44100, very high ones 192000.
    struct Case {
        double reading;
        int64_t rate;
    };
    for (const Case &c : {Case{0, R}, Case{-5, R}, Case{std::nan(""), R}, Case{20'000'000, 44100}, Case{300000, 192000},
                          Case{192000.4, 192000}}) {
        const size_t sinks = sim.sinks.size();
        const int64_t before = sim.core->sampleRate();
        sim.core->handleSessionEvent(AudioSessionEvent::outputRate(c.reading));
        sim.drain();
        EXPECT_EQ(sim.core->sampleRate(), c.rate) << c.reading;
        EXPECT_EQ(sim.sinks.size(), sinks + (c.rate != before ? 1 : 0)) << c.reading; // rebuilt only on a change
        EXPECT_EQ(sim.sink().sampleRate(), c.rate);
    }
    // A media-services reset rebuilds the output at the same rate.
    const size_t sinks = sim.sinks.size();
    sim.core->handleSessionEvent(AudioSessionEvent::mediaServicesReset());
    sim.drain();
    EXPECT_EQ(sim.sinks.size(), sinks + 1);
    EXPECT_EQ(sim.sink().sampleRate(), 192000);
}

TEST(EngineCoreTest, replaceUpcomingKeepsQueuedSourcesAndClosesDroppedOnes)
{
    EngineSimulation sim(R);
    sim.decks.scripts["a"] = {.frames = 4 * R};
    sim.decks.scripts["b"] = {.frames = 4 * R};
    sim.decks.scripts["c"] = {.frames = 4 * R};
    const AudioItem a = scriptedItem("a"), b = scriptedItem("b");
    sim.core->load({a, b}, 0, true, 0);
    sim.drain();
    sim.advance(500ms);
    const size_t flushes = sim.sink().flushes().size();

    // The same upcoming list with new source objects: nothing audible changes, the queued source stays.
    sim.core->replaceUpcoming({scriptedItem("b")}, TrackTransition::gapless());
    sim.drain();
    EXPECT_EQ(sim.sink().flushes().size(), flushes);
    EXPECT_EQ(sim.core->items()[1].source, b.source);

    // b replaced by c: b's source is closed and c is mixed after a.
    sim.core->replaceUpcoming({scriptedItem("c")}, TrackTransition::gapless());
    sim.drain();
    ASSERT_EQ(sim.closed.size(), 1u);
    EXPECT_EQ(sim.closed[0], b.source);
    sim.advance(5s);
    EXPECT_EQ(sim.events(), (Strings{"started a", "ended a", "started c"}));

    // The current item's source is never swapped.
    EXPECT_FALSE(sim.core->swapSource(std::make_shared<ScriptSource>(), AudioItemToken{"c"}));
}

// The owner names the upcoming items from the item it last saw start, which lags behind the engine
// when the output runs faster than real time: the items the engine has reached are not queued again.
TEST(EngineCoreTest, upcomingItemsNamedFromAnItemLeftBehindAreNotQueuedAgain)
{
    EngineSimulation sim(R);
    for (const char *name : {"a", "b", "c", "d"})
        sim.decks.scripts[name] = {.frames = R};
    sim.core->load({scriptedItem("a"), scriptedItem("b"), scriptedItem("c")}, 0, true, 0);
    sim.drain();
    sim.advance(2500ms); // c is audible
    EXPECT_EQ(sim.events(), (Strings{"started a", "ended a", "started b", "ended b", "started c"}));

    sim.core->replaceUpcoming({scriptedItem("b"), scriptedItem("c", TrackTransition::fade(0.5)), scriptedItem("d")},
                              TrackTransition::gapless());
    sim.drain();
    std::vector<std::string> queued;
    for (const AudioItem &item : sim.core->items())
        queued.push_back(item.token.rawValue);
    EXPECT_EQ(queued, (Strings{"a", "b", "c", "d"}));
    // The list's transition out of c is c's.
    EXPECT_EQ(sim.core->items()[2].transition, TrackTransition::fade(0.5));
    sim.advance(3s);
    EXPECT_EQ(sim.events(), (Strings{"started a", "ended a", "started b", "ended b", "started c", "ended c",
                                     "started d", "ended d"}));
}

// An engine that ran out of items while playing was wanted plays on with items handed after that (the
// owner handed them before it learnt of the end), as after a wait for audio; not once it was paused.
TEST(EngineCoreTest, itemsHandedAfterTheQueueRanOutPlayOnUnlessPausedMeanwhile)
{
    for (const bool pausedMeanwhile : {false, true}) {
        SCOPED_TRACE(pausedMeanwhile ? "paused meanwhile" : "playing");
        EngineSimulation sim(R);
        sim.decks.scripts["a"] = {.frames = R, .level = 0.1f};
        sim.decks.scripts["b"] = {.frames = R, .level = 0.2f};
        sim.core->load({scriptedItem("a")}, 0, true, 0);
        sim.drain();
        sim.advance(2s);
        EXPECT_EQ(sim.events(), (Strings{"started a", "ended a"}));
        EXPECT_TRUE(sim.core->queueOver());
        if (pausedMeanwhile)
            sim.core->pause();

        sim.core->replaceUpcoming({scriptedItem("b")}, TrackTransition::gapless());
        sim.drain();
        sim.advance(2s);
        if (pausedMeanwhile) {
            EXPECT_EQ(sim.events(), (Strings{"started a", "ended a"}));
            EXPECT_FALSE(sim.core->wantsPlay());
            continue;
        }
        // b follows a's last frame, and a's end is not told twice.
        EXPECT_EQ(sim.events(), (Strings{"started a", "ended a", "started b", "ended b"}));
        const VirtualClockSink &sink = sim.sink();
        ASSERT_GE(int64_t(sink.heard().size()), 2 * 2 * R);
        EXPECT_EQ(heardAt(sink, R - 1).first, 0.1f);
        EXPECT_EQ(heardAt(sink, R).first, 0.2f);
        EXPECT_TRUE(sim.core->queueOver());
    }
}

// An item no longer than its fade into the next lies wholly inside that crossfade; it was heard all
// the same, and is reported started and ended between the item before it and the next one.
TEST(EngineCoreTest, anItemWhollyInsideItsCrossfadeIsReportedToo)
{
    EngineSimulation sim(R);
    sim.decks.scripts["a"] = {.frames = R};
    sim.decks.scripts["b"] = {.frames = R};
    sim.decks.scripts["c"] = {.frames = 3 * R};
    sim.core->load({scriptedItem("a"), scriptedItem("b", TrackTransition::fade(1.0)), scriptedItem("c")}, 0, true, 0);
    sim.drain();
    sim.advance(5s);
    EXPECT_EQ(sim.events(), (Strings{"started a", "ended a", "started b", "ended b", "started c", "ended c"}));
}

TEST(EngineCoreTest, swapSourceReplacesOnlyALaterItemWhoseDeckHasNotStarted)
{
    EngineSimulation sim(R);
    sim.decks.scripts["a"] = {.frames = 30 * R};
    sim.decks.scripts["b"] = {.frames = 30 * R};
    sim.decks.scripts["c"] = {.frames = 30 * R};
    const AudioItem a = scriptedItem("a"), b = scriptedItem("b"), c = scriptedItem("c");
    sim.core->load({a, b, c}, 0, true, 0);
    sim.drain();
    sim.advance(500ms);
    // b's deck started long ago (the mix runs 45 s ahead); c's has not.
    EXPECT_EQ(sim.decks.startCount("b"), 1);
    EXPECT_EQ(sim.decks.startCount("c"), 0);
    EXPECT_FALSE(sim.core->swapSource(std::make_shared<ScriptSource>(), AudioItemToken{"b"}));
    EXPECT_FALSE(sim.core->swapSource(std::make_shared<ScriptSource>(), AudioItemToken{"a"}));
    EXPECT_FALSE(sim.core->swapSource(std::make_shared<ScriptSource>(), AudioItemToken{"x"}));
    EXPECT_TRUE(sim.closed.empty());
    const auto replacement = std::make_shared<ScriptSource>();
    EXPECT_TRUE(sim.core->swapSource(replacement, AudioItemToken{"c"}));
    EXPECT_EQ(sim.core->items()[2].source, replacement);
    ASSERT_EQ(sim.closed.size(), 1u);
    EXPECT_EQ(sim.closed[0], c.source);
}

TEST(EngineCoreTest, loadClosesEverySourceItNoLongerHolds)
{
    EngineSimulation sim(R);
    sim.decks.scripts["a"] = {.frames = R};
    sim.decks.scripts["b"] = {.frames = R};
    const AudioItem a = scriptedItem("a"), b = scriptedItem("b");
    sim.core->load({a, b}, 0, false, 0);
    // The same token with the same source object keeps it; a dropped token and a token that comes back
    // with another source object have theirs closed.
    const AudioItem newB = scriptedItem("b");
    sim.core->load({a, newB}, 0, false, 0);
    ASSERT_EQ(sim.closed.size(), 1u);
    EXPECT_EQ(sim.closed[0], b.source);
    sim.core->load({newB}, 0, false, 0);
    ASSERT_EQ(sim.closed.size(), 2u);
    EXPECT_EQ(sim.closed[1], a.source);
}

TEST(EngineCoreTest, stopEmptiesTheQueueAndSilencesTheOutput)
{
    EngineSimulation sim(R);
    sim.decks.scripts["a"] = {.frames = 4 * R};
    const AudioItem a = scriptedItem("a");
    sim.core->load({a}, 0, true, 0);
    sim.drain();
    sim.advance(500ms);
    sim.core->stop();
    sim.drain();
    EXPECT_TRUE(sim.core->items().empty());
    EXPECT_EQ(sim.sink().queuedFrames(), 0);
    EXPECT_EQ(sim.sink().rate(), 0.0);
    EXPECT_EQ(sim.core->lastState(), AudioEngineState::paused);
    ASSERT_EQ(sim.closed.size(), 1u);
    EXPECT_EQ(sim.closed[0], a.source);
}

} // namespace
} // namespace ostrel::test

namespace ostrel::test {
namespace {

TEST(EngineCoreTest, everyItemTheClockCrossedBetweenTwoTicksIsReportedInQueueOrder)
{
    // A 40 ms item lies wholly between two ticks (0.25 s apart, at 1.0 s and 1.25 s here); so does a
    // short last item.
    struct Case {
        const char *name;
        std::vector<std::pair<std::string, int64_t>> items; // token, frames
        Strings events;
    };
    const std::vector<Case> cases = {
        {"a short item between two others",
         {{"a", R + R / 10}, {"b", R / 25}, {"c", R}},
         {"started a", "ended a", "started b", "ended b", "started c", "ended c"}},
        {"two short items in a row",
         {{"a", R + R / 10}, {"b", R / 25}, {"c", R / 25}, {"d", R}},
         {"started a", "ended a", "started b", "ended b", "started c", "ended c", "started d", "ended d"}},
        {"a short last item", {{"a", R + R / 10}, {"b", R / 25}}, {"started a", "ended a", "started b", "ended b"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EngineSimulation sim(R);
        std::vector<AudioItem> items;
        for (const auto &[token, frames] : c.items) {
            sim.decks.scripts[token] = {.frames = frames};
            items.push_back(scriptedItem(token));
        }
        sim.core->load(std::move(items), 0, true, 0);
        sim.drain();
        sim.advance(4s);
        EXPECT_EQ(sim.events(), c.events);
        // The changes one tick finds are sent together.
        const int64_t endedA = sim.find("ended a");
        ASSERT_GE(endedA, 0);
        EXPECT_EQ(sim.find("started b"), endedA + 1);
        EXPECT_EQ(sim.find("ended b"), endedA + 2);
        EXPECT_TRUE(sim.core->queueOver());
    }
}

// The queue runs dry at the end of a short item heard whole between two ticks: the engine stands on
// that item, so an item handed after it (named from it, the item last seen to start, or from the item
// before it) follows it and plays, and the short item stays queued.
TEST(EngineCoreTest, anItemHandedAfterAShortLastItemHeardBetweenTwoTicksFollowsIt)
{
    struct Case {
        const char *name;
        std::vector<const char *> upcoming; // handed after the queue ran out
    };
    const Case cases[] = {
        {"named from the short item", {"c"}},
        {"named from the item before it", {"b", "c"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EngineSimulation sim(R);
        sim.decks.scripts["a"] = {.frames = R + R / 10, .level = 0.1f};
        sim.decks.scripts["b"] = {.frames = R / 25, .level = 0.2f};
        sim.decks.scripts["c"] = {.frames = R, .level = 0.3f};
        sim.core->load({scriptedItem("a"), scriptedItem("b")}, 0, true, 0);
        sim.drain();
        sim.advance(2s);
        ASSERT_EQ(sim.events(), (Strings{"started a", "ended a", "started b", "ended b"}));
        ASSERT_TRUE(sim.core->queueOver());

        std::vector<AudioItem> upcoming;
        for (const char *token : c.upcoming)
            upcoming.push_back(scriptedItem(token));
        sim.core->replaceUpcoming(upcoming, TrackTransition::gapless());
        sim.drain();
        std::vector<std::string> queued;
        for (const AudioItem &item : sim.core->items())
            queued.push_back(item.token.rawValue);
        EXPECT_EQ(queued, (Strings{"a", "b", "c"}));
        sim.advance(2s);

        EXPECT_EQ(sim.events(), (Strings{"started a", "ended a", "started b", "ended b", "started c", "ended c"}));
        // c is heard whole right after b's last frame.
        const int64_t bEnd = R + R / 10 + R / 25;
        ASSERT_EQ(int64_t(sim.sink().heard().size()) / 2, bEnd + R);
        EXPECT_EQ(heardAt(sim.sink(), bEnd - 1).first, 0.2f);
        for (int64_t f = bEnd; f < bEnd + R; ++f) {
            const auto [left, right] = heardAt(sim.sink(), f);
            ASSERT_EQ(left, 0.3f) << "frame " << f;
            ASSERT_FLOAT_EQ(right, float(f - bEnd) * frameStep) << "frame " << f;
        }
        EXPECT_TRUE(sim.core->queueOver());
    }
}

// The clock stops at the end of a short item heard whole between two ticks because the next item's
// audio has not come yet: the engine stands on the short item, so the upcoming items handed then,
// named from it, keep it queued, and the next item follows it once its audio comes.
TEST(EngineCoreTest, upcomingItemsHandedWhileTheClockWaitsAfterAShortItemKeepIt)
{
    EngineSimulation sim(R);
    sim.decks.scripts["a"] = {.frames = R + R / 10, .level = 0.1f};
    sim.decks.scripts["b"] = {.frames = R / 25, .level = 0.2f};
    sim.decks.scripts["c"] = {.frames = R, .level = 0.3f, .deferred = true};
    sim.core->load({scriptedItem("a"), scriptedItem("b"), scriptedItem("c")}, 0, true, 0);
    sim.drain();
    sim.advance(2s);
    const int64_t bEnd = R + R / 10 + R / 25;
    ASSERT_EQ(sim.core->lastState(), AudioEngineState::waiting);
    ASSERT_EQ(sim.sink().currentFrame(), bEnd);
    ASSERT_NE(sim.find("started b"), -1);

    sim.core->replaceUpcoming({scriptedItem("c")}, TrackTransition::gapless());
    sim.drain();
    std::vector<std::string> queued;
    for (const AudioItem &item : sim.core->items())
        queued.push_back(item.token.rawValue);
    EXPECT_EQ(queued, (Strings{"a", "b", "c"}));

    sim.decks.write("c");
    sim.drain();
    sim.advance(3s);
    EXPECT_EQ(sim.events(), (Strings{"started a", "ended a", "started b", "ended b", "started c", "ended c"}));
    ASSERT_EQ(int64_t(sim.sink().heard().size()) / 2, bEnd + R);
    EXPECT_EQ(heardAt(sim.sink(), bEnd - 1).first, 0.2f);
    EXPECT_EQ(heardAt(sim.sink(), bEnd).first, 0.3f);
    EXPECT_TRUE(sim.core->queueOver());
}

TEST(EngineCoreTest, anOutputThatCannotOpenTellsTheOwnerWhy)
{
    std::vector<EngineCoreOutput> outputs;
    EngineCore::Config config;
    config.output = [&outputs](EngineCoreOutput output) { outputs.push_back(std::move(output)); };
    config.makeRenderer = [](int64_t) -> std::unique_ptr<OutputRenderer> {
        throw std::runtime_error("cannot open /no/such/dir/x.wav: No such file or directory");
    };
    config.initialRate = double(R);
    EngineCore core(std::move(config));
    core.setUp();
    core.load({}, 0, true, 0);
    std::vector<std::string> failures;
    for (const EngineCoreOutput &output : outputs) {
        if (const auto *failed = std::get_if<EngineCoreOutput::OutputFailed>(&output.value))
            failures.push_back(failed->reason);
    }
    EXPECT_EQ(failures, (Strings{"the output cannot be opened: cannot open /no/such/dir/x.wav: No such file or "
                                 "directory"}));
    EXPECT_EQ(core.renderer(), nullptr);
}

} // namespace
} // namespace ostrel::test
