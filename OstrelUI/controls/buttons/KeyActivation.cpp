/*
 * Lets Return, Enter and Space act on whichever item has the keyboard focus in this item's window.
 * Entering a window connects to its focus changes, and each change moves a single event filter to
 * the newly focused item. The filter claims the key from shortcuts, then either leaves it to the
 * item or calls activate, which sends a button a Space press and release and drives other
 * pressable items through their accessibility actions. While activate runs from the filter,
 * m_sending makes the filter ignore the events it causes.
 */
#include "OstrelUI/controls/buttons/KeyActivation.h"

#include "OstrelUI/controls/fields/TypingWatch.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QKeyEvent>
#include <QQuickWindow>

#include <optional>

namespace ostrel {

namespace {

// The role an item's Accessible attached object holds, if it has one.
std::optional<QAccessible::Role> accessibleRole(const QQuickItem *item)
{
    // The attached object is recognised by its class name among the item's QObject children; one
    // without a valid role is passed over.
    for (const QObject *child : item->children()) {
        if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") != 0)
            continue;
        const QVariant role = child->property("role");
        if (role.isValid())
            return static_cast<QAccessible::Role>(role.toInt());
    }
    return std::nullopt;
}

bool isPressableRole(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::MenuItem:
    case QAccessible::Link:
    case QAccessible::PageTab:
        return true;
    default:
        return false;
    }
}

} // namespace

KeyActivation::KeyActivation(QQuickItem *parent) : QQuickItem(parent) {}

KeyActivation::~KeyActivation()
{
    if (m_watched)
        m_watched->removeEventFilter(this);
}

KeyActivation::Kind KeyActivation::kindOf(const QQuickItem *item)
{
    // Items that accept typing count as none, so Space and Return still reach their text.
    if (!item || !item->isVisible() || !item->isEnabled() || TypingWatch::acceptsTyping(item))
        return Kind::none;
    // Tested before the role, so a button gets its own key handling even if it also carries a
    // pressable role.
    if (item->inherits("QQuickAbstractButton"))
        return Kind::button;
    const std::optional<QAccessible::Role> role = accessibleRole(item);
    return role && isPressableRole(*role) ? Kind::pressable : Kind::none;
}

bool KeyActivation::isActivationKey(int key, Qt::KeyboardModifiers modifiers)
{
    // Keypad Enter arrives with the keypad modifier set, so that one is ignored; Shift+Return
    // still fails the test.
    const Qt::KeyboardModifiers held = modifiers & ~Qt::KeypadModifier;
    if (held != Qt::NoModifier)
        return false;
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
}

bool KeyActivation::activate(QQuickItem *item)
{
    switch (kindOf(item)) {
    case Kind::none:
        return false;
    case Kind::button: {
        // The button's own Space: pressed, released, its check state moved on, clicked.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QCoreApplication::sendEvent(item, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QCoreApplication::sendEvent(item, &release);
        return true;
    }
    case Kind::pressable: {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(item);
        QAccessibleActionInterface *actions = accessible ? accessible->actionInterface() : nullptr;
        if (!actions)
            return false;
        const QString press = QAccessibleActionInterface::pressAction();
        const QString toggle = QAccessibleActionInterface::toggleAction();
        const QStringList names = actions->actionNames();
        // Press is preferred when an item offers both actions; with neither, the result is false
        // and nothing is done.
        if (names.contains(press))
            actions->doAction(press);
        else if (names.contains(toggle))
            actions->doAction(toggle);
        else
            return false;
        return true;
    }
    }
    return false;
}

void KeyActivation::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange)
        follow(value.window);
}

void KeyActivation::follow(QQuickWindow *window)
{
    // Without this, the previous window's focus changes would go on calling watchFocus after a
    // move.
    disconnect(m_connection);
    m_window = window;
    if (window)
        m_connection = connect(window, &QQuickWindow::activeFocusItemChanged, this, &KeyActivation::watchFocus);
    // The signal reports later changes, so an item already focused must be picked up here. With no
    // window this removes the old filter.
    watchFocus();
}

// The shortcut override goes to the focused item itself (not through the window), so the filter sits
// on whichever item has the focus.
void KeyActivation::watchFocus()
{
    QQuickItem *focused = m_window ? m_window->activeFocusItem() : nullptr;
    if (focused == m_watched)
        return;
    if (m_watched)
        m_watched->removeEventFilter(this);
    m_watched = focused;
    if (focused)
        focused->installEventFilter(this);
}

bool KeyActivation::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // This test also makes the cast to QKeyEvent below valid, since the three types let through
    // all carry one.
    if (m_sending || (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease))
        return false;
    auto *item = qobject_cast<QQuickItem *>(watched);
    auto *key = static_cast<QKeyEvent *>(event);
    if (!item || !isActivationKey(key->key(), key->modifiers()))
        return false;
    const Kind kind = kindOf(item);
    if (kind == Kind::none)
        return false;
    // The window's shortcuts on these keys (Space's play and pause) yield to the control.
    if (type == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    // A button takes its Space itself: pressed on the press, clicked on the release.
    if (kind == Kind::button && key->key() == Qt::Key_Space)
        return false;
    // Reached by Return and Enter on a button, and by all three keys on other pressable items. The
    // release and auto-repeats are swallowed without acting, so holding Return activates once.
    event->accept();
    if (type == QEvent::KeyRelease || key->isAutoRepeat())
        return true;
    m_sending = true;
    // Activation can run handlers that destroy this object; the guard then reads null and the
    // member is left alone.
    const QPointer<KeyActivation> guard(this);
    activate(item);
    if (guard)
        m_sending = false;
    return true;
}

} // namespace ostrel
