#pragma once
// The accessible face of a password field. Qt's own interface for a text input hands its typed text to
// anyone who reads the accessibility tree (the text's value and its text interface, even while it is
// shown as dots); a field that hides what is typed gets this interface instead: the password-text
// role (an editable text with the password state), its name (its Accessible.name, else its
// placeholder), its placeholder as description, its focus and visibility, and the "set focus" action;
// no value, no text interface, so the password goes nowhere.
//
//     installPasswordFieldAccessibility(); // once, before the first window shows
//
// Main thread only.
class QAccessibleInterface;
class QObject;
class QString;

namespace ostrel {

// Installs the factory that gives fields of the password type (OstrelPasswordField) and text inputs
// with a hiding echo mode (Password, PasswordEchoOnEdit, NoEcho) the interface above; Qt asks it
// before its own. Installing twice installs it once.
void installPasswordFieldAccessibility();

// The factory itself: the interface for `object` when it is a hiding text input, else none.
QAccessibleInterface *passwordFieldAccessible(const QString &className, QObject *object);

} // namespace ostrel
