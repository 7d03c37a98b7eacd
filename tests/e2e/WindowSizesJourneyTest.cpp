// The real window at the sizes a designer checks (480×640, 1100×760, 1400×900), left to right and
// mirrored (-reverse), on a library shaped like a person's (tests/e2e/ShapedLibrary.h). At each size the
// main pages are visited by the window's own controls: Home, Albums, the two-disc album and a track
// row's menu, Artists and an artist, the short playlist (the 5 000-entry one at the wide sizes),
// Downloads, Settings and Now Playing. At each stop the accessibility tree's extents must show:
// - every showing text and control inside the window: past its bottom only what scrolls, past a side
//   only a shelf's tiles; and inside the sides of the table that holds it;
// - no two showing texts or controls over each other where both show (a list, a table or a page's
//   scroll bar bounds what its rows show; a control or a caption wholly inside a control, a card, is
//   not an overlap; a menu stands over the page);
// - left to right the column (sidebar or rail) at the left, the page beside it and the page's Back
//   button in its leading half; mirrored, all at the right.
// Beside the rail, the Library tab's sections are reached from its Library page, which the window's
// title names.
// The window's size is what a person gets: the first launch opens at 1100×760, a resize (xdotool, as a
// window manager does) reaches the others, and the relaunch mirrored comes back at the size last left.
// With OSTREL_WINDOW_PICTURES naming a folder, each stop is also kept as `<size>-<ltr|rtl>-<page>.png`.
#include "tests/e2e/AppOnDisplay.h"
#include "tests/e2e/Journey.h"
#include "tests/e2e/ScreenDriver.h"
#include "tests/e2e/ShapedLibrary.h"
#include "tests/e2e/SignInServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRect>
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace ostrel::test {
// A namespace of its own: the journeys compile together.
namespace window_sizes {

using namespace std::chrono_literals;

// Pixels a text or control may stand past an edge or over another (antialiased edges, rounding).
constexpr int tolerance = 2;

const std::string twoDiscAlbum = "Afterimage: The Complete Sessions";
const std::string twoDiscArtist = "Miro Tavčar";
const std::string firstTrack = "Take One";

struct WindowSize {
    int width;
    int height;
    std::string name() const { return std::to_string(width) + "x" + std::to_string(height); }
    bool wide() const { return width >= 800; }
};

// What a person reads or presses: the nodes the layout is judged by.
const std::set<std::string> textRoles{"label", "heading", "static", "link"};
const std::set<std::string> controlRoles{
    "push button", "toggle button",   "check box",       "radio button", "text",      "password text", "entry",
    "menu item",   "check menu item", "radio menu item", "slider",       "combo box", "spin button",   "page tab"};
// What scrolls and cuts what it holds at its own edges.
const std::set<std::string> clipperRoles{"list", "list box", "table", "tree table", "tree"};
// What stands over the page while it shows.
const std::set<std::string> overRoles{"popup menu", "menu", "tool tip", "dialog"};

struct Node {
    std::string role;
    std::string name;
    QRect rect;
    int parent = -1;
    QRect clip;            // what of the window can show it: the window within its page and its scrolled view
    bool scrolled = false; // a scrolled view (a list, a page that scrolls) holds it
    bool over = false;     // a menu, a tool tip or a dialog holds it
};

std::string describe(const Node &node)
{
    std::ostringstream out;
    out << "\"" << node.name << "\" (" << node.role << ") at " << node.rect.x() << "," << node.rect.y() << " "
        << node.rect.width() << "×" << node.rect.height();
    return out.str();
}

QRect rectOf(const nlohmann::json &value)
{
    if (!value.is_array() || value.size() != 4)
        return {};
    return {value[0].get<int>(), value[1].get<int>(), value[2].get<int>(), value[3].get<int>()};
}

// `inner` lies within `outer`, give or take the tolerance.
bool within(const QRect &inner, const QRect &outer)
{
    return outer.adjusted(-tolerance, -tolerance, tolerance, tolerance).contains(inner);
}

// The showing nodes of the window and where each can show. A list or a table cuts its rows at its
// edges; a page cuts what it holds at its own. Qt's tree is flat where the QML names no role: a page
// that scrolls is no node of its own, its content is the page's children, and its scroll bar comes
// right after them. So the nodes a scroll bar follows (back to the sibling before them that is a scroll
// bar) show only within the bar's span, across the page (a panel) they are on.
class Layout {
public:
    Layout(const nlohmann::json &nodes, QRect window) : m_window(window)
    {
        for (const nlohmann::json &entry : nodes) {
            Node node;
            node.role = entry.value("role", "");
            node.name = entry.value("name", "");
            node.rect = rectOf(entry.value("rect", nlohmann::json()));
            node.parent = entry.value("parent", -1);
            m_nodes.push_back(std::move(node));
        }
        // Each node's own clip (what its scroll bar spans), then down the tree.
        std::vector<QRect> own(m_nodes.size(), m_window);
        std::vector<bool> ownScrolled(m_nodes.size(), false);
        std::vector<std::vector<int>> children(m_nodes.size() + 1);
        for (int index = 0; index < int(m_nodes.size()); ++index)
            children[m_nodes[index].parent + 1].push_back(index);
        for (int parent = -1; parent < int(m_nodes.size()); ++parent) {
            const std::vector<int> &run = children[parent + 1];
            const QRect across = parent >= 0 && m_nodes[parent].rect.isValid() ? m_nodes[parent].rect : m_window;
            std::size_t from = 0;
            for (std::size_t at = 0; at < run.size(); ++at) {
                const Node &bar = m_nodes[run[at]];
                if (bar.role != "scroll bar" || bar.rect.isEmpty())
                    continue;
                const bool vertical = bar.rect.height() >= bar.rect.width();
                const QRect span = vertical ? QRect(across.x(), bar.rect.y(), across.width(), bar.rect.height())
                                            : QRect(bar.rect.x(), across.y(), bar.rect.width(), across.height());
                for (std::size_t row = from; row < at; ++row) {
                    own[run[row]] = span;
                    ownScrolled[run[row]] = true;
                }
                from = at + 1;
            }
        }
        for (int index = 0; index < int(m_nodes.size()); ++index) {
            Node &node = m_nodes[index];
            const Node *parent = node.parent >= 0 ? &m_nodes[node.parent] : nullptr;
            node.clip = (parent ? parent->clip : m_window) & own[index];
            if ((node.role == "panel" || clipperRoles.contains(node.role)) && node.rect.isValid())
                node.clip &= node.rect;
            node.scrolled = ownScrolled[index] || (parent && (parent->scrolled || clipperRoles.contains(parent->role)));
            node.over = overRoles.contains(node.role) || (parent && parent->over);
        }
    }

    const std::vector<Node> &nodes() const { return m_nodes; }

    bool judged(const Node &node) const
    {
        if (node.rect.width() <= 0 || node.rect.height() <= 0)
            return false;
        if (textRoles.contains(node.role))
            return !node.name.empty(); // an empty text shows nothing
        return controlRoles.contains(node.role);
    }

    // A tile of a shelf: a row of at least three siblings of one size that scrolls sideways (it runs on
    // past the window's edge).
    bool inShelf(int index) const
    {
        const Node &node = m_nodes[index];
        int alike = 0;
        for (const Node &other : m_nodes)
            if (other.parent == node.parent && other.role == node.role && other.rect.y() == node.rect.y() &&
                other.rect.size() == node.rect.size())
                ++alike;
        return alike >= 3;
    }

    // Every text and control that the window's edge cuts (past the bottom only what scrolls may go, past
    // a side only a shelf's tiles), and every one that its table's side cuts.
    std::vector<std::string> cutByTheWindow() const
    {
        std::vector<std::string> faults;
        for (int index = 0; index < int(m_nodes.size()); ++index) {
            const Node &node = m_nodes[index];
            if (!judged(node))
                continue;
            const QRect &r = node.rect;
            if (within(r, m_window)) {
                checkTable(index, faults);
                continue;
            }
            const bool pastSide = r.left() < m_window.left() - tolerance || r.right() > m_window.right() + tolerance;
            const bool pastEnd = r.top() < m_window.top() - tolerance || r.bottom() > m_window.bottom() + tolerance;
            if (pastSide && !inShelf(index))
                faults.push_back(describe(node) + " stands past a side of the window");
            if (pastEnd && !node.scrolled)
                faults.push_back(describe(node) +
                                 " stands past the top or bottom of the window, and nothing scrolls it");
            checkTable(index, faults);
        }
        return faults;
    }

    // A table scrolls up and down: what its sides cut does not show.
    void checkTable(int index, std::vector<std::string> &faults) const
    {
        const QRect &r = m_nodes[index].rect;
        for (int at = m_nodes[index].parent; at >= 0; at = m_nodes[at].parent) {
            const QRect &table = m_nodes[at].rect;
            if ((m_nodes[at].role == "table" || m_nodes[at].role == "tree table") &&
                (r.left() < table.left() - tolerance || r.right() > table.right() + tolerance)) {
                faults.push_back(describe(m_nodes[index]) + " stands past a side of its table " +
                                 describe(m_nodes[at]));
                return;
            }
        }
    }

    bool isAncestor(int ancestor, int of) const
    {
        for (int at = m_nodes[of].parent; at >= 0; at = m_nodes[at].parent)
            if (at == ancestor)
                return true;
        return false;
    }

    // Every pair of texts and controls drawn over each other where both show.
    std::vector<std::string> overlaps() const
    {
        std::vector<std::string> faults;
        std::vector<int> judgedNodes;
        for (int index = 0; index < int(m_nodes.size()); ++index)
            if (judged(m_nodes[index]) && !(m_nodes[index].rect & m_nodes[index].clip).isEmpty())
                judgedNodes.push_back(index);
        for (std::size_t i = 0; i < judgedNodes.size(); ++i) {
            for (std::size_t j = i + 1; j < judgedNodes.size(); ++j) {
                const int a = judgedNodes[i];
                const int b = judgedNodes[j];
                const Node &first = m_nodes[a];
                const Node &second = m_nodes[b];
                // A menu stands over the page; a control holds its own texts.
                if (first.over != second.over || isAncestor(a, b) || isAncestor(b, a))
                    continue;
                const QRect common = (first.rect & first.clip) & (second.rect & second.clip);
                if (common.width() <= tolerance || common.height() <= tolerance)
                    continue;
                // A control, or a caption, drawn on a control (a card, a row) it lies wholly inside; a
                // control at the end of a text's row (a text item spans its row, its letters do not).
                if (within(second.rect, first.rect) || within(first.rect, second.rect)) {
                    const bool bothTexts = textRoles.contains(first.role) && textRoles.contains(second.role);
                    if (!bothTexts)
                        continue;
                }
                faults.push_back(describe(first) + " and " + describe(second) + " overlap by " +
                                 std::to_string(common.width()) + "×" + std::to_string(common.height()));
            }
        }
        return faults;
    }

    // Where the column stands (the sidebar's or the rail's Home), the page beside it and the page's Back
    // button: at the left left to right, at the right mirrored. Empty when the column does not show (Now
    // Playing covers it).
    std::vector<std::string> leadingSide(bool mirrored) const
    {
        std::vector<std::string> faults;
        const Node *home = nullptr;
        const Node *page = nullptr;
        for (const Node &node : m_nodes) {
            if (!home && node.role == "push button" && node.name == "Home" && !node.over)
                home = &node;
            if (!page && node.role == "panel" && node.rect.isValid())
                page = &node;
        }
        if (!home)
            return faults;
        const bool atRight = home->rect.center().x() > m_window.center().x();
        if (atRight != mirrored)
            faults.push_back("the column's " + describe(*home) + " stands at the " + (atRight ? "right" : "left"));
        if (page && (mirrored ? page->rect.right() > home->rect.left() + tolerance
                              : page->rect.left() < home->rect.right() - tolerance))
            faults.push_back("the page " + describe(*page) + " is not beside the column on the " +
                             (mirrored ? "left" : "right"));
        // The page's leading edge: its Back button (the shell's beside the sidebar, the page's own in
        // the rail) stands in the page's leading half.
        for (const Node &node : m_nodes) {
            if (!page || node.over || node.role != "push button" || node.name != "Back" || node.rect.isEmpty())
                continue;
            if ((node.rect.center().x() > page->rect.center().x()) != mirrored)
                faults.push_back("the page's " + describe(node) + " stands in its trailing half");
        }
        return faults;
    }

private:
    QRect m_window;
    std::vector<Node> m_nodes;
};

class WindowSizesJourney : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(forgetStoredAccount());
        ASSERT_TRUE(m_screen.start());
        m_library.install(m_server);
        m_pictures = qEnvironmentVariable("OSTREL_WINDOW_PICTURES");
        if (!m_pictures.isEmpty()) {
            ASSERT_TRUE(QDir().mkpath(m_pictures)) << m_pictures.toStdString();
        }
    }

    void TearDown() override { endJourney(m_app); }

    // The window's place on the screen as the X server has it.
    QRect windowRect(std::optional<WindowSize> resize = std::nullopt)
    {
        nlohmann::json message = {{"op", "window"}};
        if (resize)
            message["size"] = {resize->width, resize->height};
        const nlohmann::json window = m_screen.request(message, 30s);
        if (!window.value("ok", false))
            return {};
        return {window.value("x", 0), window.value("y", 0), window.value("width", 0), window.value("height", 0)};
    }

    // Resizes the window as a window manager does and waits until the application lays out at that
    // size: its frame in the accessibility tree is that size.
    ::testing::AssertionResult resizeTo(const WindowSize &size)
    {
        const QRect placed = windowRect(size);
        if (placed.size() != QSize(size.width, size.height))
            return ::testing::AssertionFailure() << "the X window is " << placed.width() << "×" << placed.height()
                                                 << " after a resize to " << size.name();
        return frameIs(size);
    }

    ::testing::AssertionResult frameIs(const WindowSize &size)
    {
        QRect frame;
        for (int attempt = 0; attempt < 200; ++attempt) {
            const nlohmann::json found = m_screen.request({{"op", "findAll"}, {"role", "frame"}}, 30s);
            for (const nlohmann::json &node : found.value("nodes", nlohmann::json::array()))
                frame = rectOf(node.value("rect", nlohmann::json()));
            if (frame.size() == QSize(size.width, size.height))
                return ::testing::AssertionSuccess();
            if (!m_screen.find(Control::ofRole("frame")))
                break;
        }
        return ::testing::AssertionFailure()
               << "the window lays out at " << frame.width() << "×" << frame.height() << ", not " << size.name();
    }

    // Judges the stop's layout and keeps its picture.
    void judge(const std::string &page)
    {
        SCOPED_TRACE(m_size.name() + (m_mirrored ? " right to left, " : " left to right, ") + page);
        const QRect window = windowRect();
        ASSERT_EQ(window.size(), QSize(m_size.width, m_size.height));
        if (!m_pictures.isEmpty()) {
            const QString path =
                QDir(m_pictures)
                    .filePath(QString::fromStdString(m_size.name() + (m_mirrored ? "-rtl-" : "-ltr-") + page + ".png"));
            const nlohmann::json picture = m_screen.request({{"op", "picture"}, {"path", path.toStdString()}}, 30s);
            EXPECT_TRUE(picture.value("ok", false)) << picture.dump();
        }
        const nlohmann::json answer = m_screen.request({{"op", "layout"}}, 60s);
        ASSERT_TRUE(answer.value("ok", false)) << answer.dump();
        const Layout layout(answer["nodes"], window);
        std::ostringstream tree;
        for (const Node &node : layout.nodes()) {
            tree << "\n  ";
            for (int at = node.parent; at >= 0; at = layout.nodes()[at].parent)
                tree << "  ";
            tree << describe(node);
        }
        std::vector<std::string> faults = layout.cutByTheWindow();
        for (std::vector<std::string> more : {layout.overlaps(), layout.leadingSide(m_mirrored)})
            faults.insert(faults.end(), more.begin(), more.end());
        for (const std::string &fault : faults)
            ADD_FAILURE() << fault;
        if (!faults.empty() && m_shownTrees.insert(page).second)
            std::cout << "the showing nodes of " << page << ":" << tree.str() << std::endl;
    }

    // The page's title heading shows.
    ::testing::AssertionResult heading(const std::string &title)
    {
        return m_screen.find(Control::named("heading", title));
    }

    // Opens a section of the library: from the sidebar when it shows, else from the Library page the
    // rail opens (back to it first when the tab shows a page above it).
    ::testing::AssertionResult openSection(const std::string &section)
    {
        if (!m_size.wide()) {
            if (auto opened = m_screen.click(Control::button("Library")); !opened)
                return opened;
            Control library = Control::named("heading", "Library");
            library.timeout = 10s;
            for (int step = 0; step < 6 && !m_screen.find(library); ++step) {
                const bool back = m_screen.isShowing(Control::button("Back"));
                if (!back)
                    std::cout << m_size.name() << ": no Back button on the Library tab's page above its sections"
                              << std::endl;
                if (auto went = back ? m_screen.click(Control::button("Back")) : m_screen.key("alt+Left"); !went)
                    return went;
            }
        }
        if (!m_size.wide()) {
            Control title = Control::named("frame", "Library \u2014 Ostrel");
            title.timeout = 10s;
            EXPECT_TRUE(m_screen.find(title)) << "the window's title names the Library page it shows";
        }
        // The sidebar's entry is named by the section; the Library page's row adds its count.
        return m_screen.click(Control::matching("push button", "^" + section + "(, |$)"));
    }

    // Opens a playlist: from the sidebar's list when it shows, else from the Library page's Playlists.
    ::testing::AssertionResult openPlaylist(const std::string &name)
    {
        if (!m_size.wide()) {
            if (auto opened = openSection("Playlists"); !opened)
                return opened;
        }
        if (auto opened = m_screen.click(Control::matching("push button", "^" + name + "(, |$)")); !opened)
            return opened;
        return heading(name);
    }

    // Turns the wheel over the page `page` until the control shows (at most a few screens).
    ::testing::AssertionResult reveal(Control control, const std::string &page)
    {
        control.timeout = 3s;
        for (int turn = 0; turn < 8; ++turn) {
            if (m_screen.find(control))
                return ::testing::AssertionSuccess();
            if (auto turned = m_screen.wheel(Control::named("panel", page), 3); !turned)
                return turned;
        }
        control.timeout = 10s;
        return m_screen.find(control);
    }

    // Walks every page at the window's size now.
    void visitPages(bool playFirst)
    {
        // Home.
        ASSERT_TRUE(m_screen.click(Control::button("Home")));
        ASSERT_TRUE(heading("Music"));
        judge("home");

        // Albums, the two-disc album, a track row's menu.
        ASSERT_TRUE(openSection("Albums"));
        ASSERT_TRUE(heading("Albums"));
        ASSERT_TRUE(m_screen.find(Control::matching("push button", "^" + twoDiscAlbum)));
        judge("albums");
        ASSERT_TRUE(m_screen.click(Control::matching("push button", "^" + twoDiscAlbum)));
        ASSERT_TRUE(heading(twoDiscAlbum));
        if (playFirst) {
            Control play = Control::button("Play");
            play.description = twoDiscAlbum;
            ASSERT_TRUE(m_screen.click(play));
            Control pause = Control::button("Pause");
            pause.description = twoDiscAlbum;
            ASSERT_TRUE(m_screen.click(pause));
            Control resume = Control::button("Resume");
            resume.description = twoDiscAlbum;
            ASSERT_TRUE(m_screen.find(resume));
        }
        judge("album");
        // A narrow page stands its tracks under the album's cover: the wheel brings them into sight.
        ASSERT_TRUE(reveal(Control::matching("table row", firstTrack), twoDiscAlbum));
        ASSERT_TRUE(m_screen.rightClick(Control::matching("table row", firstTrack)));
        ASSERT_TRUE(m_screen.find(Control::menuItem("Play next")));
        judge("track-menu");
        ASSERT_TRUE(m_screen.key("Escape"));
        ASSERT_TRUE(m_screen.waitGone(Control::menuItem("Play next")));

        // Artists and an artist.
        ASSERT_TRUE(openSection("Artists"));
        ASSERT_TRUE(heading("Artists"));
        judge("artists");
        ASSERT_TRUE(m_screen.click(Control::button(twoDiscArtist)));
        ASSERT_TRUE(heading(twoDiscArtist));
        judge("artist");

        // The playlists.
        ASSERT_TRUE(openPlaylist(ShapedLibrary::shortPlaylistName()));
        judge("playlist");
        if (m_size.wide()) {
            QElapsedTimer opening;
            opening.start();
            ASSERT_TRUE(openPlaylist(ShapedLibrary::playlistName()));
            ASSERT_TRUE(m_screen.find(Control::ofRole("table row")));
            std::cout << m_size.name() << ": the 5 000-entry playlist showed its rows " << opening.elapsed()
                      << " ms after the click" << std::endl;
            judge("long-playlist");
        }

        // Downloads, Settings.
        ASSERT_TRUE(m_screen.click(Control::button("Downloads")));
        ASSERT_TRUE(heading("Downloads"));
        judge("downloads");
        ASSERT_TRUE(m_screen.click(Control::button("Settings")));
        ASSERT_TRUE(heading("Settings"));
        judge("settings");

        // Now Playing, opened from the toolbar's now-playing display.
        ASSERT_TRUE(m_screen.click(Control::matching("push button", "^" + firstTrack + ", ")));
        ASSERT_TRUE(m_screen.find(Control::label("Playing from")));
        judge("now-playing");
        ASSERT_TRUE(m_screen.key("Escape"));
        ASSERT_TRUE(m_screen.waitGone(Control::label("Playing from")));
    }

    void atSize(const WindowSize &size, bool playFirst)
    {
        m_size = size;
        ASSERT_TRUE(resizeTo(size));
        visitPages(playFirst);
    }

    ShapedLibrary m_library;
    SignInServer m_server;
    ScreenDriver m_screen;
    AppOnDisplay m_app{QStringLiteral(OSTREL_APP_BINARY)};
    QString m_pictures;
    WindowSize m_size{1100, 760};
    bool m_mirrored = false;
    std::set<std::string> m_shownTrees; // the stops whose tree a failure printed
};

TEST_F(WindowSizesJourney, everyMainPageFitsTheWindowAtEachSizeInEachDirection)
{
    ASSERT_TRUE(launchAndSignIn(m_app, m_screen, m_server));
    // A first launch opens at 1100×760.
    ASSERT_TRUE(frameIs({1100, 760}));
    for (const WindowSize &size : {WindowSize{1100, 760}, WindowSize{480, 640}, WindowSize{1400, 900}}) {
        atSize(size, size.width == 1100);
        if (::testing::Test::HasFatalFailure())
            return;
    }
    ASSERT_TRUE(m_app.quit());

    // Mirrored: the relaunch comes back at the size last left, signed in.
    m_mirrored = true;
    ASSERT_TRUE(m_app.launch({QStringLiteral("-reverse")}));
    ASSERT_TRUE(m_screen.attach(m_app.processId()));
    ASSERT_TRUE(heading("Music"));
    ASSERT_TRUE(frameIs({1400, 900})) << "the window comes back at the size it was left";
    for (const WindowSize &size : {WindowSize{1400, 900}, WindowSize{1100, 760}, WindowSize{480, 640}}) {
        atSize(size, size.width == 1400);
        if (::testing::Test::HasFatalFailure())
            return;
    }
    ASSERT_TRUE(m_app.quit());
}

} // namespace window_sizes
} // namespace ostrel::test
