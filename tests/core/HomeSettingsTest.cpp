// Home rows and their settings: loading with defaults, order normalisation, saving, visible rows.
#include "OstrelCore/home/HomeSettings.h"

#include "OstrelPlatform/settings/MemorySettingsStore.h"

#include <gtest/gtest.h>

using namespace ostrel;

namespace {
using enum HomeRow;
// Checks how the order of the home rows and their on/off switches are read from a settings store,
// repaired, changed and written back. Loading falls back to defaults for what it cannot use, and a
// loaded order and one passed to setOrder are completed by the same rule, so that each of the
// seven rows appears once. visibleRows then combines order, switches and content. This list is the
// expected default order, and the order in which missing rows are appended.
const std::vector<HomeRow> declarationOrder{mixesForYou,    stations,  genreAndDecadeMixes, recentPlaylists,
                                            recentlyPlayed, onThisDay, recentlyAdded};
} // namespace

// The raw values are what the stored order contains, and the keys name the stored switches.
// Changing either would leave settings that users have already saved unread.
TEST(HomeRow, titlesKeysAndRawValues)
{
    struct Case {
        HomeRow row;
        std::string_view raw, title, key;
    };
    const Case cases[] = {
        {mixesForYou, "mixesForYou", "Mixes for you", "homeMixesForYou"},
        {stations, "stations", "Stations", "homeStations"},
        {genreAndDecadeMixes, "genreAndDecadeMixes", "Genre and decade mixes", "homeGenreAndDecadeMixes"},
        {recentPlaylists, "recentPlaylists", "Recent playlists", "homeRecentPlaylists"},
        {recentlyPlayed, "recentlyPlayed", "Recently played", "homeRecentlyPlayed"},
        {onThisDay, "onThisDay", "On this day", "homeOnThisDay"},
        {recentlyAdded, "recentlyAdded", "Recently added", "homeRecentlyAdded"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(rawValue(c.row), c.raw);
        EXPECT_EQ(homeRowTitle(c.row), c.title);
        EXPECT_EQ(settingsKey(homeRowSettingsKey(c.row)), c.key);
        EXPECT_EQ(fromRawValue<HomeRow>(c.raw), c.row);
        EXPECT_EQ(encodeJson(c.row), "\"" + std::string(c.raw) + "\"");
    }
    // The title "Stations" is not a raw value: matching respects letter case.
    EXPECT_FALSE(fromRawValue<HomeRow>("Stations").has_value());
    EXPECT_EQ(std::vector<HomeRow>(allHomeRows.begin(), allHomeRows.end()), declarationOrder);
    // Rows compare in declaration order, which is also how a std::set of them is sorted.
    EXPECT_LT(mixesForYou, recentlyAdded);
}

TEST(HomeSettings, anEmptyStoreLoadsTheDefaults)
{
    MemorySettingsStore store;
    const HomeSettings settings = HomeSettings::load(store);
    EXPECT_EQ(settings, HomeSettings{});
    // The set holds the hidden rows, not the shown ones, so an empty set means that every row is
    // switched on.
    EXPECT_TRUE(settings.off.empty());
    EXPECT_EQ(settings.order, declarationOrder);
}

TEST(HomeSettings, onlyAStoredFalseSwitchesARowOff)
{
    MemorySettingsStore store;
    store.setBool("homeStations", false);
    store.setBool("homeOnThisDay", true);
    store.setInt("homeRecentlyAdded", 0); // another kind reads as missing: the row stays shown
    // The text "false" is not converted to a boolean either, so this row stays on too.
    store.setString("homeRecentlyPlayed", "false");
    const HomeSettings settings = HomeSettings::load(store);
    EXPECT_EQ(settings.off, std::set<HomeRow>{stations});
}

// Known names keep their stored places, repeats and unknown names are dropped, and missing rows
// follow in declaration order. A stored recentlyAdded, onThisDay therefore gives those two and
// then the other five.
TEST(HomeSettings, storedOrdersAreNormalised)
{
    struct Case {
        const char *name;
        SettingsValue stored;
        std::vector<HomeRow> expected;
    };
    // An unknown string is only skipped, but one element that is not a string discards the whole
    // array: "recentlyAdded" with 3 gives the declaration order, not recentlyAdded first.
    const Case cases[] = {
        {"repeat and unknown",
         SettingsArray{"stations", "stations", "nonsense"},
         {stations, mixesForYou, genreAndDecadeMixes, recentPlaylists, recentlyPlayed, onThisDay, recentlyAdded}},
        {"partial",
         SettingsArray{"recentlyAdded", "onThisDay"},
         {recentlyAdded, onThisDay, mixesForYou, stations, genreAndDecadeMixes, recentPlaylists, recentlyPlayed}},
        {"empty", SettingsArray{}, declarationOrder},
        {"not strings", SettingsArray{"recentlyAdded", 3}, declarationOrder},
        {"not an array", "recentlyAdded", declarationOrder},
        {"wrong letter case", SettingsArray{"RecentlyAdded"}, declarationOrder},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MemorySettingsStore store;
        store.setValue("homeOrder", c.stored);
        EXPECT_EQ(HomeSettings::load(store).order, c.expected);
    }
}

// An empty list gives the full default order rather than an order without rows, and a repeated row
// keeps its first place.
TEST(HomeSettings, setOrderNormalises)
{
    HomeSettings settings;
    settings.setOrder({});
    EXPECT_EQ(settings.order, declarationOrder);
    settings.setOrder({onThisDay, stations, onThisDay});
    EXPECT_EQ(settings.order, (std::vector<HomeRow>{onThisDay, stations, mixesForYou, genreAndDecadeMixes,
                                                    recentPlaylists, recentlyPlayed, recentlyAdded}));
}

TEST(HomeSettings, savingWritesEveryKeyAndLoadsBackEqual)
{
    HomeSettings settings;
    settings.setShown(recentPlaylists, false);
    settings.setShown(onThisDay, false);
    settings.setOrder({recentlyAdded, stations});
    MemorySettingsStore store;
    store.setBool("homeStations", false); // overwritten: stations is shown
    settings.save(store);
    // Shown rows must be written as true as well. If save left them out, the false stored earlier
    // for stations would survive and hide that row at the next load.
    for (const HomeRow row : allHomeRows)
        EXPECT_EQ(store.boolValue(settingsKey(homeRowSettingsKey(row))), settings.isShown(row)) << rawValue(row);
    const auto order = store.arrayValue("homeOrder");
    // Asserted, because the lines below dereference the optional and index the array.
    ASSERT_TRUE(order.has_value());
    // Two rows were passed to setOrder but seven are stored, so the order is completed before it
    // is written.
    ASSERT_EQ(order->size(), 7u);
    EXPECT_EQ(*(*order)[0].asString(), "recentlyAdded");
    EXPECT_EQ(HomeSettings::load(store), settings);
}

// Showing a row that is already shown leaves the settings equal to fresh ones, and hiding a row
// twice equals hiding it once.
TEST(HomeSettings, showingAndHidingAreIdempotent)
{
    HomeSettings settings;
    settings.setShown(stations, true);
    EXPECT_EQ(settings, HomeSettings{});
    settings.setShown(stations, false);
    const HomeSettings hidden = settings;
    settings.setShown(stations, false);
    EXPECT_EQ(settings, hidden);
    EXPECT_FALSE(settings.isShown(stations));
}

// The argument names the rows that have content, and its own order does not matter. A row is
// visible if it is in that set and not switched off: stations has content but is off, and
// onThisDay comes last because setOrder appended it after the three given rows.
TEST(HomeSettings, visibleRowsFollowOrderVisibilityAndContent)
{
    HomeSettings settings;
    settings.setOrder({recentlyAdded, stations, mixesForYou});
    settings.setShown(stations, false);
    EXPECT_TRUE(settings.visibleRows({}).empty());
    EXPECT_EQ(settings.visibleRows({mixesForYou, stations, recentlyAdded, onThisDay}),
              (std::vector<HomeRow>{recentlyAdded, mixesForYou, onThisDay}));
    // Content alone does not bring back a row that is switched off.
    EXPECT_TRUE(settings.visibleRows({stations}).empty());
}
