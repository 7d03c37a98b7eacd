#pragma once
// parseServerDate: the instant a Jellyfin date text names ("2024-03-01T12:34:56.1234567Z"), or none
// for an absent, empty or unreadable text. Never throws; keeps no state.
//
// Accepted: an ISO 8601 date and time (YYYY-MM-DDTHH:MM:SS) with an optional fraction of the second of
// any number of digits, then an optional zone: "Z", "+HH:MM", "-HH:MM", "+HHMM" or "+HH". "Z" or no
// zone at all is UTC; an offset is applied (12:00+02:00 is 10:00 UTC). Anything else gives none.
#include "OstrelCore/values/Date.h"

#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

std::optional<Date> parseServerDate(std::string_view text);
std::optional<Date> parseServerDate(const std::optional<std::string> &text);

} // namespace ostrel
