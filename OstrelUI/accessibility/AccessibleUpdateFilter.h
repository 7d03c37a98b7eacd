#pragma once
// What reaches the screen reader of the window's accessibility events. Qt Quick sends an event for an
// item whose visibility or enabled state changes also while the item is being destroyed: an item taken
// out of the scene (its window gone) becomes visible again in ~QQuickItem, and the accessibility
// bridge, asked to tell a listening screen reader that it shows, reads the half-destroyed item's role
// and state and crashes. Such an item is in no window's accessible tree, so nothing about it is worth
// telling: the filter drops every event about a Qt Quick item that has no window. Nor is anything
// worth telling about an item hidden from accessibility (`Accessible.ignored`: covers, the wash, level
// bars, marquee copies), which Qt Quick reports like any other (its colour, text or visibility
// changing at every track): those events go too. A notification that goes away is not told either: a
// screen reader reads a notification whenever its showing state changes, and would read the gone one
// again (empty once its element is being taken away). Nor is a change of text or caret told about an item
// that offers no text (a password field, whose interface hides what is typed): the bridge could only
// complain that it cannot read it. A caret or selection that moves in a field without the keyboard focus
// is not told either: a reader would follow it there and take the focus event that comes after as
// already told. An item's showing and hiding wait for the end of the event loop's turn and are told
// then only when they changed it: a page being built shows and hides its state lines, spinners and
// columns several times over, and a reader works through every such event, one after another, before
// it gets to the page's focus (announcements are told at once: they are read as they show). The rest
// is forwarded unchanged, in order. When the application quits, nothing at all is told any more while
// the window is torn down.
//
//     installAccessibleUpdateFilter();   // once, before the first window is built
//     ...
//     silenceAccessibleUpdates();        // at quit, before the window is destroyed
//
// Main thread only (Qt sends accessibility events from the GUI thread).
#include <functional>

class QAccessibleEvent;
class QQuickItem;

namespace ostrel {

// Installs the filter. Installing twice installs it once.
void installAccessibleUpdateFilter();

// From now on no accessibility event reaches the platform's bridge.
void silenceAccessibleUpdates();

// Whether the item is hidden from accessibility (its Accessible.ignored).
bool isHiddenFromAccessibility(const QQuickItem &item);

// Whether the filter lets the event through to the platform's bridge.
bool forwardsAccessibleUpdate(const QAccessibleEvent &event);

// Tells now the showing and hiding that wait for the end of the turn (when they changed an item).
void flushAccessibleVisibility();

// Tests: what the filter forwards goes to `sink` instead of the bridge, and the end of a turn is
// flushAccessibleVisibility(); an empty sink restores the bridge. filterAccessibleUpdate hands the
// filter one event as Qt would.
using AccessibleUpdateSink = std::function<void(QAccessibleEvent *)>;
void setAccessibleUpdateSink(AccessibleUpdateSink sink);
void filterAccessibleUpdate(QAccessibleEvent *event);

} // namespace ostrel
