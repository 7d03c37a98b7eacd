/*
 * Works out shelf geometry and adapts the two-pane and column rules to QML values. The shelf
 * functions read a measure that is not finite as 0, so NaN cannot reach a position. fadesTrailing
 * builds on overflows and rowX, while twoPane unpacks its variants, calls twoPaneLayout and packs
 * the sizes into a map.
 */
#include "OstrelUI/layout/OstrelLayout.h"

#include "OstrelUI/environment/QmlValues.h"

#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

// Differences below half a pixel are rounding, not overflow.
constexpr double slack = 0.5;

double finiteOrZero(double value)
{
    return std::isfinite(value) ? value : 0;
}

} // namespace

bool ShelfEdges::overflows(double viewWidth, double rowWidth, double inset)
{
    rowWidth = finiteOrZero(rowWidth);
    // View 500, row 480, inset 20: the far edge is at 500, so nothing overflows although the
    // content is 520 wide.
    return rowWidth > 0 && finiteOrZero(inset) + rowWidth > finiteOrZero(viewWidth) + slack;
}

double ShelfEdges::rowX(double viewWidth, double rowWidth, double inset, bool mirrored)
{
    inset = finiteOrZero(inset);
    rowWidth = finiteOrZero(rowWidth);
    if (!mirrored)
        return inset;
    // View 500, row 300, inset 20: the content, 340, is narrower than the view, so the row starts
    // at 180 and ends 20 short of the right edge.
    const double contentWidth = rowWidth + 2 * inset;
    return std::max(contentWidth, finiteOrZero(viewWidth)) - inset - rowWidth;
}

double ShelfEdges::startX(double viewWidth, double rowWidth, double inset, bool mirrored)
{
    if (!mirrored)
        return 0;
    return std::max(0.0, finiteOrZero(rowWidth) + 2 * finiteOrZero(inset) - finiteOrZero(viewWidth));
}

bool ShelfEdges::fadesTrailing(double viewWidth, double contentX, double rowWidth, double inset, bool mirrored)
{
    if (!overflows(viewWidth, rowWidth, inset))
        return false;
    viewWidth = finiteOrZero(viewWidth);
    contentX = finiteOrZero(contentX);
    const double cardsStart = rowX(viewWidth, rowWidth, inset, mirrored);
    const double cardsEnd = cardsStart + finiteOrZero(rowWidth);
    // With view 500, row 600 and inset 20, a mirrored shelf starts at 140 and fades until contentX
    // is down to 20.5; an unmirrored one stops fading at 119.5, before its scroll ends at 140.
    if (mirrored)
        return contentX > cardsStart + slack;
    return contentX + viewWidth < cardsEnd - slack;
}

OstrelSplit OstrelLayout::splitFromVariant(const QVariant &split)
{
    const QVariantMap map = plainValue(split).toMap();
    const QString kind = map.value(QStringLiteral("kind")).toString();
    // A missing value converts to 0.
    const double value = map.value(QStringLiteral("value")).toDouble();
    if (kind == QLatin1String("ratio"))
        return OstrelSplit::ratio(value);
    if (kind == QLatin1String("leading"))
        return OstrelSplit::leading(value);
    return OstrelSplit::half();
}

QVariantMap OstrelLayout::twoPane(const QVariant &fold, const QVariant &split, double width, double height) const
{
    std::optional<OstrelFold> hinge;
    // A variant of another type leaves no hinge, and so all sizes stay zero.
    if (fold.metaType() == QMetaType::fromType<OstrelFold>())
        hinge = fold.value<OstrelFold>();
    const TwoPaneLayout layout = twoPaneLayout(hinge, splitFromVariant(split), width, height);
    return {{QStringLiteral("sideBySide"), layout.sideBySide},
            {QStringLiteral("stacked"), layout.stacked},
            {QStringLiteral("leadingSize"), layout.leadingSize},
            {QStringLiteral("gapSize"), layout.gapSize},
            {QStringLiteral("trailingSize"), layout.trailingSize},
            {QStringLiteral("showsTrailing"), layout.showsTrailing()}};
}

int OstrelLayout::columns(bool even, const QVariant &tileWidth, double width, double scale) const
{
    return OstrelColumns::count(even, optionalNumber(tileWidth), width, scale);
}

} // namespace ostrel
