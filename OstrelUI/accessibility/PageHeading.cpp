/*
 * Searches an item tree depth first, each parent before its children, for a visible heading.
 */
#include "OstrelUI/accessibility/PageHeading.h"

#include <QAccessible>
#include <QQuickItem>

namespace ostrel {

namespace {

QQuickItem *firstHeading(QQuickItem *item, int &budget)
{
    if (!item || !item->isVisible() || budget <= 0)
        return nullptr;
    // The count is shared by reference across the whole recursion, so it bounds the total
    // examined, not the depth. Invisible items return before this and cost nothing.
    --budget;
    if (QAccessibleInterface *face = QAccessible::queryAccessibleInterface(item);
        face && face->role() == QAccessible::Heading)
        return item;
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = firstHeading(child, budget))
            return found;
    }
    return nullptr;
}

} // namespace

QQuickItem *pageHeading(QQuickItem *page, int budget)
{
    return firstHeading(page, budget);
}

} // namespace ostrel
