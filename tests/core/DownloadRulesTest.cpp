// Collections, the sync plan, held counts and the storage limit arithmetic.
#include "OstrelCore/downloads/DownloadSyncPlan.h"
#include "OstrelCore/downloads/DownloadWait.h"
#include "OstrelCore/downloads/StorageLimit.h"

#include "OstrelPlatform/settings/MemorySettingsStore.h"

#include "tests/core/CoreSamples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ostrel;

namespace {

using test::id;
using test::rawIDs;

// Checks the download rules as calculations over plain values: which tracks to fetch or delete,
// how many are held, whether a size fits the limit and why a download has to wait. Only the
// storage limit setting goes through a store, an in-memory one. Tracks and albums are built with
// one short string as both id and title, so expected results can be written as lists of raw ids.
Track track(const char *raw)
{
    return Track{id(raw), raw};
}

// The tracks keep the order and the repeats they are given; removing repeats is left to the plan
// under test.
DownloadCollection albumOf(const char *album, std::vector<Track> tracks)
{
    return DownloadCollection{CollectionRef::album(Album{id(album), album}), std::move(tracks), {}};
}

} // namespace

// The download list is every listed track that is not held, once, at its first appearance. The
// delete list is every held id that no collection lists, sorted. In the second row, t2, t1, t2
// followed by t3, t1 becomes t2, t1, t3.
TEST(DownloadSyncPlan, planTable)
{
    using Names = std::vector<std::string>;
    struct Case {
        const char *what;
        std::vector<DownloadCollection> collections;
        HeldSet held;
        Names download;
        Names remove;
    };
    // One value for the rows that both list and hold it, so the two sides carry the same id.
    const auto shared = track("s");
    const std::vector<Case> cases{
        {"nothing picked deletes every held id, sorted", {}, {id("c"), id("a"), id("b")}, {}, {"a", "b", "c"}},
        {"nothing held downloads every distinct track in first-appearance order",
         {albumOf("A", {track("t2"), track("t1"), track("t2")}), albumOf("B", {track("t3"), track("t1")})},
         {},
         {"t2", "t1", "t3"},
         {}},
        {"a shared track is fetched once, at its first position",
         {albumOf("A", {track("t1"), shared}),
          DownloadCollection{CollectionRef::playlist(Playlist{id("P"), "P"}), {shared, track("t9")}, {}}},
         {id("t1")},
         {"s", "t9"},
         {}},
        {"a held track still listed elsewhere is kept",
         {DownloadCollection{CollectionRef::playlist(Playlist{id("P"), "P"}), {shared}, {}}},
         {shared.id(), id("gone")},
         {},
         {"gone"}},
        {"held and listed is in neither list", {albumOf("A", {track("t1")})}, {id("t1")}, {}, {}},
    };
    for (const auto &c : cases) {
        const auto plan = DownloadSyncPlan::make(c.collections, c.held);
        EXPECT_EQ(rawIDs(plan.download, &Track::id), c.download) << c.what;
        // This list holds ids rather than tracks, so the projection is the identity.
        EXPECT_EQ(rawIDs(plan.m_delete, std::identity{}), c.remove) << c.what;
    }
}

// Repeats are removed across playlists, by track and not by entry id: t1 is entry e2 and also e3
// but is fetched once. The held t3 is still listed, so it is in neither list, and old is listed
// nowhere, so it is deleted.
TEST(DownloadSyncPlan, playlistsPlanTheirEntriesInOrder)
{
    const Playlist p1{id("p1"), "One"};
    const Playlist p2{id("p2"), "Two"};
    const std::vector<PlaylistContents> playlists{
        {p1, {{"e1", track("t2")}, {"e2", track("t1")}}},
        {p2, {{"e3", track("t1")}, {"e4", track("t3")}}},
    };
    const auto plan = DownloadSyncPlan::forPlaylists(playlists, {id("t3"), id("old")});
    EXPECT_EQ(rawIDs(plan.download, &Track::id), (std::vector<std::string>{"t2", "t1"}));
    EXPECT_EQ(rawIDs(plan.m_delete, std::identity{}), std::vector<std::string>{"old"});
}

// Entries are counted, not distinct tracks: a held track listed twice counts as 2 of 2. This
// differs from the sync plan, which takes each track once. An empty list gives 0 of 0 even when
// something is held.
TEST(DownloadSyncPlan, heldCounts)
{
    EXPECT_EQ(countHeld({}, {id("a")}), (HeldCount{0, 0}));
    EXPECT_EQ(countHeld({track("a"), track("a")}, {id("a")}), (HeldCount{2, 2}));
    EXPECT_EQ(countHeld({track("a"), track("b"), track("c")}, {id("b")}), (HeldCount{1, 3}));
    EXPECT_EQ(countHeldEntries({{"e1", track("a")}, {"e2", track("a")}, {"e3", track("x")}}, {id("a")}),
              (HeldCount{2, 3}));
}

// The id puts the kind in front of the item id, so an album, a track and a playlist that share the
// raw value R stay apart.
TEST(CollectionRefs, identityTitleAndKind)
{
    const auto album = CollectionRef::album(Album{id("R"), "Low Tide"});
    EXPECT_EQ(album.id(), "album:jellyfin:R");
    EXPECT_EQ(CollectionRef::track(Track{id("R"), "Song"}).id(), "track:jellyfin:R");
    EXPECT_NE(CollectionRef::playlist(Playlist{id("R"), "P"}).id(), album.id());
    EXPECT_EQ(album.title(), "Low Tide");
    EXPECT_EQ(CollectionRef::artist(Artist{id("a"), "Mara"}).title(), "Mara");
    EXPECT_EQ(album.kind(), CollectionKind::album);
    EXPECT_EQ(album.itemID(), id("R"));
    // Equality covers more than the id: the same album under another title is not equal. To ask
    // whether two refs mean the same collection, compare their ids.
    EXPECT_NE(album, CollectionRef::album(Album{id("R"), "Other"}));
    EXPECT_EQ(fromRawValue<CollectionKind>("track"), CollectionKind::track);
    // Raw values must match in letter case; an unknown one gives nullopt, not a default.
    EXPECT_EQ(fromRawValue<CollectionKind>("Track"), std::nullopt);
}

// A missing or unknown text loads as the 8 GB limit, and so does a value of another kind. The
// stored form is the bare number as text, as "128" and the saved "32" show.
TEST(StorageLimits, loadSaveAndBytes)
{
    struct Case {
        std::optional<std::string> stored;
        StorageLimit expected;
    };
    const std::vector<Case> cases{
        {std::nullopt, StorageLimit::gb8}, {"bogus", StorageLimit::gb8}, {"8 GB", StorageLimit::gb8},
        {"none", StorageLimit::none},      {"128", StorageLimit::gb128},
    };
    for (const auto &c : cases) {
        MemorySettingsStore defaults;
        if (c.stored)
            defaults.setString("storageLimit", *c.stored);
        EXPECT_EQ(loadStorageLimit(defaults), c.expected) << c.stored.value_or("(missing)");
    }
    // An integer is not converted to text, so this limit falls back to the default.
    MemorySettingsStore wrongKind;
    wrongKind.setInt("storageLimit", 16);
    EXPECT_EQ(loadStorageLimit(wrongKind), StorageLimit::gb8);

    MemorySettingsStore defaults;
    saveStorageLimit(defaults, StorageLimit::gb32);
    EXPECT_EQ(defaults.stringValue("storageLimit"), "32");
    EXPECT_EQ(loadStorageLimit(defaults), StorageLimit::gb32);

    // Gigabytes are decimal: 8 is 8'000'000'000 bytes, not 8 times 1024 cubed.
    EXPECT_EQ(storageLimitBytes(StorageLimit::gb8), 8'000'000'000);
    EXPECT_EQ(storageLimitGigabytes(StorageLimit::gb128), 128);
    // Having no limit is nullopt, not zero, which would read as no room at all.
    EXPECT_EQ(storageLimitBytes(StorageLimit::none), std::nullopt);
    EXPECT_EQ(allCases<StorageLimit>().size(), 6u);
}

// The limit itself still fits: 7'999'999'000 + 1'000 is exactly 8'000'000'000, and one byte more
// is too much.
TEST(StorageLimits, fitsWithinLimit)
{
    EXPECT_TRUE(fitsWithinLimit(7'999'999'000, 8'000'000'000, 1'000));
    EXPECT_FALSE(fitsWithinLimit(7'999'999'000, 8'000'000'000, 1'001));
    // Without a limit the sum must not matter, since here it would exceed 64 bits.
    EXPECT_TRUE(fitsWithinLimit(std::numeric_limits<int64_t>::max(), std::nullopt, 5));
    // Sums beyond 64 bits do not wrap round into "fits".
    EXPECT_FALSE(
        fitsWithinLimit(std::numeric_limits<int64_t>::max(), 8'000'000'000, std::numeric_limits<int64_t>::max()));
}

// Bits per second times seconds, divided by 8: 256'000 × 10.5 / 8 = 336'000. A fraction is not cut
// off, as 1'000 × 0.9 / 8 = 112.5 gives 113. A missing, zero, negative or NaN input gives 0, and a
// result too large for int64_t is held at its maximum, so a huge estimate cannot turn into a small
// or negative one.
TEST(StorageLimits, estimatedBytes)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::optional<int64_t> bitrate;
        std::optional<double> duration;
        int64_t expected;
    };
    const std::vector<Case> cases{
        {256'000, 10.5, 336'000},
        {1'000, 0.9, 113},
        {0, 10.0, 0},
        {-128'000, 10.0, 0},
        {128'000, std::nullopt, 0},
        {std::nullopt, 10.0, 0},
        {128'000, 0.0, 0},
        {128'000, -3.0, 0},
        {128'000, std::nan(""), 0},
        {128'000, inf, std::numeric_limits<int64_t>::max()},
        {std::numeric_limits<int64_t>::max(), 1e10, std::numeric_limits<int64_t>::max()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(estimatedBytes(c.bitrate, c.duration), c.expected)
            << c.bitrate.value_or(-1) << " bps for " << c.duration.value_or(-1) << " s";
}

// Being offline comes before the kind of network: offline on cellular without permission reports
// offline, not wifiOnly. On Wi-Fi the cellular setting has no effect, and nullopt means there is
// nothing to wait for.
TEST(DownloadWaitReason, table)
{
    struct Case {
        bool online;
        NetworkKind network;
        bool cellularAllowed;
        std::optional<DownloadWait> expected;
    };
    const std::vector<Case> cases{
        {false, NetworkKind::cellular, false, DownloadWait::offline},
        {false, NetworkKind::wifi, true, DownloadWait::offline},
        {true, NetworkKind::cellular, false, DownloadWait::wifiOnly},
        {true, NetworkKind::cellular, true, std::nullopt},
        {true, NetworkKind::wifi, false, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(downloadWaitReason(c.online, c.network, c.cellularAllowed), c.expected)
            << c.online << " " << int(c.network) << " " << c.cellularAllowed;
}
