// Every album cell opens the album it shows, on the real application against a library shaped like a
// person's (tests/e2e/ShapedLibrary.h): the Albums page pins its compilations first, so the cells stand
// in another order than the server's list. Each cell is opened by the pointer and by the keys (Return
// and Space on the focused cell), and the page that opens must be the one the cell names and the one a
// screen reader last spoke; then Back. The same on the Compilations and Soundtracks pages, a genre's
// page, an artist's page and the search results. In a mirrored window (-reverse) each cover of the
// artists browser's grid chooses its own album, by the pointer and by Return.
#include "tests/e2e/AppOnDisplay.h"
#include "tests/e2e/Journey.h"
#include "tests/e2e/ScreenDriver.h"
#include "tests/e2e/ShapedLibrary.h"
#include "tests/e2e/SignInServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ostrel::test {
namespace {

using namespace std::chrono_literals;

const std::string titleEnd = " \u2014 Ostrel";

// A regular expression matching text literally.
std::string literal(const std::string &text)
{
    std::string pattern;
    for (char c : text) {
        if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos)
            pattern += '\\';
        pattern += c;
    }
    return pattern;
}

// An album's cell (or tile): a button named by its title, then ", " and its detail.
Control cellOf(const std::string &album)
{
    Control cell = Control::matching("push button", "^" + literal(album) + "(, |$)");
    cell.timeout = 20s;
    return cell;
}

class AlbumCells : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(forgetStoredAccount());
        ASSERT_TRUE(m_screen.start());
        m_library.install(m_server);
    }

    void TearDown() override { EXPECT_TRUE(forgetStoredAccount()); }

    // Signs in and gives the window room for every cell of a page at once.
    void signIn()
    {
        ASSERT_TRUE(launchAndSignIn(m_app, m_screen, m_server));
        const nlohmann::json window = m_screen.request({{"op", "window"}, {"size", {1880, 1160}}, {"at", {0, 0}}}, 30s);
        ASSERT_TRUE(window.value("ok", false)) << window.dump();
    }

    // The page the window's title names now ("" when none does).
    std::string pageTitle()
    {
        const nlohmann::json frames = m_screen.request({{"op", "findAll"}, {"role", "frame"}}, 30s);
        for (const nlohmann::json &node : frames.value("nodes", nlohmann::json::array())) {
            const std::string name = node.value("name", "");
            if (name.ends_with(titleEnd))
                return name.substr(0, name.size() - titleEnd.size());
        }
        return {};
    }

    // The page that replaced `from` in the window's title, once one did.
    std::string pageAfter(const std::string &from)
    {
        Control before = Control::named("frame", from + titleEnd);
        before.timeout = 20s;
        if (!m_screen.waitGone(before))
            return "(still " + from + ")";
        return pageTitle();
    }

    // Back to the page `to`, by Alt+Left (the keys) or the Back button (the pointer).
    ::testing::AssertionResult back(const std::string &to, bool byKeys)
    {
        if (auto went = byKeys ? m_screen.key("alt+Left") : m_screen.click(Control::button("Back")); !went)
            return went;
        Control page = Control::named("frame", to + titleEnd);
        page.timeout = 20s;
        return m_screen.find(page);
    }

    // The albums whose cells show now, in reading order (row by row, each from its leading edge).
    std::vector<std::string> shownOrder(const std::vector<std::string> &albums)
    {
        struct Seen {
            int y, x;
            std::string album;
        };
        std::vector<Seen> seen;
        for (const std::string &album : albums) {
            if (!m_screen.find(cellOf(album)))
                continue;
            const nlohmann::json found = m_screen.request(
                {{"op", "find"}, {"role", "push button"}, {"nameMatch", *cellOf(album).nameMatch}}, 30s);
            const nlohmann::json rect =
                found.value("node", nlohmann::json::object()).value("rect", nlohmann::json::array());
            if (rect.size() == 4)
                seen.push_back({rect[1].get<int>(), rect[0].get<int>(), album});
        }
        std::stable_sort(seen.begin(), seen.end(),
                         [](const Seen &a, const Seen &b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
        std::vector<std::string> order;
        for (const Seen &cell : seen)
            order.push_back(cell.album);
        return order;
    }

    // Clicks each album's cell on the page `page`, checks the album's page opens, and goes back.
    void openEachByPointer(const std::string &page, const std::vector<std::string> &albums)
    {
        for (const std::string &album : albums) {
            ASSERT_TRUE(m_screen.click(cellOf(album))) << "on " << page;
            EXPECT_EQ(pageAfter(page), album) << "the cell of \"" << album << "\" on " << page << ", clicked";
            ASSERT_TRUE(back(page, false)) << "back to " << page << " from " << album;
        }
    }

    // Walks the page's cells by the arrow keys from the first (which has the keyboard), opening each
    // with Return or Space in turn: the cell a screen reader last spoke is the album that opens.
    void openEachByKeys(const std::string &page, const std::vector<std::string> &albums)
    {
        for (std::size_t at = 0; at < albums.size(); ++at) {
            const std::string &album = albums[at];
            ASSERT_TRUE(m_screen.listen({"object:state-changed:focused"}));
            // The first cell has the keyboard already: over to the second and back, as a reader hears it.
            for (const char *step :
                 at > 0 ? std::vector<const char *>{"Right"} : std::vector<const char *>{"Right", "Left"})
                ASSERT_TRUE(m_screen.key(step));
            const std::string spoken = spokenCell(album);
            EXPECT_TRUE(spoken.starts_with(album))
                << "on " << page << " cell " << at << " read \"" << spoken << "\" where \"" << album << "\" shows";
            const char *opener = at % 2 == 0 ? "Return" : "space";
            ASSERT_TRUE(m_screen.key(opener));
            const std::string opened = pageAfter(page);
            EXPECT_TRUE(!opened.empty() && spoken.starts_with(opened) &&
                        (spoken.size() == opened.size() || spoken.compare(opened.size(), 2, ", ") == 0))
                << opener << " on \"" << spoken << "\" (" << page << ") opened \"" << opened << "\"";
            ASSERT_TRUE(back(page, true)) << "back to " << page << " from " << opened;
            ASSERT_TRUE(m_screen.find(Control(cellOf(album)).in("focused")))
                << "the keyboard is back on the cell of " << album;
        }
    }

    // The name of the button that has the keyboard focus now ("" for none).
    std::string focusedButton()
    {
        const nlohmann::json found =
            m_screen.request({{"op", "findAll"}, {"role", "push button"}, {"state", "focused"}}, 30s);
        for (const nlohmann::json &node : found.value("nodes", nlohmann::json::array()))
            return node.value("name", "");
        return {};
    }

    // The name of the last cell that took the keyboard focus, once the cell of `album` did (as a screen
    // reader hears it); "(none)" when it did not.
    std::string spokenCell(const std::string &album)
    {
        const nlohmann::json answer = m_screen.request({{"op", "waitEvent"},
                                                        {"role", "push button"},
                                                        {"nameMatch", *cellOf(album).nameMatch},
                                                        {"type", "object:state-changed:focused"},
                                                        {"detail1", 1},
                                                        {"timeout", 20}},
                                                       30s);
        std::string spoken = "(none)";
        for (const nlohmann::json &event : answer.value("events", nlohmann::json::array()))
            if (event.value("detail1", 0) == 1 && event.value("role", "") == "push button")
                spoken = event.value("name", "");
        return spoken;
    }

    ShapedLibrary m_library;
    SignInServer m_server;
    ScreenDriver m_screen;
    AppOnDisplay m_app{QStringLiteral(OSTREL_APP_BINARY)};
};

TEST_F(AlbumCells, everyCellOfTheAlbumsPageOpensItsOwnAlbumByPointerAndByKeys)
{
    signIn();
    const std::vector<std::string> albums = m_library.albumsPageOrder();
    ASSERT_TRUE(m_screen.click(Control::button("Albums")));
    ASSERT_TRUE(m_screen.find(Control::named("heading", "Albums")));
    ASSERT_TRUE(m_screen.find(cellOf(albums.back())));
    ASSERT_EQ(shownOrder(albums), albums) << "the compilations stand first, then the albums by name";

    openEachByPointer("Albums", albums);

    // Tab into the grid (one Tab stop), then Home to its first cell.
    const auto inGrid = [&] {
        const std::string focused = focusedButton();
        return std::any_of(albums.begin(), albums.end(),
                           [&](const std::string &album) { return focused.starts_with(album); });
    };
    for (int press = 0; press < 40 && !inGrid(); ++press)
        ASSERT_TRUE(m_screen.key("Tab"));
    ASSERT_TRUE(inGrid()) << "Tab reaches the grid; the keyboard is on \"" << focusedButton() << "\"";
    ASSERT_TRUE(m_screen.key("Home"));
    ASSERT_TRUE(m_screen.find(Control(cellOf(albums.front())).in("focused")));
    openEachByKeys("Albums", albums);
    ASSERT_TRUE(m_app.quit());
}

TEST_F(AlbumCells, theCellsOfTheCategoryGenreArtistAndSearchPagesOpenTheirOwnAlbum)
{
    signIn();
    struct Category {
        const char *page;
        std::vector<std::string> albums;
    };
    for (const Category &category : {Category{"Compilations", m_library.compilationNames()},
                                     Category{"Soundtracks", m_library.soundtrackNames()}}) {
        ASSERT_TRUE(m_screen.click(Control::button(category.page)));
        ASSERT_TRUE(m_screen.find(Control::named("heading", category.page)));
        ASSERT_TRUE(m_screen.find(cellOf(category.albums.back())));
        EXPECT_EQ(shownOrder(category.albums), category.albums) << "the " << category.page << " page, by name";
        openEachByPointer(category.page, category.albums);
    }

    // A genre's page: its albums, and its artists, whose page lists their albums.
    ASSERT_TRUE(m_screen.click(Control::button("Genres")));
    ASSERT_TRUE(m_screen.click(Control::matching("push button", "^Jazz")));
    const std::vector<std::string> jazz = m_library.genreAlbumNames("Jazz");
    ASSERT_TRUE(m_screen.find(cellOf(jazz.back())));
    EXPECT_EQ(shownOrder(jazz), jazz) << "the genre's albums, by name";
    openEachByPointer("Jazz", jazz);

    const std::string artist = "The Harbour Lights";
    ASSERT_TRUE(m_screen.click(Control::matching("push button", "^" + artist)));
    ASSERT_EQ(pageAfter("Jazz"), artist);
    const std::vector<std::string> ofArtist = m_library.artistAlbumNames(artist);
    ASSERT_TRUE(m_screen.find(cellOf(ofArtist.back())));
    openEachByPointer(artist, ofArtist);

    // The search results' albums.
    ASSERT_TRUE(m_screen.key("ctrl+f"));
    ASSERT_TRUE(m_screen.typeInto(Control::field("Search"), "on"));
    const std::vector<std::string> found{"Afterimage: The Complete Sessions",
                                         "Glass Harbour (Original Motion Picture Soundtrack)"};
    ASSERT_TRUE(m_screen.find(cellOf(found.back())));
    const std::string search = pageTitle();
    for (const std::string &album : found) {
        ASSERT_TRUE(m_screen.click(cellOf(album)));
        EXPECT_EQ(pageAfter(search), album) << "the search result \"" << album << "\", clicked";
        ASSERT_TRUE(back(search, true));
    }
    ASSERT_TRUE(m_app.quit());
}

// Right to left the artists browser's grid flows from its right edge and is moved over by a row's spare
// room: every cover still chooses the album it shows, clicked and by Return on the cell the arrows
// reached (Left steps on in a mirrored grid).
TEST_F(AlbumCells, mirroredTheArtistsBrowsersCoversChooseTheirOwnAlbum)
{
    signIn();
    ASSERT_TRUE(m_app.quit());
    ASSERT_TRUE(m_app.launch({QStringLiteral("-reverse")}));
    ASSERT_TRUE(m_screen.attach(m_app.processId()));
    ASSERT_TRUE(m_screen.find(Control::named("heading", "Music"))) << "signed in still";
    const nlohmann::json window = m_screen.request({{"op", "window"}, {"size", {1880, 1160}}, {"at", {0, 0}}}, 30s);
    ASSERT_TRUE(window.value("ok", false)) << window.dump();
    ASSERT_TRUE(m_screen.click(Control::button("Artists")));

    // A cover is named by its title and its artist; the Albums column's row by the title alone.
    std::vector<std::string> albums;
    for (const ShapedLibrary::Album &album : m_library.albums())
        albums.push_back(album.name);
    const auto cover = [](const std::string &album) {
        Control cell = Control::matching("push button", "^" + literal(album) + ", ");
        cell.timeout = 20s;
        return cell;
    };
    const Control allAlbums = Control::matching("push button", "^All \\([0-9]+ albums\\)$");
    const auto chosen = [&](const std::string &album) -> ::testing::AssertionResult {
        Control heading = Control::named("heading", album);
        heading.timeout = 20s;
        if (auto shown = m_screen.find(heading); !shown)
            return shown << "the block of \"" << album << "\" did not show";
        return m_screen.click(allAlbums); // back to every cover
    };
    ASSERT_TRUE(m_screen.find(cover(albums.back())));

    // Reading order right to left: row by row, each from its right edge.
    struct Seen {
        int y, x;
        std::string album;
    };
    std::vector<Seen> seen;
    for (const std::string &album : albums) {
        const nlohmann::json found =
            m_screen.request({{"op", "find"}, {"role", "push button"}, {"nameMatch", *cover(album).nameMatch}}, 30s);
        const nlohmann::json rect =
            found.value("node", nlohmann::json::object()).value("rect", nlohmann::json::array());
        ASSERT_EQ(rect.size(), 4u) << album << ": " << found.dump();
        seen.push_back({rect[1].get<int>(), -(rect[0].get<int>() + rect[2].get<int>()), album});
    }
    std::stable_sort(seen.begin(), seen.end(),
                     [](const Seen &a, const Seen &b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });

    for (const Seen &cell : seen) {
        ASSERT_TRUE(m_screen.click(cover(cell.album)));
        EXPECT_TRUE(chosen(cell.album)) << "the cover of \"" << cell.album << "\", clicked";
        ASSERT_TRUE(m_screen.find(cover(cell.album)));
    }

    // By keys: Tab into the grid (one Tab stop), Home to its first cover, Left on to the cover wanted.
    const auto inGrid = [&] {
        const std::string focused = focusedButton();
        return std::any_of(albums.begin(), albums.end(),
                           [&](const std::string &album) { return focused.starts_with(album + ", "); });
    };
    for (std::size_t at = 0; at < seen.size(); ++at) {
        for (int press = 0; press < 40 && !inGrid(); ++press)
            ASSERT_TRUE(m_screen.key("Tab"));
        ASSERT_TRUE(inGrid()) << "Tab reaches the covers; the keyboard is on \"" << focusedButton() << "\"";
        ASSERT_TRUE(m_screen.key("Home"));
        for (std::size_t step = 0; step < at; ++step)
            ASSERT_TRUE(m_screen.key("Left"));
        const std::string &album = seen[at].album;
        ASSERT_TRUE(m_screen.find(cover(album).in("focused"))) << "cover " << at << " has the keyboard";
        ASSERT_TRUE(m_screen.key("Return"));
        EXPECT_TRUE(chosen(album)) << "Return on the cover of \"" << album << "\"";
        ASSERT_TRUE(m_screen.find(cover(album)));
    }
    ASSERT_TRUE(m_app.quit());
}

} // namespace
} // namespace ostrel::test
