// Watch settings over an in-memory settings store.
#include "OstrelCore/watch/WatchSettings.h"
#include "OstrelCore/settings/SettingsKey.h"
#include "OstrelPlatform/settings/MemorySettingsStore.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// The user serves as both user ID and user name, so accounts made here share a server and their
// keys differ only after the "#". A test that needs settings builds its own store, so nothing
// carries over from one test to the next.
Account account(const char *user)
{
    return Account{QUrl(QStringLiteral("https://music.example.org")), std::nullopt, user, user, "token"};
}

const Account ada = account("ada");
const Account bo = account("bo");

// Reads the raw bytes past WatchSettings, so tests can pin the stored form itself. The text for a
// missing value is not valid JSON and cannot be mistaken for a stored "{}".
std::string storedJson(const SettingsStore &store, SettingsKey key)
{
    const auto bytes = store.bytesValue(settingsKey(key));
    return bytes ? bytes->toStdString() : std::string("<none>");
}

ItemID playlist(int n)
{
    return ItemID::jellyfin("pl-" + std::to_string(n));
}

// The store is const, so these reads cannot write defaults back into it.
TEST(WatchSettingsTest, nothingStoredReadsAsDefaults)
{
    const MemorySettingsStore store;
    EXPECT_TRUE(WatchSettings::playlists(ada, store).empty());
    EXPECT_EQ(WatchSettings::quality(store), Quality::high);
    EXPECT_FALSE(WatchSettings::lastSync(ada, store).has_value());
    EXPECT_FALSE(WatchSettings::serverBackoff(ada, store).has_value());
    // Starts are looked up by account key, while the other per-account values here take the
    // account.
    EXPECT_TRUE(WatchSettings::playlistStarts(ada.key(), store).empty());
}

// Low is stored first because the fallback is high; starting with high would not show whether a
// value was read or replaced by the default.
TEST(WatchSettingsTest, qualityIsStoredAsItsRawText)
{
    MemorySettingsStore store;
    WatchSettings::setQuality(Quality::low, store);
    EXPECT_EQ(store.stringValue("watchQuality"), "low");
    EXPECT_EQ(WatchSettings::quality(store), Quality::low);
    // The raw text is matched by exact case, so "Low" is unknown and falls back to high. A number
    // under the same key does the same.
    store.setString("watchQuality", "Low");
    EXPECT_EQ(WatchSettings::quality(store), Quality::high);
    store.setInt("watchQuality", 2);
    EXPECT_EQ(WatchSettings::quality(store), Quality::high);
}

// Accounts share one stored object, so a write for one must carry over the entries of the others.
TEST(WatchSettingsTest, picksArePerAccount)
{
    MemorySettingsStore store;
    const std::vector<WatchPlaylistPick> adaPicks{{playlist(1), "Running"}};
    const std::vector<WatchPlaylistPick> boPicks{{playlist(2), "Sleep"}, {playlist(3), "Focus"}};
    WatchSettings::setPlaylists(adaPicks, ada, store);
    WatchSettings::setPlaylists(boPicks, bo, store);
    EXPECT_EQ(WatchSettings::playlists(ada, store), adaPicks);
    EXPECT_EQ(WatchSettings::playlists(bo, store), boPicks);

    WatchSettings::setPlaylists({}, bo, store);
    EXPECT_TRUE(WatchSettings::playlists(bo, store).empty());
    EXPECT_EQ(WatchSettings::playlists(ada, store), adaPicks);
    WatchSettings::setPlaylists({}, ada, store);
    // Setting an empty list removes the account's entry, but the stored value stays behind as an
    // empty object. The server backoff differs: its key disappears with the last entry.
    EXPECT_EQ(storedJson(store, SettingsKey::watchPlaylists), "{}");
    // Stored as bytes keyed by the account key.
    WatchSettings::setPlaylists(adaPicks, ada, store);
    EXPECT_EQ(storedJson(store, SettingsKey::watchPlaylists),
              R"({"https://music.example.org#ada":[{"id":{"kind":"jellyfin","rawValue":"pl-1"},"name":"Running"}]})");
}

// A value that cannot be read counts as an empty object, and the next write starts from that, so
// old content is lost and not merged.
TEST(WatchSettingsTest, unreadableValuesReadAsEmptyAndAreReplaced)
{
    MemorySettingsStore store;
    // The JSON is well formed, but it is stored as a string where bytes are expected, so bo's date
    // is not found. Once ada's date is written, only ada's entry remains.
    store.setString("watchLastSync", "{\"https://music.example.org#bo\": 5}");
    EXPECT_FALSE(WatchSettings::lastSync(bo, store).has_value());
    WatchSettings::setLastSync(Date{787000000.5}, ada, store);
    EXPECT_EQ(storedJson(store, SettingsKey::watchLastSync), R"({"https://music.example.org#ada":787000000.5})");

    store.setBytes("watchPlaylists", QByteArray("not json"));
    EXPECT_TRUE(WatchSettings::playlists(ada, store).empty());
    WatchSettings::setPlaylists({{playlist(1), "Running"}}, bo, store);
    EXPECT_EQ(WatchSettings::playlists(bo, store).size(), 1u);
}

TEST(WatchSettingsTest, serverBackoff)
{
    MemorySettingsStore store;
    // Clearing when nothing is stored must not create the key.
    WatchSettings::clearServerBackoff(ada, store);
    EXPECT_FALSE(store.contains("watchServerBackoff"));

    WatchSettings::setServerBackoff(Date{100}, 30, ada, store); // long past: returned all the same
    WatchSettings::setServerBackoff(Date{200}, 60, bo, store);
    EXPECT_EQ(WatchSettings::serverBackoff(ada, store), (ServerBackoff{Date{100}, 30}));
    // Both numbers are stored as floating point, hence 100.0 and 30.0 although whole numbers went
    // in.
    EXPECT_EQ(
        storedJson(store, SettingsKey::watchServerBackoff),
        R"({"https://music.example.org#ada":{"until":100.0,"wait":30.0},"https://music.example.org#bo":{"until":200.0,"wait":60.0}})");

    const std::string before = storedJson(store, SettingsKey::watchServerBackoff);
    // This account has no entry, so the stored text must stay exactly the same.
    WatchSettings::clearServerBackoff(account("cy"), store);
    EXPECT_EQ(storedJson(store, SettingsKey::watchServerBackoff), before);

    WatchSettings::clearServerBackoff(ada, store);
    EXPECT_FALSE(WatchSettings::serverBackoff(ada, store).has_value());
    EXPECT_TRUE(WatchSettings::serverBackoff(bo, store).has_value());
    // Bo's entry is the last one, so clearing it removes the key itself.
    WatchSettings::clearServerBackoff(bo, store);
    EXPECT_FALSE(store.contains("watchServerBackoff"));
}

// The result is sorted newest first with one start per playlist. A start that is not newer than
// the kept one is ignored, so 5 against 20 changes nothing, while 30 against 10 replaces the old
// start and moves the playlist forward. On equal dates, existing entries stay ahead of the added
// one: 3, 1, then 2.
TEST(WatchSettingsTest, playlistStartsMerge)
{
    struct Case {
        const char *name;
        std::vector<PlaylistStart> existing;
        PlaylistStart added;
        std::vector<PlaylistStart> merged;
    };
    const std::vector<Case> cases = {
        {"first start", {}, {playlist(1), Date{10}}, {{playlist(1), Date{10}}}},
        {"an earlier start of a kept playlist changes nothing",
         {{playlist(1), Date{20}}, {playlist(2), Date{10}}},
         {playlist(1), Date{5}},
         {{playlist(1), Date{20}}, {playlist(2), Date{10}}}},
        {"an equal start of a kept playlist changes nothing",
         {{playlist(1), Date{20}}},
         {playlist(1), Date{20}},
         {{playlist(1), Date{20}}}},
        {"a newer start moves its playlist to the front",
         {{playlist(1), Date{20}}, {playlist(2), Date{10}}},
         {playlist(2), Date{30}},
         {{playlist(2), Date{30}}, {playlist(1), Date{20}}}},
        {"equal dates keep first-met order",
         {{playlist(3), Date{10}}, {playlist(1), Date{10}}},
         {playlist(2), Date{10}},
         {{playlist(3), Date{10}}, {playlist(1), Date{10}}, {playlist(2), Date{10}}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(mergingPlaylistStart(c.existing, c.added.playlist, c.added.date), c.merged) << c.name;
}

// Playlist n starts at time n, so after 21 recordings the oldest, number 1, is dropped and the
// list runs from 21 down to 2.
TEST(WatchSettingsTest, recordingKeepsTheTwentyNewestStartsPerAccount)
{
    MemorySettingsStore store;
    for (int n = 1; n <= 21; ++n)
        WatchSettings::recordPlaylistStart(playlist(n), Date{double(n)}, ada.key(), store);
    // Bo's start is as old as the one ada loses, yet it stays, because the limit counts within one
    // account.
    WatchSettings::recordPlaylistStart(playlist(99), Date{1}, bo.key(), store);

    const auto starts = WatchSettings::playlistStarts(ada.key(), store);
    // ASSERT stops the test here on a wrong size, since front() and back() on an empty vector are
    // undefined.
    ASSERT_EQ(starts.size(), playlistStartKeptCount);
    EXPECT_EQ(starts.front(), (PlaylistStart{playlist(21), Date{21}}));
    EXPECT_EQ(starts.back(), (PlaylistStart{playlist(2), Date{2}}));
    EXPECT_EQ(WatchSettings::playlistStarts(bo.key(), store), (std::vector<PlaylistStart>{{playlist(99), Date{1}}}));
}

} // namespace
} // namespace ostrel
