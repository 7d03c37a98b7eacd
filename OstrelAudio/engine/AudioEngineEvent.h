#pragma once
// What the audio engine reports back: its state and per-item events.
//
// AudioEngineState: paused (the caller does not want playback), playing, waiting (the caller wants
// playback but the clock is stopped because not enough mixed audio is queued ahead).
//
// AudioEngineEvent: itemStarted(token), itemEnded(token), itemFailed(token, failure), and
// outputFailed(reason): the output cannot be opened, or cannot reach the sound server for now (the
// engine keeps trying and plays once it can; the reason is in words, for people). Equal when the
// case, the token and the payload are equal.
#include "OstrelAudio/engine/AudioFailure.h"
#include "OstrelAudio/engine/AudioItemToken.h"

#include <string>
#include <variant>

namespace ostrel {

enum class AudioEngineState { paused, playing, waiting };

class AudioEngineEvent {
public:
    struct ItemStarted {
        AudioItemToken token;
        friend bool operator==(const ItemStarted &, const ItemStarted &) = default;
    };
    struct ItemEnded {
        AudioItemToken token;
        friend bool operator==(const ItemEnded &, const ItemEnded &) = default;
    };
    struct ItemFailed {
        AudioItemToken token;
        AudioFailure failure;
        friend bool operator==(const ItemFailed &, const ItemFailed &) = default;
    };
    struct OutputFailed {
        std::string reason;
        friend bool operator==(const OutputFailed &, const OutputFailed &) = default;
    };
    enum class Kind { itemStarted, itemEnded, itemFailed, outputFailed };
    using Value = std::variant<ItemStarted, ItemEnded, ItemFailed, OutputFailed>;

    static AudioEngineEvent itemStarted(AudioItemToken token) { return {ItemStarted{std::move(token)}}; }
    static AudioEngineEvent itemEnded(AudioItemToken token) { return {ItemEnded{std::move(token)}}; }
    static AudioEngineEvent itemFailed(AudioItemToken token, AudioFailure failure)
    {
        return {ItemFailed{std::move(token), failure}};
    }
    static AudioEngineEvent outputFailed(std::string reason) { return {OutputFailed{std::move(reason)}}; }

    Kind kind() const { return Kind(m_value.index()); }
    const Value &value() const { return m_value; }
    // The token of whichever item event this is; an empty token for outputFailed.
    const AudioItemToken &token() const
    {
        static const AudioItemToken none;
        return std::visit(
            [](const auto &event) -> const AudioItemToken & {
                if constexpr (requires { event.token; })
                    return event.token;
                else
                    return none;
            },
            m_value);
    }

    friend bool operator==(const AudioEngineEvent &, const AudioEngineEvent &) = default;

private:
    AudioEngineEvent(Value value) : m_value(std::move(value)) {}

    Value m_value;
};

} // namespace ostrel
