#include "OstrelJellyfin/ServerDate.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace ostrel {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads count digits at text[pos...] into value.
bool readDigits(std::string_view text, size_t pos, size_t count, int &value)
{
    if (pos + count > text.size())
        return false;
    value = 0;
    for (size_t i = 0; i < count; ++i) {
        if (!isDigit(text[pos + i]))
            return false;
        value = value * 10 + (text[pos + i] - '0');
    }
    return true;
}

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
int64_t daysFromCivil(int64_t year, int64_t month, int64_t day)
{
    year -= month <= 2;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

int daysInMonth(int year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// A zone designator: "" or "Z" (UTC), "+HH:MM", "+HHMM", "+HH" (and "-"). Gives the offset east of
// UTC in seconds, or none when zone is not one of these.
std::optional<int64_t> readZone(std::string_view zone)
{
    if (zone.empty() || zone == "Z")
        return 0;
    if (zone[0] != '+' && zone[0] != '-')
        return std::nullopt;
    const int64_t sign = zone[0] == '-' ? -1 : 1;
    int hours = 0, minutes = 0;
    if (!readDigits(zone, 1, 2, hours) || hours > 23)
        return std::nullopt;
    if (zone.size() == 3)
        return sign * hours * 3600;
    size_t minutesAt = zone[3] == ':' ? 4 : 3;
    if (zone.size() != minutesAt + 2 || !readDigits(zone, minutesAt, 2, minutes) || minutes > 59)
        return std::nullopt;
    return sign * (hours * 3600 + minutes * 60);
}

// "YYYY-MM-DDTHH:MM:SS" at the start of text: Unix seconds of that wall time read as UTC.
std::optional<int64_t> readDateTime(std::string_view text)
{
    int year, month, day, hour, minute, second;
    const bool shaped = text.size() >= 19 && readDigits(text, 0, 4, year) && text[4] == '-' &&
                        readDigits(text, 5, 2, month) && text[7] == '-' && readDigits(text, 8, 2, day) &&
                        text[10] == 'T' && readDigits(text, 11, 2, hour) && text[13] == ':' &&
                        readDigits(text, 14, 2, minute) && text[16] == ':' && readDigits(text, 17, 2, second);
    if (!shaped || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59 ||
        second > 59)
        return std::nullopt;
    return daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

} // namespace

std::optional<Date> parseServerDate(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    // The whole second, then an optional ".fraction", then the zone.
    const size_t dot = text.find('.');
    std::string_view main = dot == std::string_view::npos ? text : text.substr(0, dot);
    std::string_view rest = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
    if (main.empty())
        return std::nullopt;
    const auto wholeSeconds = readDateTime(main);
    if (!wholeSeconds)
        return std::nullopt;

    double fraction = 0;
    std::optional<int64_t> offset;
    if (dot == std::string_view::npos) {
        offset = readZone(main.substr(19));
        if (!offset)
            return std::nullopt;
    } else {
        if (main.size() != 19)
            return std::nullopt;
        size_t digits = 0;
        while (digits < rest.size() && isDigit(rest[digits]))
            ++digits;
        // Every digit counts, within a double's precision: "0." + digits read as one decimal number.
        if (digits > 0) {
            const std::string decimal = "0." + std::string(rest.substr(0, digits));
            std::from_chars(decimal.data(), decimal.data() + decimal.size(), fraction);
        }
        // A zone after the fraction is applied; anything else there is not a zone and is ignored.
        offset = readZone(rest.substr(digits)).value_or(0);
    }
    const double unixSeconds = double(*wholeSeconds - *offset) + fraction;
    return Date::fromUnixSeconds(unixSeconds);
}

std::optional<Date> parseServerDate(const std::optional<std::string> &text)
{
    if (!text)
        return std::nullopt;
    return parseServerDate(std::string_view(*text));
}

} // namespace ostrel
