#pragma once
// OstrelLayout (QML singleton): the layout rules for QML: the two-pane sizes, the metrics of a width,
// the column count of cover grids and the edges of a sideways shelf.
#include "OstrelUI/environment/OstrelSurface.h"
#include "OstrelUI/layout/OstrelFold.h"
#include "OstrelUI/layout/OstrelMetrics.h"

#include <QObject>
#include <QQmlEngine>

namespace ostrel {

// A sideways shelf: a row of cards `rowWidth` wide with `inset` before the first and after the last
// (its content is rowWidth + 2 × inset wide), seen through a view `viewWidth` wide scrolled to
// `contentX` (the content's left edge at the view's left at 0). Left to right the first card is at the
// left; right to left (`mirrored`) at the right, and a shelf whose cards fit stands against the right
// edge. A sub-pixel difference never counts.
struct ShelfEdges {
    // Whether the cards need scrolling: the last card's far edge lies past the view, the margin after
    // it aside (a row that fits save its trailing inset shows every card whole).
    static bool overflows(double viewWidth, double rowWidth, double inset);
    // Where the row stands in the content: `inset` in from the leading edge of the content, or of the
    // view when the content is narrower.
    static double rowX(double viewWidth, double rowWidth, double inset, bool mirrored);
    // Where the view stands at the start: the content's left end, or right to left its right end.
    static double startX(double viewWidth, double rowWidth, double inset, bool mirrored);
    // Whether part of a card lies past the view's trailing edge (the right one, right to left the left
    // one): only then does that edge fade, so a card shown whole is never dimmed.
    static bool fadesTrailing(double viewWidth, double contentX, double rowWidth, double inset, bool mirrored);
};

class OstrelLayout : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // `split` is {kind: "ratio" | "leading" | "half", value}; anything else is half.
    static OstrelSplit splitFromVariant(const QVariant &split);

    // {sideBySide, stacked, leadingSize, gapSize, trailingSize, showsTrailing}
    Q_INVOKABLE QVariantMap twoPane(const QVariant &fold, const QVariant &split, double width, double height) const;
    Q_INVOKABLE ostrel::OstrelInsets insets(double top, double leading, double bottom, double trailing) const
    {
        return OstrelInsets{top, leading, bottom, trailing};
    }
    Q_INVOKABLE ostrel::OstrelMetrics metricsForWidth(double width) const { return OstrelMetrics::forWidth(width); }
    Q_INVOKABLE int columns(bool even, const QVariant &tileWidth, double width, double scale) const;
    // ShelfEdges for QML.
    Q_INVOKABLE bool shelfOverflows(double viewWidth, double rowWidth, double inset) const
    {
        return ShelfEdges::overflows(viewWidth, rowWidth, inset);
    }
    Q_INVOKABLE double shelfRowX(double viewWidth, double rowWidth, double inset, bool mirrored) const
    {
        return ShelfEdges::rowX(viewWidth, rowWidth, inset, mirrored);
    }
    Q_INVOKABLE double shelfStartX(double viewWidth, double rowWidth, double inset, bool mirrored) const
    {
        return ShelfEdges::startX(viewWidth, rowWidth, inset, mirrored);
    }
    Q_INVOKABLE bool shelfFadesTrailing(double viewWidth, double contentX, double rowWidth, double inset,
                                        bool mirrored) const
    {
        return ShelfEdges::fadesTrailing(viewWidth, contentX, rowWidth, inset, mirrored);
    }
};

} // namespace ostrel
