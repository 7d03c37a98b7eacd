#pragma once
// ServerVersion: the version a server reports about itself, and whether it is new enough (10.9.0 or
// later). Also transferTimeout, the time limit of a request that carries one whole track.
// Pure values and functions; any thread. No JSON form.
#include <QString>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

struct ServerVersion {
    int64_t major = 0;
    int64_t minor = 0;
    int64_t patch = 0; // 0 when the server gave only two numbers

    static const ServerVersion minimum; // 10.9.0

    // Reads a version text: the longest leading run of ASCII digits and "." split at every "."
    // (empty pieces kept) must give two or three decimal integers ("10.9", "10.9.1-beta"); anything
    // else (one number, four, an empty piece, a number too large for 64 bits) gives none.
    static std::optional<ServerVersion> parse(std::string_view text);
    static std::optional<ServerVersion> parse(const QString &text);

    bool isSupported() const { return *this >= minimum; }

    // "10.9.0": always three numbers.
    std::string description() const;

    friend auto operator<=>(const ServerVersion &, const ServerVersion &) = default;
    friend bool operator==(const ServerVersion &, const ServerVersion &) = default;
};

inline constexpr ServerVersion serverVersionMinimum{10, 9, 0};
inline const ServerVersion ServerVersion::minimum = serverVersionMinimum;

// The time limit in seconds of a request that delivers one whole track of the given duration:
// 10 + 0.04 × max(duration, 0), or 10 without a duration; then at least 30. A duration that is not a
// finite number counts as no duration, so the result is always finite.
double transferTimeout(std::optional<double> durationSeconds);

// The same limit in whole milliseconds, limited to what an int holds (QNetworkRequest's time-out).
int transferTimeoutMs(std::optional<double> durationSeconds);

} // namespace ostrel

template <>
struct std::hash<ostrel::ServerVersion> {
    std::size_t operator()(const ostrel::ServerVersion &v) const noexcept
    {
        std::size_t h = std::hash<int64_t>()(v.major);
        h = h * 1000003u ^ std::hash<int64_t>()(v.minor);
        h = h * 1000003u ^ std::hash<int64_t>()(v.patch);
        return h;
    }
};
