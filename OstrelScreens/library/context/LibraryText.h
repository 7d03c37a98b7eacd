#pragma once
// The count and duration texts of the library pages.
//
// countText(count, noun, plural): the count in the locale's integer format (digit grouping as the
// locale writes it: "1,234" in English, "1.234" in German), a space, then the noun when the count is
// exactly 1, else the plural when given, else the noun followed by "s". The locale is the current
// default one unless a test names another.
//
// durationText(seconds): a positive length under a minute (one that would not round to a whole minute)
// is said in whole seconds, at least 1: "19 s". Else whole minutes m = max(seconds, 0) / 60 rounded half
// away from zero (a value that is not a number counts as 0, and so does nothing at all: "0 min"); under
// 60 minutes "<m> min"; else h = m / 60, r = m % 60: "<h> hr"
// when r is 0, else "<h> hr, <r> min". Plain digits, no grouping. Values too large for a whole number
// of minutes (and +infinity) are clamped to the largest count of minutes the text can carry.
#include <QLocale>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

std::string countText(int64_t count, std::string_view noun, std::optional<std::string_view> plural = std::nullopt,
                      const QLocale &locale = QLocale());

std::string durationText(double seconds);

} // namespace ostrel
