#pragma once
// Date: an instant, held as seconds since 2001-01-01T00:00:00Z in a double (the reference date).
//
// Stored and sent as a JSON number with its fraction kept (see Json.h). Comparisons follow the
// double: zero equals negative zero, NaN equals nothing and is unordered. Conversions to whole
// numbers (milliseconds for QDateTime) are guarded: a non-finite date gives an invalid QDateTime.
#include <compare>

#include <QDateTime>

namespace ostrel {

struct Date {
    // Seconds since 2001-01-01T00:00:00Z.
    double seconds = 0;

    // Seconds between the Unix epoch (1970-01-01) and the reference date.
    static constexpr double unixEpochOffset = 978307200.0;
    // 0001-01-01T00:00:00Z: earlier than every date the system meets ("no date" in max()).
    static constexpr Date distantPast() { return Date{-63114076800.0}; }

    static constexpr Date fromUnixSeconds(double unixSeconds) { return Date{unixSeconds - unixEpochOffset}; }
    constexpr double unixSeconds() const { return seconds + unixEpochOffset; }

    // The wall clock now, with millisecond precision.
    static Date now();
    // An invalid QDateTime gives NaN seconds.
    static Date fromQDateTime(const QDateTime &dateTime);
    // UTC; invalid when the date is not finite or lies outside QDateTime's range.
    QDateTime toQDateTime() const;

    // The seconds as a sort key that keeps a strict weak order: a date that is not a number (an
    // invalid clock reading) counts as the earliest.
    double sortKey() const;

    constexpr Date operator+(double deltaSeconds) const { return Date{seconds + deltaSeconds}; }
    constexpr double operator-(Date other) const { return seconds - other.seconds; }

    friend constexpr bool operator==(Date a, Date b) { return a.seconds == b.seconds; }
    friend constexpr std::partial_ordering operator<=>(Date a, Date b) { return a.seconds <=> b.seconds; }
};

} // namespace ostrel
