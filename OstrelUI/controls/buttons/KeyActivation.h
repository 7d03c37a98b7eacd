#pragma once
// KeyActivation (QML): Return, Enter and Space activate the focused control of its window, as desktop
// users expect. A control is a button (any AbstractButton: buttons, sidebar entries, grid cells, rows,
// menu entries) or an item whose accessible role is one a person presses (button, check box, radio
// button, menu item, link, page tab). While such a control has the keyboard focus:
//   - its window's shortcuts on those three keys yield to it (Space plays or pauses only when the
//     focus is on nothing Space activates);
//   - Return and Enter click an AbstractButton as Space does (pressed, released, toggled, clicked);
//   - on any other pressable item the three keys run its accessibility "press" action (what a screen
//     reader does, Accessible.onPressAction).
// A text field keeps its keys. One per window:
//
//     KeyActivation {}
//
// Main thread only.
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace ostrel {

class KeyActivation : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit KeyActivation(QQuickItem *parent = nullptr);
    ~KeyActivation() override;

    enum class Kind {
        none,      // the key is not ours to take
        button,    // an AbstractButton
        pressable, // an item with an accessible press action
    };
    // What the item is to the activation keys: none for a missing, hidden, disabled or typing item.
    static Kind kindOf(const QQuickItem *item);
    // Whether the key (with its modifiers) is one that activates: Return, Enter or Space, unmodified
    // (Enter may come from the keypad).
    static bool isActivationKey(int key, Qt::KeyboardModifiers modifiers);
    // Activates the item as a person would with the key: true when the item was activated.
    static bool activate(QQuickItem *item);

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow(QQuickWindow *window);
    void watchFocus();

    QPointer<QQuickWindow> m_window;
    QPointer<QQuickItem> m_watched;
    QMetaObject::Connection m_connection;
    bool m_sending = false;
};

} // namespace ostrel
