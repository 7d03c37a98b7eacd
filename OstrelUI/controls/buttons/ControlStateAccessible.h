#pragma once
// The accessible face of the window's items. Qt Quick's own interface for an item never reports it
// disabled, so a screen reader offers a button that does nothing (the toolbar's Play with nothing to
// play) as if it acted, and it reads a name exactly as the screen shows it, glyphs and all. Every Qt
// Quick item gets an interface that is Qt's own in every respect but four: its name is the words a
// reader should say (spokenName: no "›", "✓" or icon glyphs, " · " read as ", "), a button or slider
// that is not enabled says so, a button that is a heading (its `isHeading` property true: a section
// heading that acts) is a heading, and a page's stack (Qt's "layered pane") is a panel.
//
//     installControlStateAccessibility(); // once, before the first window is built
//
// Main thread only.
class QAccessibleInterface;
class QObject;
class QString;

namespace ostrel {

// Installs the factory; Qt asks it before its own. Installing twice installs it once.
void installControlStateAccessibility();

// The factory itself: the interface for `object` when it is a Qt Quick item, else none.
QAccessibleInterface *controlStateAccessible(const QString &className, QObject *object);

} // namespace ostrel
