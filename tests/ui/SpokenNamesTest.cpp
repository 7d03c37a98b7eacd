// What reaches a screen reader: names as words (spokenName, and every Qt Quick item's interface giving
// its name so), which accessibility events the update filter forwards (none about an item hidden
// from accessibility or out of every window), and the heading a page is known by (pageHeading).
#include "OstrelUI/accessibility/AccessibleUpdateFilter.h"
#include "OstrelUI/accessibility/PageHeading.h"
#include "OstrelUI/accessibility/SpokenName.h"
#include "OstrelUI/controls/buttons/ControlStateAccessible.h"

#include <QAccessible>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace ostrel {
namespace {

struct NameCase {
    const char *shown;
    const char *spoken;
};

TEST(SpokenNameTest, glyphsGoAndMiddleDotsBecomeCommas)
{
    const NameCase cases[] = {
        {"1959 \u00b7 10 songs \u00b7 58 min", "1959, 10 songs, 58 min"},
        {"The Tidewater Band \u203a", "The Tidewater Band"},
        {"Low Tide \u00b7 1994 \u203a", "Low Tide, 1994"},
        {"\u2713 Copied to the clipboard", "Copied to the clipboard"},
        {"\u2022 Jazz", "Jazz"},
        {"Next \u2192", "Next"},
        {"\uf101 Albums", "Albums"}, // an icon-font character
        {"Add to playlist\u2026", "Add to playlist\u2026"},
        {"The Tidewater Band \u2014 Low Tide", "The Tidewater Band, Low Tide"},
        {"AC\u00b7DC", "AC\u00b7DC"},
        {"", ""},
    };
    for (const NameCase &c : cases)
        EXPECT_EQ(spokenName(QString::fromUtf8(c.shown)), QString::fromUtf8(c.spoken)) << c.shown;
}

constexpr const char *spokenScene = R"(import QtQuick
Item {
    width: 200; height: 200
    Text { objectName: "line"; text: "1994 \u00b7 10 songs \u203a"; Accessible.role: Accessible.StaticText; Accessible.name: text }
    Rectangle { objectName: "cover"; width: 20; height: 20; Accessible.ignored: true }
    Rectangle { objectName: "tile"; width: 20; height: 20; Accessible.role: Accessible.Button; Accessible.name: "Jazz" }
    TextInput { objectName: "field"; y: 40; width: 100; height: 20; text: "http://music.local"; Accessible.role: Accessible.EditableText; Accessible.name: "Server address" }
    Item { objectName: "notice"; width: 1; height: 1; Accessible.role: Accessible.Notification; Accessible.name: "Added Salt Wind to the queue" }
})";

class SpokenTreeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { installControlStateAccessibility(); }

    void SetUp() override
    {
        QQmlComponent component(&engine);
        component.setData(spokenScene, QUrl(QStringLiteral("qrc:/SpokenTreeTest.qml")));
        root.reset(qobject_cast<QQuickItem *>(component.create()));
        ASSERT_TRUE(root) << component.errorString().toStdString();
        root->setParentItem(window.contentItem());
    }

    QQuickItem *item(const char *name) { return root->findChild<QQuickItem *>(QString::fromLatin1(name)); }

    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;
};

TEST_F(SpokenTreeTest, anItemsNameIsReadAsWordsWhileTheScreenKeepsItsText)
{
    QAccessibleInterface *line = QAccessible::queryAccessibleInterface(item("line"));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->text(QAccessible::Name), QStringLiteral("1994, 10 songs"));
    EXPECT_EQ(item("line")->property("text").toString(), QStringLiteral("1994 \u00b7 10 songs \u203a"));
}

TEST_F(SpokenTreeTest, eventsAboutItemsHiddenFromAccessibilityOrOutOfTheWindowAreDropped)
{
    QAccessibleEvent aboutCover(item("cover"), QAccessible::NameChanged);
    EXPECT_FALSE(forwardsAccessibleUpdate(aboutCover)) << "an ignored item tells nothing";
    QAccessibleEvent aboutTile(item("tile"), QAccessible::NameChanged);
    EXPECT_TRUE(forwardsAccessibleUpdate(aboutTile));
    item("tile")->setParentItem(nullptr);
    EXPECT_FALSE(forwardsAccessibleUpdate(aboutTile)) << "an item in no window tells nothing";
    item("tile")->setParentItem(root.get());
    QAccessibleEvent aboutWindow(&window, QAccessible::NameChanged);
    EXPECT_TRUE(forwardsAccessibleUpdate(aboutWindow)) << "what is not a Qt Quick item passes";

    // An item still being built has been read by nobody: its first name is news to no one.
    QQmlComponent building(&engine);
    building.setData("import QtQuick\nRectangle { Accessible.role: Accessible.Button; Accessible.name: \"Rock\" }",
                     QUrl(QStringLiteral("qrc:/Building.qml")));
    std::unique_ptr<QQuickItem> made(qobject_cast<QQuickItem *>(building.beginCreate(engine.rootContext())));
    ASSERT_TRUE(made) << building.errorString().toStdString();
    made->setParentItem(root.get());
    QAccessibleEvent aboutMade(made.get(), QAccessible::NameChanged);
    EXPECT_FALSE(forwardsAccessibleUpdate(aboutMade)) << "a name set while the item is built";
    building.completeCreate();
    EXPECT_TRUE(forwardsAccessibleUpdate(aboutMade)) << "a built item's new name";

    // A caret that moves in a field without the keyboard (its text set before it takes the focus) is
    // not told: a reader would follow it there and then take the focus event as already told.
    window.show();
    window.requestActivate();
    QAccessibleTextCursorEvent caret(item("field"), 18);
    EXPECT_FALSE(forwardsAccessibleUpdate(caret)) << "the field does not have the keyboard";
    item("field")->forceActiveFocus();
    ASSERT_TRUE(item("field")->hasActiveFocus());
    EXPECT_TRUE(forwardsAccessibleUpdate(caret)) << "in the field the person is in, the caret is told";
}

// A page being built shows and hides its parts several times over; a reader works through each
// event before it reaches the page's focus. Showing and hiding are told at the end of the turn, only
// where they changed the item; announcements and every other event go at once, in order.
TEST_F(SpokenTreeTest, showingAndHidingAreToldAtTheTurnsEndWhereTheyChangedTheItem)
{
    std::vector<std::pair<const QObject *, QAccessible::Event>> told;
    setAccessibleUpdateSink([&told](QAccessibleEvent *event) { told.emplace_back(event->object(), event->type()); });
    QQuickItem *tile = item("tile");
    QQuickItem *line = item("line");
    const auto feed = [](QQuickItem *about, bool visible) {
        about->setVisible(visible);
        QAccessibleEvent event(about, visible ? QAccessible::ObjectShow : QAccessible::ObjectHide);
        filterAccessibleUpdate(&event);
    };

    // A flicker (hidden and shown again in one turn) tells nothing; a real change is told once.
    feed(tile, false);
    feed(tile, true);
    feed(line, false);
    feed(line, true);
    feed(line, false);
    QAccessibleEvent named(tile, QAccessible::NameChanged);
    filterAccessibleUpdate(&named);
    ASSERT_EQ(told.size(), 1u) << "only the name change went at once";
    EXPECT_EQ(told[0].second, QAccessible::NameChanged);
    flushAccessibleVisibility();
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[1], std::make_pair(static_cast<const QObject *>(line), QAccessible::ObjectHide));
    flushAccessibleVisibility();
    EXPECT_EQ(told.size(), 2u) << "a turn's changes are told once";

    // An announcement shows again by hiding and showing at once: a reader reads it as it shows.
    feed(item("notice"), false);
    feed(item("notice"), true);
    ASSERT_EQ(told.size(), 3u) << "the announcement's hiding is not told, its showing at once";
    EXPECT_EQ(told[2], std::make_pair(static_cast<const QObject *>(item("notice")), QAccessible::ObjectShow));

    // An item that leaves the window before the turn ends is not told about.
    feed(line, true);
    line->setParentItem(nullptr);
    flushAccessibleVisibility();
    EXPECT_EQ(told.size(), 3u);
    line->setParentItem(root.get());
    setAccessibleUpdateSink({});
}

struct HeadingCase {
    const char *what;
    const char *page;    // the page's children
    const char *heading; // the objectName of the heading found, "" for none
};

// The page's first visible heading in tree order, past controls and hidden headings, also a button
// that is a heading; none on a page without one.
TEST(PageHeadingTest, thePagesFirstVisibleHeadingInTreeOrder)
{
    installControlStateAccessibility();
    const HeadingCase cases[] = {
        {"the title above the content",
         R"(Text { objectName: "title"; text: "Albums"; Accessible.role: Accessible.Heading; Accessible.name: text }
            Item { Rectangle { objectName: "cell"; Accessible.role: Accessible.Button; Accessible.name: "Low Tide" } })",
         "title"},
        {"past a control and a hidden heading, into nested items",
         R"(Rectangle { Accessible.role: Accessible.Button; Accessible.name: "Back" }
            Text { visible: false; text: "Old"; Accessible.role: Accessible.Heading; Accessible.name: text }
            Item { Item { Text { objectName: "title"; text: "Low Tide"; Accessible.role: Accessible.Heading; Accessible.name: text } } })",
         "title"},
        {"not inside a hidden branch",
         R"(Item { visible: false; Text { text: "Gone"; Accessible.role: Accessible.Heading; Accessible.name: text } }
            Text { objectName: "title"; text: "Shown"; Accessible.role: Accessible.Heading; Accessible.name: text })",
         "title"},
        {"a button that is a heading",
         R"(Button { objectName: "row"; property bool isHeading: true; text: "Recently Added"; Accessible.role: Accessible.Heading })",
         "row"},
        {"none", R"(Text { text: "1994"; Accessible.role: Accessible.StaticText; Accessible.name: text })", ""},
    };
    for (const HeadingCase &c : cases) {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(
            QByteArray("import QtQuick\nimport QtQuick.Controls.Basic\nItem { width: 200; height: 200\n") + c.page +
                "\n}",
            QUrl(QStringLiteral("qrc:/PageHeadingTest.qml")));
        std::unique_ptr<QQuickItem> page(qobject_cast<QQuickItem *>(component.create()));
        ASSERT_TRUE(page) << component.errorString().toStdString();
        QQuickWindow window;
        page->setParentItem(window.contentItem());
        const QQuickItem *found = pageHeading(page.get());
        EXPECT_EQ(found ? found->objectName().toStdString() : std::string(), c.heading) << c.what;
        page->setParentItem(nullptr);
    }
}

} // namespace
} // namespace ostrel
