/*
 * Answers what each column is called, how it aligns, how wide it starts and what text a track
 * shows in it. Titles, alignment and widths sit in one constant table indexed by the enum's value,
 * so its rows must keep the enum's declaration order. Cell texts are built from the track on each
 * call, and an absent value gives an empty string. Dates go through ICU, with a formatter kept for
 * each thread.
 */
#include "OstrelUI/table/TrackColumn.h"

#include "OstrelCore/library/FormatBadge.h"
#include "OstrelUI/text/OstrelTime.h"

#include <QLocale>

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cmath>
#include <memory>

namespace ostrel::trackColumns {

namespace {

// The views refer to string literals, which live as long as the program, so the titles can be
// handed out without copying.
struct ColumnFacts {
    std::string_view header;
    std::string_view menu;
    bool trailing;
    double width;
};

// In declaration order.
constexpr std::array<ColumnFacts, count> facts{{
    {"#", "Number", true, 44},
    {"Title", "Title", false, 140},
    {"Artist", "Artist", false, 180},
    {"Album", "Album", false, 180},
    {"Year", "Year", true, 56},
    {"Genre", "Genre", false, 180},
    {"Time", "Time", true, 56},
    {"Plays", "Plays", true, 56},
    {"Last played", "Last played", false, 110},
    {"Format", "Format", false, 130},
    {"\u2661", "Favourite", true, 52},
}};

// The index is not checked: title has the value 1 and picks the second row, and a new column needs
// its own row at the matching place.
const ColumnFacts &factsOf(TrackColumn column)
{
    return facts[std::size_t(column)];
}

// The separator goes before each part but the first, so "Rock" and "Pop" give "Rock, Pop", and an
// empty list gives an empty text.
std::string joined(const std::vector<std::string> &parts, std::string_view separator)
{
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            text += separator;
        text += parts[i];
    }
    return text;
}

} // namespace

const std::array<TrackColumn, count> &all()
{
    static const std::array<TrackColumn, count> columns{
        TrackColumn::number,     TrackColumn::title,  TrackColumn::artist,   TrackColumn::album,
        TrackColumn::year,       TrackColumn::genre,  TrackColumn::time,     TrackColumn::plays,
        TrackColumn::lastPlayed, TrackColumn::format, TrackColumn::favourite};
    return columns;
}

// Built once on the first call and then shared, so callers can hold on to the reference.
const std::vector<TrackColumn> &defaultVisible()
{
    static const std::vector<TrackColumn> columns{TrackColumn::number, TrackColumn::title, TrackColumn::artist,
                                                  TrackColumn::time, TrackColumn::favourite};
    return columns;
}

std::string_view headerTitle(TrackColumn column)
{
    return factsOf(column).header;
}

std::string_view menuTitle(TrackColumn column)
{
    return factsOf(column).menu;
}

bool isTrailing(TrackColumn column)
{
    return factsOf(column).trailing;
}

double defaultWidth(TrackColumn column)
{
    return factsOf(column).width;
}

std::string cellText(TrackColumn column, const Track &track)
{
    switch (column) {
    case TrackColumn::number:
    case TrackColumn::favourite:
        return {};
    case TrackColumn::title:
        return track.title();
    case TrackColumn::artist:
        return track.artist().value_or(std::string());
    case TrackColumn::album:
        return track.albumTitle().value_or(std::string());
    case TrackColumn::year:
        // Tests whether a year is present, not its value, so a year of 0 would show as "0".
        return track.year() ? std::to_string(*track.year()) : std::string();
    case TrackColumn::genre:
        return track.genres() ? joined(*track.genres(), ", ") : std::string();
    case TrackColumn::time:
        return track.duration() ? OstrelTime::text(*track.duration()).toStdString() : std::string();
    case TrackColumn::plays:
        // A count of 0 leaves the cell blank, just as an absent count does.
        return track.playCount() && *track.playCount() >= 1 ? std::to_string(*track.playCount()) : std::string();
    case TrackColumn::lastPlayed:
        return track.lastPlayed() ? lastPlayedText(*track.lastPlayed()) : std::string();
    case TrackColumn::format: {
        const std::optional<FormatBadge> badge = FormatBadge::from({track.format()});
        return badge ? badge->text : std::string();
    }
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new column lacks a case.
    return {};
}

std::string lastPlayedText(Date date, std::string_view localeName)
{
    // ICU counts dates in milliseconds since the Unix epoch, held in a double, so 1.5 seconds
    // becomes 1500.
    const double unixMilliseconds = date.unixSeconds() * 1000.0;
    if (!std::isfinite(unixMilliseconds))
        return {};
    const std::string name = localeName.empty() ? QLocale::system().name().toStdString() : std::string(localeName);
    // Building a formatter costs far more than formatting: keep the last one of this thread.
    thread_local std::string formatLocale;
    thread_local std::unique_ptr<icu::DateFormat> format;
    // Only one formatter is kept, so calls that alternate between two locales build a new one each
    // time.
    if (!format || formatLocale != name) {
        UErrorCode status = U_ZERO_ERROR;
        // The skeleton names the fields to show, not their order; the locale decides the order and
        // the punctuation.
        format.reset(icu::DateFormat::createInstanceForSkeleton(icu::UnicodeString(u"yMMMd"), icu::Locale(name.c_str()),
                                                                status));
        formatLocale = name;
        // Dropping the formatter on failure gives an empty text now and makes the next call try
        // again, even though the locale's name is already stored.
        if (U_FAILURE(status))
            format.reset();
    }
    if (!format)
        return {};
    icu::UnicodeString text;
    format->format(unixMilliseconds, text);
    std::string utf8;
    text.toUTF8String(utf8);
    return utf8;
}

} // namespace ostrel::trackColumns
