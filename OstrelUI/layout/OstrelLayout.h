#pragma once
// OstrelLayout (QML singleton): the layout rules for QML: the two-pane sizes, the metrics of a width
// and the column count of cover grids.
#include "OstrelUI/environment/OstrelSurface.h"
#include "OstrelUI/layout/OstrelFold.h"
#include "OstrelUI/layout/OstrelMetrics.h"

#include <QObject>
#include <QQmlEngine>

namespace ostrel {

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
};

} // namespace ostrel
