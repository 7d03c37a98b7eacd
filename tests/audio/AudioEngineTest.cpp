// The main-thread facade: volume steps, the event stream, the immediate effects of commands, and how
// core outputs become published values and events. The core runs on its own thread over a
// virtual-clock sink whose clock the test never moves.
#include "OstrelAudio/engine/AudioEngine.h"
#include "OstrelAudio/output/VirtualClockSink.h"
#include "OutputTestSupport.h"
#include "ScriptedDecks.h"

#include <QCoro/QCoroTask>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>

namespace ostrel::test {
namespace {

using namespace std::chrono_literals;

class AudioEngineTest : public ::testing::Test {
protected:
    // Where the renderer factory leaves a pointer to the sink it made. It is atomic because the
    // core works on another thread than the test, and shared so that the factory's copy stays
    // valid whatever is destroyed first. The sink itself belongs to the engine.
    std::shared_ptr<std::atomic<VirtualClockSink *>> sink = std::make_shared<std::atomic<VirtualClockSink *>>(nullptr);
    std::unique_ptr<AudioEngine> engine;

    void SetUp() override
    {
        AudioEngine::Options options;
        options.followOutputDevice = false;
        options.initialRate = 48000;
        options.makeRenderer = [sink = sink](int64_t rate) -> std::unique_ptr<OutputRenderer> {
            // The plain pointer is stored before ownership passes to the engine, so it may be used
            // only while the engine keeps this renderer.
            auto made = std::make_unique<VirtualClockSink>(int(rate));
            *sink = made.get();
            return made;
        };
        engine = std::make_unique<AudioEngine>(std::move(options));
    }
};

TEST_F(AudioEngineTest, theOutputRateArrivesFromTheCore)
{
    // The rate is not there as soon as the engine is constructed; the event loop has to run for
    // the core's report to be published.
    EXPECT_TRUE(runEventsUntil([&] { return engine->outputRate() == 48000.0; }, 5s));
}

TEST_F(AudioEngineTest, volumeEndsInsideZeroToOneAndTheCoreTakesTheFinalValue)
{
    // The sink is made some time after the constructor returns, and the loop below dereferences
    // the pointer.
    ASSERT_TRUE(runEventsUntil([&] { return sink->load() != nullptr; }, 5s));
    struct Case {
        double assigned;
        double stored;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Finite values are clamped, so 1.5 becomes 1.0 and -0.2 becomes 0.0. Values that are not
    // finite all become 1.0, even negative infinity, which a plain clamp would turn into silence;
    // they must be caught before clamping.
    for (const Case &c : {Case{0.3, 0.3}, Case{std::nan(""), 1.0}, Case{0.5, 0.5}, Case{inf, 1.0}, Case{1.5, 1.0},
                          Case{-0.2, 0.0}, Case{-inf, 1.0}}) {
        engine->setVolume(c.assigned);
        EXPECT_EQ(engine->volume(), c.stored) << c.assigned;
        // volume() changes at once, but the sink follows later through the core, so this one
        // waits. The sink holds a float, and 0.3 as a double would never equal it without the
        // cast.
        EXPECT_TRUE(runEventsUntil([&] { return sink->load()->volume() == float(c.stored); }, 5s)) << c.assigned;
    }
    QSignalSpy changed(engine.get(), &AudioEngine::volumeChanged);
    // The last case above left the volume at 1.0.
    engine->setVolume(1.0); // equal: nobody is told
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(AudioEngineTest, aSecondEventsCallEndsTheFirstStream)
{
    AudioEngine::EventStream first = engine->events();
    AudioEngine::EventStream second = engine->events();
    // Outputs are handed to apply directly, so these tests decide exactly what arrives and when,
    // without waiting for the core.
    engine->apply({EngineCoreOutput::Started{AudioItemToken{"a"}}});
    // An ended stream answers pop with no value, which is how its reader learns to stop. If the
    // first stream were still open, this would wait or receive the event.
    EXPECT_FALSE(QCoro::waitFor(first->pop()).has_value());
    const std::optional<AudioEngineEvent> event = QCoro::waitFor(second->pop());
    ASSERT_TRUE(event);
    EXPECT_EQ(*event, AudioEngineEvent::itemStarted(AudioItemToken{"a"}));
}

TEST_F(AudioEngineTest, coreOutputsBecomePublishedValuesAndEvents)
{
    // Before any events() call, events are lost but values are still published.
    engine->apply({EngineCoreOutput::Started{AudioItemToken{"lost"}}});
    // A position carries both the item and its seconds, so this one output sets the current token
    // as well.
    engine->apply({EngineCoreOutput::Position{AudioItemToken{"a"}, 2.5}});
    EXPECT_EQ(engine->currentToken(), AudioItemToken{"a"});
    EXPECT_EQ(engine->audibleSeconds(), 2.5);
    AudioEngine::EventStream events = engine->events();

    engine->apply({EngineCoreOutput::State{AudioEngineState::playing}});
    EXPECT_EQ(engine->state(), AudioEngineState::playing);
    engine->apply({EngineCoreOutput::Ended{AudioItemToken{"a"}}});
    engine->apply({EngineCoreOutput::Failed{AudioItemToken{"b"}, AudioFailure::decode()}});
    engine->apply({EngineCoreOutput::OutputFailed{"no sound server answers: Connection refused"}});
    // Events come out in the order they were applied. The first is the end of "a": neither the
    // lost start nor the state change is in the stream.
    EXPECT_EQ(events->tryPop(), AudioEngineEvent::itemEnded(AudioItemToken{"a"}));
    EXPECT_EQ(events->tryPop(), AudioEngineEvent::itemFailed(AudioItemToken{"b"}, AudioFailure::decode()));
    const std::optional<AudioEngineEvent> outputFailed = events->tryPop();
    EXPECT_EQ(outputFailed, AudioEngineEvent::outputFailed("no sound server answers: Connection refused"));
    EXPECT_EQ(outputFailed->token(), AudioItemToken{}) << "an output failure names no item";
    EXPECT_FALSE(events->tryPop());

    // A diagnostic always notifies, even when equal; a position equal to the last notifies nothing.
    QSignalSpy diagnostics(engine.get(), &AudioEngine::diagnosticsChanged);
    QSignalSpy seconds(engine.get(), &AudioEngine::audibleSecondsChanged);
    const AudioItemDiagnostic diagnostic{"flac", 44100, 2, 0, std::nullopt, 1000};
    engine->apply({EngineCoreOutput::Diagnostic{AudioItemToken{"a"}, diagnostic}});
    engine->apply({EngineCoreOutput::Diagnostic{AudioItemToken{"a"}, diagnostic}});
    EXPECT_EQ(diagnostics.count(), 2);
    // The seconds still stand at 2.5 from the first position, since the end of the item did not
    // clear them.
    engine->apply({EngineCoreOutput::Position{AudioItemToken{"a"}, 2.5}});
    EXPECT_EQ(seconds.count(), 0);
}

TEST_F(AudioEngineTest, loadSeekAndStopShowTheirValuesAtOnce)
{
    engine->apply({EngineCoreOutput::Position{AudioItemToken{"a"}, 2.5}});
    engine->apply({EngineCoreOutput::Diagnostic{AudioItemToken{"a"}, AudioItemDiagnostic{}}});
    // Loads an empty list with 7.0 as the start. No event loop runs before the checks, so load
    // itself must drop the old token and diagnostics and show the new seconds, without an answer
    // from the core.
    engine->load({}, 0, false, 7.0);
    EXPECT_FALSE(engine->currentToken());
    EXPECT_EQ(engine->audibleSeconds(), 7.0);
    EXPECT_TRUE(engine->diagnostics().empty());
    // A position with no token after the load leaves no current item and still sets the seconds.
    engine->apply({EngineCoreOutput::Position{std::nullopt, 1.0}});
    EXPECT_FALSE(engine->currentToken());
    EXPECT_EQ(engine->audibleSeconds(), 1.0);

    engine->seek(3.0);
    EXPECT_EQ(engine->audibleSeconds(), 3.0);
    // Gives stop a token, seconds and a diagnostic to clear; without them the checks below would
    // pass trivially.
    engine->apply({EngineCoreOutput::Position{AudioItemToken{"a"}, 4.0}});
    engine->apply({EngineCoreOutput::Diagnostic{AudioItemToken{"a"}, AudioItemDiagnostic{}}});
    engine->stop();
    EXPECT_FALSE(engine->currentToken());
    EXPECT_EQ(engine->audibleSeconds(), 0.0);
    EXPECT_TRUE(engine->diagnostics().empty());
}

TEST_F(AudioEngineTest, swapSourceAnswersFalseForATokenNotQueued)
{
    // The answer comes back as a task, so waitFor runs the event loop until it is there. Nothing
    // was loaded, so no token can match, and the task must still finish with false.
    EXPECT_FALSE(QCoro::waitFor(engine->swapSource(std::make_shared<ScriptSource>(), AudioItemToken{"none"})));
}

} // namespace
} // namespace ostrel::test
