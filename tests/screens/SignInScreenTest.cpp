// The sign-in screen from its real QML over the real model and a scripted server, read through the
// accessibility tree as assistive technology (and the end-to-end rig) sees it: each page's texts,
// fields and buttons with their roles and names, presses through the accessibility action, Return in
// the fields, the keyboard focus, and the brand mark's steady size and place from page to page. Names
// are read as the application's interfaces give them: words, without the chevrons and checkmarks shown.
#include "OstrelScreens/signin/SignInModel.h"
#include "OstrelUI/controls/buttons/ControlStateAccessible.h"
#include "tests/screens/ScriptedAccountService.h"
#include "tests/support/RunEventsUntil.h"

#include <QAccessible>
#include <QDir>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using test::ScriptedAccountService;

// Loads the sign-in screen into a window over the model and a scripted service, then reads and
// drives it as a person would. tree() flattens the window's accessibility tree into roles and
// names; find(), shows() and press() work on that list, type() sends keys to the window, and
// item() reaches into the QML by object name for focus, size and place. Tests queue the service's
// answers first, act on the screen or the model, let events run, and compare what is shown with
// the model's state and the calls the service received.
struct Node {
    QAccessible::Role role;
    QString name;
    // Borrowed from Qt, which may drop it once the item behind it goes; use it right after the
    // reading, not after a later step.
    QAccessibleInterface *interface = nullptr;
    // Leaves the interface out, so a Node made from a role and a name alone matches the one read
    // from the screen.
    bool operator==(const Node &other) const { return role == other.role && name == other.name; }
};

std::ostream &operator<<(std::ostream &out, const Node &node)
{
    return out << "(" << int(node.role) << ", \"" << node.name.toStdString() << "\")";
}

void collect(QAccessibleInterface *node, std::vector<Node> &into)
{
    // Returns before the children are visited, so an invisible node takes its whole branch out of
    // the list. That is what lets a test take a missing entry for something not shown.
    if (!node || !node->isValid() || node->state().invisible)
        return;
    // Containers of these roles are left out of the list but still walked, since the page's nodes
    // hang below them.
    if (node->role() != QAccessible::Client && node->role() != QAccessible::Window)
        into.push_back(Node{node->role(), node->text(QAccessible::Name), node});
    for (int index = 0; index < node->childCount(); ++index)
        collect(node->child(index), into);
}

class SignInScreenTest : public ::testing::Test {
protected:
    // The window's accessible interfaces, as the application has them: names are spoken words.
    static void SetUpTestSuite() { installControlStateAccessibility(); }

    void SetUp() override
    {
        model = std::make_unique<SignInModel>(SignInModel::Setup{
            .address = QString(),
            .makeAccount = [this](const QUrl &) { return service; },
            .onSignedIn = [this](const Account &) { ++signIns; },
            .copy =
                [this](const QString &text) {
                    copies.push_back(text);
                    return true;
                },
            .clock = clock,
        });
        engine.addImportPath(QStringLiteral("qrc:/"));
        // Set before the component is created, because the signIn binding in the inline QML looks
        // up testModel by name at that time.
        engine.rootContext()->setContextProperty(QStringLiteral("testModel"), model.get());
        QQmlComponent component(&engine);
        // setData() compiles the text given here; the URL merely names it in messages and anchors
        // relative paths, and no file has to exist there.
        component.setData(R"(import QtQuick
import Ostrel.UI
import Ostrel.Screens
SignInScreen { width: 800; height: 760; signIn: testModel; OstrelEnvironment.scheme: OstrelScheme.dark })",
                          QUrl::fromLocalFile(QDir::current().filePath(QStringLiteral("SignInScreenTest.qml"))));
        // create() gives the object to its caller, so the pointer owns the screen. Broken QML
        // leaves it null, and the next line stops with the component's errors.
        screen.reset(qobject_cast<QQuickItem *>(component.create()));
        ASSERT_TRUE(screen) << component.errorString().toStdString();
        window.resize(800, 760);
        // Puts the screen into the window's scene without passing ownership: destroying it stays
        // with the screen pointer.
        screen->setParentItem(window.contentItem());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.requestActivate();
        settle();
    }

    // Cancelled tasks resume from the event loop: let them end before the test does.
    void TearDown() override
    {
        screen.reset();
        model.reset();
        settle();
    }

    static void settle()
    {
        for (int round = 0; round < 5; ++round)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    }

    std::vector<Node> tree()
    {
        settle();
        std::vector<Node> nodes;
        collect(QAccessible::queryAccessibleInterface(&window), nodes);
        return nodes;
    }
    // The node shown with this role and name; fails the test when there is none.
    QAccessibleInterface *find(QAccessible::Role role, const QString &name)
    {
        for (const Node &node : tree())
            if (node.role == role && node.name == name)
                return node.interface;
        // The tree is read again to list what was there instead. ADD_FAILURE() lets the test go
        // on, so callers check the returned pointer themselves.
        std::string shown;
        for (const Node &node : tree())
            shown += " (" + std::to_string(int(node.role)) + ", \"" + node.name.toStdString() + "\")";
        ADD_FAILURE() << "nothing shown as " << Node{role, name} << "; shown:" << shown;
        return nullptr;
    }
    bool shows(QAccessible::Role role, const QString &name)
    {
        const auto nodes = tree();
        return std::find(nodes.begin(), nodes.end(), Node{role, name}) != nodes.end();
    }
    void press(const QString &button)
    {
        // Presses by the action that assistive technology uses, so neither the button's position
        // nor a mouse event comes into it. The name has to be the one shown at the moment: "Copy
        // Code" becomes "Copied" for a while after a press.
        QAccessibleInterface *node = find(QAccessible::Button, button);
        ASSERT_TRUE(node && node->actionInterface());
        node->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        settle();
    }
    void type(const QString &text)
    {
        // The keys go to whatever has the keyboard focus, so the receiving field has to be focused
        // first. Each character passes as Latin-1, which bounds the texts that can be typed.
        for (const QChar character : text)
            QTest::keyClick(&window, character.toLatin1());
    }
    // Looks through the screen's object tree, hidden items included, so a test can ask for the
    // visibility or focus of what tree() leaves out; an unknown name gives null.
    QQuickItem *item(const char *name) { return screen->findChild<QQuickItem *>(QString::fromLatin1(name)); }
    double brandSize() { return item("brand")->property("size").toDouble(); }

    // Probed ("Home") with Quick Connect open on code 123456, polling.
    void openQuickConnect()
    {
        service->infos().push_back(ServerInfo{.name = "Home", .version = {10, 9, 0}});
        service->starts().push_back(QuickConnectSession{.code = "123456", .secret = "s"});
        service->polls().push_back(std::optional<Account>{});
        model->setAddress(QStringLiteral("192.168.1.20:8096"));
        model->submitAddress();
        settle();
    }

    // No test here moves it, so timed changes stay out: the next poll does not come due and
    // "Copied" stays shown once pressed.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ScriptedAccountService> service = std::make_shared<ScriptedAccountService>();
    std::unique_ptr<SignInModel> model;
    int signIns = 0;
    std::vector<QString> copies;
    QQmlEngine engine;
    QQuickWindow window;
    // Declared after the engine and the window, and so destroyed before them, as the item has to
    // go before the engine that made it.
    std::unique_ptr<QQuickItem> screen;
};

TEST_F(SignInScreenTest, theAddressPageShowsItsTextsAndReturnContinuesWithNoFieldFocused)
{
    EXPECT_TRUE(shows(QAccessible::StaticText, QStringLiteral("Find your Jellyfin server")));
    EXPECT_TRUE(shows(QAccessible::Button, QStringLiteral("Continue")));
    EXPECT_FALSE(shows(QAccessible::Button, QStringLiteral("Change server")));
    EXPECT_EQ(brandSize(), 124);

    QAccessibleInterface *field = find(QAccessible::EditableText, QStringLiteral("Server address"));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(QAccessible::Description), QStringLiteral("http://192.168.1.20:8096"))
        << "the placeholder is the example it describes";
    // The item exists under this object name, so the loop proves that it is kept out of the
    // accessibility tree, not that it is missing from the page.
    for (const Node &node : tree())
        EXPECT_NE(node.interface->object()->objectName(), QStringLiteral("brand")) << "the brand mark is decoration";
    item("addressField")->forceActiveFocus();
    type(QStringLiteral("192.168.1.20:8096"));
    EXPECT_EQ(model->address(), QStringLiteral("192.168.1.20:8096"));

    // Keeps the probe open, so what the page shows while busy can be read: focus moved off the
    // field, the progress mark on, a second press without effect.
    service->hold("serverInfo");
    QTest::keyClick(&window, Qt::Key_Return);
    settle();
    EXPECT_EQ(service->callCount("serverInfo"), 1u);
    EXPECT_EQ(window.activeFocusItem(), item("keyboardHome"));
    EXPECT_TRUE(item("probing")->isVisible()) << "the Continue button shows that it works";
    press(QStringLiteral("Continue"));
    EXPECT_EQ(service->callCount("serverInfo"), 1u) << "a second press while busy starts nothing";

    service->infos().push_back(ServerError::tooOld());
    service->release("serverInfo");
    ASSERT_TRUE(test::runEventsUntil([&] { return !model->busy(); }));
    EXPECT_TRUE(shows(QAccessible::StaticText, SignInModel::tooOldText));
    EXPECT_FALSE(item("probing")->isVisible());
}

TEST_F(SignInScreenTest, theQuickConnectPageShowsTheCodeAndCopiesItWhenPressed)
{
    openQuickConnect();
    EXPECT_TRUE(shows(QAccessible::StaticText, QStringLiteral("Jellyfin, Home")));
    EXPECT_TRUE(shows(QAccessible::StaticText, QStringLiteral("Quick Connect code: 1 2 3 4 5 6")))
        << "the code is read as its characters";
    QAccessibleInterface *code = find(QAccessible::StaticText, QStringLiteral("Quick Connect code: 1 2 3 4 5 6"));
    ASSERT_TRUE(code);
    EXPECT_EQ(
        code->text(QAccessible::Description),
        QStringLiteral("In Jellyfin on another device, open your profile, then Quick Connect, and enter this code."))
        << "the code is read with the instruction";
    EXPECT_TRUE(code->state().focusable);
    // Comes from the copy made on arrival, which the fixture's callback reports as taken; the
    // button below still reads "Copy Code" until it is pressed.
    EXPECT_TRUE(shows(QAccessible::StaticText, QStringLiteral("Copied to the clipboard")));
    EXPECT_TRUE(shows(QAccessible::StaticText,
                      QStringLiteral("In Jellyfin on another device, open your profile, then Quick Connect, and "
                                     "enter this code.")));
    EXPECT_TRUE(shows(QAccessible::Button, QStringLiteral("Use password instead")));
    EXPECT_TRUE(shows(QAccessible::Button, QStringLiteral("Change server")));
    EXPECT_FALSE(shows(QAccessible::Button, QStringLiteral("Try Again")));
    EXPECT_EQ(brandSize(), 124) << "the mark keeps its size on the Quick Connect step";

    press(QStringLiteral("Copy Code"));
    EXPECT_TRUE(model->isCopiedShown());
    EXPECT_TRUE(shows(QAccessible::Button, QStringLiteral("Copied")));
    EXPECT_EQ(copies, (std::vector<QString>(2, QStringLiteral("123456"))));
}

TEST_F(SignInScreenTest, aFailedQuickConnectOffersTryAgainInPlaceOfTheCode)
{
    service->infos().push_back(ServerInfo{.name = "Home", .version = {10, 9, 0}});
    service->starts().push_back(ServerError::refused());
    model->setAddress(QStringLiteral("192.168.1.20:8096"));
    model->submitAddress();
    settle();
    EXPECT_TRUE(shows(QAccessible::StaticText, SignInModel::refusedText));
    EXPECT_TRUE(shows(QAccessible::Button, QStringLiteral("Try Again")));
    EXPECT_TRUE(shows(QAccessible::Button, QStringLiteral("Use password instead")));
    EXPECT_TRUE(shows(QAccessible::Button, QStringLiteral("Change server")));
    EXPECT_FALSE(item("codeCard")->isVisible());
    EXPECT_FALSE(item("copyRow")->isVisible());
    EXPECT_EQ(brandSize(), 124) << "also without a code";
    EXPECT_EQ(window.activeFocusItem(), item("tryAgainButton")) << "without a code the keyboard is on Try Again";

    // Try Again asks for a new code without probing, so a start and a poll answer are queued but
    // no server info.
    service->starts().push_back(QuickConnectSession{.code = "654321", .secret = "s"});
    service->polls().push_back(std::optional<Account>{});
    press(QStringLiteral("Try Again"));
    EXPECT_TRUE(item("codeCard")->isVisible());
    settle();
    EXPECT_EQ(window.activeFocusItem(), item("codeCard")) << "the code that came takes the keyboard";
    EXPECT_FALSE(shows(QAccessible::Button, QStringLiteral("Try Again")));
}

TEST_F(SignInScreenTest, thePasswordPageSignsInFromTheKeyboard)
{
    service->infos().push_back(ServerInfo{.name = std::nullopt, .version = {10, 9, 0}});
    // A notFound answer to the start opens the password page directly, and with it goes the way
    // back: "Use Quick Connect" is not offered.
    service->starts().push_back(ServerError::notFound());
    model->setAddress(QStringLiteral("192.168.1.20:8096"));
    model->submitAddress();
    settle();
    EXPECT_TRUE(shows(QAccessible::StaticText, QStringLiteral("Jellyfin, 192.168.1.20")));
    EXPECT_TRUE(shows(QAccessible::StaticText, SignInModel::quickConnectOffText));
    EXPECT_TRUE(shows(QAccessible::EditableText, QStringLiteral("Username")));
    EXPECT_TRUE(shows(QAccessible::Button, QStringLiteral("Sign In")));
    EXPECT_TRUE(shows(QAccessible::Button, QStringLiteral("Change server")));
    EXPECT_FALSE(shows(QAccessible::Button, QStringLiteral("Use Quick Connect")))
        << "Quick Connect is off on this server";
    EXPECT_EQ(brandSize(), 124);

    item("usernameField")->forceActiveFocus();
    type(QStringLiteral("ada"));
    // In the user name Return moves on to the password; in the password it signs in. One press
    // each is enough for the whole sign-in.
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_EQ(window.activeFocusItem(), item("passwordField"));
    type(QStringLiteral("wrong"));
    service->signIns().push_back(ServerError::unauthorized());
    QTest::keyClick(&window, Qt::Key_Return);
    settle();
    EXPECT_EQ(service->callCount("signIn ada wrong"), 1u);
    EXPECT_EQ(window.activeFocusItem(), item("keyboardHome"));
    EXPECT_TRUE(shows(QAccessible::StaticText, SignInModel::wrongPasswordText));
    EXPECT_EQ(item("passwordField")->property("text").toString(), QStringLiteral("wrong"));
}

TEST_F(SignInScreenTest, changeServerReturnsToTheAddressWithTheTypedAddress)
{
    openQuickConnect();
    press(QStringLiteral("Use password instead"));
    EXPECT_TRUE(shows(QAccessible::Button, QStringLiteral("Use Quick Connect")));
    press(QStringLiteral("Change server"));
    EXPECT_EQ(model->step(), SignInStep::address);
    EXPECT_TRUE(shows(QAccessible::StaticText, QStringLiteral("Find your Jellyfin server")));
    EXPECT_EQ(item("addressField")->property("text").toString(), QStringLiteral("192.168.1.20:8096"));
}

TEST_F(SignInScreenTest, aTallWindowKeepsTheMarkInPlaceFromStepToStepAndAShortOneScrolls)
{
    window.resize(480, 1400);
    // The screen has a size of its own from the inline QML and does not follow the window, so both
    // are resized together.
    screen->setSize(QSizeF(480, 1400));
    settle();
    auto *page = item("signInStack");
    ASSERT_TRUE(page);
    // The mark keeps its size and its place from step to step.
    const auto markCentre = [this] {
        auto *brand = item("brand");
        // The centre in scene coordinates, so a moved parent counts too. The height alone matters,
        // hence x is 0.
        return brand->mapToScene(QPointF(0, brand->height() / 2)).y();
    };
    const double onAddress = markCentre();
    openQuickConnect();
    EXPECT_EQ(markCentre(), onAddress) << "Quick Connect";
    // The stack is placed for the tallest page, Quick Connect's, with room above it.
    EXPECT_GT(page->y(), 28);
    model->usePassword();
    settle();
    EXPECT_EQ(markCentre(), onAddress) << "password";

    // 300 is less than the stack with its margins, which makes the content taller than the window
    // and so scrollable.
    window.resize(480, 300);
    screen->setSize(QSizeF(480, 300));
    settle();
    auto *scroller = item("scroller");
    ASSERT_TRUE(scroller);
    EXPECT_GT(scroller->property("contentHeight").toDouble(), 300);
    // The content has to hold 28 above the stack, the stack itself and 28 below it. With less, the
    // end of the page could not be scrolled fully into view.
    EXPECT_GE(scroller->property("contentHeight").toDouble(), page->y() + page->height() + 28);
    EXPECT_EQ(page->y(), 28);
}

TEST_F(SignInScreenTest, eachStepPutsTheKeyboardIntoItsFirstField)
{
    // Shown: typing goes into the address at once.
    EXPECT_EQ(window.activeFocusItem(), item("addressField"));
    type(QStringLiteral("10.0.0.5"));
    EXPECT_EQ(model->address(), QStringLiteral("10.0.0.5"));

    // Quick Connect puts it on its code, which Tab leaves for Copy Code and Shift+Tab comes back to; the
    // password page focuses the user name; back at the address step the address has it again.
    openQuickConnect();
    EXPECT_EQ(window.activeFocusItem(), item("codeCard"));
    QTest::keyClick(&window, Qt::Key_Tab);
    EXPECT_EQ(window.activeFocusItem(), item("copyButton"));
    // Qt reports Shift+Tab as Key_Backtab with the shift modifier, so both are given.
    QTest::keyClick(&window, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(window.activeFocusItem(), item("codeCard"));
    press(QStringLiteral("Use password instead"));
    EXPECT_EQ(window.activeFocusItem(), item("usernameField"));
    type(QStringLiteral("ada"));
    EXPECT_EQ(item("usernameField")->property("text").toString(), QStringLiteral("ada"));
    press(QStringLiteral("Change server"));
    EXPECT_EQ(window.activeFocusItem(), item("addressField"));
}

TEST_F(SignInScreenTest, goingAwayAbandonsTheAttempt)
{
    openQuickConnect();
    ASSERT_TRUE(model->isPolling());
    // Destroys the screen alone; the model is still owned by the fixture. Polling ends because the
    // screen gives the attempt up as it goes, not because the model is gone.
    screen.reset();
    EXPECT_FALSE(model->isPolling());
}

} // namespace
} // namespace ostrel
