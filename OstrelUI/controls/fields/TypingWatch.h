#pragma once
// TypingWatch (QML): whether the user is typing in its window: true while the window's active focus
// item is an editable text input (a TextField, TextInput, TextEdit or TextArea that is not read-only).
// Shortcuts that yield to typing are disabled while it is true, so their keys reach the field.
//
//     TypingWatch { id: typing }
//     Shortcut { sequence: "Space"; enabled: !typing.isTyping; onActivated: … }
//
// FieldClick: a click anywhere in a row that holds a text field puts the keyboard into that field.
// Main thread only.
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace ostrel {

class TypingWatch : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isTyping READ isTyping NOTIFY isTypingChanged)

public:
    explicit TypingWatch(QQuickItem *parent = nullptr);

    bool isTyping() const { return m_isTyping; }
    // Whether an item takes typed text: an enabled text input or text edit that is not read-only.
    static bool acceptsTyping(const QQuickItem *item);

signals:
    void isTypingChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void follow(QQuickWindow *window);
    void update();

    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_connection;
    bool m_isTyping = false;
};

namespace FieldClick {
// The first editable, enabled, visible text field inside `row` (depth first, parents before children,
// children in stacking order) whose rectangle, inset by 1 on every side, lies within the row; none when
// no field qualifies.
QQuickItem *editableField(QQuickItem *row);
// Gives that field the keyboard focus unless it already has it; whether the focus moved.
bool focusField(QQuickItem *row);
} // namespace FieldClick

} // namespace ostrel
