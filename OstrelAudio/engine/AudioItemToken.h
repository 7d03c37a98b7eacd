#pragma once
// AudioItemToken: the identity of one queued audio item. The caller makes one per queued item; the
// engine never looks inside it, it only compares tokens. Equality, hashing and the description use
// rawValue alone.
#include <functional>
#include <string>

namespace ostrel {

struct AudioItemToken {
    std::string rawValue;

    // The description is the raw value itself.
    const std::string &description() const { return rawValue; }

    friend bool operator==(const AudioItemToken &, const AudioItemToken &) = default;
};

} // namespace ostrel

template <>
struct std::hash<ostrel::AudioItemToken> {
    size_t operator()(const ostrel::AudioItemToken &token) const noexcept
    {
        return std::hash<std::string>()(token.rawValue);
    }
};
