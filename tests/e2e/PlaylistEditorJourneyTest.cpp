// The editor of a 5 000-entry playlist as a person uses it, on the real application against the fake
// Jellyfin serving a library shaped like a real one (ShapedLibrary):
// - "Edit Playlist…" from the playlist page's menu opens the editor on its first rows while the window
//   keeps answering (the command line is answered as it opens);
// - by pointer: a row's remove button removes its entry, and a row dragged onto another moves it;
// - by keys: Alt+Down moves the selected row one place down, Delete removes it;
// - a removal made while a move is still on its way to the server is sent after it (the server is
//   slow to answer moves): nothing is dropped, and the server's playlist ends as the editor shows it;
// - the application quits promptly with the editor open.
#include "tests/e2e/AppOnDisplay.h"
#include "tests/e2e/Journey.h"
#include "tests/e2e/ScreenDriver.h"
#include "tests/e2e/ShapedLibrary.h"
#include "tests/e2e/SignInServer.h"
#include "tests/support/RunEventsUntil.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A namespace of its own: the journeys compile together, and their file-local helpers share names.
namespace ostrel::test::playlistEditorJourney {
namespace {

using Response = FakeJellyfin::Response;

// A regular expression that matches the text itself.
std::string literal(const std::string &text)
{
    std::string out;
    for (const char c : text) {
        if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos)
            out += '\\';
        out += c;
    }
    return out;
}

// The row of the editor's table whose title is `title` (rows read "title, artist, time").
Control row(const std::string &title)
{
    return Control::matching("table row", "^" + literal(title) + ", ");
}

class PlaylistEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(forgetStoredAccount());
        ASSERT_TRUE(m_screen.start());
        m_library.install(m_server);
        // The library answers; the playlist's edits are noted in the order they arrive, and moves are
        // answered slowly while slowMoves holds.
        m_server.fake().setFallback([this](const FakeJellyfin::Request &request) {
            const bool edit = request.path.starts_with("/Playlists/") && request.method != "GET";
            if (edit) {
                const bool move = request.path.find("/Move/") != std::string::npos;
                if (move && m_slowMoves)
                    std::this_thread::sleep_for(std::chrono::seconds(5));
                const std::lock_guard lock(m_editsLock);
                m_edits.push_back(request.method + " " + request.path +
                                  (move ? "" : " " + request.queryValue("entryIds").value_or("")));
            }
            return m_library.answer(request);
        });
    }

    void TearDown() override { endJourney(m_app); }

    std::vector<std::string> edits()
    {
        const std::lock_guard lock(m_editsLock);
        return m_edits;
    }
    // Waits until the server has received `count` edits.
    bool editsArrive(std::size_t count)
    {
        return runEventsUntil([&] { return edits().size() >= count; }, std::chrono::seconds(30));
    }
    std::string moveOf(const std::string &entry, int index) const
    {
        return "POST /Playlists/" + ShapedLibrary::playlistID() + "/Items/" + entry + "/Move/" + std::to_string(index);
    }
    std::string removalOf(const std::string &entries) const
    {
        return "DELETE /Playlists/" + ShapedLibrary::playlistID() + "/Items " + entries;
    }

    ShapedLibrary m_library;
    SignInServer m_server;
    ScreenDriver m_screen;
    AppOnDisplay m_app{QStringLiteral(OSTREL_APP_BINARY)};
    std::atomic<bool> m_slowMoves = false;
    std::mutex m_editsLock;
    std::vector<std::string> m_edits;
};

TEST_F(PlaylistEditor, aLongPlaylistIsEditedByPointerAndByKeysAndNoEditIsLost)
{
    ASSERT_TRUE(launchAndSignIn(m_app, m_screen, m_server));
    const std::vector<std::string> ids = m_library.playlistEntryIDs();
    const std::vector<std::string> titles = m_library.playlistTrackNames();
    ASSERT_EQ(ids.size(), std::size_t(ShapedLibrary::playlistEntryCountAtStart()));

    ASSERT_TRUE(m_screen.click(Control::button(ShapedLibrary::playlistName())));
    ASSERT_TRUE(m_screen.find(Control::named("heading", ShapedLibrary::playlistName())));
    ASSERT_TRUE(m_screen.click(Control::button("More")));
    ASSERT_TRUE(m_screen.click(Control::menuItem("Edit Playlist\u2026")));
    QProcess ctl;
    ctl.start(QStringLiteral(OSTREL_CTL_BINARY), {"--timeout", "10", "shortcuts"});
    ASSERT_TRUE(ctl.waitForFinished(60000));
    EXPECT_EQ(ctl.exitCode(), 0) << "the application answers while the editor opens";
    Control first = row(titles[0]);
    first.timeout = std::chrono::seconds(30);
    ASSERT_TRUE(m_screen.find(first)) << "the editor's first rows show";
    ASSERT_TRUE(m_screen.find(Control::field("Playlist name")));

    // By pointer: the third row's remove button, then the (new) first row dragged onto the fourth.
    ASSERT_TRUE(m_screen.click(Control::button("Remove " + titles[2])));
    ASSERT_TRUE(editsArrive(1));
    EXPECT_EQ(edits().back(), removalOf(ids[2]));
    ASSERT_TRUE(m_screen.waitGone(row(titles[2]))) << "the removed row goes";
    // Now: ids 0, 1, 3, 4, …; the first row dropped on the fourth stands before it.
    ASSERT_TRUE(m_screen.drag(row(titles[0]), row(titles[4])));
    ASSERT_TRUE(editsArrive(2));
    EXPECT_EQ(edits().back(), moveOf(ids[0], 2));

    // By keys: the first row (ids[1]) selected, Alt+Down moves it below the next, Delete removes it.
    ASSERT_TRUE(m_screen.click(row(titles[1])));
    ASSERT_TRUE(m_screen.key("alt+Down"));
    ASSERT_TRUE(editsArrive(3));
    EXPECT_EQ(edits().back(), moveOf(ids[1], 1));
    ASSERT_TRUE(m_screen.find(row(titles[1]).in("selected"))) << "the moved row stays selected";
    ASSERT_TRUE(m_screen.key("Delete"));
    ASSERT_TRUE(editsArrive(4));
    EXPECT_EQ(edits().back(), removalOf(ids[1]));

    // A removal made while a move is on its way: sent once the move is answered, in that order.
    m_slowMoves = true;
    ASSERT_TRUE(m_screen.click(row(titles[5])));
    ASSERT_TRUE(m_screen.key("alt+Down"));
    ASSERT_TRUE(m_screen.click(Control::button("Remove " + titles[8])));
    ASSERT_TRUE(editsArrive(6)) << "both edits reach the server";
    m_slowMoves = false;
    const std::vector<std::string> sent = edits();
    EXPECT_EQ(sent[4], moveOf(ids[5], 4));
    EXPECT_EQ(sent[5], removalOf(ids[8]));
    ASSERT_TRUE(m_screen.waitGone(row(titles[8])));

    // The server's playlist is what the editor shows: 5 000 less the three removed, in the new order.
    EXPECT_EQ(m_library.playlistEntryCount(), ShapedLibrary::playlistEntryCountAtStart() - 3);
    const std::vector<std::string> now = m_library.playlistEntryIDs();
    ASSERT_GE(now.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(now.begin(), now.begin() + 6),
              (std::vector<std::string>{ids[3], ids[0], ids[4], ids[6], ids[5], ids[7]}));

    // Quitting with the editor open ends promptly (a bounded wait).
    ASSERT_TRUE(m_app.quit(std::chrono::seconds(10)));
}

} // namespace
} // namespace ostrel::test::playlistEditorJourney
