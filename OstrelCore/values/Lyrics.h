#pragma once
// Lyrics: the lyric lines of one track in display order, each with a start time when synced.
#include "OstrelCore/json/Json.h"

#include <optional>
#include <string>
#include <vector>

namespace ostrel {

struct Lyrics {
    struct Line {
        std::string text{};            // may be empty
        std::optional<double> start{}; // seconds from the beginning of the track; absent when unsynced

        bool operator==(const Line &) const = default;
        static constexpr auto fields()
        {
            return std::tuple{jsonField("text", &Line::text), jsonField("start", &Line::start)};
        }
    };

    std::vector<Line> lines{};

    // At least one line, and every line has a start.
    bool isSynced() const
    {
        if (lines.empty())
            return false;
        for (const auto &line : lines)
            if (!line.start)
                return false;
        return true;
    }

    bool operator==(const Lyrics &) const = default;
    static constexpr auto fields() { return std::tuple{jsonField("lines", &Lyrics::lines)}; }
};

} // namespace ostrel
