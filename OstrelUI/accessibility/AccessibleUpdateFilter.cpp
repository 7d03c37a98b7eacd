#include "OstrelUI/accessibility/AccessibleUpdateFilter.h"

#include <QAccessible>
#include <QHash>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>

#include <utility>
#include <vector>

namespace ostrel {

namespace {

bool silenced = false;
AccessibleUpdateSink testSink;

void filterUpdate(QAccessibleEvent *event);

void forward(QAccessibleEvent *event)
{
    if (testSink) {
        testSink(event);
        return;
    }
    // Forwarded through Qt's own path: with no handler installed it goes to the platform's bridge.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(&filterUpdate);
}

// The items whose showing changed in this turn of the event loop, in the order of their first change,
// each with whether it showed before that change.
struct VisibilityChange {
    QPointer<QObject> object;
    bool shownBefore = false;
};
std::vector<VisibilityChange> visibilityChanges;
QHash<const QObject *, std::size_t> visibilityChangeAt;
bool flushPosted = false;

// Whether Qt Quick has finished building the item (its bindings' first values set). Read through a
// pointer to the protected member, named through a derived class as C++ allows.
struct CompletionPeek : QQuickItem {
    static bool isComplete(const QQuickItem &item) { return (item.*(&CompletionPeek::isComponentComplete))(); }
};

bool isAnnouncement(const QObject *object)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(const_cast<QObject *>(object));
    return face && (face->role() == QAccessible::Notification || face->role() == QAccessible::AlertMessage);
}

// Whether the event waits for the end of the turn: an item's showing or hiding, unless it is an
// announcement (which a reader reads as it shows, and which shows again by hiding and showing at once).
bool waitsForTheTurnsEnd(const QAccessibleEvent &event)
{
    const QAccessible::Event type = event.type();
    if (type != QAccessible::ObjectShow && type != QAccessible::ObjectHide)
        return false;
    const QObject *object = event.object();
    return object && object->isQuickItemType() && !isAnnouncement(object);
}

void noteVisibilityChange(const QAccessibleEvent &event)
{
    QObject *object = event.object();
    const auto known = visibilityChangeAt.constFind(object);
    // The same address may hold a new item when the first one went in this turn.
    if (known != visibilityChangeAt.cend() && visibilityChanges[*known].object == object)
        return;
    visibilityChangeAt.insert(object, visibilityChanges.size());
    visibilityChanges.push_back({object, event.type() == QAccessible::ObjectHide});
    if (!flushPosted && !testSink) {
        flushPosted = true;
        QTimer::singleShot(0, [] { flushAccessibleVisibility(); });
    }
}

void filterUpdate(QAccessibleEvent *event)
{
    if (silenced || !forwardsAccessibleUpdate(*event))
        return;
    if (waitsForTheTurnsEnd(*event)) {
        noteVisibilityChange(*event);
        return;
    }
    forward(event);
}

} // namespace

void flushAccessibleVisibility()
{
    flushPosted = false;
    const std::vector<VisibilityChange> changes = std::exchange(visibilityChanges, {});
    visibilityChangeAt.clear();
    for (const VisibilityChange &change : changes) {
        QObject *object = change.object.data();
        if (!object || silenced)
            continue;
        const auto *item = static_cast<const QQuickItem *>(object);
        const bool shown = item->isVisible();
        if (shown == change.shownBefore)
            continue;
        QAccessibleEvent event(object, shown ? QAccessible::ObjectShow : QAccessible::ObjectHide);
        if (forwardsAccessibleUpdate(event))
            forward(&event);
    }
}

void setAccessibleUpdateSink(AccessibleUpdateSink sink)
{
    testSink = std::move(sink);
    visibilityChanges.clear();
    visibilityChangeAt.clear();
}

void filterAccessibleUpdate(QAccessibleEvent *event)
{
    filterUpdate(event);
}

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
    case QAccessible::NameChanged:
    case QAccessible::DescriptionChanged:
    case QAccessible::ValueChanged:
        // An item still being built has not been read by anyone (the application answers a reader
        // only between turns of its event loop): its first name, description and value are news to
        // nobody. A page sends one of these for each of its controls as it opens, and a reader works
        // through them all before it gets to the page's focus.
        return CompletionPeek::isComplete(*item);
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
