/*
 * Reads a server's version text into three comparable numbers and works out how long a track
 * transfer may take. Both parse() forms share one reader that gives up at the first bad piece, and
 * the millisecond limit is built on the one in seconds. No state is kept.
 */
#include "OstrelCore/values/ServerVersion.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

namespace ostrel {

std::optional<ServerVersion> ServerVersion::parse(std::string_view text)
{
    const auto runEnd =
        std::find_if(text.begin(), text.end(), [](char c) { return !((c >= '0' && c <= '9') || c == '.'); });
    const std::string_view run(text.data(), static_cast<std::size_t>(runEnd - text.begin()));

    std::vector<int64_t> numbers;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = run.find('.', start);
        const std::string_view piece =
            run.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        // With three numbers already read, another piece means a fourth. "10.9." fails here too:
        // start then equals the run's length and substr() gives an empty piece.
        if (piece.empty() || numbers.size() == 3)
            return std::nullopt;
        int64_t value = 0;
        const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
        if (error != std::errc() || end != piece.data() + piece.size())
            return std::nullopt;
        numbers.push_back(value);
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    if (numbers.size() < 2)
        return std::nullopt;
    return ServerVersion{numbers[0], numbers[1], numbers.size() == 3 ? numbers[2] : 0};
}

std::optional<ServerVersion> ServerVersion::parse(const QString &text)
{
    // The temporary string lives until parse() returns, and the result holds numbers, not views.
    return parse(std::string_view(text.toStdString()));
}

std::string ServerVersion::description() const
{
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

double transferTimeout(std::optional<double> durationSeconds)
{
    double seconds = 10;
    // 600 s gives 10 + 24 = 34 s; up to 500 s the floor of 30 decides.
    if (durationSeconds && std::isfinite(*durationSeconds))
        seconds = 10 + 0.04 * std::max(*durationSeconds, 0.0);
    return std::max(seconds, 30.0);
}

int transferTimeoutMs(std::optional<double> durationSeconds)
{
    const double ms = std::ceil(transferTimeout(durationSeconds) * 1000.0);
    constexpr double limit = static_cast<double>(std::numeric_limits<int>::max());
    // Compared before the cast, because converting a double too large for int is undefined.
    return ms >= limit ? std::numeric_limits<int>::max() : static_cast<int>(ms);
}

} // namespace ostrel
