// Quitting while a screen reader listens: a reader (Orca, or any AT-SPI client that registers for
// events) makes the application's accessibility bridge send an event for every item that stops
// showing, also while the window is torn down. Whichever way the person ends the application (Ctrl+Q,
// closing the window with Ctrl+W, the desktop's SIGTERM), signed out or with the session, Now Playing
// and a page of the library built, it ends with status 0.
#include "tests/e2e/AppOnDisplay.h"
#include "tests/e2e/ScreenDriver.h"
#include "tests/e2e/SignInServer.h"

#include <gtest/gtest.h>

#include <string>

namespace ostrel::test {
namespace {

// One album of two tracks; every other read is empty and every write succeeds.
FakeJellyfin::Response quitLibrary(const FakeJellyfin::Request &request)
{
    using Response = FakeJellyfin::Response;
    if (request.method != "GET")
        return Response::withStatus(204);
    static const std::string album = R"({"Name":"Salt Road","Id":"qal1","Type":"MusicAlbum","AlbumArtist":"Ines Marr",)"
                                     R"("ProductionYear":1968})";
    const bool listsAlbums = request.queryValue("includeItemTypes") == "MusicAlbum" &&
                             !request.queryValue("albumArtistIds") && !request.queryValue("genreIds") &&
                             !request.queryValue("searchTerm") && !request.queryValue("isFavorite");
    if (listsAlbums && request.queryValue("limit") != "0")
        return Response::json(R"({"Items":[)" + album + R"(],"TotalRecordCount":1,"StartIndex":0})");
    if (request.queryValue("ids") == "qal1")
        return Response::json(R"({"Items":[)" + album + R"(],"TotalRecordCount":1,"StartIndex":0})");
    if (request.queryValue("includeItemTypes") == "Audio" && request.queryValue("parentId") == "qal1")
        return Response::json(
            R"({"Items":[{"Name":"Low Tide","Id":"q1","Type":"Audio","RunTimeTicks":1800000000,"AlbumId":"qal1",)"
            R"("Album":"Salt Road","AlbumArtist":"Ines Marr","Artists":["Ines Marr"],"IndexNumber":1},)"
            R"({"Name":"High Water","Id":"q2","Type":"Audio","RunTimeTicks":1800000000,"AlbumId":"qal1",)"
            R"("Album":"Salt Road","AlbumArtist":"Ines Marr","Artists":["Ines Marr"],"IndexNumber":2}],)"
            R"("TotalRecordCount":2,"StartIndex":0})");
    return Response::json(R"({"Items":[],"TotalRecordCount":0,"StartIndex":0})");
}

// How the person ends the application.
enum class Ending { ctrlQ, ctrlW, sigterm };

struct QuitCase {
    const char *name;
    bool signedIn;
    Ending ending;
};

class ScreenReaderConnected : public ::testing::TestWithParam<QuitCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(forgetStoredAccount());
        ASSERT_TRUE(m_screen.start());
        m_server.fake().setFallback(&quitLibrary);
    }

    void TearDown() override { EXPECT_TRUE(forgetStoredAccount()); }

    SignInServer m_server;
    ScreenDriver m_screen;
    AppOnDisplay m_app{QStringLiteral(OSTREL_APP_BINARY)};
};

TEST_P(ScreenReaderConnected, theApplicationEndsWithStatusZero)
{
    const QuitCase &quit = GetParam();
    ASSERT_TRUE(m_app.launch());
    ASSERT_TRUE(m_screen.attach(m_app.processId()));
    // Registered before anything is built, as a reader that runs before the application starts.
    ASSERT_TRUE(m_screen.listen());
    ASSERT_TRUE(m_screen.find(Control::label("Find your Jellyfin server")));

    if (quit.signedIn) {
        ASSERT_TRUE(m_screen.signInByPassword(m_server.address().toStdString(), SignInServer::userName,
                                              SignInServer::password));
        // A page of the library and Now Playing are built, so that their items go with the window.
        ASSERT_TRUE(m_screen.click(Control::button("Albums")));
        ASSERT_TRUE(m_screen.click(Control::matching("push button", "^Salt Road")));
        ASSERT_TRUE(m_screen.find(Control::named("heading", "Salt Road")));
        ASSERT_TRUE(m_screen.key("ctrl+6"));
        ASSERT_TRUE(m_screen.key("Escape"));
    }
    ASSERT_TRUE(m_screen.key("Tab")); // the focus moves: the listener hears it
    const std::optional<ScreenDriver::EventCounts> events = m_screen.takeEvents();
    ASSERT_TRUE(events.has_value());
    EXPECT_GT(events->total, 0) << "the listener hears the application's events (else this proves nothing)";

    switch (quit.ending) {
    case Ending::ctrlQ:
        ASSERT_TRUE(m_screen.key("ctrl+q"));
        EXPECT_TRUE(m_app.endsCleanly());
        break;
    case Ending::ctrlW:
        ASSERT_TRUE(m_screen.key("ctrl+w"));
        EXPECT_TRUE(m_app.endsCleanly()) << "closing the window quits while nothing plays";
        break;
    case Ending::sigterm:
        EXPECT_TRUE(m_app.quit());
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Endings, ScreenReaderConnected,
                         ::testing::Values(QuitCase{"signedOutCtrlQ", false, Ending::ctrlQ},
                                           QuitCase{"signedInCtrlQ", true, Ending::ctrlQ},
                                           QuitCase{"signedInCtrlW", true, Ending::ctrlW},
                                           QuitCase{"signedInSigterm", true, Ending::sigterm}),
                         [](const ::testing::TestParamInfo<QuitCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace ostrel::test
