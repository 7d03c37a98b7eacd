// The track tables as a person meets them, on the real application against the fake Jellyfin:
// - an album of 5 000 tracks opens on its first rows while the window keeps answering (the command
//   line is answered during the load), its status line counts every track, and End reaches the last;
// - by keys alone, with a screen reader's listener on the accessibility bus: Tab reaches the album's
//   table on its first row, Down moves the focus and the selection to the next row (the reader hears
//   the row take the focus, by its title, artist and duration), the Menu key
//   opens the row's track menu and Escape brings the focus back to the row, Return plays from the row
//   (the server hears that track start), and the next Tab leaves the table.
#include "tests/e2e/AppOnDisplay.h"
#include "tests/e2e/Journey.h"
#include "tests/e2e/ScreenDriver.h"
#include "tests/e2e/SignInServer.h"
#include "tests/support/Fixtures.h"
#include "tests/support/RunEventsUntil.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <string>

// A namespace of its own: the journeys compile together, and their file-local helpers share names.
namespace ostrel::test::trackTablesJourney {
namespace {

using Response = FakeJellyfin::Response;

constexpr int largeAlbumTracks = 5000;

std::string trackJSON(const std::string &id, const std::string &title, const std::string &album,
                      const std::string &albumID, int number, int disc)
{
    return nlohmann::json{{"Name", title},
                          {"Id", id},
                          {"Type", "Audio"},
                          {"RunTimeTicks", 1200000000},
                          {"AlbumId", albumID},
                          {"Album", album},
                          {"AlbumArtist", "Miles Grey"},
                          {"Artists", {"Miles Grey"}},
                          {"IndexNumber", number},
                          {"ParentIndexNumber", disc}}
        .dump();
}

std::string itemsJSON(const std::vector<std::string> &items)
{
    std::string body = R"({"Items":[)";
    for (std::size_t i = 0; i < items.size(); ++i)
        body += (i ? "," : "") + items[i];
    return body + R"(],"TotalRecordCount":)" + std::to_string(items.size()) + R"(,"StartIndex":0})";
}

// "Complete Works": Piece 1 … Piece 5000 on two discs.
const std::string &largeAlbumTracksJSON()
{
    static const std::string body = [] {
        std::vector<std::string> items;
        for (int i = 1; i <= largeAlbumTracks; ++i)
            items.push_back(trackJSON("p" + std::to_string(i), "Piece " + std::to_string(i), "Complete Works", "al9",
                                      (i - 1) % (largeAlbumTracks / 2) + 1, i <= largeAlbumTracks / 2 ? 1 : 2));
        return itemsJSON(items);
    }();
    return body;
}

std::string albumJSON(const std::string &id, const std::string &name)
{
    return nlohmann::json{
        {"Name", name}, {"Id", id}, {"Type", "MusicAlbum"}, {"AlbumArtist", "Miles Grey"}, {"ProductionYear", 1959}}
        .dump();
}

ToolRun run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(10000) || !process.waitForFinished(60000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput().trimmed().toStdString()};
}

class TrackTables : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(forgetStoredAccount());
        ASSERT_TRUE(m_screen.start());
        m_server.fake().setFallback([](const FakeJellyfin::Request &request) { return answer(request); });
        const QByteArray audio = silentWav(120);
        for (const char *track : {"t1", "t2", "t3"})
            m_server.fake().serveFile(std::string("/Audio/") + track + "/universal", audio, "audio/wav");
    }

    void TearDown() override { endJourney(m_app); }

    // The library: "Kind of Grey" with three songs and "Complete Works" with 5 000. Reports and
    // everything else that is not a read succeed; every other read is empty.
    static Response answer(const FakeJellyfin::Request &request)
    {
        if (request.method != "GET")
            return Response::withStatus(204);
        const bool audio = request.queryValue("includeItemTypes") == "Audio";
        const auto album = [&](const char *id) {
            return request.queryValue("parentId") == id || request.queryValue("albumIds") == id;
        };
        if (audio && album("al1"))
            return Response::json(itemsJSON({trackJSON("t1", "First Song", "Kind of Grey", "al1", 1, 1),
                                             trackJSON("t2", "Second Song", "Kind of Grey", "al1", 2, 1),
                                             trackJSON("t3", "Third Song", "Kind of Grey", "al1", 3, 1)}));
        if (audio && album("al9"))
            return Response::json(largeAlbumTracksJSON());
        if (request.queryValue("ids") == "al1")
            return Response::json(itemsJSON({albumJSON("al1", "Kind of Grey")}));
        if (request.queryValue("ids") == "al9")
            return Response::json(itemsJSON({albumJSON("al9", "Complete Works")}));
        const bool listsAlbums = request.queryValue("includeItemTypes") == "MusicAlbum" &&
                                 !request.queryValue("albumArtistIds") && !request.queryValue("genreIds") &&
                                 !request.queryValue("searchTerm") && !request.queryValue("isFavorite");
        if (listsAlbums && request.queryValue("limit") != "0")
            return Response::json(itemsJSON({albumJSON("al9", "Complete Works"), albumJSON("al1", "Kind of Grey")}));
        return Response::json(R"({"Items":[],"TotalRecordCount":0,"StartIndex":0})");
    }

    void signIn() { ASSERT_TRUE(launchAndSignIn(m_app, m_screen, m_server)); }

    void openAlbum(const std::string &title)
    {
        ASSERT_TRUE(m_screen.click(Control::button("Albums")));
        ASSERT_TRUE(m_screen.click(Control::matching("push button", "^" + title)));
    }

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

    // Waits for an accessibility event of the type (detail1 1: the state came on) from a table row
    // whose name matches.
    ::testing::AssertionResult rowEvent(const std::string &type, const std::string &name)
    {
        const nlohmann::json answer = m_screen.request({{"op", "waitEvent"},
                                                        {"type", type},
                                                        {"detail1", 1},
                                                        {"role", "table row"},
                                                        {"nameMatch", name},
                                                        {"timeout", 30}},
                                                       std::chrono::seconds(60));
        if (answer.value("ok", false))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << answer.value("error", std::string("no answer"));
    }

    SignInServer m_server;
    ScreenDriver m_screen;
    AppOnDisplay m_app{QStringLiteral(OSTREL_APP_BINARY)};
};

TEST_F(TrackTables, aLargeAlbumShowsItsFirstRowsWhileTheWindowAnswers)
{
    signIn();
    openAlbum("Complete Works");
    const ToolRun answered = run(QStringLiteral(OSTREL_CTL_BINARY), {"--timeout", "10", "shortcuts"});
    EXPECT_EQ(answered.exitCode, 0) << "the application answers while the album loads: " << answered.out;

    Control first = Control::matching("table row", "^Piece 1, Miles Grey, 2:00$");
    first.timeout = std::chrono::seconds(30);
    ASSERT_TRUE(m_screen.find(first)) << "the album's first rows show";
    ASSERT_TRUE(m_screen.find(Control::matching("label", "5,?000 songs"))) << "the album counts every track";
    const ToolRun again = run(QStringLiteral(OSTREL_CTL_BINARY), {"--timeout", "10", "shortcuts"});
    EXPECT_EQ(again.exitCode, 0) << again.out;

    ASSERT_TRUE(m_screen.click(first));
    ASSERT_TRUE(m_screen.key("End"));
    Control last = Control::matching("table row", "^Piece 5000,").in("focused");
    last.timeout = std::chrono::seconds(30);
    EXPECT_TRUE(m_screen.find(last)) << "End reaches the last track";
    ASSERT_TRUE(m_app.quit());
}

TEST_F(TrackTables, byKeysTheRowsTakeTheFocusAndTheSelectionAndAReaderHearsThem)
{
    signIn();
    openAlbum("Kind of Grey");
    ASSERT_TRUE(m_screen.find(Control::matching("table row", "^Third Song")));
    ASSERT_TRUE(
        m_screen.request({{"op", "listen"}, {"events", {"object:state-changed:focused"}}}, std::chrono::seconds(30))
            .value("ok", false));

    const Control focusedRow = Control::ofRole("table row").in("focused");
    bool inTable = false;
    for (int tab = 0; tab < 25 && !inTable; ++tab) {
        ASSERT_TRUE(m_screen.key("Tab"));
        inTable = runEventsUntil([&] { return m_screen.isShowing(focusedRow); }, std::chrono::milliseconds(500));
    }
    ASSERT_TRUE(inTable) << "Tab reaches the table\n" << m_screen.dump();
    ASSERT_TRUE(m_screen.find(Control::named("table row", "First Song, Miles Grey, 2:00").in("focused")))
        << "the table is entered on its first row";
    ASSERT_TRUE(m_screen.find(Control::named("table row", "First Song, Miles Grey, 2:00").in("selected")));

    ASSERT_TRUE(m_screen.key("Down"));
    ASSERT_TRUE(m_screen.find(Control::named("table row", "Second Song, Miles Grey, 2:00").in("focused")));
    ASSERT_TRUE(m_screen.find(Control::named("table row", "Second Song, Miles Grey, 2:00").in("selected")));
    EXPECT_TRUE(m_screen.waitGone(Control::matching("table row", "^First Song").in("selected")))
        << "the selection moved with the focus";
    EXPECT_TRUE(rowEvent("object:state-changed:focused", "^Second Song, Miles Grey, 2:00$"))
        << "a reader hears the row take the focus";

    ASSERT_TRUE(m_screen.key("Menu"));
    ASSERT_TRUE(m_screen.find(Control::menuItem("Play next"))) << "the Menu key opens the row's track menu";
    ASSERT_TRUE(m_screen.key("Escape"));
    ASSERT_TRUE(m_screen.waitGone(Control::menuItem("Play next")));
    ASSERT_TRUE(m_screen.find(Control::matching("table row", "^Second Song").in("focused")))
        << "the focus is back on the row";
    ASSERT_TRUE(m_screen.key("shift+F10"));
    ASSERT_TRUE(m_screen.find(Control::menuItem("Play next"))) << "Shift+F10 opens it too";
    ASSERT_TRUE(m_screen.key("Escape"));
    ASSERT_TRUE(m_screen.waitGone(Control::menuItem("Play next")));

    ASSERT_TRUE(m_screen.key("Return"));
    EXPECT_TRUE(
        runEventsUntil([&] { return startedItems() == std::vector<std::string>{"t2"}; }, std::chrono::seconds(30)))
        << "Return plays from the row";

    ASSERT_TRUE(m_screen.find(Control::matching("table row", "^Second Song").in("focused")));
    ASSERT_TRUE(m_screen.key("Tab"));
    EXPECT_TRUE(m_screen.waitGone(focusedRow)) << "the next Tab leaves the table";
    ASSERT_TRUE(m_screen.request({{"op", "listen"}, {"events", nlohmann::json::array()}}, std::chrono::seconds(30))
                    .value("ok", false));
    ASSERT_TRUE(m_app.quit());
}

} // namespace
} // namespace ostrel::test::trackTablesJourney
