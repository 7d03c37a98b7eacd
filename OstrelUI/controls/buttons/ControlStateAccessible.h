#pragma once
// The accessible face of buttons and sliders, with their disabled state. Qt Quick's own interface for
// an item never reports it disabled, so a screen reader offers a button that does nothing (the
// toolbar's Play with nothing to play) as if it acted. Buttons (every AbstractButton) and sliders get
// an interface that is Qt's own in every respect but two: an item that is not enabled says so, and a
// button that is a heading (its `isHeading` property true: a section heading that acts) is a heading.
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

// The factory itself: the interface for `object` when it is a button or slider, else none.
QAccessibleInterface *controlStateAccessible(const QString &className, QObject *object);

} // namespace ostrel
