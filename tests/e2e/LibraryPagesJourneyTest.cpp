// The library's pages as a person uses them, on the real application against the fake Jellyfin: the
// Albums category lists the server's albums, an album opens on its tracks, Play starts the first
// track (the server hears its start report, the desktop's media controls name it) and the play disc
// turns to "Pause"; paused from the command line (`ostrel-ctl pause`), the disc reads "Resume".
#include "tests/e2e/AppOnDisplay.h"
#include "tests/e2e/Journey.h"
#include "tests/e2e/ScreenDriver.h"
#include "tests/e2e/SignInServer.h"
#include "tests/support/Fixtures.h"
#include "tests/support/RunEventsUntil.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <string>

namespace ostrel::test {
namespace {

using Response = FakeJellyfin::Response;

ToolRun run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(10000) || !process.waitForFinished(60000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput().trimmed().toStdString()};
}

// The album page's play disc reading label (described by the album it plays: the window's player
// bar has its own "Play").
Control disc(const std::string &label)
{
    Control control = Control::button(label);
    control.description = "Kind of Grey";
    return control;
}

class LibraryPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(forgetStoredAccount());
        ASSERT_TRUE(m_screen.start());
        m_server.fake().setFallback([](const FakeJellyfin::Request &request) { return answer(request); });
        const QByteArray audio = silentWav(120);
        for (const char *track : {"t1", "t2"})
            m_server.fake().serveFile(std::string("/Audio/") + track + "/universal", audio, "audio/wav");
    }

    void TearDown() override { EXPECT_TRUE(forgetStoredAccount()); }

    // The library: two albums; "Kind of Grey" holds two tracks. Reports and everything else that is
    // not a read succeed; every other read is empty.
    static Response answer(const FakeJellyfin::Request &request)
    {
        if (request.method != "GET")
            return Response::withStatus(204);
        static const std::string tracks =
            R"({"Items":[{"Name":"First Song","Id":"t1","Type":"Audio","RunTimeTicks":1200000000,"AlbumId":"al1",)"
            R"("Album":"Kind of Grey","AlbumArtist":"Miles Grey","Artists":["Miles Grey"],"IndexNumber":1},)"
            R"({"Name":"Second Song","Id":"t2","Type":"Audio","RunTimeTicks":1200000000,"AlbumId":"al1",)"
            R"("Album":"Kind of Grey","AlbumArtist":"Miles Grey","Artists":["Miles Grey"],"IndexNumber":2}],)"
            R"("TotalRecordCount":2,"StartIndex":0})";
        static const std::string albums =
            R"({"Items":[{"Name":"Kind of Grey","Id":"al1","Type":"MusicAlbum","AlbumArtist":"Miles Grey",)"
            R"("ProductionYear":1959},)"
            R"({"Name":"Sketches of Slate","Id":"al2","Type":"MusicAlbum","AlbumArtist":"Miles Grey",)"
            R"("ProductionYear":1960}],"TotalRecordCount":2,"StartIndex":0})";
        const bool audio = request.queryValue("includeItemTypes") == "Audio";
        if (audio && (request.queryValue("parentId") == "al1" || request.queryValue("albumIds") == "al1"))
            return Response::json(tracks);
        if (request.queryValue("ids") == "al1")
            return Response::json(
                R"({"Items":[{"Name":"Kind of Grey","Id":"al1","Type":"MusicAlbum","AlbumArtist":"Miles Grey",)"
                R"("ProductionYear":1959}],"TotalRecordCount":1,"StartIndex":0})");
        const bool listsAlbums = request.queryValue("includeItemTypes") == "MusicAlbum" &&
                                 !request.queryValue("albumArtistIds") && !request.queryValue("genreIds") &&
                                 !request.queryValue("searchTerm") && !request.queryValue("isFavorite");
        if (listsAlbums && request.queryValue("limit") != "0")
            return Response::json(albums);
        return Response::json(R"({"Items":[],"TotalRecordCount":0,"StartIndex":0})");
    }

    void signIn() { ASSERT_TRUE(launchAndSignIn(m_app, m_screen, m_server)); }

    // The start reports the server received, as their item ids.
    std::vector<std::string> startedItems()
    {
        std::vector<std::string> items;
        for (const FakeJellyfin::Request &request : m_server.fake().requests("POST", "/Sessions/Playing")) {
            const auto body = nlohmann::json::parse(request.body, nullptr, false);
            if (body.is_object())
                items.push_back(body.value("ItemId", ""));
        }
        return items;
    }

    SignInServer m_server;
    ScreenDriver m_screen;
    AppOnDisplay m_app{QStringLiteral(OSTREL_APP_BINARY)};
};

TEST_F(LibraryPages, anAlbumOpenedFromTheAlbumsCategoryPlaysAndItsDiscFollowsThePlayer)
{
    signIn();
    ASSERT_TRUE(m_screen.click(Control::button("Albums")));
    ASSERT_TRUE(m_screen.find(Control::named("heading", "Albums")));
    EXPECT_TRUE(m_screen.find(Control::named("frame", "Albums \u2014 Ostrel"))) << "the title bar names the page";
    ASSERT_TRUE(m_screen.find(Control::matching("push button", "^Sketches of Slate")))
        << "the albums grid lists the library";
    ASSERT_TRUE(m_screen.click(Control::matching("push button", "^Kind of Grey")));

    ASSERT_TRUE(m_screen.find(Control::named("heading", "Kind of Grey")));
    EXPECT_TRUE(m_screen.find(Control::named("frame", "Kind of Grey \u2014 Ostrel"))) << "and follows a pushed page";
    ASSERT_TRUE(m_screen.find(Control::matching("table row", "First Song"))) << "the album lists its tracks";
    ASSERT_TRUE(m_screen.find(Control::matching("table row", "Second Song")));
    ASSERT_TRUE(m_screen.find(Control::label("1959, 2 songs, 4 min")));

    ASSERT_TRUE(m_screen.click(disc("Play")));
    ASSERT_TRUE(m_screen.find(disc("Pause"))) << "the disc follows the playing album";
    EXPECT_TRUE(
        runEventsUntil([&] { return startedItems() == std::vector<std::string>{"t1"}; }, std::chrono::seconds(30)))
        << "the server hears the first track start";
    std::string title;
    EXPECT_TRUE(runEventsUntil(
        [&] {
            title = run(QStringLiteral("playerctl"), {"-p", "ostrel", "metadata", "xesam:title"}).out;
            return title == "First Song";
        },
        std::chrono::seconds(30)))
        << "the desktop's media controls read \"" << title << "\"";

    const ToolRun paused = run(QStringLiteral(OSTREL_CTL_BINARY), {"pause"});
    EXPECT_EQ(paused.exitCode, 0) << paused.out;
    ASSERT_TRUE(m_screen.find(disc("Resume"))) << "paused from outside, the disc offers to resume";

    ASSERT_TRUE(m_app.quit());
}

} // namespace
} // namespace ostrel::test
