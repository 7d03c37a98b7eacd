#include "OstrelUI/controls/buttons/ControlStateAccessible.h"

#include "OstrelUI/accessibility/SpokenName.h"

#include <QAccessible>
#include <QPointer>
#include <QQuickItem>

namespace ostrel {

namespace {

// Set while the factory asks Qt for its own interface of an item, so that it does not answer itself.
bool askingQtForItsOwn = false;

bool isButtonOrSlider(const QObject *object)
{
    return object && (object->inherits("QQuickAbstractButton") || object->inherits("QQuickSlider"));
}

// Qt's interface of the item in every respect but four: its name is spoken words (spokenName), a
// button or slider that is not enabled says so, a button that is a heading is one, and a page's stack
// is a panel.
// Qt's interface stays in its cache beside this one (under its own id, unused); it goes with this.
class ControlStateInterface final : public QAccessibleInterface {
public:
    explicit ControlStateInterface(QAccessibleInterface *qt)
        : m_qt(qt), m_qtId(QAccessible::uniqueId(qt)), m_object(qt->object())
    {}
    ~ControlStateInterface() override
    {
        if (QAccessible::accessibleInterface(m_qtId) == m_qt)
            QAccessible::deleteAccessibleInterface(m_qtId);
    }

    bool isValid() const override { return m_qt->isValid(); }
    // Read from what was kept, not through Qt's interface: when the application ends, Qt's cache deletes
    // its interfaces in any order and asks this one for its object after Qt's own is gone.
    QObject *object() const override { return m_object; }
    QWindow *window() const override { return m_qt->window(); }
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match = QAccessible::AllRelations) const override
    {
        return m_qt->relations(match);
    }
    QAccessibleInterface *focusChild() const override { return m_qt->focusChild(); }
    QAccessibleInterface *childAt(int x, int y) const override { return m_qt->childAt(x, y); }
    QAccessibleInterface *parent() const override { return m_qt->parent(); }
    QAccessibleInterface *child(int index) const override { return m_qt->child(index); }
    int childCount() const override { return m_qt->childCount(); }
    int indexOfChild(const QAccessibleInterface *child) const override { return m_qt->indexOfChild(child); }
    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name ? spokenName(m_qt->text(kind)) : m_qt->text(kind);
    }
    void setText(QAccessible::Text kind, const QString &text) override { m_qt->setText(kind, text); }
    QRect rect() const override { return m_qt->rect(); }
    // A button that is a heading (a section heading that acts) says so: Qt Quick makes every button a
    // button, whatever role the item asks for.
    QAccessible::Role role() const override
    {
        const QObject *item = m_qt->object();
        if (item && item->property("isHeading").toBool())
            return QAccessible::Heading;
        // A page's stack is a panel named by the page's title; a "layered pane" tells a person nothing.
        const QAccessible::Role role = m_qt->role();
        return role == QAccessible::LayeredPane ? QAccessible::Pane : role;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = m_qt->state();
        const auto *item = qobject_cast<const QQuickItem *>(m_qt->object());
        if (item && !item->isEnabled() && isButtonOrSlider(item)) {
            state.disabled = true;
            state.focusable = false;
        }
        return state;
    }
    QColor foregroundColor() const override { return m_qt->foregroundColor(); }
    QColor backgroundColor() const override { return m_qt->backgroundColor(); }
    void *interface_cast(QAccessible::InterfaceType type) override { return m_qt->interface_cast(type); }
    void virtual_hook(int id, void *data) override { m_qt->virtual_hook(id, data); }

private:
    QAccessibleInterface *m_qt;
    QAccessible::Id m_qtId;
    QPointer<QObject> m_object;
};

} // namespace

QAccessibleInterface *controlStateAccessible(const QString &, QObject *object)
{
    if (askingQtForItsOwn || !object || !object->isQuickItemType())
        return nullptr;
    askingQtForItsOwn = true;
    QAccessibleInterface *qt = QAccessible::queryAccessibleInterface(object);
    askingQtForItsOwn = false;
    if (!qt)
        return nullptr;
    return new ControlStateInterface(qt);
}

void installControlStateAccessibility()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(&controlStateAccessible);
}

} // namespace ostrel
