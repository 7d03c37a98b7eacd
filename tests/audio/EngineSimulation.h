#pragma once
// EngineSimulation: an EngineCore on the test's own thread over virtual-clock sinks and scripted decks,
// so a test moves time itself and every output is deterministic. Each output is recorded with the
// playhead at which it was sent.
#include "ScriptedDecks.h"

#include "OstrelAudio/engine/EngineCore.h"
#include "OstrelAudio/output/VirtualClockSink.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace ostrel::test {

struct RecordedOutput {
    EngineCoreOutput output;
    int64_t playhead = 0;
};

class EngineSimulation {
public:
    explicit EngineSimulation(double rate = 8000);
    ~EngineSimulation();

    ScriptedDecks decks;
    std::vector<RecordedOutput> outputs;
    // Every renderer made, oldest first; only the last (current) one is alive after a rebuild.
    std::vector<VirtualClockSink *> sinks;
    std::vector<std::shared_ptr<AudioSource>> closed;
    std::unique_ptr<EngineCore> core;

    VirtualClockSink &sink() { return *sinks.back(); }
    // Delivers everything posted (renderer callbacks, pumps).
    void drain();
    // Moves the virtual clock in 10 ms steps, delivering callbacks after each.
    void advance(std::chrono::milliseconds duration);

    // The item events in order, as "started a", "ended a", "failed b".
    std::vector<std::string> events() const;
    // Everything sent but positions and diagnostics, in order, as "state playing", "started a", ...
    std::vector<std::string> story() const;
    // Index in outputs of the first output matching the text (as story() writes it), or -1.
    int64_t find(const std::string &text) const;
    static std::string describe(const EngineCoreOutput &output);
};

} // namespace ostrel::test
