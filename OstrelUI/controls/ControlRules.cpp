/*
 * Computes the numbers, colours and texts that the controls draw, in functions that keep no state
 * beyond fixed tables built on first use. Larger rules lean on smaller ones: the volume functions
 * go through shownVolume, both stepper checks through usableStepper, tile colours through
 * mutedTile and underWhiteText, and the switch through springPosition. Several comparisons are
 * written so that NaN falls to the branch with a defined result, so turning one around changes
 * what bad input draws.
 */
#include "OstrelUI/controls/ControlRules.h"

#include "OstrelUI/tokens/OstrelColor.h"
#include "OstrelUI/wash/WashColours.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>

namespace ostrel::ControlRules {

namespace {

// The grapheme clusters of a text, in order.
QStringList characters(const QString &text)
{
    QStringList parts;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        // A letter and its combining accent form one part, so displayCode counts them as one
        // character.
        if (end > start)
            parts << text.mid(start, end - start);
        start = end;
    }
    return parts;
}

} // namespace

const std::array<BarMotion, 3> &playingBars()
{
    static const std::array<BarMotion, 3> bars{{{0.55, 5.1, 0.0}, {1.0, 6.7, 1.3}, {0.4, 4.3, 2.4}}};
    return bars;
}

std::array<double, 3> barHeights(bool moving, double seconds)
{
    std::array<double, 3> heights{};
    const bool bouncing = moving && std::isfinite(seconds);
    for (std::size_t i = 0; i < heights.size(); ++i) {
        const auto &bar = playingBars()[i];
        // The sine swings the factor between 0.2 and 1, so a moving bar is 2.8 to 14 high. fmod
        // first brings the large angle, which grows with the time, back within one turn.
        const double factor =
            bouncing ? std::sin(std::fmod(seconds * bar.speed + bar.phase, 2 * std::numbers::pi)) * 0.4 + 0.6
                     : bar.restFactor;
        heights[i] = barsHeight * factor;
    }
    return heights;
}

double shownVolume(double volume)
{
    // NaN needs its own test because std::clamp would hand it back unchanged.
    return std::isnan(volume) ? 0 : std::clamp(volume, 0.0, 1.0);
}

double volumeAt(double x, double width)
{
    const double w = std::isnan(width) ? 1 : std::max(width, 1.0);
    return shownVolume(x / w);
}

double volumeIncremented(double volume)
{
    return std::min(shownVolume(volume) + 0.1, 1.0);
}

double volumeDecremented(double volume)
{
    // The volume is clamped before the step, so a stored 1.4 steps down to 0.9 and not to 1.
    return std::max(shownVolume(volume) - 0.1, 0.0);
}

QString volumePercentText(double volume)
{
    return QStringLiteral("%1 percent").arg(static_cast<long long>(std::round(shownVolume(volume) * 100)));
}

QString displayCode(const QString &code)
{
    const QStringList parts = characters(code);
    if (parts.size() != 6)
        return code;
    return parts.mid(0, 3).join(QString()) + QLatin1Char(' ') + parts.mid(3).join(QString());
}

QString spelledCode(const QString &code)
{
    return characters(code).join(QLatin1Char(' '));
}

QString facingLink(const QString &text, bool mirrored)
{
    static const QString suffix = QStringLiteral(" \u203a");
    if (!mirrored || !text.endsWith(suffix))
        return text;
    // In a mirrored window "Albums ›" loses its two-character suffix and becomes "‹ Albums".
    const QString name = text.chopped(suffix.size());
    if (name.isRightToLeft())
        return text;
    return QStringLiteral("\u2039 ") + name;
}

QString forwardChevron(bool mirrored)
{
    return mirrored ? QStringLiteral("chevron.left") : QStringLiteral("chevron.right");
}

Qt::TextElideMode trailingElide(const QString &, bool)
{
    return Qt::ElideRight;
}

QString litSymbol(const QString &symbol, bool isLit)
{
    static const std::unordered_map<QString, QString> lit{
        {QStringLiteral("heart"), QStringLiteral("heart.fill")},
        {QStringLiteral("arrow.down.circle"), QStringLiteral("arrow.down.circle.fill")},
        {QStringLiteral("applewatch"), QStringLiteral("applewatch.radiowaves.left.and.right")},
        {QStringLiteral("quote.bubble"), QStringLiteral("quote.bubble.fill")},
    };
    if (!isLit)
        return symbol;
    const auto found = lit.find(symbol);
    return found == lit.end() ? symbol : found->second;
}

QColor primaryLabel(bool darkScheme)
{
    return darkScheme ? QColor(Qt::white) : QColor::fromRgbF(0, 0, 0, 0.85f);
}

QColor litInk(bool isLit, bool darkScheme)
{
    if (!isLit)
        return primaryLabel(darkScheme);
    return darkScheme ? OstrelColor::accentInk() : OstrelColor::accentDeep();
}

double playDiscGlyphSize(double discSize)
{
    return discSize * 0.42;
}

double playDiscGlyphOffset(const QString &symbol)
{
    return symbol == QLatin1String("play.fill") ? 2 : 0;
}

const QStringList &indexLetters()
{
    static const QStringList letters = [] {
        QStringList list{QStringLiteral("#")};
        for (const QChar letter : QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"))
            list << QString(letter);
        return list;
    }();
    return letters;
}

std::optional<int> indexAt(double y, double height, int count)
{
    // Written as a negation so that a NaN height is refused along with zero and negative ones.
    if (count <= 0 || !(height > 0))
        return std::nullopt;
    // On a strip 270 high with 27 entries, y = 95 gives 9.5 and so entry 9; y = 270 gives 27,
    // which is clamped to 26.
    const double position = std::isnan(y) ? 0 : y / height * count;
    // Clamp before the cast: a pointer far outside the strip (or an infinite one) stays in range.
    const double clamped = std::clamp(std::trunc(position), 0.0, double(count - 1));
    return int(clamped);
}

namespace {

bool usableStepper(double value, const StepperRange &range)
{
    // Infinite bounds are accepted and mean no limit on that side; only NaN bounds are refused.
    return std::isfinite(value) && std::isfinite(range.step) && range.step > 0 && !std::isnan(range.lower) &&
           !std::isnan(range.upper) && range.lower <= range.upper;
}

} // namespace

bool canDecrease(double value, const StepperRange &range)
{
    return usableStepper(value, range) && range.lower <= value - range.step;
}

bool canIncrease(double value, const StepperRange &range)
{
    // A step must fit whole: in a range of 0 to 10 with step 3, a value of 8 cannot increase,
    // although 10 is not reached.
    return usableStepper(value, range) && range.upper >= value + range.step;
}

double ringArc(double fraction)
{
    return std::isnan(fraction) ? 0.04 : std::clamp(fraction, 0.04, 1.0);
}

double storageFill(double fraction)
{
    // NaN fails the comparison and so takes the empty branch.
    return fraction >= 0 ? std::min(fraction, 1.0) : 0;
}

double actionBandSideWidth(int leadingCount, int trailingCount)
{
    if (leadingCount <= 0 || trailingCount <= 0)
        return 0;
    const int n = std::max(leadingCount, trailingCount);
    // Room for n actions of 44 with gaps of 14 between them. The fuller side sets the width for
    // both: three actions against one give 3 × 44 + 2 × 14 = 160.
    return n * 44.0 + (n - 1) * 14.0;
}

double heroBandHeight(double scale)
{
    return 240 * scale;
}

double heroFadingHeight(double width)
{
    // A width that is not finite counts as 0 and so gets the minimum of 300; a width of 500 gives
    // 325.
    const double w = std::isfinite(width) ? width : 0;
    return std::min(std::max(w * 0.65, 300.0), 420.0);
}

std::vector<HeroFadeStop> heroWideTrailingStops()
{
    std::vector<HeroFadeStop> stops;
    for (const auto &stop : HeroFadeStop::fadeIn())
        stops.push_back({1 - stop.location, stop.opacity});
    // Mirroring the locations reverses their order, so they are sorted back to ascending.
    std::sort(stops.begin(), stops.end(), [](const auto &a, const auto &b) { return a.location < b.location; });
    return stops;
}

namespace {

QColor mutedTile(const QColor &colour)
{
    constexpr double grey = 0.62;
    constexpr double saturation = 0.8;
    const double r = colour.redF() * grey;
    const double g = colour.greenF() * grey;
    const double b = colour.blueF() * grey;
    const double luminance = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    // Moves each channel a fifth of the way towards the luminance, which softens the colour while
    // keeping its brightness.
    const auto blend = [&](double c) { return std::clamp(luminance + saturation * (c - luminance), 0.0, 1.0); };
    return QColor::fromRgbF(float(blend(r)), float(blend(g)), float(blend(b)), colour.alphaF());
}

// The colour, darkened by steps of 0.93 in brightness until white text reads on it at 4.5:1 (its
// luminance at most 0.1833): a tile's title is white at its bottom-leading corner.
QColor underWhiteText(const QColor &colour)
{
    // The contrast ratio with white, 1.05 / (luminance + 0.05), solved for 4.5.
    constexpr double readableLuminance = (1.0 + 0.05) / 4.5 - 0.05;
    QColor shown = colour;
    // Each pass starts again from the original colour, so rounding does not build up. After 24
    // passes the brightness is down to about 18% of what it was, which bounds the loop.
    for (int step = 0; step < 24 && relativeLuminance(shown) > readableLuminance; ++step)
        shown = QColor::fromHsvF(colour.hsvHueF(), colour.hsvSaturationF(),
                                 float(colour.valueF() * std::pow(0.93, step + 1)), colour.alphaF());
    return shown;
}

} // namespace

std::pair<QColor, QColor> tileFillColours(const QString &key, bool darkScheme)
{
    const QByteArray utf8 = key.toUtf8();
    // The view points into utf8, which therefore has to be a named variable that outlives the
    // call.
    const auto [first, second] =
        OstrelColor::tileGradient(std::string_view(utf8.constData(), std::size_t(utf8.size())));
    if (!darkScheme)
        return {underWhiteText(first), underWhiteText(second)};
    // Muting comes first, so the contrast limit is applied to the colour that is finally shown.
    return {underWhiteText(mutedTile(first)), underWhiteText(mutedTile(second))};
}

bool mixCardShowsArtistLine(bool answered, bool hasArtists)
{
    return !answered || hasArtists;
}

OstrelSurface surfaceFromBrand(const QColor &ground, const QColor &first)
{
    const auto faded = [&](double opacity) {
        QColor colour = first;
        // Scales the colour's own alpha instead of replacing it: a first colour at alpha 0.5 faded
        // by 0.62 ends at 0.31.
        colour.setAlphaF(float(first.alphaF() * opacity));
        return colour;
    };
    return OstrelSurface{first, faded(0.62), faded(0.70), faded(0.10),
                         first, ground,      faded(0.22), OstrelColor::accentInk()};
}

int thumbnailMaxSide(int width, int height, int pixelSize)
{
    if (width <= 0 || height <= 0)
        return std::max(pixelSize, 1);
    const int64_t longer = std::max(width, height);
    const int64_t shorter = std::min(width, height);
    const int64_t wanted = int64_t(std::max(pixelSize, 0)) * longer;
    // For a 4000 × 3000 image and a pixelSize of 300, wanted is 1,200,000 and the side is 400,
    // which leaves the shorter side at 300. The cap at the longer side prevents enlarging.
    const int64_t side = shorter > 1 ? std::min(wanted / shorter, longer) : std::min(wanted, longer);
    return int(std::max<int64_t>(side, 1));
}

int64_t imageByteCost(const QImage &image)
{
    return image.isNull() ? 0 : int64_t(image.width()) * int64_t(image.height()) * 4;
}

QString menuRowAccessibleLabel(const QString &title, const QString &detail)
{
    return detail.isEmpty() ? title : title + QStringLiteral(", ") + detail;
}

double springPosition(double seconds, double responseSeconds, double dampingFraction)
{
    if (!(seconds > 0))
        return 0;
    const double omega = 2 * std::numbers::pi / responseSeconds;
    // Keeping zeta below 1 keeps damped above 0, which the last line divides by.
    const double zeta = std::clamp(dampingFraction, 0.0, 0.999);
    const double decay = zeta * omega;
    const double damped = omega * std::sqrt(1 - zeta * zeta);
    return 1 - std::exp(-decay * seconds) * (std::cos(damped * seconds) + decay / damped * std::sin(damped * seconds));
}

double switchSpringSeconds()
{
    // Long enough for the swing to settle within 0.1% of the way.
    const double omega = 2 * std::numbers::pi / switchSpringResponse;
    // The swing's distance from 1 stays within envelope × exp(−damping × omega × t). Setting that
    // to 0.001 and solving for t gives about 0.28 s.
    const double envelope = 1 / std::sqrt(1 - switchSpringDamping * switchSpringDamping);
    return std::log(envelope * 1000) / (switchSpringDamping * omega);
}

double switchSpringProgress(double fraction)
{
    // The spring may still be up to 0.1% off at the end of its time, so the end is returned as
    // exactly 1; NaN lands here too.
    if (!(fraction < 1))
        return 1;
    return springPosition(fraction * switchSpringSeconds(), switchSpringResponse, switchSpringDamping);
}

} // namespace ostrel::ControlRules
