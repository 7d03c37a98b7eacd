// The sidebar's structure: rail order, sections and the playlists heading, what is selected, and how
// the list models change when only the selection moves.
#include "OstrelUI/shell/SidebarModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace ostrel;

namespace {

// The id doubles as the title, upper-cased: "home" becomes "HOME". The tests compare ids and
// structure, so the title and the symbol, the same for each tab, are only filler.
OstrelTabItem tab(const char *id, OstrelTabRole role, std::vector<OstrelTabChild> children = {})
{
    return {QString::fromLatin1(id), QString::fromLatin1(id).toUpper(), QStringLiteral("house"), role,
            std::move(children)};
}

// A child has no count unless one is given, so a test can tell a missing count from a present one.
OstrelTabChild child(const char *id, std::optional<QString> count = std::nullopt)
{
    return {QString::fromLatin1(id), QString::fromLatin1(id), QStringLiteral("music.note"), std::move(count)};
}

// The order of the tabs is part of the contract with the tests below. They erase the search tab at
// index 1 or the library at index 2, and they read the albums row at index 2 of the main list. A
// tab inserted before the library shifts all of these.
SidebarInput sampleInput()
{
    SidebarInput input;
    input.tabs = {tab("home", OstrelTabRole::main),
                  tab("search", OstrelTabRole::search),
                  tab("library", OstrelTabRole::main,
                      {child("albums", QStringLiteral("12")), child("songs"), child("playlists")}),
                  tab("radio", OstrelTabRole::main),
                  tab("downloads", OstrelTabRole::foot),
                  tab("settings", OstrelTabRole::foot)};
    input.selection = QStringLiteral("library");
    input.selectedChild = QStringLiteral("albums");
    input.playlistsHeading = QStringLiteral("playlists");
    input.playlists = {{QStringLiteral("p1"), QStringLiteral("Road trip")},
                       {QStringLiteral("p2"), QStringLiteral("Evening")}};
    return input;
}

// "kind:tab/child" for each entry, "*" marking the selected ones.
std::vector<std::string> describe(const std::vector<SidebarEntry> &entries)
{
    // Indexed by the numeric value of the entry's kind, so the order must match the enum's and a
    // new kind needs a name here. Otherwise the lookup gives a wrong name or reads past the array.
    static const char *kinds[] = {"tab", "section", "child", "playlists"};
    std::vector<std::string> out;
    for (const auto &entry : entries) {
        std::string text = std::string(kinds[int(entry.kind)]) + ":" + entry.tabId.toString().toStdString();
        if (!entry.childId.isEmpty())
            text += "/" + entry.childId.toStdString();
        if (entry.isSelected)
            text += "*";
        out.push_back(text);
    }
    return out;
}

} // namespace

TEST(SidebarLayout, wideFormListsSectionsWithThePlaylistsHeading)
{
    const auto layout = sidebarLayout(sampleInput());
    // The search tab and the foot tabs stay out of the main list. The library, the one tab with
    // children, turns into a section row followed by its children. It is the selected tab, yet the
    // section row has no star: in the wide form the mark sits on the albums child.
    EXPECT_EQ(describe(layout.main),
              (std::vector<std::string>{"tab:home", "section:library", "child:library/albums*", "child:library/songs",
                                        "playlists:library/playlists", "tab:radio"}));
    EXPECT_EQ(describe(layout.foot), (std::vector<std::string>{"tab:downloads", "tab:settings"}));
    EXPECT_TRUE(layout.showsPlaylists);
    ASSERT_TRUE(layout.searchTab.has_value());
    EXPECT_EQ(*layout.searchTab, QStringLiteral("search"));
    // Only child rows carry a count.
    EXPECT_EQ(layout.main[2].count, std::optional<QString>(QStringLiteral("12")));
    EXPECT_FALSE(layout.main[0].count.has_value());
}

TEST(SidebarLayout, railListsSearchMainAndFootTabsWithTheLastFootTabAtTheBottom)
{
    const auto layout = sidebarLayout(sampleInput());
    // Search leads the rail although it is the second tab of the input. Sections collapse here:
    // the library is one plain tab row, and it carries the star itself because its children are
    // not listed.
    EXPECT_EQ(describe(layout.rail),
              (std::vector<std::string>{"tab:search", "tab:home", "tab:library*", "tab:radio", "tab:downloads"}));
    ASSERT_TRUE(layout.railLast.has_value());
    // The last foot tab is a single optional entry, wrapped in braces to make the one-element
    // vector that describe() takes.
    EXPECT_EQ(describe({*layout.railLast}), (std::vector<std::string>{"tab:settings"}));
}

TEST(SidebarLayout, withoutAHeadingTheChildStaysAndNoPlaylistsShow)
{
    SidebarInput input = sampleInput();
    // The heading names a child id. With it gone, "library/playlists" is an ordinary child row in
    // the same place, and the two playlists still in the input are left out of the layout.
    input.playlistsHeading.reset();
    const auto layout = sidebarLayout(input);
    EXPECT_EQ(describe(layout.main),
              (std::vector<std::string>{"tab:home", "section:library", "child:library/albums*", "child:library/songs",
                                        "child:library/playlists", "tab:radio"}));
    EXPECT_FALSE(layout.showsPlaylists);
    EXPECT_TRUE(layout.playlists.empty());
}

TEST(SidebarLayout, aHeadingWithoutSectionsShowsNoPlaylists)
{
    SidebarInput input = sampleInput();
    // The heading "playlists" stays set, but the child it names went with the library, so there is
    // no row to turn into a heading. The selection still says "library", which matches no tab now,
    // and no row gets a star.
    input.tabs.erase(input.tabs.begin() + 2); // the library
    const auto layout = sidebarLayout(input);
    EXPECT_FALSE(layout.showsPlaylists);
    EXPECT_EQ(describe(layout.main), (std::vector<std::string>{"tab:home", "tab:radio"}));
}

TEST(SidebarLayout, selectionOfChildrenAndPlaylists)
{
    // The selected child is "albums" in each case, taken from the sample. A selected playlist
    // takes the mark from it only while the library, the tab that holds the playlists heading, is
    // selected. With "radio" selected, both "albums" and "p1" are remembered in the input but
    // neither is marked.
    const struct {
        const char *what;
        QString selection;
        std::optional<QString> selectedPlaylist;
        bool albumSelected;
        bool firstPlaylistSelected;
    } cases[] = {
        {"the child of the selected tab", QStringLiteral("library"), std::nullopt, true, false},
        {"a playlist wins over the child", QStringLiteral("library"), QStringLiteral("p1"), false, true},
        {"another tab selected", QStringLiteral("radio"), QStringLiteral("p1"), false, false},
    };
    for (const auto &c : cases) {
        SidebarInput input = sampleInput();
        input.selection = c.selection;
        input.selectedPlaylist = c.selectedPlaylist;
        const auto layout = sidebarLayout(input);
        EXPECT_EQ(layout.main[2].isSelected, c.albumSelected) << c.what;
        // An assertion that stops the test, because the next lines index both playlists.
        ASSERT_EQ(layout.playlists.size(), 2u) << c.what;
        EXPECT_EQ(layout.playlists[0].isSelected, c.firstPlaylistSelected) << c.what;
        EXPECT_FALSE(layout.playlists[1].isSelected) << c.what;
    }
}

TEST(SidebarLayout, noSearchTabMeansNoneToSelectOnTyping)
{
    SidebarInput input = sampleInput();
    // Index 1 is the search tab. Without it the rail starts with the first main tab instead.
    input.tabs.erase(input.tabs.begin() + 1);
    const auto layout = sidebarLayout(input);
    EXPECT_FALSE(layout.searchTab.has_value());
    EXPECT_EQ(describe(layout.rail).front(), "tab:home");
}

TEST(SidebarModel, aSelectionChangeUpdatesRowsInPlace)
{
    SidebarModel model;
    // The testers stay attached for the whole test and check each model's consistency as it
    // signals changes, so a wrong row count or a badly announced change shows up beside the
    // expectations below.
    QAbstractItemModelTester mainTester(model.mainEntries());
    QAbstractItemModelTester playlistTester(model.playlistEntries());
    // The same structure as QML would pass it, with roles as plain integers. Role 0 puts home and
    // the library in the main list, and role 2 keeps settings out of it, which is why four rows
    // are expected below and not five.
    model.setTabs(QVariantList{
        QVariantMap{{"id", "home"}, {"title", "Home"}, {"symbol", "house"}, {"role", 0}},
        QVariantMap{{"id", "library"},
                    {"title", "Library"},
                    {"symbol", "music.note.list"},
                    {"role", 0},
                    {"children", QVariantList{QVariantMap{{"id", "albums"}, {"title", "Albums"}, {"count", "3"}},
                                              QVariantMap{{"id", "playlists"}, {"title", "Playlists"}}}}},
        QVariantMap{{"id", "settings"}, {"title", "Settings"}, {"symbol", "gearshape"}, {"role", 2}}});
    model.setPlaylistsHeading(QStringLiteral("playlists"));
    model.setPlaylists(QVariantList{QVariantMap{{"id", "p1"}, {"name", "Road trip"}}});
    model.setSelection(QStringLiteral("home"));
    ASSERT_EQ(model.mainEntries()->count(), 4); // home, library heading, albums, playlists heading
    EXPECT_TRUE(model.showsPlaylists());
    EXPECT_EQ(model.tabIds(), (QVariantList{"home", "library", "settings"}));

    // The spies are created after the setup, so the resets that built the rows are not counted.
    // Made any earlier, they would break the counts below.
    QSignalSpy resets(model.mainEntries(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(model.mainEntries(), &QAbstractItemModel::dataChanged);
    // Selecting the library takes the mark from home but gives none to the section row. The albums
    // row gets it with the next call, so two rows change in all.
    model.setSelection(QStringLiteral("library"));
    model.setSelectedChild(QStringLiteral("albums"));
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(changes.count(), 2); // home deselected, albums selected
    // This plain index is read again after the playlist is selected. That works only while the
    // model updates its rows in place, as a reset would invalidate it.
    const QModelIndex albums = model.mainEntries()->index(2);
    EXPECT_TRUE(albums.data(SidebarEntryModel::SelectedRole).toBool());
    EXPECT_EQ(albums.data(SidebarEntryModel::CountRole), QVariant(QStringLiteral("3")));

    // The playlist wins over the child, as in the layout tests: the mark leaves the albums row and
    // appears in the other list model, although the selected child is still "albums".
    model.setSelectedPlaylist(QStringLiteral("p1"));
    EXPECT_FALSE(albums.data(SidebarEntryModel::SelectedRole).toBool());
    EXPECT_TRUE(model.playlistEntries()->index(0).data(SidebarPlaylistModel::SelectedRole).toBool());

    // The number of rows stays at four. What changes is the kind of the last one, from playlists
    // heading to child, and that is enough for a reset.
    model.setPlaylistsHeading(QVariant()); // the playlists child comes back as a row: a reset
    EXPECT_EQ(resets.count(), 1);
    EXPECT_FALSE(model.showsPlaylists());
}

TEST(SidebarModel, followsATabModel)
{
    // Declared before the sidebar model and so destroyed after it: the tab model outlives the one
    // that follows it.
    OstrelTabModel tabs;
    tabs.setTabs({tab("home", OstrelTabRole::main), tab("settings", OstrelTabRole::foot)});
    SidebarModel model;
    // setTabs() takes either a list of maps, as in the test above, or a model object like this
    // one.
    model.setTabs(QVariant::fromValue<QObject *>(&tabs));
    // Of the two tabs only home is in the rail list, since settings, the last foot tab, has its
    // own model.
    EXPECT_EQ(model.railEntries()->count(), 1);
    EXPECT_EQ(model.railLastEntry()->count(), 1);
    // Only the tab model is changed here. The sidebar must pick up "radio" by itself and at once,
    // as no event loop runs before the checks.
    tabs.setTabs(
        {tab("home", OstrelTabRole::main), tab("radio", OstrelTabRole::main), tab("settings", OstrelTabRole::foot)});
    EXPECT_EQ(model.railEntries()->count(), 2);
    EXPECT_EQ(model.tabIds().size(), 3);
}
