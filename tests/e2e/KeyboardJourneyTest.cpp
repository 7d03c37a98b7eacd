// The window with the keyboard alone, as a person who uses no mouse (or a screen reader) does: each
// sign-in step has its first field focused, Return submits, Tab walks to a control and Return
// activates it, Now Playing opens by its shortcut and closes with Escape, Ctrl+Q quits. And what a
// screen reader reads: the password field tells its name, never what was typed; a page covered by Now
// Playing is not showing; the pages' titles are headings. Then where the keyboard goes: a grid is one
// Tab stop, Back and Escape give the keyboard back to what opened a page or Now Playing, Alt+Left and
// Alt+Right go back and forward, F10 and Alt open the menus, search is reached and left by keys, the
// window comes back at the size and place it was left, a Home shelf is one Tab stop, and an album offers
// one menu wherever it shows.
#include "tests/e2e/AppOnDisplay.h"
#include "tests/e2e/ScreenDriver.h"
#include "tests/e2e/SignInServer.h"
#include "tests/support/Fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrel::test {
namespace {

// Two albums; "Blue Hour" holds two tracks. Reports and other writes succeed, every other read is empty.
FakeJellyfin::Response keyboardLibrary(const FakeJellyfin::Request &request)
{
    using Response = FakeJellyfin::Response;
    if (request.method != "GET")
        return Response::withStatus(204);
    static const std::string tracks =
        R"({"Items":[{"Name":"Dawn Tram","Id":"k1","Type":"Audio","RunTimeTicks":1200000000,"AlbumId":"kal1",)"
        R"("Album":"Blue Hour","AlbumArtist":"Nora Vale","Artists":["Nora Vale"],"IndexNumber":1},)"
        R"({"Name":"Late Ferry","Id":"k2","Type":"Audio","RunTimeTicks":1200000000,"AlbumId":"kal1",)"
        R"("Album":"Blue Hour","AlbumArtist":"Nora Vale","Artists":["Nora Vale"],"IndexNumber":2}],)"
        R"("TotalRecordCount":2,"StartIndex":0})";
    static const std::string album = R"({"Name":"Blue Hour","Id":"kal1","Type":"MusicAlbum","AlbumArtist":"Nora Vale",)"
                                     R"("ProductionYear":1971})";
    static const std::string albums = R"({"Items":[)" + album +
                                      R"(,{"Name":"Grey Harbour","Id":"kal2","Type":"MusicAlbum",)"
                                      R"("AlbumArtist":"Nora Vale","ProductionYear":1973}],)"
                                      R"("TotalRecordCount":2,"StartIndex":0})";
    const bool audio = request.queryValue("includeItemTypes") == "Audio";
    // A search for "blue" finds the album and its two tracks.
    if (const auto term = request.queryValue("searchTerm")) {
        if (*term == "blue" && request.queryValue("includeItemTypes") == "MusicAlbum")
            return Response::json(R"({"Items":[)" + album + R"(],"TotalRecordCount":1,"StartIndex":0})");
        if (*term == "blue" && audio)
            return Response::json(tracks);
        return Response::json(R"({"Items":[],"TotalRecordCount":0,"StartIndex":0})");
    }
    if (audio && (request.queryValue("parentId") == "kal1" || request.queryValue("albumIds") == "kal1"))
        return Response::json(tracks);
    if (request.queryValue("ids") == "kal1")
        return Response::json(R"({"Items":[)" + album + R"(],"TotalRecordCount":1,"StartIndex":0})");
    const bool listsAlbums = request.queryValue("includeItemTypes") == "MusicAlbum" &&
                             !request.queryValue("albumArtistIds") && !request.queryValue("genreIds") &&
                             !request.queryValue("searchTerm") && !request.queryValue("isFavorite");
    if (listsAlbums && request.queryValue("limit") != "0")
        return Response::json(albums);
    return Response::json(R"({"Items":[],"TotalRecordCount":0,"StartIndex":0})");
}

class KeyboardOnly : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(forgetStoredAccount());
        ASSERT_TRUE(m_screen.start());
        m_server.fake().setFallback(&keyboardLibrary);
        const QByteArray audio = silentWav(120);
        for (const char *track : {"k1", "k2"})
            m_server.fake().serveFile(std::string("/Audio/") + track + "/universal", audio, "audio/wav");
    }

    void TearDown() override { EXPECT_TRUE(forgetStoredAccount()); }

    // The names of the items of the menu that shows, once one does, in order.
    std::vector<std::string> shownMenuItems()
    {
        if (!m_screen.find(Control::ofRole("menu item")))
            return {};
        const nlohmann::json answer =
            m_screen.request({{"op", "findAll"}, {"role", "menu item"}}, std::chrono::seconds(60));
        std::vector<std::string> names;
        for (const auto &node : answer.value("nodes", nlohmann::json::array()))
            names.push_back(node.value("name", ""));
        return names;
    }

    SignInServer m_server;
    ScreenDriver m_screen;
    AppOnDisplay m_app{QStringLiteral(OSTREL_APP_BINARY)};
};

TEST_F(KeyboardOnly, aPersonSignsInPlaysAnAlbumOpensAndClosesNowPlayingAndQuitsWithKeysAlone)
{
    ASSERT_TRUE(m_app.launch());
    ASSERT_TRUE(m_screen.attach(m_app.processId()));

    // A fresh launch: the address field holds the keyboard, so typing goes into it; Return continues.
    ASSERT_TRUE(m_screen.find(Control::label("Find your Jellyfin server")));
    ASSERT_TRUE(m_screen.find(Control::ofRole("text").in("focused"))) << "the address field has the focus";
    ASSERT_TRUE(m_screen.type(m_server.address().toStdString()));
    ASSERT_TRUE(m_screen.key("Return"));

    // Quick Connect: Tab to the password choice, Return takes it; the user name is focused there.
    ASSERT_TRUE(m_screen.walkTo(Control::button("Use password instead")));
    ASSERT_TRUE(m_screen.key("Return"));
    ASSERT_TRUE(m_screen.find(Control::field("Username").in("focused"))) << "the user name has the focus";
    ASSERT_TRUE(m_screen.type(SignInServer::userName));
    ASSERT_TRUE(m_screen.key("Return"));
    const Control password = Control::passwordField("Password");
    ASSERT_TRUE(m_screen.find(Control(password).in("focused"))) << "Return in the user name goes to the password";
    ASSERT_TRUE(m_screen.type(SignInServer::password));

    // What a screen reader finds in the password field: its name, not the password.
    ASSERT_TRUE(m_screen.find(Control::named("password text", "Password")));
    EXPECT_EQ(m_screen.text(password).value_or("<none>"), "");
    EXPECT_EQ(m_screen.dump().find(SignInServer::password), std::string::npos)
        << "the typed password is nowhere in the accessibility tree";
    ASSERT_TRUE(m_screen.key("Return"));

    // Signed in: the page has the keyboard; the Albums section is a few Tabs back in the sidebar.
    ASSERT_TRUE(m_screen.find(Control::named("heading", "Music")));
    ASSERT_TRUE(m_screen.walkTo(Control::button("Albums"), "shift+Tab"));
    ASSERT_TRUE(m_screen.key("Return"));
    ASSERT_TRUE(m_screen.find(Control::named("heading", "Albums")));
    // The first Tab after the page opened goes into the page, towards its albums.
    ASSERT_TRUE(m_screen.walkTo(Control::matching("push button", "^Blue Hour"), "Tab", 20));
    ASSERT_TRUE(m_screen.key("Return"));
    ASSERT_TRUE(m_screen.find(Control::named("heading", "Blue Hour"))) << "Return opened the album";

    // The play disc: Tab to it, Return plays the album.
    Control play = Control::button("Play");
    play.description = "Blue Hour";
    ASSERT_TRUE(m_screen.walkTo(play, "Tab", 30));
    ASSERT_TRUE(m_screen.key("Return"));
    Control pause = Control::button("Pause");
    pause.description = "Blue Hour";
    ASSERT_TRUE(m_screen.find(pause)) << "Return on the disc plays the album";

    // Now Playing by its shortcut covers the window: the album page is not showing under it.
    ASSERT_TRUE(m_screen.key("ctrl+6"));
    ASSERT_TRUE(m_screen.find(Control::label("Playing from")));
    EXPECT_FALSE(m_screen.isShowing(Control::named("heading", "Blue Hour"))) << "the covered page is not showing";
    EXPECT_FALSE(m_screen.isShowing(Control::button("Albums"))) << "the covered sidebar is not showing";
    ASSERT_TRUE(m_screen.key("Escape"));
    ASSERT_TRUE(m_screen.waitGone(Control::label("Playing from")));
    ASSERT_TRUE(m_screen.find(Control::named("heading", "Blue Hour")));
    EXPECT_TRUE(m_screen.find(Control(pause).in("focused"))) << "the keyboard is back where Now Playing opened";

    // Ctrl+Q quits.
    ASSERT_TRUE(m_screen.key("ctrl+q"));
    ASSERT_TRUE(m_app.endsCleanly());
}

// A grid is one Tab stop stepped by the arrows; Alt+Left, Alt+Right and the mouse's back button go back
// and forward, and after a step back the keyboard is on the cell that opened the page.
TEST_F(KeyboardOnly, backAndForwardByKeysAndTheMouseReturnTheKeyboardToTheCellThatWasOpened)
{
    ASSERT_TRUE(m_app.launch());
    ASSERT_TRUE(m_screen.attach(m_app.processId()));
    ASSERT_TRUE(
        m_screen.signInByPassword(m_server.address().toStdString(), SignInServer::userName, SignInServer::password));
    ASSERT_TRUE(m_screen.find(Control::named("heading", "Music")));
    ASSERT_TRUE(m_screen.click(Control::button("Albums")));
    ASSERT_TRUE(m_screen.find(Control::named("heading", "Albums")));

    const Control blueHour = Control::matching("push button", "^Blue Hour");
    const Control greyHarbour = Control::matching("push button", "^Grey Harbour");
    ASSERT_TRUE(m_screen.walkTo(blueHour, "Tab", 20));
    ASSERT_TRUE(m_screen.key("Right"));
    ASSERT_TRUE(m_screen.find(Control(greyHarbour).in("focused"))) << "the right arrow steps to the next album";
    ASSERT_TRUE(m_screen.key("Left"));
    ASSERT_TRUE(m_screen.find(Control(blueHour).in("focused")));
    ASSERT_TRUE(m_screen.key("Tab"));
    ASSERT_TRUE(m_screen.waitGone(Control(blueHour).in("focused")));
    EXPECT_FALSE(m_screen.isShowing(Control(greyHarbour).in("focused"))) << "Tab leaves the grid, not to its next cell";
    ASSERT_TRUE(m_screen.key("shift+Tab"));
    ASSERT_TRUE(m_screen.find(Control(blueHour).in("focused"))) << "Shift+Tab comes back to the cell it left";

    ASSERT_TRUE(m_screen.key("Return"));
    ASSERT_TRUE(m_screen.find(Control::named("heading", "Blue Hour")));
    ASSERT_TRUE(m_screen.key("alt+Left"));
    ASSERT_TRUE(m_screen.find(Control::named("heading", "Albums")));
    EXPECT_TRUE(m_screen.find(Control(blueHour).in("focused"))) << "back on the album that was opened";
    ASSERT_TRUE(m_screen.key("alt+Right"));
    ASSERT_TRUE(m_screen.find(Control::named("heading", "Blue Hour"))) << "Alt+Right goes forward again";

    // The mouse's back button (X button 8) over the page.
    const nlohmann::json back = m_screen.request(
        {{"op", "click"}, {"role", "heading"}, {"name", "Blue Hour"}, {"button", 8}}, std::chrono::seconds(60));
    ASSERT_TRUE(back.value("ok", false)) << back.dump();
    ASSERT_TRUE(m_screen.find(Control::named("heading", "Albums")));
    EXPECT_TRUE(m_screen.find(Control(blueHour).in("focused")));
    EXPECT_TRUE(m_app.quit());
}

// The menu bar by keys: F10 opens the first menu, Alt with a title's letter opens that menu, each on its
// first item; the File menu holds Quit with its shortcut; after Escape the next click or key opens a menu.
TEST_F(KeyboardOnly, f10AndAltOpenTheMenusOnTheirFirstItemAndTheFileMenuQuits)
{
    ASSERT_TRUE(m_app.launch());
    ASSERT_TRUE(m_screen.attach(m_app.processId()));
    ASSERT_TRUE(
        m_screen.signInByPassword(m_server.address().toStdString(), SignInServer::userName, SignInServer::password));
    ASSERT_TRUE(m_screen.find(Control::named("heading", "Music")));

    ASSERT_TRUE(m_screen.key("F10"));
    EXPECT_TRUE(m_screen.find(Control::menuItem("Settings…").in("focused"))) << "F10 opens the first menu";
    // A screen reader names the open menu by its title as the keyboard enters it; Right goes on to the
    // next menu, on its first item.
    EXPECT_TRUE(m_screen.find(Control::named("popup menu", "Ostrel"))) << m_screen.dump();
    ASSERT_TRUE(m_screen.key("Right"));
    EXPECT_TRUE(m_screen.find(Control::named("popup menu", "File")));
    EXPECT_TRUE(m_screen.find(Control::menuItem("Close").in("focused"))) << "Right opens File on its first item";
    ASSERT_TRUE(m_screen.key("Escape"));
    ASSERT_TRUE(m_screen.waitGone(Control::menuItem("Close")));

    ASSERT_TRUE(m_screen.key("alt+f"));
    EXPECT_TRUE(m_screen.find(Control::menuItem("Close").in("focused"))) << "Alt+F opens File on its first item";
    Control quit = Control::menuItem("Quit");
    quit.description = "Ctrl+Q";
    ASSERT_TRUE(m_screen.find(quit)) << "File holds Quit with its shortcut";
    ASSERT_TRUE(m_screen.key("Escape"));
    ASSERT_TRUE(m_screen.waitGone(quit));

    // A menu closed with Escape while the pointer rests on its title (as after a click) opens again by the
    // next click, and by its keys, whichever way it was opened.
    const Control settings = Control::menuItem("Settings…");
    const struct {
        std::string keys; // none: a click on "File"
        Control shows;
    } openers[] = {{"", quit}, {"alt+f", quit}, {"F10", settings}};
    for (const auto &opener : openers) {
        const std::string how = opener.keys.empty() ? "a click" : opener.keys;
        ASSERT_TRUE(opener.keys.empty() ? m_screen.click(Control::menuTitle("File")) : m_screen.key(opener.keys));
        EXPECT_TRUE(m_screen.find(opener.shows)) << how << " after Escape opens the menu";
        ASSERT_TRUE(m_screen.key("Escape"));
        ASSERT_TRUE(m_screen.waitGone(opener.shows));
        ASSERT_TRUE(m_screen.click(Control::menuTitle("File")));
        EXPECT_TRUE(m_screen.find(quit)) << "a click opens File after " << how << " and Escape";
        ASSERT_TRUE(m_screen.key("Escape"));
        ASSERT_TRUE(m_screen.waitGone(quit));
    }
    ASSERT_TRUE(m_screen.click(Control::menuTitle("File")));
    ASSERT_TRUE(m_screen.click(quit));
    ASSERT_TRUE(m_app.endsCleanly());
}

// The window's size and position are where they were left at the next launch.
TEST_F(KeyboardOnly, theWindowComesBackWithTheSizeAndPlaceItWasLeftWith)
{
    ASSERT_TRUE(m_app.launch());
    ASSERT_TRUE(m_screen.attach(m_app.processId()));
    ASSERT_TRUE(m_screen.find(Control::label("Find your Jellyfin server")));
    const nlohmann::json left =
        m_screen.request({{"op", "window"}, {"size", {900, 700}}, {"at", {40, 50}}}, std::chrono::seconds(60));
    ASSERT_TRUE(left.value("ok", false)) << left.dump();
    ASSERT_EQ(left.value("width", 0), 900);
    ASSERT_TRUE(m_screen.key("ctrl+q"));
    ASSERT_TRUE(m_app.endsCleanly());

    ASSERT_TRUE(m_app.launch());
    ASSERT_TRUE(m_screen.attach(m_app.processId()));
    ASSERT_TRUE(m_screen.find(Control::label("Find your Jellyfin server")));
    const nlohmann::json shown = m_screen.request({{"op", "window"}}, std::chrono::seconds(60));
    ASSERT_TRUE(shown.value("ok", false)) << shown.dump();
    EXPECT_EQ(shown.value("width", 0), 900);
    EXPECT_EQ(shown.value("height", 0), 700);
    EXPECT_EQ(shown.value("x", 0), 40);
    EXPECT_EQ(shown.value("y", 0), 50);
    EXPECT_TRUE(m_app.quit());
}

// Search by keys: Ctrl+F, what was found told to a screen reader, Down into the results, Return opens
// the focused one; Escape empties the field and goes back where the person was.
TEST_F(KeyboardOnly, downGoesFromTheSearchFieldIntoTheResultsAndEscapeGoesBack)
{
    ASSERT_TRUE(m_app.launch());
    ASSERT_TRUE(m_screen.attach(m_app.processId()));
    ASSERT_TRUE(
        m_screen.signInByPassword(m_server.address().toStdString(), SignInServer::userName, SignInServer::password));
    ASSERT_TRUE(m_screen.find(Control::named("heading", "Music")));
    ASSERT_TRUE(m_screen.click(Control::button("Albums")));
    ASSERT_TRUE(m_screen.find(Control::named("heading", "Albums")));
    const Control greyHarbour = Control::matching("push button", "^Grey Harbour");
    ASSERT_TRUE(m_screen.walkTo(Control::matching("push button", "^Blue Hour"), "Tab", 20));
    ASSERT_TRUE(m_screen.key("Right"));
    ASSERT_TRUE(m_screen.find(Control(greyHarbour).in("focused")));

    ASSERT_TRUE(m_screen.key("ctrl+f"));
    ASSERT_TRUE(m_screen.find(Control::field("Search").in("focused")));
    ASSERT_TRUE(m_screen.type("blue"));
    EXPECT_TRUE(m_screen.find(Control::named("notification", "1 album, 2 songs")))
        << "what was found is told to a screen reader";
    ASSERT_TRUE(m_screen.key("Escape"));
    ASSERT_TRUE(m_screen.find(Control::named("heading", "Albums"))) << "back on the page the person was on";
    EXPECT_TRUE(m_screen.find(Control(greyHarbour).in("focused"))) << "and on the album that had the keyboard";
    EXPECT_EQ(m_screen.text(Control::field("Search")).value_or("<none>"), "");

    ASSERT_TRUE(m_screen.key("ctrl+f"));
    ASSERT_TRUE(m_screen.find(Control::field("Search").in("focused")));
    ASSERT_TRUE(m_screen.type("blue"));
    ASSERT_TRUE(m_screen.find(Control::named("notification", "1 album, 2 songs")));
    ASSERT_TRUE(m_screen.key("Down"));
    ASSERT_TRUE(m_screen.waitGone(Control::field("Search").in("focused")));
    const Control result = Control::matching("push button", "^(Blue Hour|Dawn Tram)").in("focused");
    const nlohmann::json focused = m_screen.request(
        {{"op", "find"}, {"role", result.role}, {"nameMatch", *result.nameMatch}, {"state", "focused"}},
        std::chrono::seconds(60));
    ASSERT_TRUE(focused.value("ok", false)) << "Down goes into the results: " << focused.dump();
    ASSERT_TRUE(m_screen.key("Return"));
    if (focused["node"].value("name", "").starts_with("Blue Hour")) {
        EXPECT_TRUE(m_screen.find(Control::named("heading", "Blue Hour"))) << "Return opens the album";
    } else {
        Control pause = Control::button("Pause");
        EXPECT_TRUE(m_screen.find(pause)) << "Return plays the track";
    }
    EXPECT_TRUE(m_app.quit());
}

// Home's shelves by keys: Tab enters a shelf on its tile, the arrows step along it, the next Tab leaves
// it and Shift+Tab comes back on the tile it left; the Menu key offers the album's one menu, the same on
// a Home tile, on a grid cell and behind the album page's "More".
TEST_F(KeyboardOnly, aHomeShelfIsOneTabStopAndAnAlbumOffersOneMenuWhereverItShows)
{
    ASSERT_TRUE(m_app.launch());
    ASSERT_TRUE(m_screen.attach(m_app.processId()));
    ASSERT_TRUE(
        m_screen.signInByPassword(m_server.address().toStdString(), SignInServer::userName, SignInServer::password));
    ASSERT_TRUE(m_screen.find(Control::named("heading", "Music")));

    const Control blueHour = Control::matching("push button", "^Blue Hour");
    const Control greyHarbour = Control::matching("push button", "^Grey Harbour");
    ASSERT_TRUE(m_screen.walkTo(blueHour, "Tab", 40)) << "Tab reaches the Recently added shelf on its first album";
    ASSERT_TRUE(m_screen.key("Right"));
    ASSERT_TRUE(m_screen.find(Control(greyHarbour).in("focused"))) << "the right arrow steps along the shelf";
    ASSERT_TRUE(m_screen.key("Left"));
    ASSERT_TRUE(m_screen.find(Control(blueHour).in("focused")));
    ASSERT_TRUE(m_screen.key("End"));
    ASSERT_TRUE(m_screen.find(Control(greyHarbour).in("focused"))) << "End goes to the shelf's last album";
    ASSERT_TRUE(m_screen.key("Tab"));
    ASSERT_TRUE(m_screen.waitGone(Control(greyHarbour).in("focused")));
    EXPECT_FALSE(m_screen.isShowing(Control(blueHour).in("focused"))) << "Tab leaves the shelf, not to a tile";
    ASSERT_TRUE(m_screen.key("shift+Tab"));
    ASSERT_TRUE(m_screen.find(Control(greyHarbour).in("focused"))) << "Shift+Tab comes back on the tile it left";

    const std::vector<std::string> albumMenu = {"Play next", "Add to queue", "Add to playlist\u2026"};
    ASSERT_TRUE(m_screen.key("Menu"));
    EXPECT_EQ(shownMenuItems(), albumMenu) << "the Menu key on a Home tile";
    ASSERT_TRUE(m_screen.key("Escape"));
    ASSERT_TRUE(m_screen.waitGone(Control::menuItem("Play next")));
    EXPECT_TRUE(m_screen.find(Control(greyHarbour).in("focused"))) << "Escape gives the keyboard back to the tile";

    ASSERT_TRUE(m_screen.walkTo(Control::button("Albums"), "shift+Tab"));
    ASSERT_TRUE(m_screen.key("Return"));
    ASSERT_TRUE(m_screen.find(Control::named("heading", "Albums")));
    ASSERT_TRUE(m_screen.walkTo(blueHour, "Tab", 20));
    ASSERT_TRUE(m_screen.key("Menu"));
    EXPECT_EQ(shownMenuItems(), albumMenu) << "the Menu key on an album cell";
    ASSERT_TRUE(m_screen.key("Escape"));
    ASSERT_TRUE(m_screen.waitGone(Control::menuItem("Play next")));

    ASSERT_TRUE(m_screen.key("Return"));
    ASSERT_TRUE(m_screen.find(Control::named("heading", "Blue Hour")));
    ASSERT_TRUE(m_screen.walkTo(Control::button("More"), "Tab", 30));
    ASSERT_TRUE(m_screen.key("Return"));
    EXPECT_EQ(shownMenuItems(), albumMenu) << "the album page's More";
    ASSERT_TRUE(m_screen.key("Escape"));
    ASSERT_TRUE(m_screen.waitGone(Control::menuItem("Play next")));
    EXPECT_TRUE(m_app.quit());
}

TEST_F(KeyboardOnly, spaceOnAFocusedButtonActivatesItAndCtrlWClosesTheWindow)
{
    ASSERT_TRUE(m_app.launch());
    ASSERT_TRUE(m_screen.attach(m_app.processId()));
    ASSERT_TRUE(m_screen.find(Control::ofRole("text").in("focused")));
    ASSERT_TRUE(m_screen.type(m_server.address().toStdString()));
    // Tab to "Continue", Space presses it.
    ASSERT_TRUE(m_screen.walkTo(Control::button("Continue")));
    ASSERT_TRUE(m_screen.key("space"));
    ASSERT_TRUE(m_screen.find(Control::button("Use password instead")));
    ASSERT_TRUE(m_screen.walkTo(Control::button("Use password instead")));
    ASSERT_TRUE(m_screen.key("KP_Enter"));
    ASSERT_TRUE(m_screen.find(Control::field("Username").in("focused")));
    // The File menu holds Close, which shows its shortcut.
    ASSERT_TRUE(m_screen.click(Control::menuTitle("File")));
    Control close = Control::menuItem("Close");
    close.description = "Ctrl+W";
    ASSERT_TRUE(m_screen.find(close));
    ASSERT_TRUE(m_screen.key("Escape"));
    ASSERT_TRUE(m_screen.key("ctrl+w"));
    ASSERT_TRUE(m_app.endsCleanly()) << "Ctrl+W closed the window, which quits while nothing plays";
}

} // namespace
} // namespace ostrel::test
