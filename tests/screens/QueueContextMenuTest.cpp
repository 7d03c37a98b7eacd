// The collection context menu from its real QML, read through the accessibility tree: an album's one
// menu ("Play next", "Add to queue", "Add to playlist…") as menu items when the queue actions and a
// reference are given, a press through the accessibility action queueing the collection, and no menu
// without a reference. And the queue actions finding a collection's tracks for "Add to playlist…".
#include "OstrelCore/json/Json.h"
#include "OstrelPlayback/Player.h"
#include "OstrelScreens/queue/QueueActions.h"
#include "tests/screens/library/FakeLibraryDownloads.h"
#include "tests/support/RunEventsUntil.h"
#include "tests/support/ScriptedMusicServer.h"

#include <QAccessible>
#include <QDir>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

namespace ostrel {
namespace {

void menuItems(QAccessibleInterface *node, std::vector<QAccessibleInterface *> &into)
{
    if (!node || !node->isValid() || node->state().invisible)
        return;
    if (node->role() == QAccessible::MenuItem)
        into.push_back(node);
    for (int index = 0; index < node->childCount(); ++index)
        menuItems(node->child(index), into);
}

class QueueContextMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        engine.rootContext()->setContextProperty(QStringLiteral("testActions"), &actions);
    }

    // The menu over a 200 × 100 item, opened; the menu items the accessibility tree shows.
    std::vector<QAccessibleInterface *> open(const QString &reference)
    {
        QQmlComponent component(&engine);
        component.setData(QStringLiteral(R"(import QtQuick
import Ostrel.Screens
Item { width: 200; height: 100; QueueContextMenu { queueActions: testActions; reference: '%1' } })")
                              .arg(reference)
                              .toUtf8(),
                          QUrl::fromLocalFile(QDir::current().filePath(QStringLiteral("QueueContextMenuTest.qml"))));
        root.reset(qobject_cast<QQuickItem *>(component.create()));
        EXPECT_TRUE(root) << component.errorString().toStdString();
        if (!root)
            return {};
        window.resize(200, 100);
        root->setParentItem(window.contentItem());
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        QObject *menu = root->findChild<QObject *>(QStringLiteral("menu"));
        if (!menu)
            return {};
        QMetaObject::invokeMethod(menu, "open");
        std::vector<QAccessibleInterface *> items;
        test::runEventsUntil(
            [&] {
                items.clear();
                menuItems(QAccessible::queryAccessibleInterface(&window), items);
                return !items.empty();
            },
            std::chrono::milliseconds(500));
        return items;
    }

    std::shared_ptr<test::ScriptedMusicServer> server = std::make_shared<test::ScriptedMusicServer>();
    QueueActions actions{LibraryContext::make({.server = server,
                                               .player = nullptr,
                                               .downloads = std::make_shared<test::FakeLibraryDownloads>(),
                                               .watch = nullptr,
                                               .onServerError = {}})};
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;
};

TEST_F(QueueContextMenuTest, offersPlayNextAndAddToQueueAndQueuesThroughThePressAction)
{
    Album album;
    album.id = ItemID::jellyfin("a");
    album.title = "Blue";
    server->answer("albumTracks a", std::vector<Track>{});
    const auto items = open(QString::fromStdString(encodeJson(CollectionRef::album(album))));
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->text(QAccessible::Name), "Play next");
    EXPECT_EQ(items[1]->text(QAccessible::Name), "Add to queue");
    EXPECT_EQ(items[2]->text(QAccessible::Name), "Add to playlist\u2026");
    ASSERT_TRUE(items[1]->actionInterface());
    items[1]->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(test::runEventsUntil([&] { return server->callCount("albumTracks a") == 1; }));
}

TEST_F(QueueContextMenuTest, withoutAReferenceThereIsNoMenu)
{
    EXPECT_TRUE(open(QString()).empty());
    EXPECT_FALSE(root->findChild<QObject *>(QStringLiteral("menu")));
}

// "Add to playlist…" of a collection shown without its tracks: the tracks come in their JSON forms, for
// the reference asked; a reference that is no collection asks nothing.
TEST_F(QueueContextMenuTest, theQueueActionsFindACollectionsTracksForTheReferenceAsked)
{
    Album album;
    album.id = ItemID::jellyfin("a");
    album.title = "Blue";
    Track track;
    track.setID(ItemID::jellyfin("t1"));
    track.setTitle("Dawn");
    server->answer("albumTracks a", std::vector<Track>{track});
    const QString reference = QString::fromStdString(encodeJson(CollectionRef::album(album)));
    QVariantList found;
    QString foundFor;
    QObject::connect(&actions, &QueueActions::tracksResolved, [&](const QString &asked, const QVariant &tracks) {
        foundFor = asked;
        found = tracks.toList();
    });
    EXPECT_FALSE(actions.resolveTracks(QStringLiteral("{\"nothing\": 1}")));
    ASSERT_TRUE(actions.resolveTracks(reference));
    ASSERT_TRUE(test::runEventsUntil([&] { return !foundFor.isEmpty(); }));
    EXPECT_EQ(foundFor, reference);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].toMap().value(QStringLiteral("title")).toString(), "Dawn");
}

} // namespace
} // namespace ostrel
