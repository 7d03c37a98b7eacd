/*
 * Builds the footer as a list of parts, leaving out those with nothing to report, and joins them
 * with the separator. QML enters through line(), which turns loosely typed arguments into
 * StatusCounts, with absent or unusable values as empty optionals, and passes them to text(). The
 * duration part comes from durationText(), which works alone, and the downloaded size from
 * byteCountText().
 */
#include "OstrelUI/text/OstrelStatusLine.h"

#include "OstrelUI/environment/QmlValues.h"
#include "OstrelUI/text/ByteCountText.h"

#include <QStringList>

#include <cmath>

namespace ostrel {

namespace {

const QString separator = QStringLiteral(" \u00b7 ");
constexpr double largestMinutes = 1e15; // well inside int64 and exact in a double

std::optional<int64_t> wholeNumber(const QVariant &value)
{
    const auto number = optionalNumber(value);
    if (!number || !std::isfinite(*number))
        return std::nullopt;
    // Clamped first, since casting a double outside the int64 range is undefined behaviour. The
    // cast drops any fraction, so 2.9 becomes 2.
    return int64_t(std::clamp(*number, -9.0e18, 9.0e18));
}

} // namespace

std::optional<QString> OstrelStatusLine::durationText(double seconds)
{
    // Written as a negated comparison so that NaN is rejected along with zero and negatives.
    if (!(seconds > 0) || !std::isfinite(seconds))
        return std::nullopt;
    // Under a minute (what would not round to one) in whole seconds, at least 1.
    if (seconds < 59.5)
        return QStringLiteral("%1 s").arg(std::max<int64_t>(int64_t(std::round(seconds)), 1));
    // Rounding to minutes comes before the split into hours, so 3,599 s becomes 60 minutes and
    // reads "1 hr", not "60 min". Likewise 3,659 s rounds to 61 and reads "1 hr 1 min".
    const auto minutes = int64_t(std::round(std::min(seconds / 60, largestMinutes)));
    if (minutes < 60)
        return QStringLiteral("%1 min").arg(minutes);
    const int64_t hours = minutes / 60;
    if (minutes % 60 == 0)
        return QStringLiteral("%1 hr").arg(hours);
    return QStringLiteral("%1 hr %2 min").arg(hours).arg(minutes % 60);
}

QString OstrelStatusLine::text(const StatusCounts &counts, const QLocale &locale)
{
    QStringList parts;
    // The song count is the one part that is always present, even as "0 songs".
    parts << (counts.songs == 1 ? QStringLiteral("1 song") : locale.toString(qlonglong(counts.songs)) + " songs");
    if (counts.durationSeconds) {
        if (const auto duration = durationText(*counts.durationSeconds))
            parts << *duration;
    }
    // A single disc goes unmentioned, while a single album is listed.
    if (counts.discs && *counts.discs > 1)
        parts << QStringLiteral("%1 discs").arg(*counts.discs);
    if (counts.albums && *counts.albums > 0)
        parts << (*counts.albums == 1 ? QStringLiteral("1 album")
                                      : locale.toString(qlonglong(*counts.albums)) + " albums");
    // Progress takes the place of the downloaded size, so the two are not shown together. A total
    // below 1 counts as no download and lets the size appear.
    if (counts.downloading && counts.downloading->total >= 1)
        parts << QStringLiteral("downloading %1 of %2").arg(counts.downloading->done).arg(counts.downloading->total);
    else if (counts.downloadedBytes && *counts.downloadedBytes >= 1)
        parts << byteCountText(*counts.downloadedBytes, locale) + " downloaded";
    return parts.join(separator);
}

QString OstrelStatusLine::line(double songs, const QVariant &durationSeconds, const QVariant &discs,
                               const QVariant &albums, const QVariant &downloadedBytes, const QVariant &downloadingDone,
                               const QVariant &downloadingTotal) const
{
    StatusCounts counts;
    // The song count is not optional, so NaN or infinity becomes 0 instead of an absent value.
    counts.songs = std::isfinite(songs) ? int64_t(std::clamp(songs, -9.0e18, 9.0e18)) : 0;
    counts.durationSeconds = optionalNumber(durationSeconds);
    counts.discs = wholeNumber(discs);
    counts.albums = wholeNumber(albums);
    counts.downloadedBytes = wholeNumber(downloadedBytes);
    const auto done = wholeNumber(downloadingDone);
    const auto total = wholeNumber(downloadingTotal);
    // Progress needs both numbers; with either one missing, downloading stays empty.
    if (done && total)
        counts.downloading = StatusCounts::Progress{*done, *total};
    return text(counts);
}

} // namespace ostrel
