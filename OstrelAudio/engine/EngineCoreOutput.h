#pragma once
// EngineCoreOutput: the engine core's only way to talk to the facade, in the order the core produced
// them: state, position (audible token and seconds), started, ended, failed, diagnostic, outputRate,
// outputFailed (the output cannot be opened or cannot reach its sound server; the reason in words).
#include "OstrelAudio/engine/AudioEngineEvent.h"
#include "OstrelAudio/engine/AudioFailure.h"
#include "OstrelAudio/engine/AudioItemDiagnostic.h"
#include "OstrelAudio/engine/AudioItemToken.h"

#include <optional>
#include <string>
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
    struct OutputFailed {
        std::string reason;
    };
    enum class Kind { state, position, started, ended, failed, diagnostic, outputRate, outputFailed };

    std::variant<State, Position, Started, Ended, Failed, Diagnostic, OutputRate, OutputFailed> value;

    Kind kind() const { return Kind(value.index()); }
};

} // namespace ostrel
