/*
 * Tells whether the focus item of a window takes typed text, and finds the text field a click on a
 * row should focus. The watch re-evaluates when it enters or leaves a window and when that
 * window's active focus item changes; the row search uses the same acceptsTyping() test.
 */
#include "OstrelUI/controls/fields/TypingWatch.h"

#include <QQuickWindow>

namespace ostrel {

TypingWatch::TypingWatch(QQuickItem *parent) : QQuickItem(parent) {}

bool TypingWatch::acceptsTyping(const QQuickItem *item)
{
    if (!item || !item->isEnabled())
        return false;
    const bool isText = item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit");
    return isText && !item->property("readOnly").toBool();
}

void TypingWatch::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange)
        follow(value.window);
}

void TypingWatch::follow(QQuickWindow *window)
{
    // The old window must be let go first, or its focus changes would still trigger updates. With
    // a null window the update() below turns isTyping false.
    disconnect(m_connection);
    m_window = window;
    if (window)
        m_connection = connect(window, &QQuickWindow::activeFocusItemChanged, this, &TypingWatch::update);
    update();
}

void TypingWatch::update()
{
    const bool typing = m_window && acceptsTyping(m_window->activeFocusItem());
    if (typing == m_isTyping)
        return;
    m_isTyping = typing;
    emit isTypingChanged();
}

namespace FieldClick {

namespace {

QQuickItem *search(QQuickItem *item, QQuickItem *row, const QRectF &area)
{
    for (QQuickItem *child : item->childItems()) {
        if (!child->isVisible())
            continue;
        if (TypingWatch::acceptsTyping(child)) {
            // The inset tolerates an overhang of one unit: a field starting at x = -1 is tested
            // from 0 and fits, one starting at -5 does not.
            const QRectF inset = child->mapRectToItem(row, child->boundingRect()).adjusted(1, 1, -1, -1);
            if (area.contains(inset))
                return child;
        }
        if (QQuickItem *found = search(child, row, area))
            return found;
    }
    return nullptr;
}

} // namespace

QQuickItem *editableField(QQuickItem *row)
{
    if (!row)
        return nullptr;
    return search(row, row, row->boundingRect());
}

bool focusField(QQuickItem *row)
{
    QQuickItem *field = editableField(row);
    // False therefore means either no field or one that already has the focus.
    if (!field || field->hasActiveFocus())
        return false;
    field->forceActiveFocus(Qt::MouseFocusReason);
    return true;
}

} // namespace FieldClick

} // namespace ostrel
