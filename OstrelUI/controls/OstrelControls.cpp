/*
 * Bridges the shared control rules to QML, mostly by reshaping C++ results into types QML can
 * hold: a missing value becomes -1, a struct becomes a map, a pair or range becomes a list. The
 * numbers, colours and fitted texts are worked out by the functions called here, so a change of
 * rule belongs there and a change of shape here. The class declares no data members, so no call
 * prepares another.
 */
#include "OstrelUI/controls/OstrelControls.h"

#include "OstrelUI/accessibility/PageHeading.h"
#include "OstrelUI/controls/fields/TypingWatch.h"
#include "OstrelUI/controls/indicators/MarqueeScroller.h"
#include "OstrelUI/tokens/OstrelColor.h"
#include "OstrelUI/wash/WashColours.h"

#include <QDateTime>
#include <QVariantMap>

namespace ostrel {

int OstrelControls::switchSpringDuration()
{
    // The cast truncates, so the added 0.5 rounds to the nearest millisecond: 349.6 gives 350, not
    // 349.
    return int(ControlRules::switchSpringSeconds() * 1000 + 0.5);
}

double OstrelControls::referenceSeconds() const
{
    // 2001-01-01T00:00:00Z is 978307200 s after the Unix epoch.
    constexpr double referenceEpoch = 978307200;
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000 - referenceEpoch;
}

QVariantList OstrelControls::barHeights(bool moving, double seconds) const
{
    QVariantList list;
    for (const double height : ControlRules::barHeights(moving, seconds))
        list << height;
    return list;
}

QColor OstrelControls::currentInk(bool isCurrent, const QColor &base) const
{
    return isCurrent ? OstrelColor::accentInk() : base;
}

int OstrelControls::indexAt(double y, double height, int count) const
{
    // Index 0 is a real entry, so an empty result needs a value outside the range.
    return ControlRules::indexAt(y, height, count).value_or(-1);
}

QVariantMap OstrelControls::fittedText(const QString &text, const QFont &font, double width, int maxLines,
                                       int minimumPixelSize) const
{
    // The ostrel:: prefix is needed: inside the class the bare name finds this method and hides
    // the namespace function.
    const FittedText fitted = ostrel::fittedText(text, font, width, maxLines, minimumPixelSize);
    return {{QStringLiteral("text"), fitted.text}, {QStringLiteral("font"), fitted.font}};
}

QVariantList OstrelControls::heroWideTrailingStops() const
{
    QVariantList list;
    for (const auto &stop : ControlRules::heroWideTrailingStops())
        list << QVariantMap{{QStringLiteral("location"), stop.location}, {QStringLiteral("opacity"), stop.opacity}};
    return list;
}

QVariantList OstrelControls::tileFillColours(const QString &key, bool darkScheme) const
{
    const auto [first, second] = ControlRules::tileFillColours(key, darkScheme);
    return {first, second};
}

QColor OstrelControls::mixCardBand(const QVariant &palette, bool darkScheme) const
{
    const auto parsed = paletteFromVariant(palette);
    if (!parsed)
        return OstrelColor::fill();
    const auto colours = washColours(parsed, darkScheme ? ColourScheme::dark : ColourScheme::light, false);
    // The emptiness test must come first, as front() on an empty container is undefined.
    return colours.glows.empty() ? OstrelColor::fill() : colours.glows.front();
}

bool OstrelControls::marqueeMoves(bool reduceMotion, bool onScreen, bool covered, bool windowShown, double boxWidth,
                                  double textWidth) const
{
    return MarqueeScroller::moves({reduceMotion, onScreen, covered, windowShown, boxWidth, textWidth});
}

bool OstrelControls::focusField(QQuickItem *row) const
{
    return FieldClick::focusField(row);
}

QQuickItem *OstrelControls::pageHeading(QQuickItem *page) const
{
    return ostrel::pageHeading(page);
}

} // namespace ostrel
