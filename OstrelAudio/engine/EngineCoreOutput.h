#pragma once
// EngineCoreOutput: the engine core's only way to talk to the facade, in the order the core produced
// them: state, position (audible token and seconds), started, ended, failed, diagnostic, outputRate.
#include "OstrelAudio/engine/AudioEngineEvent.h"
#include "OstrelAudio/engine/AudioFailure.h"
#include "OstrelAudio/engine/AudioItemDiagnostic.h"
#include "OstrelAudio/engine/AudioItemToken.h"

#include <optional>
#include <variant>

namespace ostrel {

struct EngineCoreOutput {
    struct State {
        AudioEngineState state = AudioEngineState::paused;
    };
    struct Position {
        std::optional<AudioItemToken> token;
        double seconds = 0;
    };
    struct Started {
        AudioItemToken token;
    };
    struct Ended {
        AudioItemToken token;
    };
    struct Failed {
        AudioItemToken token;
        AudioFailure failure;
    };
    struct Diagnostic {
        AudioItemToken token;
        AudioItemDiagnostic diagnostic;
    };
    struct OutputRate {
        double rate = 0;
    };
    enum class Kind { state, position, started, ended, failed, diagnostic, outputRate };

    std::variant<State, Position, Started, Ended, Failed, Diagnostic, OutputRate> value;

    Kind kind() const { return Kind(value.index()); }
};

} // namespace ostrel
