#pragma once
// What the audio engine reports back: its state and per-item events.
//
// AudioEngineState: paused (the caller does not want playback), playing, waiting (the caller wants
// playback but the clock is stopped because not enough mixed audio is queued ahead).
//
// AudioEngineEvent: itemStarted(token), itemEnded(token), itemFailed(token, failure). Equal when the
// case, the token and (for itemFailed) the failure are equal.
#include "OstrelAudio/engine/AudioFailure.h"
#include "OstrelAudio/engine/AudioItemToken.h"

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
    enum class Kind { itemStarted, itemEnded, itemFailed };
    using Value = std::variant<ItemStarted, ItemEnded, ItemFailed>;

    static AudioEngineEvent itemStarted(AudioItemToken token) { return {ItemStarted{std::move(token)}}; }
    static AudioEngineEvent itemEnded(AudioItemToken token) { return {ItemEnded{std::move(token)}}; }
    static AudioEngineEvent itemFailed(AudioItemToken token, AudioFailure failure)
    {
        return {ItemFailed{std::move(token), failure}};
    }

    Kind kind() const { return Kind(m_value.index()); }
    const Value &value() const { return m_value; }
    // The token of whichever case this is.
    const AudioItemToken &token() const
    {
        return std::visit([](const auto &event) -> const AudioItemToken & { return event.token; }, m_value);
    }

    friend bool operator==(const AudioEngineEvent &, const AudioEngineEvent &) = default;

private:
    AudioEngineEvent(Value value) : m_value(std::move(value)) {}

    Value m_value;
};

} // namespace ostrel
