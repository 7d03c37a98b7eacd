// The signed-in window as a person uses it, on the real application against the fake Jellyfin: the
// tabs and their keyboard shortcuts, a settings switch that is stored at once, typing in a field
// while the playback shortcuts yield to it, and a sign-in that the server stops accepting while music
// plays.
#include "tests/e2e/AppOnDisplay.h"
#include "tests/e2e/Journey.h"
#include "tests/e2e/ScreenDriver.h"
#include "tests/e2e/SignInServer.h"
#include "tests/support/Fixtures.h"
#include "tests/support/RunEventsUntil.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include <nlohmann/json.hpp>

#include <atomic>
#include <memory>

namespace ostrel::test {
namespace {

const Control smartCrossfade = Control::named("check box", "Smart crossfade");

class SessionWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(forgetStoredAccount());
        ASSERT_TRUE(m_screen.start());
    }

    void TearDown() override { EXPECT_TRUE(forgetStoredAccount()); }

    // Launches the application and signs in by password.
    void signIn()
    {
        ASSERT_TRUE(launchAndSignIn(m_app, m_screen, m_server)) << "a new session starts on the home page";
    }

    // The stored settings file as JSON (null while it is missing or unreadable).
    nlohmann::json storedSettings() const
    {
        QFile file(m_app.settingsFile());
        if (!file.open(QIODevice::ReadOnly))
            return nullptr;
        return nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
    }

    // The stored value of a key, as JSON text ("" while it is not stored).
    std::string storedValue(const std::string &key) const
    {
        const nlohmann::json settings = storedSettings();
        if (!settings.is_object() || !settings.contains(key))
            return {};
        return settings[key].dump();
    }

    SignInServer m_server;
    ScreenDriver m_screen;
    AppOnDisplay m_app{QStringLiteral(OSTREL_APP_BINARY)};
};

TEST_F(SessionWindow, theTabsFollowTheirShortcutsAndASettingsSwitchIsStoredAtOnce)
{
    signIn();

    // Ctrl+1 to Ctrl+5 choose Home, Library, Search, Downloads and Settings.
    const struct {
        const char *keys;
        Control shows;
    } tabs[] = {
        {"ctrl+2", Control::named("heading", "Artists")},
        {"ctrl+3", Control::label("Search artists, albums, tracks and playlists")},
        {"ctrl+4", Control::named("heading", "Downloads")},
        {"ctrl+5", smartCrossfade},
        {"ctrl+1", Control::named("heading", "Music")},
    };
    for (const auto &tab : tabs) {
        SCOPED_TRACE(tab.keys);
        ASSERT_TRUE(m_screen.key(tab.keys));
        ASSERT_TRUE(m_screen.find(tab.shows));
    }

    // Settings: turning Smart crossfade off is in the settings file at once.
    ASSERT_TRUE(m_screen.key("ctrl+comma"));
    ASSERT_TRUE(m_screen.find(smartCrossfade));
    const std::string before = storedValue("sweetFades");
    EXPECT_NE(before, R"({"bool":false})") << "Smart crossfade starts on";
    ASSERT_TRUE(m_screen.click(smartCrossfade));
    EXPECT_TRUE(
        runEventsUntil([&] { return storedValue("sweetFades") == R"({"bool":false})"; }, std::chrono::seconds(10)))
        << "stored: " << storedSettings().dump();
    // The footnote is read with the switch it explains.
    Control gapless = Control::named("check box", "Gapless within albums");
    gapless.description = "Every track plays without a gap while Smart crossfade is off.";
    EXPECT_TRUE(m_screen.find(gapless));

    ASSERT_TRUE(m_app.quit());
}

TEST_F(SessionWindow, theSidebarShowsTheServersCountsAndANewPlaylistOpensOnceCreated)
{
    using Response = FakeJellyfin::Response;
    m_server.fake().route("GET", "/Artists/AlbumArtists",
                          Response::json(R"({"Items":[],"TotalRecordCount":12,"StartIndex":0})"));
    m_server.fake().route("POST", "/Playlists", Response::json(R"({"Id":"playlist-road-trip"})"));
    // Once made, the server lists the new playlist; everything else stays an empty library.
    m_server.fake().setFallback([this](const FakeJellyfin::Request &request) {
        if (request.method != "GET")
            return Response::withStatus(204);
        const bool made = !m_server.fake().requests("POST", "/Playlists").empty();
        if (made && request.queryValue("includeItemTypes") == "Playlist")
            return Response::json(
                R"({"Items":[{"Id":"playlist-road-trip","Name":"Road trip","Type":"Playlist"}],"TotalRecordCount":1,"StartIndex":0})");
        return Response::json(R"({"Items":[],"TotalRecordCount":0,"StartIndex":0})");
    });
    signIn();

    // The Artists row carries the server's count (read as its description).
    Control artists = Control::button("Artists");
    artists.description = "12";
    ASSERT_TRUE(m_screen.find(artists));

    ASSERT_TRUE(m_screen.click(Control::button("New playlist")));
    ASSERT_TRUE(m_screen.find(Control::field("Name")));
    // The dialog is modal: the window under it is out of the tree (its picture stays in sight).
    EXPECT_TRUE(m_screen.waitGone(artists)) << "the sidebar under the dialog is not showing";
    EXPECT_FALSE(m_screen.isShowing(Control::named("check box", "Queue"))) << "nor the toolbar";
    ASSERT_TRUE(m_screen.typeInto(Control::field("Name"), "Road trip"));
    ASSERT_TRUE(m_screen.click(Control::button("Create")));
    ASSERT_TRUE(m_screen.find(Control::named("heading", "Road trip"))) << "the new playlist opens";
    ASSERT_TRUE(m_screen.find(Control::button("Road trip"))) << "and is listed in the sidebar";
    const auto created = m_server.fake().requests("POST", "/Playlists");
    ASSERT_EQ(created.size(), 1u);
    const auto body = nlohmann::json::parse(created[0].body, nullptr, false);
    EXPECT_EQ(body.value("Name", ""), "Road trip");
    ASSERT_TRUE(m_app.quit());
}

TEST_F(SessionWindow, aSpaceTypedIntoAFieldIsASpace)
{
    signIn();
    // Nothing to play yet: the toolbar's transport says it is not enabled; the queue button is.
    for (const char *name : {"Previous", "Next"}) {
        ASSERT_TRUE(m_screen.find(Control::button(name))) << name;
        EXPECT_FALSE(m_screen.isShowing(Control::button(name).in("enabled"))) << name << " is not enabled";
    }
    EXPECT_TRUE(m_screen.find(Control::named("check box", "Queue").in("enabled")));

    // The sidebar's search field takes a text with spaces; Space does not reach the player.
    ASSERT_TRUE(m_screen.typeInto(Control::field("Search"), "kind of blue"));
    ASSERT_TRUE(m_screen.find(Control::label("Nothing found for \u201ckind of blue\u201d.")))
        << "typing a search shows the search tab, which searches for the text";
    ASSERT_TRUE(m_app.quit());
}

TEST_F(SessionWindow, aSignInTheServerNoLongerAcceptsEndsWithWhyAndTheStopReportWaitsForTheNextSignIn)
{
    using Response = FakeJellyfin::Response;
    // One track of two minutes on the album "Low Tide"; once `revoked`, every request of the session
    // is answered 401 (signing in by password still works).
    const auto revoked = std::make_shared<std::atomic<bool>>(false);
    m_server.fake().serveFile("/Audio/track-1/universal", silentWav(120), "audio/wav");
    m_server.fake().setFallback([revoked](const FakeJellyfin::Request &request) {
        if (*revoked)
            return Response::withStatus(401);
        if (request.method != "GET")
            return Response::withStatus(204);
        if (request.queryValue("parentId") == "album-1")
            return Response::json(
                R"({"Items":[{"Id":"track-1","Name":"Harbour Lights","Type":"Audio","AlbumId":"album-1","Album":"Low Tide",)"
                R"("Artists":["The Tidewater Band"],"RunTimeTicks":1200000000,"IndexNumber":1}],"TotalRecordCount":1})");
        if (request.queryValue("ids") == "album-1")
            return Response::json(
                R"({"Items":[{"Id":"album-1","Name":"Low Tide","Type":"MusicAlbum"}],"TotalRecordCount":1})");
        return Response::json(R"({"Items":[],"TotalRecordCount":0,"StartIndex":0})");
    });
    const auto ctl = [](const QStringList &arguments) {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral(OSTREL_CTL_BINARY), arguments);
        process.waitForFinished(60000);
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    };
    const auto reports = [this](const std::string &kind) {
        std::vector<nlohmann::json> found;
        for (const auto &request : m_server.fake().requests("POST", "/Sessions/Playing" + kind))
            found.push_back(nlohmann::json::parse(request.body, nullptr, false));
        return found;
    };
    signIn();
    ASSERT_EQ(
        ctl({QStringLiteral("play-item"),
             QStringLiteral(R"({"kind":"album","id":{"kind":"jellyfin","rawValue":"album-1"},"name":"Low Tide"})")}),
        0);
    ASSERT_TRUE(m_screen.find(Control::matching("push button", "^Harbour Lights, "))) << "the track plays";
    ASSERT_TRUE(runEventsUntil([&] { return !reports("").empty(); }, std::chrono::seconds(20)));
    const std::string session = reports("").front().value("PlaySessionId", "");
    ASSERT_FALSE(session.empty());
    // The start is logged before it is answered: its answer goes out before the server changes its mind.
    runEventsUntil([] { return false; }, std::chrono::seconds(2));

    // The server stops accepting the sign-in; the next request (a pause sends a report, unless another
    // request met the 401 first and the person is signed out already) meets a 401.
    *revoked = true;
    ctl({QStringLiteral("pause")});
    ASSERT_TRUE(m_screen.find(Control::label("The server no longer accepts this sign-in. Sign in again.")))
        << "the sign-in screen says why";
    ASSERT_TRUE(m_screen.waitText(Control::ofRole("text"), m_server.address().toStdString()))
        << "with the server's address filled in";

    // Signed in again to the same account, the interrupted track's stop report reaches the server: its
    // play session, where it stopped.
    const size_t refusedStops = reports("/Stopped").size();
    *revoked = false;
    ASSERT_TRUE(
        m_screen.signInByPassword(m_server.address().toStdString(), SignInServer::userName, SignInServer::password));
    ASSERT_TRUE(m_screen.find(Control::named("heading", "Music")));
    ASSERT_TRUE(runEventsUntil([&] { return reports("/Stopped").size() > refusedStops; }, std::chrono::seconds(20)))
        << "the stop report kept for this account";
    const nlohmann::json stop = reports("/Stopped").back();
    EXPECT_EQ(stop.value("ItemId", ""), "track-1");
    EXPECT_EQ(stop.value("PlaySessionId", ""), session);
    EXPECT_GT(stop.value("PositionTicks", int64_t(0)), 0);
    ASSERT_TRUE(m_app.quit());
}

} // namespace
} // namespace ostrel::test
