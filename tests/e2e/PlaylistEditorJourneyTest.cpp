// The playlist editor on a playlist of 5 000 entries (tests/e2e/ShapedLibrary.h), in the real window, by
// keys and by the pointer: it opens on the playlist's page from the page's menu and shows its first rows
// while only those are made; the keyboard walks to the last entry and removes it, moves an entry with
// Alt+Down, removes two entries in a row while the server answers slowly (the second waits for the first,
// neither is lost); the pointer removes an entry by its remove button and drags one to a new place. After
// each change the server holds what the editor shows. "Done" shows the page with the playlist as edited,
// and quitting with the editor open ends at once.
#include "tests/e2e/AppOnDisplay.h"
#include "tests/e2e/Journey.h"
#include "tests/e2e/ScreenDriver.h"
#include "tests/e2e/ShapedLibrary.h"
#include "tests/e2e/SignInServer.h"

#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace ostrel::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The resident memory of a process in megabytes (0 when it cannot be read).
long residentMegabytes(qint64 processId)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(processId));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong() / 1024;
    return 0;
}

// The name a track row is read by: the title, the artist and the time (as the library gives them).
std::string rowNamePattern(const std::string &title)
{
    std::string pattern = "^";
    for (char c : title) {
        if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos)
            pattern += '\\';
        pattern += c;
    }
    return pattern + ", ";
}

class PlaylistEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(forgetStoredAccount());
        ASSERT_TRUE(m_screen.start());
        m_library.install(m_server);
    }

    void TearDown() override { endJourney(m_app); }

    void signIn()
    {
        ASSERT_TRUE(launchAndSignIn(m_app, m_screen, m_server));
        const nlohmann::json window = m_screen.request({{"op", "window"}, {"size", {1400, 900}}, {"at", {0, 0}}}, 30s);
        ASSERT_TRUE(window.value("ok", false)) << window.dump();
    }

    // Opens the long playlist from the sidebar and its editor from the page's menu.
    void openEditor()
    {
        ASSERT_TRUE(m_screen.click(Control::button(ShapedLibrary::playlistName())));
        ASSERT_TRUE(m_screen.find(Control::named("heading", ShapedLibrary::playlistName())));
        ASSERT_TRUE(m_screen.find(Control::matching("table row", rowNamePattern(m_library.playlistTrackNames()[0]))));
        const long pageMegabytes = residentMegabytes(m_app.processId());
        ASSERT_TRUE(m_screen.click(Control::button("More")));
        const auto asked = Clock::now();
        ASSERT_TRUE(m_screen.click(Control::menuItem("Edit Playlist\u2026")));
        ASSERT_TRUE(m_screen.find(Control::field("Playlist name")));
        ASSERT_TRUE(m_screen.find(Control::matching("table row", rowNamePattern(m_library.playlistTrackNames()[0]))));
        const auto shown = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked);
        const long editorMegabytes = residentMegabytes(m_app.processId());
        std::cout << "[ figure ] the editor of " << m_library.playlistEntryCount() << " entries showed its rows "
                  << shown.count() << " ms after its menu entry; resident memory " << pageMegabytes
                  << " MB on the page, " << editorMegabytes << " MB in the editor\n";
        // Laying out every row cost gigabytes; the rows in view cost a few megabytes (the bound leaves
        // room for the sanitizers' own bookkeeping).
        EXPECT_LT(editorMegabytes - pageMegabytes, 300) << "the editor makes only the rows in view";
        EXPECT_LT(m_screen.request({{"op", "findAll"}, {"role", "table row"}}, 60s)
                      .value("nodes", nlohmann::json::array())
                      .size(),
                  200u)
            << "only the rows in view are in the tree";
    }

    // Waits until the server's playlist has `count` entries.
    ::testing::AssertionResult serverHolds(int count)
    {
        const auto until = Clock::now() + 60s;
        while (m_library.playlistEntryCount() != count) {
            if (Clock::now() > until)
                return ::testing::AssertionFailure()
                       << "the server holds " << m_library.playlistEntryCount() << " entries, not " << count;
            std::this_thread::sleep_for(100ms);
        }
        return ::testing::AssertionSuccess();
    }

    // What the server was asked of the playlist, in order (for a failure's message).
    std::string playlistRequests()
    {
        std::string log;
        const std::string prefix = "/Playlists/" + ShapedLibrary::playlistID();
        const auto start = m_server.fake().requests().front().arrived;
        for (const FakeJellyfin::Request &request : m_server.fake().requests())
            if (request.path.starts_with(prefix))
                log += std::to_string(
                           std::chrono::duration_cast<std::chrono::milliseconds>(request.arrived - start).count()) +
                       " ms " + request.method + " " + request.target.substr(0, 120) + "\n";
        return log;
    }

    // Waits until the server's order is `ids`.
    ::testing::AssertionResult serverOrderIs(const std::vector<std::string> &ids)
    {
        const auto until = Clock::now() + 60s;
        while (m_library.playlistEntryIDs() != ids) {
            if (Clock::now() > until) {
                const std::vector<std::string> held = m_library.playlistEntryIDs();
                std::size_t at = 0;
                while (at < held.size() && at < ids.size() && held[at] == ids[at])
                    ++at;
                return ::testing::AssertionFailure()
                       << "the server's order is not the one the editor shows: " << held.size() << " entries, not "
                       << ids.size() << "; the first difference at " << at << " ("
                       << (at < held.size() ? held[at] : "none") << " where " << (at < ids.size() ? ids[at] : "none")
                       << " was expected)";
            }
            std::this_thread::sleep_for(100ms);
        }
        return ::testing::AssertionSuccess();
    }

    // The focused table row is the one of this track.
    ::testing::AssertionResult focusedRowIs(const std::string &title)
    {
        Control row = Control::matching("table row", rowNamePattern(title)).in("focused");
        row.timeout = 20s;
        return m_screen.find(row);
    }

    SignInServer m_server;
    ShapedLibrary m_library;
    AppOnDisplay m_app{QStringLiteral(OSTREL_APP_BINARY)};
    ScreenDriver m_screen;
};

TEST_F(PlaylistEditor, aFiveThousandEntryPlaylistIsEditedByKeysAndPointerAndTheServerHoldsEachChange)
{
    signIn();
    openEditor();
    int count = ShapedLibrary::playlistEntryCountAtStart();
    std::vector<std::string> ids = m_library.playlistEntryIDs();
    const std::vector<std::string> names = m_library.playlistTrackNames();

    // By keys: into the table on its first row, to the last, and Delete.
    ASSERT_TRUE(m_screen.click(Control::matching("table row", rowNamePattern(names[0]))));
    ASSERT_TRUE(focusedRowIs(names[0]));
    ASSERT_TRUE(m_screen.key("End"));
    ASSERT_TRUE(focusedRowIs(names.back())) << "End reaches the last of " << count << " entries";
    ASSERT_TRUE(m_screen.key("Delete"));
    ASSERT_TRUE(serverHolds(--count));
    ids.pop_back();
    EXPECT_EQ(m_library.playlistEntryIDs(), ids);
    EXPECT_TRUE(focusedRowIs(names[names.size() - 2])) << "the keyboard stays on the row that is now last";

    // Alt+Up moves the focused, selected row one place up; the server follows.
    ASSERT_TRUE(m_screen.key("alt+Up"));
    std::swap(ids[ids.size() - 1], ids[ids.size() - 2]);
    ASSERT_TRUE(serverOrderIs(ids));
    EXPECT_TRUE(focusedRowIs(names[names.size() - 2])) << "the moved row keeps the keyboard";

    // Two removals while the server is slow: the second waits for the first; neither is lost.
    m_server.fake().setAnswerDelay(1500ms);
    ASSERT_TRUE(m_screen.key("Home"));
    ASSERT_TRUE(focusedRowIs(names[0]));
    ASSERT_TRUE(m_screen.key("Delete"));
    ASSERT_TRUE(focusedRowIs(names[1])) << "the next row takes the removed one's place, selected";
    ASSERT_TRUE(m_screen.key("Delete"));
    count -= 2;
    ids.erase(ids.begin(), ids.begin() + 2);
    ASSERT_TRUE(serverHolds(count));
    EXPECT_TRUE(serverOrderIs(ids));
    m_server.fake().setAnswerDelay(0ms);

    // By the pointer: a row's remove button, then a drag of the first row below the third.
    Control remove = Control::button("Remove " + names[3]);
    ASSERT_TRUE(m_screen.click(remove));
    ASSERT_TRUE(serverHolds(--count));
    ids.erase(ids.begin() + 1); // names[3] stood second after the two removals at the top
    EXPECT_TRUE(serverOrderIs(ids));
    ASSERT_TRUE(m_screen.drag(Control::matching("table row", rowNamePattern(names[2])),
                              Control::matching("table row", rowNamePattern(names[5]))));
    // names[2] goes into the gap before names[5]: after names[4].
    std::rotate(ids.begin(), ids.begin() + 1, ids.begin() + 2);
    EXPECT_TRUE(serverOrderIs(ids));

    // Done: the page shows the playlist as it is now.
    ASSERT_TRUE(m_screen.click(Control::button("Done")));
    ASSERT_TRUE(m_screen.waitGone(Control::field("Playlist name")));
    const std::vector<std::string> now = m_library.playlistTrackNames();
    ASSERT_TRUE(m_screen.find(Control::matching("table row", rowNamePattern(now[0]))));
    EXPECT_EQ(m_library.playlistEntryIDs(), ids);

    // Quitting with the editor open ends at once.
    ASSERT_TRUE(m_screen.click(Control::button("More")));
    ASSERT_TRUE(m_screen.click(Control::menuItem("Edit Playlist\u2026")));
    ASSERT_TRUE(m_screen.find(Control::field("Playlist name")));
    const auto quitting = Clock::now();
    ASSERT_TRUE(m_app.quit(20s));
    std::cout << "[ figure ] quit with the editor open took "
              << std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - quitting).count() << " ms\n";
}

} // namespace
} // namespace ostrel::test
