// The small rules of the value types: text forms, defaults, computed flags, delivery, stations.
#include "OstrelCore/home/RadioSource.h"
#include "OstrelCore/playback/Quality.h"
#include "OstrelCore/values/Account.h"
#include "OstrelCore/values/Album.h"
#include "OstrelCore/values/AlbumFilter.h"
#include "OstrelCore/values/AlbumSort.h"
#include "OstrelCore/values/DetailSource.h"
#include "OstrelCore/values/Favourites.h"
#include "OstrelCore/values/Genre.h"
#include "OstrelCore/values/LibraryScope.h"
#include "OstrelCore/values/Lyrics.h"
#include "OstrelCore/values/MusicFolder.h"
#include "OstrelCore/values/SearchResults.h"
#include "OstrelCore/values/Track.h"
#include "OstrelCore/values/TrackPool.h"

#include "tests/core/CoreSamples.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <sstream>
#include <unordered_set>

using namespace ostrel;

using test::id;

// Fixes the small rules that other code relies on: equality and hashing, defaults, derived flags,
// delivery choices, stations, decades and account keys. The tests build their values by hand or
// from inline JSON and share no state. Larger rule sets are written as tables whose label or input
// is printed with a failure. For tracks, equality alone is not enough: sharesDetailsWith shows
// whether copies still use one block of details, so the tests see both that a copy is independent
// once changed and that nothing is copied without need.
TEST(ItemIDAndArtwork, textFormAndEquality)
{
    EXPECT_EQ(id("").description(), "jellyfin:");
    EXPECT_EQ(id("abc").description(), "jellyfin:abc");
    EXPECT_EQ(fromRawValue<ItemID::Kind>("jellyfin"), ItemID::Kind::jellyfin);
    EXPECT_EQ(fromRawValue<ItemID::Kind>("Jellyfin"), std::nullopt);

    const Artwork a{id("x"), "t1"};
    EXPECT_NE(a, (Artwork{id("x"), "t2"}));
    EXPECT_EQ(a, (Artwork{id("x"), "t1"}));
    EXPECT_EQ(std::hash<Artwork>{}(a), std::hash<Artwork>{}(Artwork{id("x"), "t1"}));
    EXPECT_EQ(decodeJson<ItemID>(R"({"rawValue":"x","kind":"jellyfin","more":[1]})"), id("x"));
}

// An album keeps its cover as a tag, with the item only when the image is another item's: what it
// gives back, compares and writes is the cover it was given, whichever item it belongs to.
TEST(MediaRecords, albumCoversOfItsOwnAndOfAnotherItem)
{
    // One album passes through the whole table, so a cover has to replace everything the previous
    // one left. The item t9 kept from the second row would show up as a wrong cover in the third.
    Album album;
    album.id = id("a1");
    album.title = "Low Tide";
    EXPECT_EQ(album.artwork(), std::nullopt);

    struct Case {
        const char *what;
        std::optional<Artwork> cover;
    };
    // The third row shows that an empty item id is a value of its own. It must not be taken as a
    // sign for the album's own image, or the cover would come back with the item a1.
    const std::vector<Case> cases{{"its own image", Artwork{id("a1"), "t1"}},
                                  {"a track's image", Artwork{id("t9"), "t2"}},
                                  {"an image of an empty id", Artwork{id(""), "t3"}},
                                  {"no image", std::nullopt}};
    for (const Case &c : cases) {
        album.setArtwork(c.cover);
        EXPECT_EQ(album.artwork(), c.cover) << c.what;
        EXPECT_EQ(album.artworkTag(), c.cover ? std::optional(c.cover->tag) : std::nullopt) << c.what;
        const Album copy = album;
        EXPECT_EQ(copy, album) << c.what;
        EXPECT_EQ(decodeJson<Album>(encodeJson(album)), album) << c.what;
        EXPECT_EQ(std::hash<Album>{}(copy), std::hash<Album>{}(album)) << c.what;
        const Json form = toJson(album);
        EXPECT_EQ(form.contains("artwork"), c.cover.has_value()) << c.what;
        // at() throws on a missing member, so the written cover is looked up only when there was
        // one to write.
        if (c.cover)
            EXPECT_EQ(form.at("artwork"), toJson(*c.cover)) << c.what;
    }

    // The loop's last row removed the cover, so both copies start without one. They then get the
    // same tag and differ only in the item it belongs to.
    Album own = album, other = album;
    own.setArtwork(Artwork{id("a1"), "t"});
    other.setArtwork(Artwork{id("t9"), "t"});
    EXPECT_NE(own, other);
    // Going back from another item's image to the album's own must leave no trace of t9, or the
    // two albums would still differ.
    other.setArtwork(Artwork{id("a1"), "t"});
    EXPECT_EQ(own, other);
    Album bare = album;
    bare.setArtwork(std::nullopt);
    EXPECT_NE(own, bare);
}

// The default applies when the members are left out: the genre then has itself as its single
// member. A list given as empty stays empty, both in make and on reading, so the two cases remain
// distinguishable.
TEST(MediaRecords, genreMembersDefaultToItself)
{
    const Genre implicitMembers = Genre::make(id("g"), "Rock");
    EXPECT_EQ(implicitMembers.members, std::vector<ItemID>{id("g")});
    const Genre noMembers = Genre::make(id("g"), "Rock", std::nullopt, std::vector<ItemID>{});
    EXPECT_TRUE(noMembers.members.empty());
    EXPECT_NE(implicitMembers, noMembers);
    EXPECT_TRUE(
        decodeJson<Genre>(R"({"id":{"kind":"jellyfin","rawValue":"g"},"name":"R","members":[]})").members.empty());
}

// Equality covers the fields and not just the id, so a new play count makes a track unequal to its
// older copy. Code that wants the same track regardless of such changes has to compare id().
TEST(MediaRecords, tracksDifferingInPlayCountAreUnequalWithEqualIDs)
{
    Track a{id("t"), "T"};
    a.setPlayCount(1);
    Track b = a;
    b.setPlayCount(2);
    EXPECT_NE(a, b);
    EXPECT_EQ(a.id(), b.id());
    EXPECT_EQ(a.withFavourite(true).isFavourite(), true);

    Album album{id("a"), "A"};
    Album favourite = album;
    favourite.isFavourite = true;
    EXPECT_NE(album, favourite);
}

// A track's fields past its id and title live in a block shared between copies: a change to one
// copy must leave every other as it was, whichever field it is.
TEST(TrackStorage, changingACopyLeavesTheOriginalAsItWas)
{
    // The optional fields are filled first so that clearing or replacing one in the table below is
    // a real change. A field left absent here would make a clearing step do nothing, and the check
    // that the copy differs would fail.
    Track full{id("0123456789abcdef0123456789abcdef"), "Full"};
    full.setAlbumID(id("al"));
    full.setAlbumTitle("Album");
    full.setArtist("A & B");
    full.setArtistID(id("ar"));
    full.setDiscNumber(1);
    full.setIndexNumber(2);
    full.setDuration(200.5);
    full.setGainDB(-7.25);
    full.setFormat(AudioFormat::make("flac", "flac"));
    full.setArtwork(Artwork{id("al"), "tag"});
    full.setLastPlayed(Date{1000.0});
    full.setPlayCount(3);
    full.setYear(1999);
    full.setGenres(std::vector<std::string>{"Rock"});
    full.setPrimaryArtist("A");
    full.setIsFavourite(false);

    // Each step must alter the value set above, since the loop expects the copy to differ
    // afterwards. A new track field needs a setter call above and a row here, otherwise an
    // unwanted write to the shared block could go unnoticed.
    const std::vector<std::pair<const char *, std::function<void(Track &)>>> changes{
        {"id", [](Track &t) { t.setID(id("other")); }},
        {"title", [](Track &t) { t.setTitle("A title longer than fits in place"); }},
        {"albumID", [](Track &t) { t.setAlbumID(std::nullopt); }},
        {"albumTitle", [](Track &t) { t.setAlbumTitle("Other"); }},
        {"artist", [](Track &t) { t.setArtist(std::nullopt); }},
        {"artistID", [](Track &t) { t.setArtistID(id("ar2")); }},
        {"discNumber", [](Track &t) { t.setDiscNumber(2); }},
        {"indexNumber", [](Track &t) { t.setIndexNumber(std::nullopt); }},
        {"duration", [](Track &t) { t.setDuration(1.0); }},
        {"gainDB", [](Track &t) { t.setGainDB(0.0); }},
        {"format", [](Track &t) { t.setFormat(AudioFormat::make("mp3", "mp3")); }},
        {"artwork", [](Track &t) { t.setArtwork(std::nullopt); }},
        {"lastPlayed", [](Track &t) { t.setLastPlayed(Date{2000.0}); }},
        {"playCount", [](Track &t) { t.setPlayCount(4); }},
        {"year", [](Track &t) { t.setYear(2000); }},
        {"genres",
         [](Track &t) {
             t.setGenres(std::vector<std::string>{"Rock", "Pop"});
         }},
        {"primaryArtist", [](Track &t) { t.setPrimaryArtist("B"); }},
        {"isFavourite", [](Track &t) { t.setIsFavourite(true); }},
        {"favourite mark by copy", [](Track &t) { t = t.withFavourite(std::nullopt); }},
        {"every field at once",
         [](Track &t) {
             // The details are taken out as a value, edited and handed back in one call, so this
             // row covers replacing the block as a whole.
             Track::Details details = t.details();
             details.year = 2001;
             details.genres.reset();
             t.setDetails(std::move(details));
         }},
    };
    // The original is remembered as text and not as another Track. Such a copy would share the
    // block and change along with it, hiding the very error this test looks for.
    const std::string stored = encodeJson(full);
    for (const auto &[field, change] : changes) {
        SCOPED_TRACE(field);
        Track copy = full;
        // Checked before the change, because a track that copied its details at once would pass
        // the other checks without any sharing taking place.
        EXPECT_TRUE(copy.sharesDetailsWith(full));
        change(copy);
        EXPECT_NE(copy, full);
        EXPECT_EQ(encodeJson(full), stored);
        // The changed copy also has to survive storage, and its decoded twin must hash alike even
        // though it was built in a different way.
        Track back = decodeJson<Track>(encodeJson(copy));
        EXPECT_EQ(back, copy);
        EXPECT_EQ(hashOf(back), hashOf(copy));
    }

    // Setting a field to the value it has copies nothing.
    Track same = full;
    same.setPlayCount(3);
    same.setArtist("A & B");
    EXPECT_TRUE(same.sharesDetailsWith(full));
}

TEST(TrackStorage, bareTracksShareOneEmptyBlock)
{
    const Track bare{id("0123456789abcdef0123456789abcdef"), "t1"};
    // The id and title are kept outside the shared block, so this track shares it with a
    // default-built one although their titles differ.
    EXPECT_TRUE(bare.sharesDetailsWith(Track{}));
    // Decoding has to end at the same empty block too, instead of giving each plain track one of
    // its own.
    EXPECT_TRUE(decodeJson<Track>(encodeJson(bare)).sharesDetailsWith(Track{}));
    Track cleared = bare;
    // The first field set gives this copy its own block. Writing into the shared empty one would
    // give a play count to every bare track, which the check on `bare` below would catch.
    cleared.setPlayCount(1);
    EXPECT_FALSE(cleared.sharesDetailsWith(bare));
    EXPECT_FALSE(bare.playCount());
    // From here on only `moved` is used, since a moved-from object no longer has a value to rely
    // on.
    Track moved = std::move(cleared);
    EXPECT_EQ(moved.playCount(), 1);
    EXPECT_EQ(moved.title(), "t1");
    // Replacing every field with none shares the empty block again; the same fields copy nothing.
    Track emptied = moved;
    emptied.setDetails(moved.details());
    EXPECT_TRUE(emptied.sharesDetailsWith(moved));
    emptied.setDetails({});
    EXPECT_TRUE(emptied.sharesDetailsWith(Track{}));
    EXPECT_EQ(emptied, bare);
    // `emptied` shared this block until its details were replaced, so clearing it must not reach
    // the track it was copied from.
    EXPECT_EQ(moved.playCount(), 1);
}

// The id and title are packed in place when they can be; every other one is spelled out. Each
// reads back exactly, compares and hashes by its text, and keeps its stored form.
TEST(TrackStorage, idsAndTitlesReadBackExactlyAcrossTheirPackings)
{
    // Around the 32-digit lower-case hex id stand near misses: capitals, one digit short, one
    // digit too many, and a g in last place. The capitals have to come back as capitals, and the
    // id made of zeros must not be confused with the empty one.
    const std::vector<std::string> ids{"",
                                       "0123456789abcdef0123456789abcdef",
                                       "0123456789ABCDEF0123456789abcdef",
                                       "0123456789abcdef0123456789abcde",
                                       "0123456789abcdef0123456789abcdefa",
                                       "0123456789abcdef0123456789abcdeg",
                                       "t-1",
                                       "00000000000000000000000000000000"};
    // The lengths lie close together: 14 bytes, 15 bytes, and 12 characters that take 15 bytes in
    // UTF-8. The last title is built with an explicit length because a plain C string would end
    // after "nul"; the 11 bytes include the literal's closing NUL as well.
    const std::vector<std::string> titles{
        "", "t", "fourteen bytes", "fifteen  bytes!", "Élan vital ✓", std::string("nul\0inside", 11)};
    // Collects the tracks to show that no two combinations are taken for the same one. Eight ids
    // and six titles must give 48 entries.
    std::unordered_set<Track> seen;
    for (const std::string &raw : ids) {
        for (const std::string &title : titles) {
            SCOPED_TRACE(raw + " / " + title);
            const Track track{id(raw), title};
            EXPECT_EQ(track.id(), id(raw));
            EXPECT_EQ(track.title(), title);
            const Json stored = toJson(track);
            EXPECT_EQ(stored["id"]["rawValue"], raw);
            EXPECT_EQ(stored["title"], title);
            EXPECT_EQ(decodeJson<Track>(encodeJson(track)), track);

            Track renamed = track;
            // The added characters cross the limits between forms: a 14-byte title grows to 15,
            // the 31-digit id becomes 32 hex digits and the 32-digit one becomes too long.
            // Changing the id after the title also checks that neither disturbs the other.
            renamed.setTitle(title + "x");
            renamed.setID(id(raw + "0"));
            EXPECT_EQ(renamed.id(), id(raw + "0"));
            EXPECT_EQ(renamed.title(), title + "x");
            EXPECT_NE(renamed, track);
            EXPECT_TRUE(seen.insert(track).second);
        }
    }
    EXPECT_EQ(seen.size(), ids.size() * titles.size());
    // A track built afresh must be found in the set, so its hash has to depend on the text alone.
    EXPECT_EQ(seen.count(Track{id("0123456789abcdef0123456789abcdef"), "t"}), 1u);
}

// Lyrics without lines count as not synced, although "every line has a start" would hold trivially
// for them. A start of 0.0 is a start, and a single line without one makes the whole text
// unsynced.
TEST(MediaRecords, lyricsAreSyncedOnlyWhenEveryLineHasAStart)
{
    EXPECT_FALSE(Lyrics{}.isSynced());
    EXPECT_TRUE((Lyrics{{{"a", 0.0}, {"b", 2.5}}}.isSynced()));
    EXPECT_FALSE((Lyrics{{{"a", 0.0}, {"b", std::nullopt}, {"c", 3.0}}}.isSynced()));
    EXPECT_NE((Lyrics::Line{"a", 0.0}), (Lyrics::Line{"a", std::nullopt}));
}

TEST(MediaRecords, seedsOfDifferentKindsDiffer)
{
    EXPECT_NE(MixSeed::album(id("x")), MixSeed::artist(id("x")));
    EXPECT_EQ(MixSeed::make(MixSeed::Kind::playlist, id("x")), MixSeed::playlist(id("x")));
    EXPECT_EQ(MixSeed::genre(id("x")).itemID(), id("x"));
    EXPECT_EQ(caseName(MixSeed::track(id("x"))), "track");
    // The third seed repeats the first and is dropped. The album and artist seeds share an id but
    // stay apart, so the kind has to take part in equality.
    std::unordered_set<MixSeed> seeds{MixSeed::album(id("x")), MixSeed::artist(id("x")), MixSeed::album(id("x"))};
    EXPECT_EQ(seeds.size(), 2u);
}

// make lower-cases codec and container and derives the lossless flag from the codec when none is
// given. A given flag wins, even against the codec: flac with false is lossy, aac with true is
// lossless. Being native is a separate question, as ape is lossless but not native and mp3 is the
// reverse.
TEST(AudioFormatRules, normalisingInitialiserAndCodecTables)
{
    struct Case {
        const char *codec;
        std::optional<bool> flag;
        const char *storedCodec;
        bool lossless;
        bool native;
    };
    const std::vector<Case> cases{
        {"FLAC", std::nullopt, "flac", true, true},          {"PCM_S24LE", std::nullopt, "pcm_s24le", true, true},
        {"DSD_LSBF", std::nullopt, "dsd_lsbf", true, false}, {"mp3", std::nullopt, "mp3", false, true},
        {"opus", std::nullopt, "opus", false, false},        {"flac", false, "flac", false, true},
        {"aiff", std::nullopt, "aiff", true, true},          {"aifc", std::nullopt, "aifc", false, false},
        {"ape", std::nullopt, "ape", true, false},           {"aac", true, "aac", true, true},
    };
    for (const auto &c : cases) {
        const auto format = AudioFormat::make(std::string(c.codec), std::string("Flac"), 24, 44100, 900000, c.flag);
        EXPECT_EQ(format.codec, c.storedCodec) << c.codec;
        EXPECT_EQ(format.container, "flac") << c.codec;
        EXPECT_EQ(format.bitDepth, 24);
        EXPECT_EQ(format.isLossless, c.lossless) << c.codec;
        EXPECT_EQ(format.isNative(), c.native) << c.codec;
    }
    // Without a codec nothing can be derived, so the format counts as neither lossless nor native.
    const auto none = AudioFormat::make(std::nullopt);
    EXPECT_FALSE(none.isLossless);
    EXPECT_FALSE(none.isNative());
    EXPECT_FALSE(none.container);

    // Reading takes values as written: capitals are not native, the flag is not derived.
    const auto read = decodeJson<AudioFormat>(R"({"codec":"FLAC","isLossless":false})");
    EXPECT_EQ(read.codec, "FLAC");
    EXPECT_FALSE(read.isNative());
    EXPECT_FALSE(read.isLossless);
    // Both sides have the flag set to false and no container, so the spelling of the codec alone
    // makes them unequal.
    EXPECT_NE(read,
              AudioFormat::make(std::string("flac"), std::nullopt, std::nullopt, std::nullopt, std::nullopt, false));
}

// A native lossy file is delivered as stored at every quality and on both devices. A native
// lossless one is delivered as stored only for original on the phone; on the watch original
// becomes 256 kbps. Files in other codecs, or without a known codec, are converted even when
// original is asked for.
TEST(QualityRules, deliveryTable)
{
    // The flag is passed explicitly so that a row can contradict the codec, as "flac marked lossy"
    // does. make would otherwise derive it.
    const auto format = [](const char *codec, bool lossless) {
        return std::optional(
            AudioFormat::make(std::string(codec), std::nullopt, std::nullopt, std::nullopt, std::nullopt, lossless));
    };
    const auto stored = Delivery::asStored();
    const auto aac = Delivery::aac;
    struct Case {
        const char *what;
        std::optional<AudioFormat> format;
        PlaybackDevice device;
        std::array<Delivery, 4> expected; // original, high, medium, low
    };
    const std::vector<Case> cases{
        {"native lossless on phone",
         format("flac", true),
         PlaybackDevice::phone,
         {stored, aac(256), aac(192), aac(128)}},
        {"native lossless on watch",
         format("flac", true),
         PlaybackDevice::watch,
         {aac(256), aac(256), aac(192), aac(128)}},
        {"native lossy", format("mp3", false), PlaybackDevice::phone, {stored, stored, stored, stored}},
        {"native lossy on watch", format("aac", false), PlaybackDevice::watch, {stored, stored, stored, stored}},
        {"flac marked lossy", format("flac", false), PlaybackDevice::phone, {stored, stored, stored, stored}},
        {"other codec", format("opus", false), PlaybackDevice::phone, {aac(256), aac(256), aac(192), aac(128)}},
        {"other lossless codec", format("ape", true), PlaybackDevice::phone, {aac(256), aac(256), aac(192), aac(128)}},
        {"no format", std::nullopt, PlaybackDevice::phone, {aac(256), aac(256), aac(192), aac(128)}},
        {"format without codec", AudioFormat{}, PlaybackDevice::phone, {aac(256), aac(256), aac(192), aac(128)}},
    };
    for (const auto &c : cases) {
        // The expected columns are matched to qualities by index, so they depend on the order of
        // allCases, which the last check of this test fixes. Reordering the enumeration would
        // shift the columns.
        const auto qualities = allCases<Quality>();
        for (std::size_t i = 0; i < qualities.size(); ++i)
            EXPECT_EQ(delivery(qualities[i], c.device, c.format), c.expected[i])
                << c.what << " at " << rawValue(qualities[i]);
    }
    EXPECT_EQ(nativeLosslessDelivery(Quality::original), stored);
    EXPECT_EQ(nativeLosslessDelivery(Quality::low), aac(128));
    EXPECT_EQ(aac(128).kbps(), 128);
    // Audio delivered as stored has no target bit rate, so kbps() gives no value instead of a
    // zero.
    EXPECT_EQ(stored.kbps(), std::nullopt);
    EXPECT_EQ(fromRawValue<Quality>("High"), std::nullopt);
    EXPECT_EQ(allCases<Quality>(), (std::array{Quality::original, Quality::high, Quality::medium, Quality::low}));
}

TEST(LibraryValues, computedFlagsAndChoices)
{
    FolderContents contents;
    EXPECT_TRUE(contents.isEmpty());
    contents.folders.push_back(MusicFolder{id("f"), "F"});
    EXPECT_FALSE(contents.isEmpty());
    // Two members are written, id and name; fields without a value are left out.
    EXPECT_EQ(toJson(MusicFolder{id("f"), "F"}).size(), 2u);

    Favourites favourites;
    EXPECT_EQ(favourites.count(), 0);
    // resize fills the lists with copies, so the ids repeat. The count adds up list lengths
    // without looking for duplicates: 2 artists and 5 tracks give 7.
    favourites.artists.resize(2, Artist{id("a"), "A"});
    favourites.tracks.resize(5, Track{id("t"), "T"});
    EXPECT_EQ(favourites.count(), 7);

    SearchResults results;
    EXPECT_TRUE(results.isEmpty());
    results.playlists.push_back(Playlist{id("p"), "P"});
    EXPECT_FALSE(results.isEmpty());

    EXPECT_EQ(fromRawValue<AlbumSort>("dateAdded"), AlbumSort::dateAdded);
    EXPECT_EQ(fromRawValue<AlbumSort>("DateAdded"), std::nullopt);
    EXPECT_EQ(fromRawValue<AlbumSort>(""), std::nullopt);
    EXPECT_EQ(allCases<AlbumSort>().size(), 4u);

    // The order of the ids is part of the value, so the same two genres in reverse make a
    // different scope.
    EXPECT_NE(LibraryScope::genre({id("a"), id("b")}), LibraryScope::genre({id("b"), id("a")}));
    EXPECT_NE(LibraryPlayOrder::sorted(AlbumSort::name), LibraryPlayOrder::sorted(AlbumSort::year));
    EXPECT_NE(AlbumFilter::compilations(), AlbumFilter::soundtracks());
    EXPECT_NE(TrackPool::decade(Decade{1990}), TrackPool::decade(Decade{2000}));

    // The second argument matters only when the first is true, where it decides between the full
    // and the held store. With a false first argument the answer is the server either way.
    EXPECT_EQ(chooseDetailSource(true, true), DetailSource::storeFull);
    EXPECT_EQ(chooseDetailSource(true, false), DetailSource::storeHeld);
    EXPECT_EQ(chooseDetailSource(false, true), DetailSource::server);
    EXPECT_EQ(chooseDetailSource(false, false), DetailSource::server);
}

TEST(Stations, deepCutsAndAvailability)
{
    Track track{id("t"), "T"};
    // A track with no play count passes as a deep cut, as does one played once. Two plays are the
    // first number to fail.
    EXPECT_TRUE(isDeepCut(track));
    track.setPlayCount(1);
    EXPECT_TRUE(isDeepCut(track));
    EXPECT_TRUE(stationAdmits(Station::deepCuts, track));
    track.setPlayCount(2);
    EXPECT_FALSE(isDeepCut(track));
    EXPECT_FALSE(stationAdmits(Station::deepCuts, track));
    EXPECT_TRUE(stationAdmits(Station::library, track));

    // The favourites station appears only when the argument is true, and it comes last so the
    // other two keep their places.
    EXPECT_EQ(availableStations(false), (std::vector{Station::library, Station::deepCuts}));
    EXPECT_EQ(availableStations(true), (std::vector{Station::library, Station::deepCuts, Station::favourites}));
    EXPECT_EQ(stationTitle(Station::library), "Library radio");
    EXPECT_EQ(stationTitle(Station::deepCuts), "Deep cuts");
    EXPECT_EQ(stationTitle(Station::favourites), "Favourites");
}

// A year belongs to the decade found by rounding down to a multiple of ten: 1999 goes to 1990,
// while 2000 starts a new one. Zero and negative years give no decade.
TEST(Decades, yearsAndTitles)
{
    EXPECT_EQ(Decade::forYear(1999), Decade{1990});
    EXPECT_EQ(Decade::forYear(2000), Decade{2000});
    EXPECT_EQ(Decade::forYear(0), std::nullopt);
    EXPECT_EQ(Decade::forYear(-5), std::nullopt);

    const Decade nineties{1990};
    EXPECT_TRUE(nineties.contains(1990));
    EXPECT_TRUE(nineties.contains(1999));
    EXPECT_FALSE(nineties.contains(1989));
    EXPECT_FALSE(nineties.contains(2000));
    Track track{id("t"), "T"};
    // A track without a year belongs to no decade, so contains must check for presence before
    // comparing.
    EXPECT_FALSE(nineties.contains(track));
    track.setYear(1995);
    EXPECT_TRUE(nineties.contains(track));
    EXPECT_EQ(nineties.title(), "1990s");
    // `last` is inclusive: 1990 plus 9.
    EXPECT_EQ(nineties.years().last, 1999);

    // Each decade is listed once, newest first. 2003 and 2008 give 2000, 1994 and 1991 give 1990,
    // and the 0 is dropped.
    EXPECT_EQ(Decade::fromYears({1994, 2003, 1991, 0, 2008}), (std::vector{Decade{2000}, Decade{1990}}));

    // Extreme starts read from JSON stay defined.
    constexpr int64_t largest = std::numeric_limits<int64_t>::max();
    // Adding 9 to this start would overflow, which is undefined for signed integers. The last year
    // therefore stops at the largest value, and that year still counts as inside.
    const Decade last{largest - 3};
    EXPECT_EQ(last.years().last, largest);
    EXPECT_TRUE(last.contains(largest));
    // Testing by the distance between year and start would overflow here too, so contains has to
    // compare against the limits.
    EXPECT_FALSE((Decade{std::numeric_limits<int64_t>::min()}).contains(largest));
    EXPECT_LT(Decade{1990}, Decade{2000});
}

// The key joins server URL, '#' and user id. The URL is used as given, so one trailing slash
// yields a different key, and anything filed under the old key is not found again.
TEST(AccountRules, keyAndRedactedDescription)
{
    Account account{QUrl(QStringLiteral("https://music.example/")), std::nullopt, "u1", "ana", "s3cr3t"};
    EXPECT_EQ(account.key(), "https://music.example/#u1");
    Account noSlash = account;
    noSlash.serverURL = QUrl(QStringLiteral("https://music.example"));
    EXPECT_NE(noSlash.key(), account.key());

    Account newToken = account;
    // A new token makes the account unequal but leaves the key alone, so data filed under the key
    // still belongs to the same user after the token changes.
    newToken.token = "other";
    EXPECT_NE(newToken, account);
    EXPECT_EQ(newToken.key(), account.key());

    EXPECT_EQ(
        account.description(),
        "Account(serverURL: https://music.example/, serverName: nil, userID: u1, userName: ana, token: <redacted>)");
    std::ostringstream printed;
    // Printing through a stream is a route of its own, apart from description(), and has to hide
    // the token as well.
    printed << account;
    EXPECT_EQ(printed.str().find("s3cr3t"), std::string::npos);
    const auto reflection = account.reflection();
    // Guards the index below: the token is expected as the fifth and last pair.
    ASSERT_EQ(reflection.size(), 5u);
    EXPECT_EQ(reflection[4], (std::pair<std::string, std::string>{"token", "<redacted>"}));
    // The token must not slip out through another field either, so each value is searched for it.
    for (const auto &[label, value] : reflection)
        EXPECT_EQ(value.find("s3cr3t"), std::string::npos) << label;
}
