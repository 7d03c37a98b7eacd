#pragma once
// AudioSessionEvent: what happened to the audio output, as the engine core handles it.
//
// Produced on Linux (by AudioSessionController, from the sound server's readings):
//   outputRate(rate)                 the output device's nominal sample rate is now `rate` Hz
//   routeLost                        the listener lost the route (headphones pulled, device gone)
//
// Produced by nothing on Linux: the sound server has no notice for them. The core still handles them
// (its tests post them), so a future source of such notices needs no engine change:
//   interruptionBegan                something else took the output
//   interruptionEnded(shouldResume)  an interruption is over; resume when it says so and playback was
//                                    wanted when it began
//   mediaServicesReset               the sound system was reset; rebuild the output
//   outputRateMayHaveChanged         read the rate again
//
// Equal when the case and the payload are equal.
#include <variant>

namespace ostrel {

class AudioSessionEvent {
public:
    struct InterruptionEnded {
        bool shouldResume = false;
        friend bool operator==(const InterruptionEnded &, const InterruptionEnded &) = default;
    };
    struct OutputRate {
        double rate = 0;
        friend bool operator==(const OutputRate &, const OutputRate &) = default;
    };
    struct InterruptionBegan {
        friend bool operator==(const InterruptionBegan &, const InterruptionBegan &) = default;
    };
    struct RouteLost {
        friend bool operator==(const RouteLost &, const RouteLost &) = default;
    };
    struct MediaServicesReset {
        friend bool operator==(const MediaServicesReset &, const MediaServicesReset &) = default;
    };
    struct OutputRateMayHaveChanged {
        friend bool operator==(const OutputRateMayHaveChanged &, const OutputRateMayHaveChanged &) = default;
    };
    enum class Kind {
        interruptionEnded,
        outputRate,
        interruptionBegan,
        routeLost,
        mediaServicesReset,
        outputRateMayHaveChanged
    };
    using Value = std::variant<InterruptionEnded, OutputRate, InterruptionBegan, RouteLost, MediaServicesReset,
                               OutputRateMayHaveChanged>;

    static AudioSessionEvent interruptionEnded(bool shouldResume) { return {InterruptionEnded{shouldResume}}; }
    static AudioSessionEvent outputRate(double rate) { return {OutputRate{rate}}; }
    static AudioSessionEvent interruptionBegan() { return {InterruptionBegan{}}; }
    static AudioSessionEvent routeLost() { return {RouteLost{}}; }
    static AudioSessionEvent mediaServicesReset() { return {MediaServicesReset{}}; }
    static AudioSessionEvent outputRateMayHaveChanged() { return {OutputRateMayHaveChanged{}}; }

    Kind kind() const { return Kind(m_value.index()); }
    const Value &value() const { return m_value; }

    friend bool operator==(const AudioSessionEvent &, const AudioSessionEvent &) = default;

private:
    AudioSessionEvent(Value value) : m_value(std::move(value)) {}

    Value m_value;
};

} // namespace ostrel
