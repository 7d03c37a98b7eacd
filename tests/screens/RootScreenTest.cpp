// The window root from its real QML over a stand-in account store and a session model of a stand-in
// account: sign-in while signed out, the session's tabs once an account and its session exist (the
// settings tab with the user and "Sign Out"), the wash alone while the session is still missing, and
// signing out restarting the window's one sign-in model at the address step with the last server
// address and empty credentials; and the signed-in shell's rail flag, type-to-select pause and search
// requests. The window's start: nothing but the ground until the account is known, and the session's
// screens only once they may be built, made once per session however the session arrives.
#include "OstrelScreens/signin/SignInModel.h"
// moc reads this file as C++17 and cannot parse the codec's concepts; it needs none of these.
#ifndef Q_MOC_RUN
#include "OstrelJellyfin/JellyfinServer.h"
#include "OstrelPlatform/settings/MemorySettingsStore.h"
#include "OstrelScreens/session/SessionModel.h"
#include "OstrelScreens/settings/RemoteSettingsModel.h"
#include "OstrelStore/artwork/ArtworkDiskCache.h"
#endif
#include "OstrelScreens/session/NowPlayingModel.h"
#include "OstrelUI/table/TypeSelectCenter.h"
#include "tests/screens/ScriptedAccountService.h"

#include <QAccessible>
#include <QDir>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace ostrel {

// What the root reads of the account store.
class StandInStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool signedIn MEMBER signedIn NOTIFY accountChanged)
    Q_PROPERTY(QString lastServerAddress MEMBER lastServerAddress NOTIFY lastServerAddressChanged)
    Q_PROPERTY(bool signInRevoked MEMBER signInRevoked NOTIFY accountChanged)

public:
    bool signedIn = false;
    QString lastServerAddress;
    bool signInRevoked = false;

signals:
    void accountChanged();
    void lastServerAddressChanged();
};

// A session of the account "Ada", with no server traffic and no player; it counts its sign-outs.
struct StandInSession {
    StandInSession()
    {
        SessionModel::Setup setup;
        // A closed port on this computer: the home page's refresh meets no server and goes nowhere else.
        setup.account.serverURL = QUrl(QStringLiteral("http://127.0.0.1:9"));
        setup.account.userName = "Ada";
        JellyfinServerOptions client;
        client.serverURL = setup.account.serverURL;
        setup.server = std::make_shared<JellyfinServer>(std::move(client));
        setup.defaults = defaults;
        setup.remoteSettings = &remote;
        setup.artworkCache = &artwork;
        setup.signOut = [this] { ++signOuts; };
        setup.library = LibraryContext::make({.server = setup.server});
        model = std::make_unique<SessionModel>(std::move(setup));
    }

    QTemporaryDir folder;
    ArtworkDiskCache artwork{ArtworkDiskCache::Setup{.directory = folder.path(), .pruneAtStart = false}};
    std::shared_ptr<MemorySettingsStore> defaults = std::make_shared<MemorySettingsStore>();
    RemoteSettingsModel remote{defaults};
    std::unique_ptr<SessionModel> model;
    int signOuts = 0;
};

namespace {

class RootScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        model = std::make_unique<SignInModel>(SignInModel::Setup{
            .address = QStringLiteral("192.168.1.20:8096"),
            .makeAccount = [this](const QUrl &) { return service; },
            .onSignedIn = {},
            .copy = [](const QString &) { return true; },
            .clock = std::make_shared<ManualClock>(),
        });
        engine.addImportPath(QStringLiteral("qrc:/"));
        engine.rootContext()->setContextProperty(QStringLiteral("testModel"), model.get());
        engine.rootContext()->setContextProperty(QStringLiteral("testStore"), &store);
        makeRoot(QStringLiteral("RootScreen { width: 800; height: 760; store: testStore; signIn: testModel }"));
        window.resize(800, 760);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        settle();
    }

    // Makes the window's root anew from `declaration` (RootScreen with its properties).
    void makeRoot(const QString &declaration)
    {
        root.reset();
        settle();
        QQmlComponent component(&engine);
        component.setData(("import QtQuick\nimport Ostrel.Screens\n" + declaration).toUtf8(),
                          QUrl::fromLocalFile(QDir::current().filePath(QStringLiteral("RootScreenTest.qml"))));
        root.reset(qobject_cast<QQuickItem *>(component.create()));
        ASSERT_TRUE(root) << component.errorString().toStdString();
        root->setParentItem(window.contentItem());
        settle();
    }

    // The session's screens the root holds now (null: none).
    QQuickItem *sessionScreens() const
    {
        auto *loader = root->findChild<QQuickItem *>(QStringLiteral("sessionLoader"));
        return loader ? loader->property("item").value<QQuickItem *>() : nullptr;
    }

    void TearDown() override
    {
        root.reset();
        model.reset();
        settle();
    }

    static void settle()
    {
        for (int round = 0; round < 5; ++round) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // screens a Loader let go
        }
    }

    void setSignedIn(bool signedIn, QObject *session)
    {
        // No session: a null of the property's own type (a null QObject pointer does not convert).
        root->setProperty("session",
                          session ? QVariant::fromValue(session) : QVariant::fromValue<SessionModel *>(nullptr));
        store.signedIn = signedIn;
        Q_EMIT store.accountChanged();
        settle();
    }

    QAccessibleInterface *shown(QAccessible::Role role, const QString &name)
    {
        settle();
        std::vector<QAccessibleInterface *> pending{QAccessible::queryAccessibleInterface(&window)};
        while (!pending.empty()) {
            QAccessibleInterface *node = pending.back();
            pending.pop_back();
            if (!node || !node->isValid() || node->state().invisible)
                continue;
            if (node->role() == role && node->text(QAccessible::Name) == name)
                return node;
            for (int index = 0; index < node->childCount(); ++index)
                pending.push_back(node->child(index));
        }
        return nullptr;
    }

    std::shared_ptr<test::ScriptedAccountService> service = std::make_shared<test::ScriptedAccountService>();
    std::unique_ptr<SignInModel> model;
    StandInStore store;
    StandInSession session;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;
};

TEST_F(RootScreenTest, signedOutItShowsSignInAndSignedInTheSessionsTabs)
{
    EXPECT_TRUE(shown(QAccessible::StaticText, QStringLiteral("Find your Jellyfin server")));

    setSignedIn(true, nullptr);
    EXPECT_FALSE(shown(QAccessible::StaticText, QStringLiteral("Find your Jellyfin server")));
    EXPECT_FALSE(shown(QAccessible::Button, QStringLiteral("Sign Out"))) << "no session yet: the wash alone";
    EXPECT_TRUE(root->findChild<QQuickItem *>(QStringLiteral("wash"))->isVisible());

    setSignedIn(true, session.model.get());
    EXPECT_TRUE(shown(QAccessible::Heading, QStringLiteral("Music"))) << "a new session starts on the home page";
    session.model->select(SessionTab::settings);
    QAccessibleInterface *signOut = shown(QAccessible::Button, QStringLiteral("Sign Out"));
    ASSERT_TRUE(signOut && signOut->actionInterface());
    EXPECT_TRUE(signOut->text(QAccessible::Description).contains(QStringLiteral("User, Ada")))
        << "the account is read with Sign Out: " << signOut->text(QAccessible::Description).toStdString();
    signOut->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(session.signOuts, 1);
}

// The signed-in shell: the library navigator's rail flag follows the window from the start, whatever
// tab has been shown; type-to-select rests while Now Playing covers the window; every search request
// (Ctrl+F) focuses the sidebar's field, not only the first.
TEST_F(RootScreenTest, theShellKeepsTheRailFlagPausesTypeToSelectAndFocusesSearchEveryTime)
{
    SessionModel &session = *this->session.model;
    setSignedIn(true, &session);
    ASSERT_EQ(session.tab(), SessionTab::home) << "the Library tab has not been shown";
    EXPECT_FALSE(session.libraryNavigator()->isRail());
    for (const auto &[width, rail] : {std::pair{700, true}, std::pair{1000, false}, std::pair{799, true}}) {
        SCOPED_TRACE(width);
        window.resize(width, 760);
        root->setWidth(width);
        // A resize of the shown window is a live resize: the shell holds its form until it ends.
        EXPECT_TRUE(QTest::qWaitFor([&] { return session.libraryNavigator()->isRail() == rail; }, 3000));
    }

    EXPECT_FALSE(TypeSelectCenter::shared()->isPaused());
    session.nowPlaying()->setOpen(true);
    settle();
    EXPECT_TRUE(TypeSelectCenter::shared()->isPaused()) << "letters typed over Now Playing select nothing under it";
    session.nowPlaying()->setOpen(false);
    settle();
    EXPECT_FALSE(TypeSelectCenter::shared()->isPaused());

    window.resize(1000, 760);
    root->setWidth(1000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !session.libraryNavigator()->isRail(); }, 3000)) << "the sidebar shows";
    QQuickItem *sidebar = root->findChild<QQuickItem *>(QStringLiteral("sidebar"));
    ASSERT_TRUE(sidebar);
    for (int request = 1; request <= 3; ++request) {
        SCOPED_TRACE(request);
        root->forceActiveFocus();
        settle();
        session.setSearchFocusRequest(true);
        settle();
        EXPECT_FALSE(session.searchFocusRequest()) << "the request was answered";
        QQuickItem *focused = window.activeFocusItem();
        EXPECT_TRUE(focused && sidebar->isAncestorOf(focused)) << "the sidebar's search field holds the keyboard";
    }
}

// Until the account store has been read the window shows its ground: no sign-in flow for someone who
// turns out to be signed in. The session's screens wait until they may be built (the window's first
// frame), then are made once for their session, and anew for another one.
TEST_F(RootScreenTest, theGroundShowsUntilTheAccountIsKnownAndTheSessionsScreensWaitUntilAllowed)
{
    const QString findServer = QStringLiteral("Find your Jellyfin server");
    makeRoot(QStringLiteral("RootScreen { width: 800; height: 760; store: testStore; signIn: testModel; "
                            "accountKnown: false; sessionShows: false }"));
    EXPECT_FALSE(root->findChild<QQuickItem *>(QStringLiteral("signInLoader"))->property("item").value<QObject *>())
        << "the sign-in flow is not built before the account is known";
    root->setProperty("accountKnown", true);
    EXPECT_TRUE(shown(QAccessible::StaticText, findServer));

    setSignedIn(true, session.model.get());
    EXPECT_FALSE(shown(QAccessible::StaticText, findServer));
    EXPECT_FALSE(sessionScreens()) << "held back until the window may show them";
    EXPECT_TRUE(root->findChild<QQuickItem *>(QStringLiteral("wash"))->isVisible());

    root->setProperty("sessionShows", true);
    settle();
    QQuickItem *screens = sessionScreens();
    ASSERT_TRUE(screens);
    EXPECT_EQ(screens->property("session").value<QObject *>(), session.model.get());
    EXPECT_TRUE(shown(QAccessible::Heading, QStringLiteral("Music")));

    Q_EMIT store.accountChanged(); // the same account again
    root->setProperty("session", QVariant::fromValue<QObject *>(session.model.get()));
    settle();
    EXPECT_EQ(sessionScreens(), screens) << "the same session keeps its screens";

    StandInSession other;
    setSignedIn(true, nullptr);
    EXPECT_FALSE(sessionScreens());
    setSignedIn(true, other.model.get());
    ASSERT_TRUE(sessionScreens());
    EXPECT_EQ(sessionScreens()->property("session").value<QObject *>(), other.model.get());
    setSignedIn(false, nullptr);
    EXPECT_FALSE(sessionScreens());
    EXPECT_TRUE(shown(QAccessible::StaticText, findServer));
}

// A root made with its session already there (the keyring was read before the window was made), its
// screens held back until the first frame: they are built once, when allowed, for that session.
TEST_F(RootScreenTest, aSessionPresentAtTheStartIsShownOnceAllowed)
{
    store.signedIn = true;
    engine.rootContext()->setContextProperty(QStringLiteral("testSession"), session.model.get());
    makeRoot(QStringLiteral("RootScreen { width: 800; height: 760; store: testStore; signIn: testModel; "
                            "session: testSession; sessionShows: false }"));
    EXPECT_FALSE(sessionScreens());
    EXPECT_FALSE(shown(QAccessible::StaticText, QStringLiteral("Find your Jellyfin server")));
    root->setProperty("sessionShows", true);
    settle();
    QQuickItem *screens = sessionScreens();
    ASSERT_TRUE(screens);
    EXPECT_EQ(screens->property("session").value<QObject *>(), session.model.get());
    EXPECT_TRUE(shown(QAccessible::Heading, QStringLiteral("Music")));
    root->setProperty("sessionShows", true);
    settle();
    EXPECT_EQ(sessionScreens(), screens);
}

TEST_F(RootScreenTest, signingOutRestartsSignInWithTheLastServerAddress)
{
    model->setUsername(QStringLiteral("ada"));
    model->setPassword(QStringLiteral("secret"));
    setSignedIn(true, session.model.get());
    store.lastServerAddress = QStringLiteral("http://192.168.1.20:8096");
    setSignedIn(false, nullptr);
    EXPECT_EQ(model->step(), SignInStep::address);
    EXPECT_EQ(model->address(), QStringLiteral("http://192.168.1.20:8096"));
    EXPECT_EQ(model->username(), QString());
    EXPECT_EQ(model->password(), QString());
    EXPECT_TRUE(shown(QAccessible::StaticText, QStringLiteral("Find your Jellyfin server")));
    auto *field = root->findChild<QQuickItem *>(QStringLiteral("addressField"));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("http://192.168.1.20:8096"));
    EXPECT_EQ(root->findChild<QQuickItem *>(QStringLiteral("brand"))->property("phase").toString(),
              QStringLiteral("still"))
        << "the mark settles only before the first sign-in";
    EXPECT_EQ(model->message(), std::nullopt) << "the person signed out: nothing to explain";

    // Signed out because the server no longer accepts the sign-in: the sign-in screen says so.
    setSignedIn(true, session.model.get());
    store.signInRevoked = true;
    setSignedIn(false, nullptr);
    EXPECT_EQ(model->address(), QStringLiteral("http://192.168.1.20:8096"));
    EXPECT_TRUE(
        shown(QAccessible::StaticText, QStringLiteral("The server no longer accepts this sign-in. Sign in again.")));
}

} // namespace
} // namespace ostrel

#include "RootScreenTest.moc"
