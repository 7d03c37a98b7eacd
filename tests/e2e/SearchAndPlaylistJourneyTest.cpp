// The search page and a playlist page as a person uses them, on the real application against the fake
// Jellyfin: Ctrl+F puts the keyboard into the search field, words of an album's and a track's names
// find them, and a query without results says so; a playlist chosen in the sidebar lists its entries,
// and two rows removed together go to the server as one removal naming both entries.
#include "tests/e2e/AppOnDisplay.h"
#include "tests/e2e/Journey.h"
#include "tests/e2e/ScreenDriver.h"
#include "tests/e2e/SignInServer.h"
#include "tests/support/RunEventsUntil.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <string>

namespace ostrel::test {
namespace {

using Response = FakeJellyfin::Response;

const char *const emptyList = R"({"Items":[],"TotalRecordCount":0,"StartIndex":0})";

std::string items(const std::string &list, int count)
{
    return R"({"Items":[)" + list + R"(],"TotalRecordCount":)" + std::to_string(count) + R"(,"StartIndex":0})";
}

std::string track(const std::string &id, const std::string &name, const std::string &entry = {})
{
    return R"({"Name":")" + name + R"(","Id":")" + id +
           R"(","Type":"Audio","RunTimeTicks":1200000000,"AlbumId":"al1","Album":"Kind of Grey",)"
           R"("AlbumArtist":"Miles Grey","Artists":["Miles Grey"])" +
           (entry.empty() ? std::string() : R"(,"PlaylistItemId":")" + entry + "\"") + "}";
}

class SearchAndPlaylist : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(forgetStoredAccount());
        ASSERT_TRUE(m_screen.start());
        m_server.fake().setFallback([this](const FakeJellyfin::Request &request) { return answer(request); });
    }

    void TearDown() override { EXPECT_TRUE(forgetStoredAccount()); }

    // The library: the search finds "Kind of Blue" and "Blue in Green" for "blue"; the playlist "Road
    // trip" holds three entries until some are removed. Everything else reads empty; writes succeed.
    Response answer(const FakeJellyfin::Request &request)
    {
        const std::lock_guard lock(m_entriesLock);
        if (request.method == "DELETE" && request.path == "/Playlists/pl1/Items") {
            const std::string ids = request.queryValue("entryIds").value_or("");
            for (std::size_t start = 0; start <= ids.size();) {
                const std::size_t comma = std::min(ids.find(',', start), ids.size());
                m_removed.insert(ids.substr(start, comma - start));
                start = comma + 1;
            }
            return Response::withStatus(204);
        }
        if (request.method != "GET")
            return Response::withStatus(204);
        const std::string kind = request.queryValue("includeItemTypes").value_or("");
        if (const auto term = request.queryValue("searchTerm")) {
            if (*term == "blue" && kind == "MusicAlbum")
                return Response::json(
                    items(R"({"Name":"Kind of Blue","Id":"al9","Type":"MusicAlbum","AlbumArtist":"Miles Davis"})", 1));
            if (*term == "blue" && kind == "Audio")
                return Response::json(items(track("t9", "Blue in Green"), 1));
            return Response::json(emptyList);
        }
        if (request.path == "/Playlists/pl1/Items") {
            std::string list;
            int count = 0;
            for (const auto &[entry, id, name] :
                 {std::tuple{"e1", "t1", "First Song"}, std::tuple{"e2", "t2", "Second Song"},
                  std::tuple{"e3", "t3", "Third Song"}}) {
                if (m_removed.contains(entry))
                    continue;
                list += (count++ ? "," : "") + track(id, name, entry);
            }
            return Response::json(items(list, count));
        }
        if (kind == "Playlist")
            return Response::json(items(
                R"({"Name":"Road trip","Id":"pl1","Type":"Playlist","ChildCount":3,"RunTimeTicks":3600000000})", 1));
        return Response::json(emptyList);
    }

    void signIn() { ASSERT_TRUE(launchAndSignIn(m_app, m_screen, m_server)); }

    // Types into whatever has the keyboard.
    ::testing::AssertionResult type(const std::string &text)
    {
        const nlohmann::json answer = m_screen.request({{"op", "type"}, {"text", text}}, std::chrono::seconds(30));
        if (answer.value("ok", true) == false)
            return ::testing::AssertionFailure() << answer.dump();
        return ::testing::AssertionSuccess();
    }

    SignInServer m_server;
    ScreenDriver m_screen;
    AppOnDisplay m_app{QStringLiteral(OSTREL_APP_BINARY)};
    std::mutex m_entriesLock; // guards m_removed (the fake answers on its own thread)
    std::set<std::string> m_removed;
};

TEST_F(SearchAndPlaylist, ctrlFSearchesAsTypedAndAQueryWithoutResultsSaysSo)
{
    signIn();
    ASSERT_TRUE(m_screen.key("ctrl+f"));
    ASSERT_TRUE(type("blue"));
    ASSERT_TRUE(m_screen.waitText(Control::field("Search"), "blue")) << "Ctrl+F put the keyboard in the field";
    ASSERT_TRUE(m_screen.find(Control::matching("push button", "^Kind of Blue"))) << "the album is found";
    ASSERT_TRUE(m_screen.find(Control::matching("push button", "^Blue in Green"))) << "the track is found";

    ASSERT_TRUE(m_screen.typeInto(Control::field("Search"), "zzz"));
    ASSERT_TRUE(m_screen.find(Control::label("Nothing found for \u201czzz\u201d.")));
    ASSERT_TRUE(m_app.quit());
}

TEST_F(SearchAndPlaylist, aPlaylistFromTheSidebarListsItsEntriesAndTwoRowsGoInOneRemoval)
{
    signIn();
    ASSERT_TRUE(m_screen.click(Control::button("Road trip")));
    ASSERT_TRUE(m_screen.find(Control::named("heading", "Road trip")));
    for (const char *title : {"First Song", "Second Song", "Third Song"})
        ASSERT_TRUE(m_screen.find(Control::matching("table row", title))) << title;

    ASSERT_TRUE(m_screen.click(Control::matching("table row", "First Song")));
    ASSERT_TRUE(m_screen.key("shift+Down"));
    ASSERT_TRUE(m_screen.key("Delete"));
    ASSERT_TRUE(m_screen.waitGone(Control::matching("table row", "Second Song")));
    ASSERT_TRUE(m_screen.find(Control::matching("table row", "Third Song")));

    const auto removals = m_server.fake().requests("DELETE", "/Playlists/pl1/Items");
    ASSERT_EQ(removals.size(), 1u) << "one removal for both rows";
    EXPECT_EQ(removals[0].queryValue("entryIds").value_or(""), "e1,e2");
    ASSERT_TRUE(m_app.quit());
}

} // namespace
} // namespace ostrel::test
