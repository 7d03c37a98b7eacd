// Artwork palettes, the now-playing snapshot and playlist reorders.
#include "OstrelCore/library/ArtworkPalette.h"
#include "OstrelCore/library/PlaylistReorder.h"
#include "OstrelCore/playback/NowPlayingSnapshot.h"
#include "OstrelCore/settings/SettingsKey.h"
#include "OstrelPlatform/settings/MemorySettingsStore.h"
#include "OstrelPlatform/system/AppPaths.h"

#include "tests/core/JsonRoundTrip.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace ostrel;

namespace {

using test::fixtureText;
using test::roundTrip;

uint64_t bits(double value)
{
    uint64_t out;
    std::memcpy(&out, &value, sizeof out);
    return out;
}

TEST(ArtworkPaletteTest, goldenFileRoundTripsToTheLastBit)
{
    const auto palette = roundTrip<ArtworkPalette>("artwork-palette.json");
    ASSERT_EQ(palette.colours.size(), 2u);
    // This is the result of 0.1 + 0.2, a neighbour of the double nearest to 0.3. It takes 17
    // significant digits to write, so an encoder that used fewer would return a different number.
    EXPECT_EQ(bits(palette.colours[1].green), bits(0.30000000000000004));
    const ArtworkPalette again = decodeJson<ArtworkPalette>(encodeJson(palette));
    EXPECT_EQ(bits(again.colours[0].red), bits(palette.colours[0].red));
    EXPECT_EQ(bits(again.base.blue), bits(palette.base.blue));
}

TEST(ArtworkPaletteTest, emptyColoursAndZeroes)
{
    // An empty colour list has to be written as [] and not left out, because reading a palette
    // without "colours" fails.
    const ArtworkPalette empty{{}, {0.5, 0.5, 0.5}};
    EXPECT_EQ(Json::parse(encodeJson(empty))["colours"], Json::array());
    EXPECT_EQ(decodeJson<ArtworkPalette>(encodeJson(empty)), empty);

    const ArtworkPalette::Colour plus{0.0, 0.2, 0.3};
    const ArtworkPalette::Colour minus{-0.0, 0.2, 0.3};
    EXPECT_EQ(plus, minus);
    // The two zeros compare equal although their bits differ, so the hash must not be taken from
    // the raw bits. Equal palettes with different hashes would break lookups in unordered
    // containers.
    EXPECT_EQ(hashOf(ArtworkPalette{{plus}, plus}), hashOf(ArtworkPalette{{minus}, minus}));
    // The number of colours counts, even when the added one repeats the first.
    EXPECT_NE((ArtworkPalette{{plus}, plus}), (ArtworkPalette{{plus, plus}, plus}));
}

TEST(ArtworkPaletteTest, incompletePalettesDoNotRead)
{
    // In order: no base, no colours, a colour without blue, and a channel given as text.
    const char *bad[] = {
        R"({"colours": []})",
        R"({"base": {"red": 0, "green": 0, "blue": 0}})",
        R"({"colours": [{"red": 0, "green": 0}], "base": {"red": 0, "green": 0, "blue": 0}})",
        R"({"colours": [], "base": {"red": "0", "green": 0, "blue": 0}})",
    };
    for (const char *text : bad)
        EXPECT_THROW(decodeJson<ArtworkPalette>(text), JsonError) << text;
    // Whole numbers are accepted as channels, and unknown members are skipped both inside a colour
    // and beside it.
    EXPECT_NO_THROW(decodeJson<ArtworkPalette>(
        R"({"colours": [], "base": {"red": 1, "green": 0, "blue": 0, "alpha": 1}, "x": 2})"));
}

TEST(ArtworkPaletteTest, fallbackColours)
{
    const ArtworkPalette fallback = ArtworkPalette::fallback();
    ASSERT_EQ(fallback.colours.size(), 3u);
    // The channels are eight-bit values scaled to 0 to 1. The divisor has to be 255.0, since 20 /
    // 255 in integers is 0, and the comparison is exact, so the fallback must come out as the very
    // same doubles.
    EXPECT_EQ(fallback.colours[0], (ArtworkPalette::Colour{20 / 255.0, 81 / 255.0, 68 / 255.0}));
    EXPECT_EQ(fallback.colours[2], (ArtworkPalette::Colour{96 / 255.0, 64 / 255.0, 51 / 255.0}));
    EXPECT_EQ(fallback.base, (ArtworkPalette::Colour{48 / 255.0, 41 / 255.0, 31 / 255.0}));
}

// Each TEST_F gets a fixture of its own, so it starts with an empty store and a fresh folder.
// QTemporaryDir deletes that folder when the fixture goes away.
class NowPlayingSnapshotTest : public ::testing::Test {
protected:
    // Has to stay above `paths`: members are built in the order of declaration, and `paths` takes
    // its root from this folder.
    QTemporaryDir root;
    AppPaths paths{root.path()};
    MemorySettingsStore store;
};

TEST_F(NowPlayingSnapshotTest, storedFormsRoundTrip)
{
    const auto full = roundTrip<NowPlayingSnapshot>("now-playing-snapshot.json");
    EXPECT_EQ(full.track->id(), ItemID::jellyfin("5f0e8d3a9c1b4e7f"));
    const auto minimal = roundTrip<NowPlayingSnapshot>("now-playing-snapshot-minimal.json");
    EXPECT_EQ(minimal, (NowPlayingSnapshot{"Nothing playing", std::nullopt, false, std::nullopt, std::nullopt}));
    EXPECT_EQ(Json::parse(encodeJson(minimal)).size(), 2u); // only title and isPlaying
}

TEST_F(NowPlayingSnapshotTest, loadAndSaveThroughTheStore)
{
    // Loading reports a null store, a missing key and unreadable content in the same way, as no
    // snapshot, so callers have no exception to handle.
    EXPECT_EQ(NowPlayingSnapshot::load(nullptr), std::nullopt);
    EXPECT_EQ(NowPlayingSnapshot::load(&store), std::nullopt);

    const auto snapshot = decodeJson<NowPlayingSnapshot>(fixtureText("now-playing-snapshot.json"));
    snapshot.save(&store);
    EXPECT_TRUE(store.bytesValue("nowPlaying").has_value());
    EXPECT_EQ(NowPlayingSnapshot::load(&store), snapshot);
    snapshot.save(nullptr); // nothing to store into; no failure

    // The bytes are valid JSON, but isPlaying is required, so they do not make a snapshot.
    store.setBytes("nowPlaying", R"({"title": "x"})"); // no isPlaying
    EXPECT_EQ(NowPlayingSnapshot::load(&store), std::nullopt);
    // The text itself would decode. It is refused because it was stored as a string, while save
    // writes bytes.
    store.setString("nowPlaying", fixtureText("now-playing-snapshot-minimal.json")); // text, not bytes
    EXPECT_EQ(NowPlayingSnapshot::load(&store), std::nullopt);

    NowPlayingSnapshot unwritable = snapshot;
    // Infinity cannot be encoded, so saving has nothing to write. save must neither throw nor
    // leave a partial value behind.
    unwritable.track->setDuration(std::numeric_limits<double>::infinity());
    // The string from the previous step is still stored. Without this removal the check below
    // would find that old value.
    store.remove("nowPlaying");
    unwritable.save(&store);
    EXPECT_FALSE(store.contains("nowPlaying"));
}

TEST_F(NowPlayingSnapshotTest, deepLinks)
{
    struct Case {
        const char *link;
        bool isDeepLink;
    };
    // Scheme and host must match in exact lower case, while user, port, path, query and fragment
    // are ignored. Parsing with QUrl and looking at its result would not be enough, because it
    // lower-cases both parts and would let the rows in capitals through. "ostrel:nowplaying" has
    // no "//" and therefore no host.
    const Case cases[] = {
        {"ostrel://nowplaying", true},
        {"ostrel://nowplaying/any/path?q=1#f", true},
        {"ostrel://user@nowplaying:99", true},
        {"ostrel://NowPlaying", false},
        {"OSTREL://nowplaying", false},
        {"https://nowplaying", false},
        {"ostrel://other", false},
        {"ostrel:nowplaying", false},
        {"nowplaying", false},
        {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NowPlayingSnapshot::isDeepLink(c.link), c.isDeepLink) << c.link;
}

TEST_F(NowPlayingSnapshotTest, artworkIsReadOnlyFromAPlainFileNameInTheFolder)
{
    const QString folder = NowPlayingSnapshot::directory(paths);
    EXPECT_EQ(folder, paths.dataDir() + "/NowPlaying");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile cover(folder + "/cover.jpg");
    ASSERT_TRUE(cover.open(QIODevice::WriteOnly));
    cover.write("jpeg bytes");
    // Closing writes out buffered bytes, so that the read below sees the whole file.
    cover.close();
    // a file beside the folder that a crafted name would reach
    QFile outside(paths.dataDir() + "/secret.txt");
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write("secret");
    outside.close();

    NowPlayingSnapshot snapshot{"t", std::nullopt, false, std::nullopt, "cover.jpg"};
    EXPECT_EQ(snapshot.artworkData(paths), QByteArray("jpeg bytes"));

    // "../secret.txt" leads to a file that exists, so it is the name that must be refused and not
    // a missing file. The last name differs from the real cover by one newline, which a pattern
    // ending in $ can let through.
    const char *refused[] = {"../secret.txt", "", ".", "..", "sub/cover.jpg", "/etc/passwd", "cover.jpg\n"};
    for (const char *name : refused) {
        snapshot.artworkFileName = name;
        EXPECT_EQ(snapshot.artworkData(paths), std::nullopt) << name;
    }
    // A proper name without a file behind it gives no data, not an empty byte array.
    snapshot.artworkFileName = "missing.jpg";
    EXPECT_EQ(snapshot.artworkData(paths), std::nullopt);
    snapshot.artworkFileName.reset();
    EXPECT_EQ(snapshot.artworkData(paths), std::nullopt);
}

// clear does two independent jobs, and each has to work when the other has nothing to act on: the
// first call finds no folder, the second gets no store.
TEST_F(NowPlayingSnapshotTest, clearRemovesTheKeyAndTheFolder)
{
    NowPlayingSnapshot{"t", std::nullopt, true, std::nullopt, std::nullopt}.save(&store);
    NowPlayingSnapshot::clear(&store, paths); // no folder yet: still removes the key
    EXPECT_FALSE(store.contains("nowPlaying"));

    const QString folder = NowPlayingSnapshot::directory(paths);
    // The inner folder makes the directory non-empty, so clear has to remove it with its contents;
    // a plain rmdir would fail.
    ASSERT_TRUE(QDir().mkpath(folder + "/inner"));
    NowPlayingSnapshot{"t", std::nullopt, true, std::nullopt, std::nullopt}.save(&store);
    NowPlayingSnapshot::clear(nullptr, paths);
    EXPECT_FALSE(QDir(folder).exists());
    EXPECT_TRUE(store.contains("nowPlaying"));
}

// ---- playlist reorder ----

std::vector<PlaylistEntry> entries(const std::string &ids)
{
    // Each letter becomes one entry: 'A' gives the entry id "A" and the track id "tA". The ids
    // differ on purpose, since moves name entries and a mix-up with track ids would then find
    // nothing.
    std::vector<PlaylistEntry> out;
    for (const char c : ids) {
        PlaylistEntry entry;
        entry.id = std::string(1, c);
        entry.track.setID(ItemID::jellyfin(std::string("t") + c));
        entry.track.setTitle(entry.id);
        out.push_back(std::move(entry));
    }
    return out;
}

std::string idsOf(const std::vector<PlaylistEntry> &list)
{
    // The reverse of entries, which lets expected orders be written as plain strings such as
    // "BACD".
    std::string out;
    for (const auto &e : list)
        out += e.id;
    return out;
}

// What the server does with the moves: each takes the entry out and puts it at the index.
std::vector<PlaylistEntry> applyMoves(std::vector<PlaylistEntry> list, const std::vector<PlaylistMove> &moves)
{
    for (const PlaylistMove &move : moves) {
        const auto found =
            std::find_if(list.begin(), list.end(), [&](const PlaylistEntry &e) { return e.id == move.entry; });
        EXPECT_NE(found, list.end());
        // EXPECT_NE records the failure but goes on, and ASSERT cannot be used in a function that
        // returns a value. The break keeps end() from being dereferenced.
        if (found == list.end())
            break;
        // Copied before the erase, which invalidates the iterator.
        PlaylistEntry entry = *found;
        list.erase(found);
        EXPECT_GE(move.index, 0);
        // The index counts in the list without the moved entry, so an index equal to its size
        // means the end. In the row that drops A at 99, A is taken out of ABCD and goes to index 3
        // behind BCD.
        EXPECT_LE(move.index, static_cast<int64_t>(list.size()));
        list.insert(list.begin() + move.index, entry);
    }
    return list;
}

// The drop position is a gap in the old list: 2 in ABCD lies between B and C, so dragging A there
// gives BACD. A gap on either side of the dragged entry changes nothing, gaps outside the list are
// moved to its nearest end, and dragged positions outside the list are ignored.
TEST(PlaylistReorderTest, reorderTable)
{
    struct Case {
        const char *entries;
        std::set<int64_t> dragged;
        int64_t drop;
        const char *order;
        std::vector<PlaylistMove> moves;
    };
    // Moves may name entries that were not dragged. Dragging A and C to the end of ABCDE gives B
    // to 0, D to 1, E to 2, and the list runs through BACDE and BDACE to BDEAC.
    const Case cases[] = {
        {"ABCD", {0}, 2, "BACD", {{"A", 1}}},
        {"ABCD", {3}, 0, "DABC", {{"D", 0}}},
        {"ABCD", {1}, 1, "ABCD", {}},
        {"ABCD", {1}, 2, "ABCD", {}},
        {"ABCDE", {0, 2}, 5, "BDEAC", {{"B", 0}, {"D", 1}, {"E", 2}}},
        {"ABCD", {3}, -3, "DABC", {{"D", 0}}},
        {"ABCD", {0}, 99, "BCDA", {{"A", 3}}},
        {"ABCD", {7, -1}, 0, "ABCD", {}},
        {"ABCD", {7, 2}, 0, "CABD", {{"C", 0}}},
        {"", {0}, 0, "", {}},
        {"ABCDE", {1, 3}, 1, "ABDCE", {{"D", 2}}},
    };
    for (const Case &c : cases) {
        const PlaylistReorder reorder(entries(c.entries), c.dragged, c.drop);
        EXPECT_EQ(idsOf(reorder.order), c.order) << c.entries << " drop " << c.drop;
        EXPECT_EQ(reorder.moves, c.moves) << c.entries << " drop " << c.drop;
    }
}

TEST(PlaylistReorderTest, movesReplayedOnTheServersListGiveTheNewOrder)
{
    QRandomGenerator random(20261214); // fixed seed: the same cases every run
    for (int round = 0; round < 2000; ++round) {
        // The upper bound is exclusive, so a list has 0 to 11 entries. Their letters are distinct,
        // which lets applyMoves find an entry by its id.
        const int count = random.bounded(0, 12);
        std::string ids;
        for (int i = 0; i < count; ++i)
            ids += static_cast<char>('A' + i);
        std::set<int64_t> dragged;
        const int picks = random.bounded(0, 5);
        // Positions run from -2 to count + 1, so some fall outside the list on purpose. Repeated
        // picks collapse in the set.
        for (int i = 0; i < picks; ++i)
            dragged.insert(random.bounded(-2, count + 2));
        const int64_t drop = random.bounded(-2, count + 3);

        const auto current = entries(ids);
        const PlaylistReorder reorder(current, dragged, drop);
        // A lost or doubled entry ends the test at once, before the texts are compared.
        ASSERT_EQ(reorder.order.size(), current.size());
        EXPECT_EQ(idsOf(applyMoves(current, reorder.moves)), idsOf(reorder.order))
            << ids << " drop " << drop << " round " << round;
        // the dragged entries stand together, in their old order
        std::string movedIds;
        // The set yields positions in ascending order, so movedIds lists the dragged letters in
        // their old order. Positions outside the list are skipped before they index the string.
        for (const int64_t p : dragged)
            if (p >= 0 && p < count)
                movedIds += ids[static_cast<std::size_t>(p)];
        // With nothing validly dragged movedIds is empty, and find returns 0 for an empty text, so
        // such rounds pass this check by themselves.
        EXPECT_NE(idsOf(reorder.order).find(movedIds), std::string::npos) << ids << " round " << round;
    }
}

} // namespace
