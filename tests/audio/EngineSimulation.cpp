/*
 * Runs an EngineCore on the calling thread and records what it sends. The constructor hands the
 * core callbacks that fill outputs, sinks and closed, then sets it up and delivers the first
 * events. After that a test moves time with advance, which steps the current sink and drains the
 * event queue after each step. events, story and find read the recording through describe, so
 * tests compare plain text.
 */
#include "EngineSimulation.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace ostrel::test {

EngineSimulation::EngineSimulation(double rate)
{
    EngineCore::Config config;
    // The playhead is read while the core is sending, because it may have moved by the time a test
    // looks. An output sent before any renderer was made gets 0.
    config.output = [this](EngineCoreOutput output) {
        const int64_t playhead = sinks.empty() ? 0 : sinks.back()->currentFrame();
        outputs.push_back({std::move(output), playhead});
    };
    config.makeRenderer = [this](int64_t sampleRate) -> std::unique_ptr<OutputRenderer> {
        auto sink = std::make_unique<VirtualClockSink>(int(sampleRate), VirtualClockSink::Options{.record = true});
        // The core takes ownership of the sink, so a bare pointer is kept here before the
        // unique_ptr is handed over.
        sinks.push_back(sink.get());
        return sink;
    };
    config.startDeck = decks.starter();
    // The source is not closed, only kept, so a test can see which ones the core gave up.
    config.closeSource = [this](std::shared_ptr<AudioSource> source) { closed.push_back(std::move(source)); };
    config.initialRate = rate;
    core = std::make_unique<EngineCore>(std::move(config));
    core->setUp();
    drain();
}

EngineSimulation::~EngineSimulation()
{
    // The core goes first, and the drain then delivers what is still posted while the recording
    // members exist.
    core.reset();
    drain();
}

void EngineSimulation::drain()
{
    // Handling one event may post another, so a single pass could leave a chain half delivered.
    // Twenty passes bound the work.
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

void EngineSimulation::advance(std::chrono::milliseconds duration)
{
    using namespace std::chrono_literals;
    // A duration that is no multiple of 10 ms is rounded up: 25 ms moves the clock by 30. sink()
    // is asked for at each step, since a drain may have brought a new renderer.
    for (auto done = 0ms; done < duration; done += 10ms) {
        sink().advance(10ms);
        drain();
    }
}

std::string EngineSimulation::describe(const EngineCoreOutput &output)
{
    return std::visit(
        [](const auto &value) -> std::string {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, EngineCoreOutput::State>) {
                switch (value.state) {
                case AudioEngineState::paused:
                    return "state paused";
                case AudioEngineState::playing:
                    return "state playing";
                case AudioEngineState::waiting:
                    return "state waiting";
                }
                return "state ?";
            } else if constexpr (std::is_same_v<T, EngineCoreOutput::Position>) {
                // A position without an item is written with "-" in place of the token.
                return "position " + (value.token ? value.token->rawValue : std::string("-"));
            } else if constexpr (std::is_same_v<T, EngineCoreOutput::Started>) {
                return "started " + value.token.rawValue;
            } else if constexpr (std::is_same_v<T, EngineCoreOutput::Ended>) {
                return "ended " + value.token.rawValue;
            } else if constexpr (std::is_same_v<T, EngineCoreOutput::Failed>) {
                return "failed " + value.token.rawValue;
            } else if constexpr (std::is_same_v<T, EngineCoreOutput::Diagnostic>) {
                return "diagnostic " + value.token.rawValue;
            } else if constexpr (std::is_same_v<T, EngineCoreOutput::OutputRate>) {
                // The rate loses its fraction, so 44100.0 reads "outputRate 44100".
                return "outputRate " + std::to_string(int64_t(value.rate));
            } else {
                return "outputFailed " + value.reason;
            }
        },
        output.value);
}

std::vector<std::string> EngineSimulation::events() const
{
    std::vector<std::string> result;
    for (const RecordedOutput &recorded : outputs) {
        const auto kind = recorded.output.kind();
        if (kind == EngineCoreOutput::Kind::started || kind == EngineCoreOutput::Kind::ended ||
            kind == EngineCoreOutput::Kind::failed)
            result.push_back(describe(recorded.output));
    }
    return result;
}

std::vector<std::string> EngineSimulation::story() const
{
    std::vector<std::string> result;
    for (const RecordedOutput &recorded : outputs) {
        const auto kind = recorded.output.kind();
        if (kind != EngineCoreOutput::Kind::position && kind != EngineCoreOutput::Kind::diagnostic)
            result.push_back(describe(recorded.output));
    }
    return result;
}

int64_t EngineSimulation::find(const std::string &text) const
{
    // Positions and diagnostics are searched and counted too, so the index fits outputs and not
    // the shorter list from story().
    for (size_t i = 0; i < outputs.size(); ++i) {
        if (describe(outputs[i].output) == text)
            return int64_t(i);
    }
    return -1;
}

} // namespace ostrel::test
