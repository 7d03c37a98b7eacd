#pragma once
// TypeSelectBuffer: the typed prefix of type-to-select in the track table. Keystrokes less than
// 1.0 s apart join one prefix. firstMatch finds the first row whose name, trimmed of whitespace and
// folded (case- and diacritic-insensitive, no locale), starts with the folded prefix.
#include "OstrelCore/values/Date.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

struct TypeSelectBuffer {
    static constexpr double joinWindowSeconds = 1.0;

    std::string prefix;            // what has been typed so far
    std::optional<Date> lastTyped; // when the last keystroke came

    bool operator==(const TypeSelectBuffer &) const = default;

    // A prefix is there and the last keystroke came less than 1.0 s before now (a keystroke
    // "in the future" counts as less).
    bool continues(Date now) const;
    // Appends text when the buffer continues at now, else starts over with text; returns the prefix.
    const std::string &type(std::string_view text, Date now);
    void reset();

    using NameFunction = std::function<std::optional<std::string>(int64_t row)>;
    using SkipFunction = std::function<bool(int64_t row)>;

    // The first row of [lower, upper), ascending, whose name matches; none for an empty folded prefix
    // or an empty range. The prefix is folded, not trimmed.
    static std::optional<int64_t> firstMatch(std::string_view prefix, int64_t lower, int64_t upper,
                                             const NameFunction &name);
    // The same search, first leaving out the rows skip marks, then, when that finds nothing, over all rows.
    static std::optional<int64_t> firstMatchSkipping(std::string_view prefix, int64_t lower, int64_t upper,
                                                     const SkipFunction &skip, const NameFunction &name);
};

} // namespace ostrel
