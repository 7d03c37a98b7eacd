// The collection context menu from its real QML, read through the accessibility tree: "Play next" and
// "Add to queue" as menu items when the queue actions and a reference are given, a press through the
// accessibility action queueing the collection, and no entries without a reference.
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
        EXPECT_TRUE(menu);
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
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->text(QAccessible::Name), "Play next");
    EXPECT_EQ(items[1]->text(QAccessible::Name), "Add to queue");
    ASSERT_TRUE(items[1]->actionInterface());
    items[1]->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(test::runEventsUntil([&] { return server->callCount("albumTracks a") == 1; }));
}

TEST_F(QueueContextMenuTest, withoutAReferenceTheMenuHasNoEntries)
{
    EXPECT_TRUE(open(QString()).empty());
    QObject *menu = root->findChild<QObject *>(QStringLiteral("menu"));
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->property("count").toInt(), 0);
}

} // namespace
} // namespace ostrel
