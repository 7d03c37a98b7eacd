/*
 * Gives text inputs that hide what is typed an accessibility interface without the typed text.
 * Once the factory is registered, Qt offers it the objects it needs an interface for; hidesText()
 * decides, and the factory returns a PasswordFieldInterface or null, which leaves the object to
 * the other factories. The interface keeps no copy of anything: each query reads the live field,
 * its properties and its Accessible attached object, and has an answer ready for a field that is
 * already destroyed.
 */
#include "OstrelUI/controls/fields/PasswordFieldAccessible.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

namespace ostrel {

namespace {

// A field of the password type (OstrelPasswordField.qml, or a type made from it). The type is known
// from the moment the object exists, unlike its echo mode, which QML may apply only after a screen
// reader first asked for the field's interface (Qt keeps the first interface it hands out).
bool isPasswordType(const QObject *object)
{
    // The QML engine names such classes after the file plus _QMLTYPE_ or _QML_ and a number, so
    // only the 23 characters before the variable part are compared. A type built on this one has
    // its own name, hence the walk up the superclasses.
    for (const QMetaObject *type = object->metaObject(); type; type = type->superClass()) {
        if (qstrncmp(type->className(), "OstrelPasswordField_QML", 23) == 0)
            return true;
    }
    return false;
}

// TextInput.EchoMode: Normal 0, NoEcho 1, Password 2, PasswordEchoOnEdit 3.
bool hidesText(const QObject *object)
{
    // This test also carries the cast in passwordFieldAccessible(): a QQuickTextInput is a
    // QQuickItem.
    if (!object || !object->inherits("QQuickTextInput"))
        return false;
    if (isPasswordType(object))
        return true;
    const int mode = object->property("echoMode").toInt();
    return mode == 1 || mode == 2 || mode == 3;
}

// The item's Accessible attached object, when it has one.
QObject *accessibleAttached(const QQuickItem *item)
{
    // An attached object is a QObject child of the object it is attached to, so the direct
    // children are enough, and looking it up this way never creates one.
    for (QObject *child : item->children()) {
        if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0)
            return child;
    }
    return nullptr;
}

// QAccessibleObject guards its pointer to the field, so object() turns null when the field is
// destroyed while the interface is still held; that is why the methods test field() first.
class PasswordFieldInterface final : public QAccessibleObject, public QAccessibleActionInterface {
public:
    explicit PasswordFieldInterface(QQuickItem *field) : QAccessibleObject(field) {}

    QQuickItem *field() const { return static_cast<QQuickItem *>(object()); }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The caller casts the void pointer straight back to the action interface. That is the
        // second base, at another address than the first, so the conversion has to happen here.
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface *>(this);
        return nullptr; // no text, no editable text, no value
    }

    QWindow *window() const override { return field() ? field()->window() : nullptr; }

    // The nearest ancestor in the tree: an item with an Accessible attached object, else the window.
    QAccessibleInterface *parent() const override
    {
        QQuickItem *item = field();
        if (!item)
            return nullptr;
        QQuickWindow *window = item->window();
        QQuickItem *content = window ? window->contentItem() : nullptr;
        for (QQuickItem *up = item->parentItem(); up; up = up->parentItem()) {
            // The content item stands for the window itself, so reaching it ends the search and
            // the window becomes the parent.
            if (up == content)
                break;
            if (accessibleAttached(up))
                return QAccessible::queryAccessibleInterface(up);
        }
        return window ? QAccessible::queryAccessibleInterface(window) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }

    QString text(QAccessible::Text kind) const override
    {
        QQuickItem *item = field();
        if (!item)
            return {};
        const QObject *attached = accessibleAttached(item);
        const QString placeholder = item->property("placeholderText").toString();
        switch (kind) {
        // With no Accessible.name and the placeholder "Password", both the name and the
        // description read "Password".
        case QAccessible::Name: {
            const QString name = attached ? attached->property("name").toString() : QString();
            return name.isEmpty() ? placeholder : name;
        }
        case QAccessible::Description: {
            const QString description = attached ? attached->property("description").toString() : QString();
            return description.isEmpty() ? placeholder : description;
        }
        default:
            return {}; // never the value
        }
    }
    void setText(QAccessible::Text, const QString &) override {}

    QAccessible::Role role() const override { return QAccessible::EditableText; }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        QQuickItem *item = field();
        if (!item) {
            state.invalid = true;
            return state;
        }
        state.passwordEdit = true;
        state.editable = !item->property("readOnly").toBool();
        state.focusable = true;
        state.focused = item->hasActiveFocus();
        state.disabled = !item->isEnabled();
        state.invisible = !item->isVisible();
        state.offscreen = !item->isVisible();
        return state;
    }

    QRect rect() const override
    {
        QQuickItem *item = field();
        QQuickWindow *window = item ? item->window() : nullptr;
        if (!window)
            return {};
        // Mapping the whole rectangle applies the transforms of the field and its ancestors: a 100
        // by 20 field at scale 1.5 reports 150 by 30.
        const QRectF scene = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        return QRect(window->mapToGlobal(scene.topLeft().toPoint()), scene.size().toSize());
    }

    QStringList actionNames() const override { return {setFocusAction()}; }
    void doAction(const QString &name) override
    {
        if (name == setFocusAction() && field())
            field()->forceActiveFocus(Qt::OtherFocusReason);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
};

} // namespace

// Qt asks again for each class up the object's hierarchy; the class name is ignored because the
// object alone decides, so a hiding field is settled at the first question.
QAccessibleInterface *passwordFieldAccessible(const QString &, QObject *object)
{
    if (!hidesText(object))
        return nullptr;
    return new PasswordFieldInterface(static_cast<QQuickItem *>(object));
}

void installPasswordFieldAccessibility()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // Qt asks the factory installed last first, which puts this one ahead of those already
    // present.
    QAccessible::installFactory(&passwordFieldAccessible);
}

} // namespace ostrel
