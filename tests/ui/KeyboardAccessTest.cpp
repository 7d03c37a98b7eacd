// The keyboard and a screen reader on the shared controls: Return, Enter and Space activate the focused
// control and the window's Space shortcut yields to it (KeyActivation); a password field's accessible
// interface tells its name and never what was typed (PasswordFieldAccessible); buttons and sliders
// say whether they are enabled (ControlStateAccessible).
#include "OstrelUI/controls/buttons/ControlStateAccessible.h"
#include "OstrelUI/controls/buttons/KeyActivation.h"
#include "OstrelUI/controls/fields/PasswordFieldAccessible.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace ostrel {
namespace {

// A window with a button, a checkable button, a pressable item (not a button), a plain focusable item,
// a text field and a password field, a Space shortcut that counts, and KeyActivation.
constexpr const char *scene = R"(import QtQuick
import QtQuick.Controls.Basic
Item {
    width: 400; height: 400
    property int clicks: 0
    property int presses: 0
    property int spaceShortcuts: 0
    Column {
        Button { objectName: "button"; text: "Play"; onClicked: clicks += 1 }
        Button { objectName: "toggle"; text: "Shuffle"; checkable: true }
        Rectangle {
            objectName: "tile"; width: 40; height: 40; activeFocusOnTab: true
            Accessible.role: Accessible.Button; Accessible.name: "Jazz"
            Accessible.onPressAction: presses += 1
        }
        Item { objectName: "plain"; width: 40; height: 40; activeFocusOnTab: true }
        Button { objectName: "dim"; text: "Resume"; Accessible.name: text; enabled: false }
        Slider { objectName: "slider"; Accessible.name: "Volume"; enabled: false }
        Button { objectName: "heading"; text: "Up next"; Accessible.name: text; property bool isHeading: true }
        TextField { objectName: "field"; width: 200; Accessible.name: placeholderText; placeholderText: "Search" }
        TextField {
            objectName: "password"; width: 200; echoMode: TextInput.Password
            placeholderText: "Password"; Accessible.name: placeholderText; text: "hunter2"
        }
    }
    Shortcut { sequence: "Space"; onActivated: spaceShortcuts += 1 }
})";

class KeyboardAccessTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        installPasswordFieldAccessibility();
        installControlStateAccessibility();
    }

    void SetUp() override
    {
        QQmlComponent component(&engine);
        // A local base URL: a made-up scheme would send the implicit import folder to the network loader.
        component.setData(scene, QUrl(QStringLiteral("qrc:/KeyboardAccessTest.qml")));
        root.reset(qobject_cast<QQuickItem *>(component.create()));
        ASSERT_TRUE(root) << component.errorString().toStdString();
        window.resize(400, 400);
        root->setParentItem(window.contentItem());
        // Parented after construction, as QML does: the scene change must reach KeyActivation's own
        // itemChange (a parent given to the constructor is set while the base class is being built).
        activation = new KeyActivation();
        activation->setParent(window.contentItem());
        activation->setParentItem(window.contentItem());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QQuickItem *item(const char *name) { return root->findChild<QQuickItem *>(QString::fromLatin1(name)); }
    int count(const char *property) { return root->property(property).toInt(); }
    void focus(const char *name)
    {
        item(name)->forceActiveFocus();
        ASSERT_EQ(window.activeFocusItem(), item(name));
    }

    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;
    KeyActivation *activation = nullptr;
};

struct KeyCase {
    const char *name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool activates;
};

const KeyCase keyCases[] = {
    {"Return", Qt::Key_Return, Qt::NoModifier, true},
    {"Enter", Qt::Key_Enter, Qt::NoModifier, true},
    {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, true},
    {"Space", Qt::Key_Space, Qt::NoModifier, true},
    {"Ctrl+Return", Qt::Key_Return, Qt::ControlModifier, false},
    {"Alt+Enter", Qt::Key_Enter, Qt::AltModifier, false},
    {"A", Qt::Key_A, Qt::NoModifier, false},
};

TEST_F(KeyboardAccessTest, returnEnterAndSpaceClickTheFocusedButtonAndSpacePlaysNothing)
{
    for (const KeyCase &c : keyCases) {
        SCOPED_TRACE(c.name);
        focus("button");
        const int clicks = count("clicks");
        const int shortcuts = count("spaceShortcuts");
        QTest::keyClick(&window, c.key, c.modifiers);
        EXPECT_EQ(count("clicks") - clicks, c.activates ? 1 : 0);
        if (c.key == Qt::Key_Space && c.modifiers == Qt::NoModifier)
            EXPECT_EQ(count("spaceShortcuts"), shortcuts) << "Space on a button is the button's";
    }
}

TEST_F(KeyboardAccessTest, returnTogglesACheckableButtonAsSpaceDoes)
{
    focus("toggle");
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_TRUE(item("toggle")->property("checked").toBool());
    QTest::keyClick(&window, Qt::Key_Space);
    EXPECT_FALSE(item("toggle")->property("checked").toBool());
}

TEST_F(KeyboardAccessTest, theKeysRunThePressActionOfAPressableItemOnce)
{
    for (const KeyCase &c : keyCases) {
        SCOPED_TRACE(c.name);
        focus("tile");
        const int presses = count("presses");
        const int shortcuts = count("spaceShortcuts");
        QTest::keyClick(&window, c.key, c.modifiers);
        EXPECT_EQ(count("presses") - presses, c.activates ? 1 : 0);
        if (c.activates)
            EXPECT_EQ(count("spaceShortcuts"), shortcuts);
    }
}

TEST_F(KeyboardAccessTest, spaceReachesTheWindowShortcutOnlyFromWhatItDoesNotActivate)
{
    focus("plain");
    QTest::keyClick(&window, Qt::Key_Space);
    EXPECT_EQ(count("spaceShortcuts"), 1) << "nothing to activate: Space plays or pauses";
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_EQ(count("clicks") + count("presses"), 0);

    // A text field keeps its keys (the window's shortcuts that yield to typing watch it themselves).
    focus("field");
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_EQ(KeyActivation::kindOf(item("field")), KeyActivation::Kind::none);
    EXPECT_EQ(count("clicks") + count("presses"), 0);
}

TEST_F(KeyboardAccessTest, aDisabledOrHiddenControlIsNotActivated)
{
    focus("button");
    item("button")->setEnabled(false);
    EXPECT_EQ(KeyActivation::kindOf(item("button")), KeyActivation::Kind::none);
    EXPECT_FALSE(KeyActivation::activate(item("button")));
    item("button")->setEnabled(true);
    item("tile")->setVisible(false);
    EXPECT_FALSE(KeyActivation::activate(item("tile")));
    EXPECT_EQ(count("clicks") + count("presses"), 0);
}

TEST_F(KeyboardAccessTest, aButtonOrSliderThatIsNotEnabledSaysSoAndOtherwiseActsAsQtsOwn)
{
    for (const char *name : {"dim", "slider"}) {
        SCOPED_TRACE(name);
        QAccessibleInterface *control = QAccessible::queryAccessibleInterface(item(name));
        ASSERT_TRUE(control && control->isValid());
        EXPECT_EQ(control, QAccessible::queryAccessibleInterface(item(name))) << "one interface per item";
        EXPECT_TRUE(control->state().disabled);
        item(name)->setEnabled(true);
        EXPECT_FALSE(control->state().disabled);
        QAccessibleInterface *parent = control->parent();
        ASSERT_TRUE(parent);
        const int index = parent->indexOfChild(control);
        ASSERT_GE(index, 0) << "the parent counts it among its children";
        EXPECT_EQ(parent->child(index), control);
        EXPECT_FALSE(control->rect().isEmpty());
        ASSERT_TRUE(control->actionInterface());
    }
    QAccessibleInterface *resume = QAccessible::queryAccessibleInterface(item("dim"));
    EXPECT_EQ(resume->role(), QAccessible::Button);
    EXPECT_EQ(resume->text(QAccessible::Name), QStringLiteral("Resume"));
    EXPECT_TRUE(resume->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()))
        << "the actions are Qt's own";
    EXPECT_EQ(QAccessible::queryAccessibleInterface(item("heading"))->role(), QAccessible::Heading)
        << "a button that is a heading reads as one";
    QAccessibleInterface *volume = QAccessible::queryAccessibleInterface(item("slider"));
    EXPECT_EQ(volume->role(), QAccessible::Slider);
    EXPECT_TRUE(volume->valueInterface()) << "its value is Qt's own";

    // Gone with its item: the interface leaves the cache, nothing of it lingers.
    const QAccessible::Id id = QAccessible::uniqueId(resume);
    delete item("dim");
    EXPECT_EQ(QAccessible::accessibleInterface(id), nullptr);
}

// Every name, description, value and text of the tree under the window, one string.
std::string everythingSaid(QAccessibleInterface *node)
{
    if (!node || !node->isValid())
        return {};
    std::string said;
    for (QAccessible::Text kind : {QAccessible::Name, QAccessible::Description, QAccessible::Value, QAccessible::Help})
        said += node->text(kind).toStdString() + "\n";
    if (QAccessibleTextInterface *text = node->textInterface())
        said += text->text(0, text->characterCount()).toStdString() + "\n";
    for (int index = 0; index < node->childCount(); ++index)
        said += everythingSaid(node->child(index));
    return said;
}

TEST_F(KeyboardAccessTest, aPasswordFieldTellsItsNameAndRoleButNotWhatWasTyped)
{
    QAccessibleInterface *password = QAccessible::queryAccessibleInterface(item("password"));
    ASSERT_TRUE(password);
    EXPECT_EQ(password->role(), QAccessible::EditableText);
    EXPECT_TRUE(password->state().passwordEdit);
    EXPECT_TRUE(password->state().editable);
    EXPECT_EQ(password->text(QAccessible::Name), QStringLiteral("Password"));
    EXPECT_TRUE(password->text(QAccessible::Value).isEmpty());
    EXPECT_EQ(password->textInterface(), nullptr);
    EXPECT_EQ(password->editableTextInterface(), nullptr);
    EXPECT_EQ(password->valueInterface(), nullptr);
    EXPECT_EQ(password->window(), &window);
    EXPECT_FALSE(password->rect().isEmpty());

    // Focus follows the field, and the "set focus" action puts the keyboard into it.
    EXPECT_FALSE(password->state().focused);
    ASSERT_TRUE(password->actionInterface());
    password->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
    EXPECT_TRUE(item("password")->hasActiveFocus());
    EXPECT_TRUE(password->state().focused);
    QTest::keyClick(&window, '4');
    QTest::keyClick(&window, '2');
    EXPECT_EQ(item("password")->property("text").toString(), QStringLiteral("hunter242"));

    // Found from the window down, and nowhere in what the tree says.
    const std::string said = everythingSaid(QAccessible::queryAccessibleInterface(&window));
    EXPECT_NE(said.find("Password"), std::string::npos) << said;
    EXPECT_EQ(said.find("hunter2"), std::string::npos) << said;

    // A field that shows what is typed keeps Qt's own interface with its text.
    item("field")->setProperty("text", QStringLiteral("jazz"));
    QAccessibleInterface *field = QAccessible::queryAccessibleInterface(item("field"));
    ASSERT_TRUE(field && field->textInterface());
    EXPECT_FALSE(field->state().passwordEdit);
    EXPECT_EQ(field->textInterface()->text(0, 4), QStringLiteral("jazz"));
}

} // namespace
} // namespace ostrel
