#include "OstrelUI/accessibility/AccessibleUpdateFilter.h"

#include <QAccessible>
#include <QQuickItem>

namespace ostrel {

namespace {

bool silenced = false;

void filterUpdate(QAccessibleEvent *event)
{
    if (silenced || !forwardsAccessibleUpdate(*event))
        return;
    // Forwarded through Qt's own path: with no handler installed it goes to the platform's bridge.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(&filterUpdate);
}

} // namespace

bool forwardsAccessibleUpdate(const QAccessibleEvent &event)
{
    const QObject *object = event.object();
    // isQuickItemType() and window() read only what QQuickItem's own destructor keeps until its end.
    if (object && object->isQuickItemType())
        return static_cast<const QQuickItem *>(object)->window() != nullptr;
    return true;
}

void installAccessibleUpdateFilter()
{
    QAccessible::installUpdateHandler(&filterUpdate);
}

void silenceAccessibleUpdates()
{
    silenced = true;
}

} // namespace ostrel
