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

bool isHiddenFromAccessibility(const QQuickItem &item)
{
    // Qt Quick keeps an item's Accessible properties in an attached object that is the item's child.
    for (const QObject *child : item.children()) {
        if (child->inherits("QQuickAccessibleAttached"))
            return child->property("ignored").toBool();
    }
    return false;
}

bool forwardsAccessibleUpdate(const QAccessibleEvent &event)
{
    const QObject *object = event.object();
    if (!object || !object->isQuickItemType())
        return true;
    // isQuickItemType() and window() read only what QQuickItem's own destructor keeps until its end.
    const auto *item = static_cast<const QQuickItem *>(object);
    if (!item->window())
        return false;
    if (isHiddenFromAccessibility(*item))
        return false;
    switch (event.type()) {
    case QAccessible::ObjectHide: {
        // A notification is read as it shows; one that goes would be read again, empty or stale.
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(const_cast<QObject *>(object));
        return !face || face->role() != QAccessible::Notification;
    }
    case QAccessible::TextCaretMoved:
    case QAccessible::TextSelectionChanged:
        // A caret moves for a reader only in the field the person is in. One that moves in another
        // field (its text set, as the address field's is at sign out, before it takes the keyboard)
        // would make a reader follow it there silently and then take the focus event after it as
        // already told: the field the keyboard lands on would never be read.
        if (!item->hasActiveFocus())
            return false;
        [[fallthrough]];
    case QAccessible::TextInserted:
    case QAccessible::TextRemoved:
    case QAccessible::TextUpdated: {
        // About text that is not offered (a password field's): the bridge has nothing to read.
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(const_cast<QObject *>(object));
        return face && face->textInterface();
    }
    default:
        return true;
    }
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
