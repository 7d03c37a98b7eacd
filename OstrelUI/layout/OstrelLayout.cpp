#include "OstrelUI/layout/OstrelLayout.h"

#include "OstrelUI/environment/QmlValues.h"

#include <QVariantMap>

namespace ostrel {

OstrelSplit OstrelLayout::splitFromVariant(const QVariant &split)
{
    const QVariantMap map = plainValue(split).toMap();
    const QString kind = map.value(QStringLiteral("kind")).toString();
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
