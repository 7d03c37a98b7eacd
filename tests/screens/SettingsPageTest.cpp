// This computer's settings page from its real QML over the settings model of a session of a stand-in
// account (no server traffic, no player): one column below 720 wide with About last, two from 720, the
// player name as typed in its field, stored trimmed, and the home rows dragged and switched with the
// pointer, stored and followed by the home page at once.
#include "OstrelScreens/settings/RemoteSettingsModel.h"
// moc reads this file as C++17 and cannot parse the codec's concepts; it needs none of these.
#ifndef Q_MOC_RUN
#include "OstrelCore/home/HomeSettings.h"
#include "OstrelJellyfin/JellyfinServer.h"
#include "OstrelPlatform/settings/MemorySettingsStore.h"
#include "OstrelScreens/home/HomeModel.h"
#include "OstrelScreens/session/SessionModel.h"
#include "OstrelStore/artwork/ArtworkDiskCache.h"
#endif

#include <QDir>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace ostrel {
namespace {

class SettingsPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        remote.setComputerName(QStringLiteral("studio-desktop"));
        SessionModel::Setup setup;
        setup.account.serverURL = QUrl(QStringLiteral("http://192.168.1.20:8096"));
        setup.account.userName = "ada";
        JellyfinServerOptions client;
        client.serverURL = setup.account.serverURL;
        setup.server = std::make_shared<JellyfinServer>(std::move(client));
        setup.defaults = defaults;
        setup.remoteSettings = &remote;
        setup.artworkCache = &artwork;
        setup.library = LibraryContext::make({.server = setup.server});
        session = std::make_unique<SessionModel>(std::move(setup));

        engine.addImportPath(QStringLiteral("qrc:/"));
        engine.rootContext()->setContextProperty(QStringLiteral("testSettings"), session->settings());
        QQmlComponent component(&engine);
        component.setData(R"(import QtQuick
import Ostrel.Screens
DesktopSettingsPage { width: 600; height: 900; model: testSettings })",
                          QUrl::fromLocalFile(QDir::current().filePath(QStringLiteral("SettingsPageTest.qml"))));
        page.reset(qobject_cast<QQuickItem *>(component.create()));
        ASSERT_TRUE(page) << component.errorString().toStdString();
        window.resize(1100, 900);
        page->setParentItem(window.contentItem());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        settle();
    }

    void TearDown() override
    {
        page.reset();
        session.reset();
        settle();
    }

    // Runs the queued work and lets the window lay out and draw a frame (positioners place their
    // children when the window polishes, before a frame).
    static void settle()
    {
        for (int round = 0; round < 5; ++round) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            QTest::qWait(10);
        }
    }

    // By object name, through the visual children too (a Repeater's rows are not QObject children).
    QQuickItem *item(const char *name) const
    {
        const QString wanted = QString::fromLatin1(name);
        if (QQuickItem *found = page->findChild<QQuickItem *>(wanted))
            return found;
        std::vector<QQuickItem *> pending{page.get()};
        while (!pending.empty()) {
            QQuickItem *next = pending.back();
            pending.pop_back();
            if (next->objectName() == wanted)
                return next;
            for (QQuickItem *child : next->childItems())
                pending.push_back(child);
        }
        return nullptr;
    }
    // The sections of a column, top to bottom.
    QStringList sectionsOf(const char *column) const
    {
        QStringList names;
        for (QQuickItem *child : item(column)->childItems())
            names.append(child->objectName());
        return names;
    }

    static std::vector<std::string> orderOf(const HomeSettings &home)
    {
        std::vector<std::string> names;
        for (HomeRow row : home.order)
            names.emplace_back(rawValue(row));
        return names;
    }
    // The home rows as they stand on the page, top to bottom.
    std::vector<std::string> rowsOnPage() const
    {
        std::vector<QQuickItem *> rows;
        for (QQuickItem *child : item("homeRowsSection")->childItems())
            if (child->objectName().startsWith(QStringLiteral("homeRow-")))
                rows.push_back(child);
        std::sort(rows.begin(), rows.end(), [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
        std::vector<std::string> names;
        for (QQuickItem *row : rows)
            names.push_back(row->objectName().mid(8).toStdString());
        return names;
    }
    // The first item named so inside another.
    static QQuickItem *inside(QQuickItem *within, const QString &name)
    {
        for (std::vector<QQuickItem *> pending{within}; !pending.empty();) {
            QQuickItem *next = pending.back();
            pending.pop_back();
            if (next->objectName() == name)
                return next;
            for (QQuickItem *child : next->childItems())
                pending.push_back(child);
        }
        return nullptr;
    }

    QTemporaryDir folder;
    ArtworkDiskCache artwork{ArtworkDiskCache::Setup{.directory = folder.path(), .pruneAtStart = false}};
    std::shared_ptr<MemorySettingsStore> defaults = std::make_shared<MemorySettingsStore>();
    RemoteSettingsModel remote{defaults};
    std::unique_ptr<SessionModel> session;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> page;
};

TEST_F(SettingsPageTest, belowSevenHundredTwentyOneColumnWithAboutLastFromThereTwo)
{
    page->setWidth(719);
    settle();
    EXPECT_EQ(sectionsOf("leftColumn"),
              (QStringList{"playbackSection", "qualitySection", "downloadsSection", "homeRowsSection", "playerSection",
                           "accountSection", "aboutGroup"}));
    EXPECT_TRUE(sectionsOf("rightColumn").isEmpty());

    page->setWidth(720);
    settle();
    EXPECT_EQ(sectionsOf("leftColumn"),
              (QStringList{"playbackSection", "qualitySection", "downloadsSection", "aboutGroup"}));
    EXPECT_EQ(sectionsOf("rightColumn"), (QStringList{"homeRowsSection", "playerSection", "accountSection"}));
    EXPECT_GT(item("rightColumn")->x(), item("leftColumn")->x() + item("leftColumn")->width());
}

TEST_F(SettingsPageTest, aTypedPlayerNameIsStoredTrimmedAndBlanksRemoveIt)
{
    QQuickItem *field = item("playerNameField");
    ASSERT_TRUE(field);
    EXPECT_EQ(field->property("placeholderText").toString(), QStringLiteral("studio-desktop"));

    field->setProperty("text", QStringLiteral("  Living room  "));
    QMetaObject::invokeMethod(field, "accepted");
    settle();
    EXPECT_EQ(defaults->stringValue("remotePlayerName"), "Living room");
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("Living room")) << "the field shows what was stored";

    field->setProperty("text", QStringLiteral("   "));
    QMetaObject::invokeMethod(field, "accepted");
    settle();
    EXPECT_FALSE(defaults->value("remotePlayerName"));
    EXPECT_EQ(field->property("text").toString(), QString());
    EXPECT_EQ(remote.playerName(), QStringLiteral("studio-desktop"));
}

TEST_F(SettingsPageTest, speakerModeIsOfferedOnlyWhileThisComputerIsAvailable)
{
    EXPECT_FALSE(item("speakerModeRow")->isVisible());
    EXPECT_EQ(item("playerFootnote")->property("text").toString(),
              QStringLiteral("Ostrel on your other devices can play here while on the same network."));
    remote.setAvailable(true);
    settle();
    EXPECT_TRUE(item("speakerModeRow")->isVisible());
    EXPECT_EQ(item("playerFootnote")->property("text").toString(),
              QStringLiteral("Speaker mode keeps the computer awake while Ostrel is open."));
}

// Dragging with the pointer, as a person does: press on the row's title, move in steps past the drag
// threshold, release over the other row.
void dragRow(QQuickWindow &window, QQuickItem *from, QQuickItem *onto)
{
    const QPoint start = from->mapToScene(QPointF(40, from->height() / 2)).toPoint();
    const QPoint end = onto->mapToScene(QPointF(40, onto->height() / 2)).toPoint();
    QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, start);
    constexpr int steps = 12;
    for (int step = 1; step <= steps; ++step) {
        QTest::mouseMove(&window, start + (end - start) * step / steps, 16);
    }
    QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, end, 16);
}

TEST_F(SettingsPageTest, aHomeRowDraggedOntoAnotherTakesItsPlaceAndTheOrderIsStoredAndFollowedByHome)
{
    page->setWidth(1000); // two columns: Rows on Home at the top of the right one
    settle();
    // Short enough that the page scrolls: the page must not take the pointer from the dragged row.
    page->setHeight(500);
    settle();
    ASSERT_GT(page->property("contentHeight").toDouble(), page->height());
    const struct {
        const char *dragged;
        const char *onto;
        std::vector<std::string> order;
    } cases[] = {
        // The first onto the third ends third; the third onto the first ends first.
        {"homeRow-mixesForYou",
         "homeRow-genreAndDecadeMixes",
         {"stations", "genreAndDecadeMixes", "mixesForYou", "recentPlaylists", "recentlyPlayed", "onThisDay",
          "recentlyAdded"}},
        {"homeRow-mixesForYou",
         "homeRow-stations",
         {"mixesForYou", "stations", "genreAndDecadeMixes", "recentPlaylists", "recentlyPlayed", "onThisDay",
          "recentlyAdded"}},
        // Onto itself: refused, nothing changes.
        {"homeRow-onThisDay",
         "homeRow-onThisDay",
         {"mixesForYou", "stations", "genreAndDecadeMixes", "recentPlaylists", "recentlyPlayed", "onThisDay",
          "recentlyAdded"}},
    };
    for (const auto &step : cases) {
        SCOPED_TRACE(std::string(step.dragged) + " onto " + step.onto);
        QQuickItem *dragged = item(step.dragged);
        QQuickItem *onto = item(step.onto);
        ASSERT_TRUE(dragged && onto);
        const QPointer<QQuickItem> draggedRow(dragged);
        dragRow(window, dragged, onto);
        settle();
        EXPECT_EQ(orderOf(session->settings()->home()), step.order);
        EXPECT_EQ(orderOf(HomeSettings::load(*defaults)), step.order) << "stored at once";
        EXPECT_EQ(orderOf(session->home()->settings()), step.order) << "the home page follows at once";
        EXPECT_TRUE(draggedRow) << "the dragged row keeps its item";
        EXPECT_EQ(rowsOnPage(), step.order) << "the rows stand top to bottom in the new order";
        EXPECT_EQ(page->property("contentY").toDouble(), 0.0) << "the page did not scroll instead";
    }
}

// Whatever the pointer does with a row, the page lives on and a drag that ends on no other row changes
// nothing: let go at the window's edges, over the section's heading, over another section, or back on
// itself.
TEST_F(SettingsPageTest, aHomeRowLetGoAnywhereButOnAnotherRowChangesNothing)
{
    page->setWidth(1000);
    settle();
    const std::vector<std::string> before = orderOf(session->settings()->home());
    QQuickItem *dragged = item("homeRow-stations");
    ASSERT_TRUE(dragged);
    const QPoint start = dragged->mapToScene(QPointF(40, dragged->height() / 2)).toPoint();
    const struct {
        const char *where;
        QPoint end;
    } cases[] = {
        {"at the window's bottom edge", QPoint(start.x(), window.height() - 1)},
        {"at the window's left edge", QPoint(0, start.y() + 60)},
        {"over the section's heading", item("homeRowsSection")->mapToScene(QPointF(40, 6)).toPoint()},
        {"over the player section", item("playerNameRow")->mapToScene(QPointF(40, 10)).toPoint()},
        {"back on itself", start + QPoint(0, 4)},
    };
    for (const auto &step : cases) {
        SCOPED_TRACE(step.where);
        QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, start);
        for (int at = 1; at <= 12; ++at)
            QTest::mouseMove(&window, start + QPoint(0, 30) + (step.end - start - QPoint(0, 30)) * at / 12, 16);
        QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, step.end, 16);
        settle();
        EXPECT_EQ(orderOf(session->settings()->home()), before);
        EXPECT_EQ(rowsOnPage(), before);
        EXPECT_FALSE(inside(dragged, QStringLiteral("dragGhost"))->isVisible()) << "the dragged copy is gone";
    }
}

// From the keyboard: Alt+Up and Alt+Down on a row's switch move the row one place, not past either end,
// and the switch keeps the keyboard, so the row can be moved on.
TEST_F(SettingsPageTest, altUpAndDownOnARowsSwitchMoveTheRowAndItKeepsTheKeyboard)
{
    page->setWidth(1000);
    settle();
    QQuickItem *toggle = inside(item("homeRow-stations"), QStringLiteral("switch"));
    ASSERT_TRUE(toggle);
    toggle->forceActiveFocus(Qt::TabFocusReason);
    settle();
    ASSERT_TRUE(toggle->hasActiveFocus());
    const std::vector<std::string> rest{"genreAndDecadeMixes", "recentPlaylists", "recentlyPlayed", "onThisDay",
                                        "recentlyAdded"};
    const auto with = [&](std::vector<std::string> head, std::vector<std::string> tail = {}) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    const struct {
        Qt::Key key;
        std::vector<std::string> order;
    } cases[] = {
        {Qt::Key_Up, with({"stations", "mixesForYou"}, rest)},
        {Qt::Key_Up, with({"stations", "mixesForYou"}, rest)}, // already first
        {Qt::Key_Down, with({"mixesForYou", "stations"}, rest)},
        {Qt::Key_Down,
         {"mixesForYou", "genreAndDecadeMixes", "stations", "recentPlaylists", "recentlyPlayed", "onThisDay",
          "recentlyAdded"}},
    };
    for (const auto &step : cases) {
        SCOPED_TRACE(step.key == Qt::Key_Up ? "Alt+Up" : "Alt+Down");
        QTest::keyClick(&window, step.key, Qt::AltModifier);
        settle();
        EXPECT_EQ(orderOf(session->settings()->home()), step.order);
        EXPECT_EQ(orderOf(HomeSettings::load(*defaults)), step.order) << "stored at once";
        EXPECT_EQ(rowsOnPage(), step.order);
        EXPECT_TRUE(toggle->hasActiveFocus()) << "the moved row's switch keeps the keyboard";
        EXPECT_TRUE(session->settings()->home().isShown(HomeRow::stations)) << "the switch was not flipped";
    }
    // The last row goes no further down.
    QQuickItem *last = inside(item("homeRow-recentlyAdded"), QStringLiteral("switch"));
    last->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(&window, Qt::Key_Down, Qt::AltModifier);
    settle();
    EXPECT_EQ(orderOf(session->settings()->home()).back(), "recentlyAdded");
}

// On a wide window each column stays narrow enough that a row's label stays near its control, the two
// stand centred, and the page shows its title as a heading; mirrored, the columns change sides.
TEST_F(SettingsPageTest, theColumnsStayNearTheirLabelsOnAWideWindowAndMirrorRightToLeft)
{
    page->setWidth(1600);
    settle();
    QQuickItem *title = item("pageTitle");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("Settings"));
    QQuickItem *left = item("leftColumn");
    QQuickItem *right = item("rightColumn");
    EXPECT_LE(left->width(), 520);
    EXPECT_NEAR(right->x(), left->x() + left->width() + 28, 1);
    QQuickItem *toggle = inside(item("homeRow-stations"), QStringLiteral("switch"));
    const double labelToSwitch = toggle->mapToItem(right, QPointF(0, 0)).x();
    EXPECT_LT(labelToSwitch, 520);
    // The switches of every group end in line (the home rows' grips stand before their switches).
    QQuickItem *otherToggle = inside(item("sweetFadesRow"), QStringLiteral("switch"));
    EXPECT_NEAR(toggle->mapToItem(right, QPointF(toggle->width(), 0)).x(),
                otherToggle->mapToItem(left, QPointF(otherToggle->width(), 0)).x(), 0.5);

    // The two columns stand centred in the wide page, mirrored whole right to left.
    const double leading = left->x();
    EXPECT_NEAR(leading, page->width() - (right->x() + right->width()), 1);
    QQmlProperty(page.get(), QStringLiteral("LayoutMirroring.enabled"), qmlContext(page.get())).write(true);
    settle();
    EXPECT_GT(left->x(), right->x()) << "the first column stands on the right";
    EXPECT_NEAR(left->x() + left->width(), page->width() - leading, 1);
}

// Under the page's title the two columns start in line, their first headings side by side; in a
// window of the usual size (1100 by 760, the page beside the sidebar and under the toolbar) the way out,
// "Sign Out", is on the page: it can be scrolled to, and when it takes the keyboard the page scrolls it
// into view.
TEST_F(SettingsPageTest, theColumnsStartInLineUnderTheTitleAndSignOutIsScrolledIntoView)
{
    page->setWidth(880);
    page->setHeight(660);
    settle();
    QQuickItem *title = item("pageTitle");
    QQuickItem *left = item("leftColumn");
    QQuickItem *right = item("rightColumn");
    EXPECT_GE(right->y(), title->y() + title->height()) << "the right column starts under the title";
    EXPECT_NEAR(right->y(), left->y(), 0.5);
    QQuickItem *first = item("playbackSection");
    QQuickItem *other = item("homeRowsSection");
    EXPECT_NEAR(first->mapToItem(page.get(), QPointF(0, 0)).y(), other->mapToItem(page.get(), QPointF(0, 0)).y(), 0.5);

    QQuickItem *signOut = item("signOutButton");
    ASSERT_TRUE(signOut);
    const auto shown = [&] {
        return signOut->mapRectToItem(page.get(), QRectF(0, 0, signOut->width(), signOut->height()));
    };
    EXPECT_LE(
        signOut->mapToItem(page->property("contentItem").value<QQuickItem *>(), QPointF(0, signOut->height())).y(),
        page->property("contentHeight").toDouble())
        << "the page scrolls as far as the button";
    signOut->forceActiveFocus(Qt::TabFocusReason);
    settle();
    EXPECT_GE(shown().top(), 0);
    EXPECT_LE(shown().bottom(), page->height());
    // Back to the first control, the page scrolls back up to it.
    QQuickItem *firstToggle = inside(item("sweetFadesRow"), QStringLiteral("switch"));
    firstToggle->forceActiveFocus(Qt::BacktabFocusReason);
    settle();
    EXPECT_GE(firstToggle->mapToItem(page.get(), QPointF(0, 0)).y(), 0);
}

// Switched off, a row is stored and leaves what the home page lays out at once (a row that waits for its
// first load too); switched on again, it comes back at once. The row keeps its item on this page.
TEST_F(SettingsPageTest, aHomeRowSwitchedOffOrOnIsStoredAndLeavesOrJoinsHomeAtOnce)
{
    page->setWidth(1000);
    settle();
    const struct {
        const char *row;
        const char *key;
    } cases[] = {{"stations", "homeStations"}, {"mixesForYou", "homeMixesForYou"}};
    for (const auto &step : cases) {
        SCOPED_TRACE(step.row);
        const QString name = QString::fromLatin1(step.row);
        QQuickItem *row = item(("homeRow-" + std::string(step.row)).c_str());
        ASSERT_TRUE(row);
        QQuickItem *toggle = inside(row, QStringLiteral("switch"));
        ASSERT_TRUE(toggle);
        ASSERT_TRUE(session->home()->placedRowNames().contains(name));
        const QPoint middle = toggle->mapToScene(QPointF(toggle->width() / 2, toggle->height() / 2)).toPoint();
        QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, middle);
        settle();
        EXPECT_EQ(defaults->boolValue(step.key), false);
        EXPECT_FALSE(session->home()->placedRowNames().contains(name)) << "the home page drops the row at once";
        EXPECT_FALSE(session->home()->visibleRowNames().contains(name));
        EXPECT_EQ(session->settings()->homeSummaryText(), QStringLiteral("6 of 7"));
        EXPECT_EQ(item(("homeRow-" + std::string(step.row)).c_str()), row) << "the switched row keeps its item";

        QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, middle);
        settle();
        EXPECT_EQ(defaults->boolValue(step.key), true);
        EXPECT_TRUE(session->home()->placedRowNames().contains(name)) << "and takes it back at once";
        EXPECT_EQ(session->settings()->homeSummaryText(), QStringLiteral("7 of 7"));
    }
}

} // namespace
} // namespace ostrel
