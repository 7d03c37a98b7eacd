/*
 * Builds fixed English phrases from plain values and keeps no state between calls. The free
 * functions hold the wording and the range checks, while the OstrelSpoken methods below them turn
 * QML variants into optionals and delegate. A duration or fraction from QML so passes two filters:
 * numberOrNone drops what does not convert to a number, then the phrase function drops what is not
 * finite or out of range. The Now Playing phrase ends in the position phrase, so a change to one
 * wording shows in both.
 */
#include "OstrelUI/accessibility/SpokenStates.h"

#include "OstrelUI/accessibility/SpokenName.h"
#include "OstrelUI/controls/ControlRules.h"
#include "OstrelUI/text/OstrelTime.h"

#include <cmath>

namespace ostrel::SpokenStates {

namespace {

// Zero counts as unknown: taken as a length, it would clamp 3 elapsed seconds to 0 and be read out
// as the total.
std::optional<double> spokenLength(std::optional<double> duration)
{
    if (!duration || !std::isfinite(*duration) || *duration <= 0)
        return std::nullopt;
    return duration;
}

} // namespace

QString shuffle(bool on)
{
    return on ? QStringLiteral("Shuffle on") : QStringLiteral("Shuffle off");
}

QString repeat(const QString &mode)
{
    if (mode == QLatin1String("all"))
        return QStringLiteral("Repeat all");
    if (mode == QLatin1String("one"))
        return QStringLiteral("Repeat one");
    return QStringLiteral("Repeat off");
}

QString repeatMode(const QString &repeatSymbol, bool isRepeating)
{
    // The flag decides before the glyph: "repeat.1" with isRepeating false is still "off".
    if (!isRepeating)
        return QStringLiteral("off");
    // Every other glyph name counts as repeating all.
    return repeatSymbol == QLatin1String("repeat.1") ? QStringLiteral("one") : QStringLiteral("all");
}

QString addedToQueue(const QString &title)
{
    // Also folds line breaks and runs of blanks inside the title; a title of blanks alone takes
    // the wording without one.
    const QString trimmed = title.simplified();
    return trimmed.isEmpty() ? QStringLiteral("Added to the queue")
                             : QStringLiteral("Added %1 to the queue").arg(trimmed);
}

QString quickConnectCode(const QString &code)
{
    // A blank code gives no text at all, which OstrelAnnouncer::say then passes over.
    const QString spelled = ControlRules::spelledCode(code.trimmed());
    return spelled.isEmpty() ? QString() : QStringLiteral("Quick Connect code: ") + spelled;
}

QString position(double elapsed, std::optional<double> duration)
{
    const std::optional<double> length = spokenLength(duration);
    // NaN, an infinity or a negative time reads as 0.
    double seconds = std::isfinite(elapsed) ? std::max(0.0, std::floor(elapsed)) : 0.0;
    // Both sides are floored, so 13.2 of 12.7 seconds gives min(13, 12) = 12, never more than the
    // whole seconds of the length.
    if (length)
        seconds = std::min(seconds, std::floor(*length));
    const QString shown = OstrelTime::text(seconds);
    return length ? shown + QStringLiteral(" of ") + OstrelTime::text(*length) : shown;
}

QString nowPlaying(const QString &title, const QString &artist, double elapsed, std::optional<double> duration)
{
    // The title alone decides: without it the artist and the position are dropped too.
    if (title.trimmed().isEmpty())
        return QStringLiteral("Nothing playing");
    QString spoken = title.simplified();
    if (!artist.trimmed().isEmpty())
        spoken += QStringLiteral(", ") + artist.simplified();
    return spoken + QStringLiteral(", ") + position(elapsed, duration);
}

QString downloadProgress(std::optional<double> fraction)
{
    if (!fraction || !std::isfinite(*fraction) || *fraction < 0)
        return QStringLiteral("Downloading");
    // The tiny addition keeps a fraction just under a step from losing it: 0.6999999999999999
    // gives 7 and so 70, not 60. The cap turns 1.3 into 100.
    const int tens = int(std::floor(std::min(*fraction, 1.0) * 10 + 1e-9));
    return QStringLiteral("Downloading, %1 %").arg(tens * 10);
}

} // namespace ostrel::SpokenStates

namespace ostrel {

namespace {

// An absent (undefined, null) or unreadable number from QML is none.
std::optional<double> numberOrNone(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    // The flag tells a real 0 from a failed conversion: the string "12.5" gives 12.5, "abc" gives
    // none.
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

} // namespace

QString OstrelSpoken::position(double elapsed, const QVariant &duration) const
{
    return SpokenStates::position(elapsed, numberOrNone(duration));
}

QString OstrelSpoken::nowPlaying(const QString &title, const QVariant &artist, double elapsed,
                                 const QVariant &duration) const
{
    // A null artist becomes an empty one, which is left out together with its comma.
    return SpokenStates::nowPlaying(title, artist.isNull() ? QString() : artist.toString(), elapsed,
                                    numberOrNone(duration));
}

QString OstrelSpoken::downloadProgress(const QVariant &fraction) const
{
    return SpokenStates::downloadProgress(numberOrNone(fraction));
}

QString OstrelSpoken::words(const QString &shown) const
{
    return spokenName(shown);
}

} // namespace ostrel
