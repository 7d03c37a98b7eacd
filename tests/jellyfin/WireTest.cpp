// Reading server answers into Wire records, server dates, and the conversions to core values.
#include "OstrelCore/values/ServerError.h"
#include "OstrelJellyfin/ServerDate.h"
#include "OstrelJellyfin/WireDecode.h"
#include "OstrelJellyfin/WireMapping.h"
#include "tests/support/Fixtures.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>

using namespace ostrel;

namespace {

bool decodesItems(const char *body)
{
    try {
        Wire::decodeItems(QByteArray(body));
        return true;
    } catch (const ServerError &error) {
        EXPECT_EQ(error.kind(), ServerError::Kind::other);
        return false;
    }
}

Wire::Item itemFrom(const char *json)
{
    const std::string body = std::string(R"({"Items":[)") + json + "]}";
    return Wire::decodeItems(QByteArray::fromStdString(body)).items.at(0);
}

double unix(const char *text)
{
    const auto date = parseServerDate(std::string_view(text));
    EXPECT_TRUE(date.has_value()) << text;
    return date ? date->unixSeconds() : 0;
}

} // namespace

TEST(WireDecode, bodiesReadOrFailAsAWhole)
{
    struct Case {
        const char *body;
        bool reads;
    } cases[] = {
        {R"({"Items":[{"Id":"a"}]})", true},
        {R"({"items":[{"id":"a"}],"totalRecordCount":1})", true},       // lower-case keys match too
        {R"({"Items":[],"TotalRecordCount":null})", true},              // optional null is absent
        {R"({"Items":[{"Id":"a","SomethingNew":{"x":[1,2]}}]})", true}, // unknown keys ignored
        {R"({"Items":[{"Id":"a","NormalizationGain":-7}]})", true},     // a double takes an integer
        {R"({"Items":[{"Id":"a","ProductionYear":2019.0}]})", true},    // integral number reads
        {R"({"Items":[{"Id":"a\"]}","Name":"x{["}]})", true},           // brackets inside strings
        {R"({"Items":[{"Id":"a\\","Name":"\\\"]}\\"}]})", true},        // escaped backslashes and quotes
        {R"({"Items":[{"Id":"a\\\"}]})", false},                        // the last quote escaped
        {R"({"StartIndex":0,"Extra":[{"a":"]"},[1,{}]],"Items":[{"Id":"a"}]})", true},
        {" \n{ \"Items\" : [ { \"Id\" : \"a\" } , {\"Id\":\"b\"} ] } \n", true},
        {R"({"Items":[{"Id":"a"},]})", false},
        {R"({"Items":[{"Id":"a"} {"Id":"b"}]})", false},
        {R"({"Items":[],"Extra":})", false},
        {R"({"Items":[],"Extra":[1,2})", false},
        {R"({"Items":[{"Id":"a"}],"TotalRecordCount":3,4})", false},
        {R"({"TotalRecordCount":3})", false}, // no item list
        {R"({"Items":null})", false},
        {R"({"Items":[{"Name":"x"}]})", false}, // item without id fails the list
        {R"({"Items":[{"Id":null}]})", false},
        {R"({"Items":[{"Id":"a"},{"Id":7}]})", false},
        {R"({"Items":[{"Id":"a","ProductionYear":2019.5}]})", false},
        {R"({"Items":[{"Id":"a","ProductionYear":"2019"}]})", false},
        {R"({"Items":[{"Id":"a","RunTimeTicks":18446744073709551615}]})", true}, // out of range: absent
        {R"({"Items":[{"Id":"a","UserData":{"IsFavorite":1}}]})", false},
        {R"({"Items":[{"Id":"a","Genres":["Rock",3]}]})", false},
        {R"({"Items":[{"Id":"a"}]} trailing)", false},
        {R"([{"Id":"a"}])", false},
        {"", false},
        {"{\"Items\":[{\"Id\":\"a\"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(decodesItems(c.body), c.reads) << c.body;
}

// A body that is not JSON fails with other wherever the fault is, also in members the reader has no
// use for: outside the item list, inside an item, inside a record it reads, and in other answers.
TEST(WireDecode, invalidJsonInSkippedMembersFailsTheBody)
{
    const char *faults[] = {
        R"({"Items":[],"Foo":tru,"TotalRecordCount":3})",
        R"({"Items":[],"Foo":nul})",
        R"({"Items":[],"Foo":falsy})",
        R"({"Items":[],"Foo":01})",
        R"({"Items":[],"Foo":1.})",
        R"({"Items":[],"Foo":-})",
        R"({"Items":[],"Foo":1e})",
        R"({"Items":[],"Foo":"bad \q escape"})",
        R"({"Items":[],"Foo":[1,tru]})",
        R"({"Foo":{"a":nul},"Items":[]})",
        R"({"Items":[{"Id":"a","Played":tru}]})",
        R"({"Items":[{"Id":"a","ImageBlurHashes":{"Primary":{"x":[nul]}}}]})",
        R"({"Items":[{"Id":"a","UserData":{"Played":fals,"PlayCount":2}}]})",
        R"({"Items":[{"Id":"a","MediaSources":[{"Path":+1}]}]})",
        R"({"Items":[{"Id":"a","Name":nul}]})",
        R"({"Items":[{"Id":"a","RunTimeTicks":01}]})",
    };
    for (const char *body : faults)
        EXPECT_FALSE(decodesItems(body)) << body;

    // The other answers walk their bodies with the same reader.
    auto fails = [](auto decode, const char *body) {
        try {
            decode(QByteArray(body));
        } catch (const ServerError &error) {
            return error.kind() == ServerError::Kind::other;
        }
        return false;
    };
    EXPECT_TRUE(fails(Wire::decodePublicInfo, R"({"Version":"10.9.11","LocalAddress":tru})"));
    EXPECT_TRUE(
        fails(Wire::decodeAuthResult, R"({"AccessToken":"t","User":{"Id":"u","Name":"n","Policy":{"x":nul}}})"));
    EXPECT_TRUE(fails(Wire::decodeLyrics, R"({"Lyrics":[{"Text":"la","Start":0,"Style":tru}]})"));
    EXPECT_TRUE(fails(Wire::decodeUserData, R"({"PlayCount":1,"Played":1.e5})"));
    EXPECT_FALSE(fails(Wire::decodePublicInfo, R"({"Version":"10.9.11","LocalAddress":[true,null,-0.5e+3,"\u00e9"]})"));
}

// A page is read in runs of neighbouring items: a page of several runs, with odd items among them (no
// name, nulls, members of kinds the reader does not know, escapes, brackets inside texts), gives every
// item in order as it reads on a page of its own, and the albums made of them are those, also when they
// take the item's texts. A fault in the
// last run still fails the page, and a second item list is read after the first.
TEST(WireDecode, aPageReadInRunsGivesEachItemAsReadAlone)
{
    const char *const odd[] = {
        R"("Id":"a","Name":"Plain","AlbumArtist":"A","ProductionYear":1999,"ImageTags":{"Primary":"t"}})",
        R"("Id":"b"})",
        R"("Id":"c","Name":null,"AlbumArtist":null,"Genres":null,"UserData":null})",
        R"("Id":"d","Name":"Kinds","Type":"SomethingNew","Extra":{"a":[1,{"b":null}],"c":"]}"},"X":[[],{}]})",
        R"("Id":"e","Name":"Esc \"q\" \\ \u00e9 [","Artists":["X","","Y"],"AlbumArtists":[{"Name":"Various Artists","Id":"v"}]})",
        R"("Id":"f","Name":"Dated","DateCreated":"2023-01-02T03:04:05.1234567Z","SortName":"","UserData":{"IsFavorite":true}})",
    };
    constexpr int count = 6000; // about 600 KB of items: several runs
    std::vector<std::string> items;
    std::string body = R"({"StartIndex":0,"Items":[)";
    for (int i = 0; i < count; ++i) {
        items.push_back(R"({"IndexNumber":)" + std::to_string(i) + "," + odd[i % std::size(odd)]);
        body += (i == 0 ? "" : i % 3 ? "," : " ,\n  ") + items.back();
    }
    body += R"(],"TotalRecordCount":6000})";
    ASSERT_GT(body.size(), 512u * 1024u);

    const Wire::Items page = Wire::decodeItems(QByteArray::fromStdString(body));
    ASSERT_EQ(page.items.size(), std::size_t(count));
    EXPECT_EQ(page.totalRecordCount, count);
    int albums = 0;
    for (int i = 0; i < count; ++i) {
        const Wire::Item alone = itemFrom(items[std::size_t(i)].c_str());
        ASSERT_EQ(page.items[std::size_t(i)], alone) << items[std::size_t(i)];
        const std::optional<Album> album = makeAlbum(page.items[std::size_t(i)]);
        EXPECT_EQ(album, makeAlbum(alone));
        EXPECT_EQ(album, makeAlbum(Wire::Item(alone))) << "an album that takes the item's texts is the same";
        albums += album ? 1 : 0;
    }
    EXPECT_EQ(albums, count / 6 * 4) << "the items without a name make no album";

    std::string faulty = body;
    faulty.replace(faulty.rfind(R"("Id":"f")"), 8, R"("Id":7)");
    EXPECT_FALSE(decodesItems(faulty.c_str()));
    EXPECT_EQ(Wire::decodeItems(QByteArray(R"({"Items":[{"Id":"a"},{"Id":"b"}],"Items":[{"Id":"c"}]})")).items.size(),
              3u);
}

// An optional number out of the range its field holds reads as absent, and the rest of the item and
// of the page is kept: one odd field never fails a page.
TEST(WireDecode, anOutOfRangeOptionalNumberReadsAsAbsent)
{
    struct Case {
        const char *member;
        std::optional<int64_t> runTimeTicks;
        std::optional<double> normalizationGain;
    } cases[] = {
        {R"("RunTimeTicks":1e300)", std::nullopt, std::nullopt},
        {R"("RunTimeTicks":-1e300)", std::nullopt, std::nullopt},
        {R"("RunTimeTicks":18446744073709551615)", std::nullopt, std::nullopt},
        {R"("RunTimeTicks":9223372036854775808)", std::nullopt, std::nullopt},
        {R"("RunTimeTicks":123456789012345678901234567890)", std::nullopt, std::nullopt},
        {R"("RunTimeTicks":9223372036854775807)", int64_t(9223372036854775807), std::nullopt},
        {R"("RunTimeTicks":-9223372036854775808)", std::numeric_limits<int64_t>::min(), std::nullopt},
        {R"("RunTimeTicks":2450000000)", int64_t(2450000000), std::nullopt},
        {R"("NormalizationGain":1e400)", std::nullopt, std::nullopt},
        {R"("NormalizationGain":-1e400)", std::nullopt, std::nullopt},
        {R"("NormalizationGain":-7.25)", std::nullopt, -7.25},
    };
    for (const Case &c : cases) {
        const std::string body = std::string(R"({"Items":[{"Id":"a","Name":"Kept",)") + c.member +
                                 R"(},{"Id":"b"}],"TotalRecordCount":18446744073709551616})";
        Wire::Items page;
        try {
            page = Wire::decodeItems(QByteArray::fromStdString(body));
        } catch (const ServerError &) {
            ADD_FAILURE() << "the page failed: " << c.member;
            continue;
        }
        ASSERT_EQ(page.items.size(), 2u) << c.member;
        EXPECT_EQ(page.items[0].name, "Kept") << c.member;
        EXPECT_EQ(page.items[0].runTimeTicks, c.runTimeTicks) << c.member;
        EXPECT_EQ(page.items[0].normalizationGain, c.normalizationGain) << c.member;
        EXPECT_FALSE(page.totalRecordCount.has_value()) << c.member;
    }
    // The same rule inside nested records and other answers.
    const Wire::Item nested = itemFrom(
        R"({"Id":"a","MediaSources":[{"Bitrate":1e300,"RunTimeTicks":5,"MediaStreams":[{"SampleRate":1e30,"BitDepth":24}]}],"UserData":{"PlayCount":18446744073709551615,"IsFavorite":true}})");
    EXPECT_FALSE(nested.mediaSources->front().bitrate.has_value());
    EXPECT_EQ(nested.mediaSources->front().runTimeTicks, 5);
    EXPECT_FALSE(nested.mediaSources->front().mediaStreams->front().sampleRate.has_value());
    EXPECT_EQ(nested.mediaSources->front().mediaStreams->front().bitDepth, 24);
    EXPECT_FALSE(nested.userData->playCount.has_value());
    EXPECT_EQ(nested.userData->isFavorite, true);
    const Wire::LyricsResponse lyrics = Wire::decodeLyrics(R"({"Lyrics":[{"Text":"la","Start":1e300}]})");
    ASSERT_EQ(lyrics.lyrics->size(), 1u);
    EXPECT_FALSE(lyrics.lyrics->front().start.has_value());
}

TEST(WireDecode, realisticTrackAnswerFillsEveryRecord)
{
    const Wire::Items page = Wire::decodeItems(test::readFixture("jellyfin/album-tracks.json"));
    ASSERT_EQ(page.items.size(), 4u);
    EXPECT_EQ(page.totalRecordCount, 4);
    const Wire::Item &intro = page.items[0];
    EXPECT_EQ(intro.id, "a1f0c3d2e5b64a7988c1d2e3f4a5b6c7");
    ASSERT_TRUE(intro.mediaSources && intro.mediaSources->size() == 1);
    const Wire::MediaSource &source = intro.mediaSources->front();
    EXPECT_EQ(source.bitrate, 975612);
    EXPECT_EQ(source.runTimeTicks, 2450000000);
    ASSERT_TRUE(source.mediaStreams && source.mediaStreams->size() == 2);
    EXPECT_EQ(source.mediaStreams->at(1).bitRate, 975612);
    EXPECT_EQ(source.mediaStreams->at(1).bitDepth, 16);
    ASSERT_TRUE(intro.userData.has_value());
    EXPECT_EQ(intro.userData->isFavorite, true);
    EXPECT_EQ(intro.userData->playCount, 12);
    EXPECT_EQ(intro.normalizationGain, -7.25);
    ASSERT_TRUE(intro.imageTags.has_value());
    EXPECT_FALSE(intro.imageTags->primary.has_value());
    // A null favourite mark reads as absent, not as false.
    ASSERT_TRUE(page.items[1].userData.has_value());
    EXPECT_FALSE(page.items[1].userData->isFavorite.has_value());
    // An item with only an id and a name leaves every other field absent.
    EXPECT_EQ(page.items[3], (Wire::Item{.id = "e5d4c3b2a1f04e9d8c7b6a5f4e3d2c1b", .name = "Hidden Track"}));
}

TEST(WireDecode, eachRecordReadsOnlyItsOwnBitRateSpelling)
{
    const Wire::Item item =
        itemFrom(R"({"Id":"a","MediaSources":[{"BitRate":1,"Bitrate":2,"MediaStreams":[{"Bitrate":3,"BitRate":4}]}]})");
    EXPECT_EQ(item.mediaSources->front().bitrate, 2);
    EXPECT_EQ(item.mediaSources->front().mediaStreams->front().bitRate, 4);
}

TEST(WireDecode, signInRecordsAreStrictAndNeverPrintTheirSecrets)
{
    const Wire::AuthResult result = Wire::decodeAuthResult(test::readFixture("jellyfin/auth-result.json"));
    EXPECT_EQ(result.accessToken, "9f8e7d6c5b4a39281706f5e4d3c2b1a0");
    EXPECT_EQ(result.user, (Wire::User{"0f1e2d3c4b5a49687766554433221100", "alice"}));
    EXPECT_THROW(Wire::decodeAuthResult(R"({"User":{"Id":"u","Name":"n"}})"), ServerError);
    EXPECT_THROW(Wire::decodeAuthResult(R"({"AccessToken":"t","User":{"Id":"u"}})"), ServerError);

    std::ostringstream printed;
    printed << result << ' ' << Wire::QuickConnect{"123456", "s3cret", true};
    EXPECT_EQ(printed.str(), "AuthResult(<redacted>) QuickConnect(<redacted>)");
}

TEST(WireDecode, writtenBodiesKeepTheirKeyOrder)
{
    EXPECT_EQ(
        Wire::encode(Wire::SessionReport{"i", "s", 50000000, "DirectPlay", true, false}),
        R"({"ItemId":"i","PlaySessionId":"s","PositionTicks":50000000,"PlayMethod":"DirectPlay","CanSeek":true,"IsPaused":false})");
    EXPECT_EQ(Wire::encode(Wire::CreatePlaylist{"Mix \"1\"", {"a", "b"}, "u", "Audio"}),
              R"({"Name":"Mix \"1\"","Ids":["a","b"],"UserId":"u","MediaType":"Audio"})");
}

TEST(ServerDate, readsUtcTextsWithFractionsAndZones)
{
    const double whole = 1717266605; // 2024-06-01T18:30:05Z
    struct Case {
        const char *text;
        double unixSeconds;
    } cases[] = {
        {"2024-06-01T18:30:05Z", whole},
        {"2024-06-01T18:30:05", whole},
        {"2024-06-01T18:30:05.5000000Z", whole + 0.5},
        {"2024-06-01T18:30:05.1234567Z", whole + 0.1234567},
        {"2024-06-01T18:30:05.", whole},
        // A zone offset is applied: the same instant written in other zones.
        {"2024-06-01T20:30:05+02:00", whole},
        {"2024-06-01T20:30:05.25+02:00", whole + 0.25},
        {"2024-06-01T13:00:05-0530", whole},
        {"2024-06-01T19:30:05+01", whole},
        {"2024-06-01T18:30:05.25Z", whole + 0.25},
        {"2000-02-29T00:00:00Z", 951782400},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(unix(c.text), c.unixSeconds, 1e-6) << c.text;
}

TEST(ServerDate, unreadableTextsGiveNoDate)
{
    for (const char *text :
         {"", ".", "...", ".5", "2024-06-01", "2024-06-01 18:30:05Z", "2024-13-01T00:00:00Z", "2023-02-29T00:00:00Z",
          "2024-06-01T24:00:00Z", "2024-06-01T18:30:05+25:00", "2024-06-01T18:30:05X", "yesterday"})
        EXPECT_FALSE(parseServerDate(std::string_view(text)).has_value()) << text;
    EXPECT_FALSE(parseServerDate(std::optional<std::string>()).has_value());
}

TEST(WireMapping, tracksFromARealisticAnswer)
{
    const Wire::Items page = Wire::decodeItems(test::readFixture("jellyfin/album-tracks.json"));
    const std::optional<Track> intro = makeTrack(page.items[0]);
    ASSERT_TRUE(intro.has_value());
    EXPECT_EQ(intro->title(), "Intro");
    EXPECT_EQ(intro->artist(), "Northern Lights, Mira Vale");
    EXPECT_EQ(intro->artistID(), ItemID::jellyfin("5c2d1e0f9a8b4c7d6e5f4a3b2c1d0e9f"));
    EXPECT_EQ(intro->primaryArtist(), "Northern Lights");
    EXPECT_EQ(intro->albumID(), ItemID::jellyfin("c3b2a1f0e9d84c7b6a5f4e3d2c1b0a9f"));
    EXPECT_EQ(intro->duration(), 245.0); // from the media source: the item has no ticks of its own
    EXPECT_EQ(intro->gainDB(), -7.25);
    EXPECT_EQ(intro->format(), AudioFormat::make("flac", "flac", 16, 44100, 975612));
    EXPECT_TRUE(intro->format()->isLossless);
    // No primary tag of its own: the album's image.
    EXPECT_EQ(intro->artwork(),
              (Artwork{ItemID::jellyfin("c3b2a1f0e9d84c7b6a5f4e3d2c1b0a9f"), "3f2e1d0c9b8a7f6e5d4c3b2a1f0e9d8c"}));
    EXPECT_EQ(intro->genres(), (std::vector<std::string>{"Electronic", "Ambient"}));
    EXPECT_EQ(intro->playCount(), 12);
    EXPECT_NEAR(intro->lastPlayed()->unixSeconds(), 1717266605.5, 1e-6);
    EXPECT_EQ(intro->isFavourite(), true);

    const std::optional<Track> polar = makeTrack(page.items[1]);
    ASSERT_TRUE(polar.has_value());
    EXPECT_FALSE(polar->duration().has_value());   // the item's own 0 ticks win over the source's
    EXPECT_EQ(polar->artist(), "Northern Lights"); // only empty artist names: the album artist
    EXPECT_FALSE(polar->artistID().has_value());
    // Streams typed Video and "audio" (lower case): no audio stream, the source's bit rate.
    EXPECT_EQ(polar->format(), AudioFormat::make(std::nullopt, "m4a", std::nullopt, std::nullopt, 256000));
    EXPECT_EQ(polar->artwork()->tag, "8a7b6c5d4e3f2a1b0c9d8e7f6a5b4c3d");
    EXPECT_FALSE(polar->genres().has_value());
    EXPECT_FALSE(polar->isFavourite().has_value());

    EXPECT_FALSE(makeTrack(page.items[2]).has_value()); // empty name

    // An item of an id and a name only: a bare track, sharing the empty block of every bare track.
    Wire::Item bareItem;
    bareItem.id = "0123456789abcdef0123456789abcdef";
    bareItem.name = "t1";
    bareItem.userData.emplace(); // user data without a mark or a count: still bare
    const std::optional<Track> bare = makeTrack(bareItem);
    ASSERT_TRUE(bare.has_value());
    EXPECT_EQ(*bare, (Track{ItemID::jellyfin(bareItem.id), "t1"}));
    EXPECT_TRUE(bare->sharesDetailsWith(Track{}));
    EXPECT_FALSE(intro->sharesDetailsWith(Track{}));
}

TEST(WireMapping, albumsArtistsAndPlaylists)
{
    const Wire::Items albums = Wire::decodeItems(test::readFixture("jellyfin/albums.json"));
    const std::optional<Album> aurora = makeAlbum(albums.items[0]);
    ASSERT_TRUE(aurora.has_value());
    EXPECT_EQ(aurora->artist, "Northern Lights"); // an album prefers its album artist
    EXPECT_EQ(aurora->artistID, ItemID::jellyfin("5c2d1e0f9a8b4c7d6e5f4a3b2c1d0e9f"));
    EXPECT_EQ(aurora->sortName, "aurora");
    EXPECT_EQ(aurora->isFavourite, false);
    EXPECT_FALSE(aurora->releaseDate.has_value()); // even with a premiere date
    const std::optional<Track> auroraAsTrack = makeTrack(albums.items[0]);
    EXPECT_EQ(auroraAsTrack->artist(), "Northern Lights, Mira Vale"); // a track prefers its artists
    const std::optional<Album> cafe = makeAlbum(albums.items[1]);
    EXPECT_EQ(cafe->artist, "Ana Sol, Rui Mar");
    EXPECT_FALSE(cafe->artistID.has_value());
    EXPECT_FALSE(cafe->artwork().has_value());
    EXPECT_NEAR(cafe->dateAdded->unixSeconds(), 1701381662, 1e-6);
    EXPECT_FALSE(makeAlbum(albums.items[2]).has_value());

    const Wire::Items artists = Wire::decodeItems(test::readFixture("jellyfin/album-artists.json"));
    const std::optional<Artist> mira = makeArtist(artists.items[0]);
    EXPECT_EQ(mira->genre, "Jazz");
    EXPECT_EQ(mira->albumCount, 3);
    EXPECT_EQ(mira->sortName, "vale, mira");
    EXPECT_EQ(mira->isFavourite, true);
    EXPECT_FALSE(makeArtist(artists.items[1])->genre.has_value());
    EXPECT_FALSE(makeArtist(artists.items[2]).has_value());

    const Wire::Items playlists = Wire::decodeItems(test::readFixture("jellyfin/playlists.json"));
    const std::optional<Playlist> trip = makePlaylist(playlists.items[0]);
    EXPECT_EQ(trip->duration, 180.0);
    EXPECT_EQ(trip->trackCount, 42);
    EXPECT_TRUE(trip->artwork.has_value());
    EXPECT_FALSE(makePlaylist(playlists.items[1])->duration.has_value());

    const Wire::Items entries = Wire::decodeItems(test::readFixture("jellyfin/playlist-entries.json"));
    EXPECT_EQ(makePlaylistEntry(entries.items[0])->id, "4f3e2d1c0b9a48879685746352413021");
    EXPECT_EQ(makePlaylistEntry(entries.items[1])->track.id(), makePlaylistEntry(entries.items[0])->track.id());
    EXPECT_FALSE(makePlaylistEntry(entries.items[2]).has_value()); // no entry id
    EXPECT_FALSE(makePlaylistEntry(entries.items[3]).has_value()); // no name
}

TEST(WireMapping, joiningNamesAndIds)
{
    EXPECT_EQ(joinedArtistNames(std::vector<std::string>{"", "A", "B"}), "A, B");
    EXPECT_FALSE(joinedArtistNames(std::vector<std::string>{""}).has_value());
    EXPECT_FALSE(joinedArtistNames(std::nullopt).has_value());
    EXPECT_EQ(joinedIDs({ItemID::jellyfin("a"), ItemID::jellyfin("b")}), "a,b");
    EXPECT_EQ(joinedIDs({}), "");
}
