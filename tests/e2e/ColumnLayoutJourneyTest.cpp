// A track table's columns as a person changes them, on the real application against the fake
// Jellyfin: on an album page the header's menu hides the "Plays" column; the column stays hidden on
// the album page opened again and after the application is started again.
#include "tests/e2e/AppOnDisplay.h"
#include "tests/e2e/Journey.h"
#include "tests/e2e/ScreenDriver.h"
#include "tests/e2e/SignInServer.h"

#include <gtest/gtest.h>

#include <QFile>

#include <chrono>

namespace ostrel::test {
namespace {

using Response = FakeJellyfin::Response;

// Two albums; "Kind of Grey" (al1) holds two tracks. Every other read is empty.
Response columnLayoutAnswer(const FakeJellyfin::Request &request)
{
    if (request.method != "GET")
        return Response::withStatus(204);
    static const std::string tracks =
        R"({"Items":[{"Name":"First Song","Id":"t1","Type":"Audio","RunTimeTicks":1200000000,"AlbumId":"al1",)"
        R"("Album":"Kind of Grey","AlbumArtist":"Miles Grey","Artists":["Miles Grey"],"IndexNumber":1},)"
        R"({"Name":"Second Song","Id":"t2","Type":"Audio","RunTimeTicks":1200000000,"AlbumId":"al1",)"
        R"("Album":"Kind of Grey","AlbumArtist":"Miles Grey","Artists":["Miles Grey"],"IndexNumber":2}],)"
        R"("TotalRecordCount":2,"StartIndex":0})";
    static const std::string album = R"({"Name":"Kind of Grey","Id":"al1","Type":"MusicAlbum",)"
                                     R"("AlbumArtist":"Miles Grey","ProductionYear":1959})";
    const bool audio = request.queryValue("includeItemTypes") == "Audio";
    if (audio && (request.queryValue("parentId") == "al1" || request.queryValue("albumIds") == "al1"))
        return Response::json(tracks);
    if (request.queryValue("ids") == "al1")
        return Response::json(R"({"Items":[)" + album + R"(],"TotalRecordCount":1,"StartIndex":0})");
    const bool listsAlbums = request.queryValue("includeItemTypes") == "MusicAlbum" &&
                             !request.queryValue("albumArtistIds") && !request.queryValue("genreIds") &&
                             !request.queryValue("searchTerm") && !request.queryValue("isFavorite");
    if (listsAlbums && request.queryValue("limit") != "0")
        return Response::json(R"({"Items":[)" + album + R"(],"TotalRecordCount":1,"StartIndex":0})");
    return Response::json(R"({"Items":[],"TotalRecordCount":0,"StartIndex":0})");
}

Control columnHeader(const std::string &title)
{
    return Control::named("table column header", title);
}

class ColumnLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(forgetStoredAccount());
        ASSERT_TRUE(m_screen.start());
        m_server.fake().setFallback([](const FakeJellyfin::Request &request) { return columnLayoutAnswer(request); });
    }

    void TearDown() override { endJourney(m_app); }

    // From the albums category to the album's page, its table shown.
    void openTheAlbum()
    {
        ASSERT_TRUE(m_screen.click(Control::button("Albums")));
        ASSERT_TRUE(m_screen.click(Control::matching("push button", "^Kind of Grey")));
        ASSERT_TRUE(m_screen.find(Control::matching("table row", "First Song")));
        ASSERT_TRUE(m_screen.find(columnHeader("Title")));
    }

    SignInServer m_server;
    ScreenDriver m_screen;
    AppOnDisplay m_app{QStringLiteral(OSTREL_APP_BINARY)};
};

TEST_F(ColumnLayout, aColumnHiddenOnAnAlbumPageStaysHiddenThereAndAfterARelaunch)
{
    ASSERT_TRUE(m_app.launch());
    ASSERT_TRUE(m_screen.attach(m_app.processId()));
    ASSERT_TRUE(
        m_screen.signInByPassword(m_server.address().toStdString(), SignInServer::userName, SignInServer::password));
    ASSERT_TRUE(m_screen.find(Control::named("heading", "Music")));
    openTheAlbum();
    ASSERT_TRUE(m_screen.find(columnHeader("Plays")));

    ASSERT_TRUE(m_screen.rightClick(columnHeader("Plays")));
    // The menu's entries are checkable; the accessibility bridge names their role either way.
    Control checkEntry = Control::named("check menu item", "Plays");
    checkEntry.timeout = std::chrono::seconds(10);
    if (!m_screen.click(checkEntry)) {
        ASSERT_TRUE(m_screen.click(Control::menuItem("Plays")));
    }
    ASSERT_TRUE(m_screen.waitGone(columnHeader("Plays"))) << "the header's menu hides the column";

    // The album page opened again (a new table of the same kind) keeps it hidden.
    openTheAlbum();
    EXPECT_FALSE(m_screen.isShowing(columnHeader("Plays"))) << "hidden on the page shown again";

    // And after a relaunch, still signed in.
    ASSERT_TRUE(m_app.quit());
    QFile settings(m_app.settingsFile());
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_TRUE(settings.readAll().contains("ostrel.mac.columns.album")) << "the layout is in the settings file";
    ASSERT_TRUE(m_app.launch());
    ASSERT_TRUE(m_screen.attach(m_app.processId()));
    ASSERT_TRUE(m_screen.find(Control::named("heading", "Music")));
    openTheAlbum();
    EXPECT_FALSE(m_screen.isShowing(columnHeader("Plays"))) << "hidden after the relaunch";
    EXPECT_TRUE(m_screen.isShowing(columnHeader("Time")));
}

} // namespace
} // namespace ostrel::test
