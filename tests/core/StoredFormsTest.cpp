// Every stored or sent form: the golden files decode and re-encode to the same JSON, and the
// invalid inputs that matter fail.
#include "OstrelCore/downloads/DownloadCollection.h"
#include "OstrelCore/downloads/StorageLimit.h"
#include "OstrelCore/home/RadioSource.h"
#include "OstrelCore/playback/CacheKey.h"
#include "OstrelCore/playback/PlayOutbox.h"
#include "OstrelCore/values/Account.h"
#include "OstrelCore/values/AlbumSort.h"
#include "OstrelCore/values/Genre.h"
#include "OstrelCore/values/Lyrics.h"
#include "OstrelCore/values/MusicFolder.h"
#include "OstrelCore/values/PlaylistContents.h"
#include "OstrelCore/values/PlaylistStart.h"

#include "tests/core/CoreSamples.h"
#include "tests/core/JsonRoundTrip.h"

#include <gtest/gtest.h>

#include <functional>
#include <unordered_set>

using namespace ostrel;

using test::id;
using test::roundTrip;

// Checks how values turn into JSON and back, and which inputs are refused. Golden files go through
// roundTrip, which hands back the decoded value for closer checks, while short inline texts go
// straight to decodeJson, encodeJson and toJson. A refusal is expected as a JsonError, whether it
// happens on reading or on writing. The tests build their own values and share no state, so their
// order does not matter. A change to a field name, a raw text or an optional field's handling
// shows up here first as a mismatch with data already stored.
TEST(StoredForms, goldenFilesRoundTrip)
{
    const auto track = roundTrip<Track>("track-full.json");
    // The fraction has to survive decoding: a date cut to a whole number would compare unequal.
    EXPECT_EQ(track.lastPlayed(), Date{789123456.789});
    EXPECT_EQ(track.format()->sampleRate, 96000);
    // This genre holds a letter outside ASCII, so it also checks that the text comes through byte
    // for byte.
    EXPECT_EQ(track.genres()->at(1), "Électronique");

    const auto minimal = roundTrip<Track>("track-minimal.json");
    // Equality with a track built from an id and a title alone shows that missing fields stay
    // absent instead of turning into zeros or empty texts.
    EXPECT_EQ(minimal, (Track{id("t1"), "Untitled"}));

    // Both album files carry the tag e3f1, so the item id alone tells the two covers apart. It has
    // to be read from the JSON along with the tag.
    EXPECT_EQ(roundTrip<Album>("album.json").artwork(), (Artwork{id("a1b2c3"), "e3f1"}));
    EXPECT_EQ(roundTrip<Album>("album-track-cover.json").artwork(), (Artwork{id("t-9"), "e3f1"}));
    roundTrip<Artist>("artist.json");
    EXPECT_EQ(roundTrip<Genre>("genre.json").members.size(), 2u);

    const auto contents = roundTrip<PlaylistContents>("playlist-contents.json");
    // ASSERT stops the test here if the list is short, before entries[1] would read past its end.
    ASSERT_EQ(contents.entries.size(), 2u);
    EXPECT_NE(contents.entries[0], contents.entries[1]); // same track, different positions

    const auto lyrics = roundTrip<Lyrics>("lyrics.json");
    // A start of 0.0 is a real time and has to stay distinct from the third line's missing start.
    // EXPECT_FALSE on an optional tests presence, so a stored zero would fail that check.
    EXPECT_EQ(lyrics.lines[0].start, 0.0);
    EXPECT_FALSE(lyrics.lines[2].start);

    EXPECT_EQ(roundTrip<MixSeed>("mix-seed.json"), MixSeed::playlist(id("pl-1")));
    roundTrip<MusicFolder>("music-folder.json");
    // The key is the server URL with its port and path, then '#', then the user id, here 4c2f9e.
    EXPECT_EQ(roundTrip<Account>("account.json").key(), "https://music.example.net:8920/jellyfin#4c2f9e");
    // The id is put together from the collection's kind and the text form of its item: "album",
    // then "jellyfin:a1".
    EXPECT_EQ(roundTrip<DownloadCollection>("download-collection.json").id(), "album:jellyfin:a1");
    EXPECT_EQ(roundTrip<CacheKey>("cache-key.json"), (CacheKey{id("t1"), Quality::medium}));

    const auto outbox = roundTrip<PlayOutbox>("play-outbox.json");
    // Both sides are QUuid values, so the letter case of the id in the file makes no difference to
    // this comparison.
    EXPECT_EQ(outbox.pending[0].id, QUuid::fromString(QStringLiteral("9b2e8f5c-0d3a-4c71-8e6b-2f4a5d9c1e07")));
    // A negative, fractional date is valid input, so dates must not be read as unsigned or whole
    // numbers.
    EXPECT_EQ(outbox.pending[1].playedAt, Date{-12.5});

    const auto sources = roundTrip<std::vector<RadioSource>>("radio-sources.json");
    // Comparing vectors also checks order: the seed, the station and the decade must come back in
    // the sequence in which the file lists them.
    EXPECT_EQ(sources, (std::vector{RadioSource::seed(MixSeed::artist(id("ar-77"))),
                                    RadioSource::station(Station::deepCuts), RadioSource::decade(Decade{1990})}));

    EXPECT_EQ(roundTrip<PlaylistStart>("playlist-start.json").date, Date{789000000.5});
    // isLossless is required on reading, as a row in invalidInputsFail shows, so even this
    // smallest form has to carry it. The result equals a default-built AudioFormat.
    EXPECT_EQ(roundTrip<AudioFormat>("audio-format-minimal.json"), AudioFormat{});
}

// An enumeration is written as a JSON string holding its raw text. Changing one of these texts
// would make values that are already stored unreadable.
TEST(StoredForms, enumerationsAreTheirRawTexts)
{
    EXPECT_EQ(encodeJson(Quality::high), R"("high")");
    EXPECT_EQ(decodeJson<Quality>(R"("low")"), Quality::low);
    EXPECT_EQ(encodeJson(AlbumSort::dateAdded), R"("dateAdded")");
    // The raw text need not match the enumerator's name: gb128 is written as "128". It is a string
    // and not a number, which is why the bare 8 further down is refused.
    EXPECT_EQ(encodeJson(StorageLimit::gb128), R"("128")");
    EXPECT_EQ(encodeJson(CollectionKind::playlist), R"("playlist")");
    EXPECT_EQ(encodeJson(Station::deepCuts), R"("deepCuts")");
    // Matching is exact. Another letter case, an empty string, a number and null are all errors,
    // and none of them falls back to a default quality.
    for (const char *bad : {R"("High")", R"("")", R"(1)", R"(null)"})
        EXPECT_THROW(decodeJson<Quality>(bad), JsonError) << bad;
    EXPECT_THROW(decodeJson<AlbumSort>(R"("DateAdded")"), JsonError);
    EXPECT_THROW(decodeJson<StorageLimit>(R"(8)"), JsonError);
}

// A table of broken inputs, each expected to end in a JsonError. A new required field or stricter
// type check belongs here as one more row.
TEST(StoredForms, invalidInputsFail)
{
    // A valid item id and a valid track are spliced into the rows, so that a row fails for the
    // defect it names and not because of some other broken part.
    const std::string itemID = R"({"kind":"jellyfin","rawValue":"x"})";
    const std::string track = R"({"id":)" + itemID + R"(,"title":"t"})";
    struct Case {
        const char *what;
        // The decoding is wrapped in a function and run later inside EXPECT_THROW. Decoding while
        // the table is built would let the first exception end the test.
        std::function<void()> decode;
    };
    // The target type travels in an empty std::type_identity object, because a generic lambda has
    // no convenient way to take a template argument at the call; decltype reads it back. The text
    // is captured by value since the returned function outlives this call's parameter.
    const auto decoding = [](auto tag, std::string json) {
        return [json] { decodeJson<typename decltype(tag)::type>(json); };
    };
    using T = std::type_identity<Track>;
    // Values of the wrong JSON type are not converted: 1 is no flag, "1999" is no year and 1.5 is
    // no count. One bad element also spoils its container. In the playlist row the first entry is
    // complete and the second entry's track has no title, and the whole decoding must fail instead
    // of dropping that entry.
    const std::vector<Case> cases{
        {"ItemID without rawValue", decoding(std::type_identity<ItemID>{}, R"({"kind":"jellyfin"})")},
        {"ItemID with kind Jellyfin", decoding(std::type_identity<ItemID>{}, R"({"kind":"Jellyfin","rawValue":"x"})")},
        {"ItemID with a numeric raw value",
         decoding(std::type_identity<ItemID>{}, R"({"kind":"jellyfin","rawValue":5})")},
        {"Artwork without tag", decoding(std::type_identity<Artwork>{}, R"({"item":)" + itemID + "}")},
        {"Track without title", decoding(T{}, R"({"id":)" + itemID + "}")},
        {"Track with null title", decoding(T{}, R"({"id":)" + itemID + R"(,"title":null})")},
        {"Track with playCount 1.5", decoding(T{}, R"({"id":)" + itemID + R"(,"title":"t","playCount":1.5})")},
        {"Track with year \"1999\"", decoding(T{}, R"({"id":)" + itemID + R"(,"title":"t","year":"1999"})")},
        {"Track with isFavourite 1", decoding(T{}, R"({"id":)" + itemID + R"(,"title":"t","isFavourite":1})")},
        {"Track with format lacking isLossless",
         decoding(T{}, R"({"id":)" + itemID + R"(,"title":"t","format":{"codec":"flac"}})")},
        {"Track with genres not an array", decoding(T{}, R"({"id":)" + itemID + R"(,"title":"t","genres":"Rock"})")},
        {"Track with lastPlayed as text", decoding(T{}, R"({"id":)" + itemID + R"(,"title":"t","lastPlayed":"2020"})")},
        {"Genre without members", decoding(std::type_identity<Genre>{}, R"({"id":)" + itemID + R"(,"name":"n"})")},
        {"Album without title", decoding(std::type_identity<Album>{}, R"({"id":)" + itemID + "}")},
        {"Artist with albumCount 2.5",
         decoding(std::type_identity<Artist>{}, R"({"id":)" + itemID + R"(,"name":"n","albumCount":2.5})")},
        {"PlaylistContents without entries",
         decoding(std::type_identity<PlaylistContents>{}, R"({"playlist":{"id":)" + itemID + R"(,"name":"p"}})")},
        {"PlaylistContents with one bad entry",
         decoding(std::type_identity<PlaylistContents>{}, R"({"playlist":{"id":)" + itemID +
                                                              R"(,"name":"p"},"entries":[{"id":"e","track":)" + track +
                                                              R"(},{"id":"e2","track":{"id":)" + itemID + "}}]}")},
        {"MusicFolder without name", decoding(std::type_identity<MusicFolder>{}, R"({"id":)" + itemID + "}")},
        {"Lyrics line without text", decoding(std::type_identity<Lyrics>{}, R"({"lines":[{"start":1}]})")},
        {"MixSeed case without _0", decoding(std::type_identity<MixSeed>{}, R"({"album":{}})")},
        {"Account without token",
         decoding(std::type_identity<Account>{}, R"({"serverURL":"https://a","userID":"u","userName":"n"})")},
        {"Account with a serverURL that is no URL",
         decoding(std::type_identity<Account>{},
                  R"({"serverURL":"http://exa mple","userID":"u","userName":"n","token":"t"})")},
        {"Account with an empty serverURL",
         decoding(std::type_identity<Account>{}, R"({"serverURL":"","userID":"u","userName":"n","token":"t"})")},
        {"CacheKey with quality High",
         decoding(std::type_identity<CacheKey>{}, R"({"track":)" + itemID + R"(,"quality":"High"})")},
        {"DownloadCollection without albums", decoding(std::type_identity<DownloadCollection>{},
                                                       R"({"ref":{"track":{"_0":)" + track + R"(}},"tracks":[]})")},
        {"PlayReport without playedAt",
         decoding(std::type_identity<PlayReport>{},
                  R"({"id":"9B2E8F5C-0D3A-4C71-8E6B-2F4A5D9C1E07","item":)" + itemID + "}")},
        {"PlayReport with a malformed id",
         decoding(std::type_identity<PlayReport>{}, R"({"id":"9B2E8F5C","item":)" + itemID + R"(,"playedAt":1})")},
        {"PlayOutbox without pending", decoding(std::type_identity<PlayOutbox>{}, R"({})")},
        {"Decade with start 1990.5", decoding(std::type_identity<Decade>{}, R"({"start":1990.5})")},
        {"RadioSource station with an unknown station",
         decoding(std::type_identity<RadioSource>{}, R"({"station":{"_0":"jazz"}})")},
        {"PlaylistStart without date", decoding(std::type_identity<PlaylistStart>{}, R"({"playlist":)" + itemID + "}")},
    };
    // EXPECT_THROW lets the loop go on after a failure, so one run reports every bad row by its
    // label.
    for (const auto &c : cases)
        EXPECT_THROW(c.decode(), JsonError) << c.what;
}

// A payload enumeration is an object whose one case name maps to an object with the payload under
// "_0". Exactly one known case name must be present, and this test fixes the error text as well as
// the failure.
TEST(StoredForms, payloadEnumerationsWithZeroOrSeveralCasesFailWithTheCaseCountMessage)
{
    // Album and track are complete and valid, so an input holding both can fail only because it
    // names two cases.
    const std::string album = R"({"id":{"kind":"jellyfin","rawValue":"a"},"title":"A"})";
    const std::string track = R"({"id":{"kind":"jellyfin","rawValue":"t"},"title":"T"})";
    // Three inputs name two cases and two name none. The third one counts as none too: "decade" is
    // a case of RadioSource but not of MixSeed, so it is an unknown member there.
    const std::vector<std::function<void()>> decodes{
        [] {
            decodeJson<MixSeed>(
                R"({"track":{"_0":{"kind":"jellyfin","rawValue":"a"}},"album":{"_0":{"kind":"jellyfin","rawValue":"a"}}})");
        },
        [] { decodeJson<MixSeed>(R"({})"); },
        [] { decodeJson<MixSeed>(R"({"decade":{"_0":{"kind":"jellyfin","rawValue":"a"}}})"); },
        [&] { decodeJson<CollectionRef>(R"({"album":{"_0":)" + album + R"(},"track":{"_0":)" + track + "}}"); },
        [] { decodeJson<CollectionRef>(R"({})"); },
        [] { decodeJson<RadioSource>(R"({"station":{"_0":"library"},"decade":{"_0":{"start":1990}}})"); },
    };
    for (std::size_t i = 0; i < decodes.size(); ++i) {
        // EXPECT_THROW would check just the type, so the exception is caught by hand to compare
        // its message. ADD_FAILURE covers the path on which nothing is thrown.
        try {
            decodes[i]();
            ADD_FAILURE() << "case " << i << " decoded";
        } catch (const JsonError &error) {
            EXPECT_STREQ(error.what(), "Invalid number of keys found, expected one.") << "case " << i;
        }
    }
    // A foreign member beside one case member is not counted.
    EXPECT_EQ(decodeJson<CollectionRef>(R"({"album":{"_0":)" + album + R"(},"note":1})").kind(), CollectionKind::album);
    // The foreign member is an object here, like a case's payload, and is still ignored because
    // its name is no case.
    EXPECT_EQ(decodeJson<MixSeed>(R"({"genre":{"_0":{"kind":"jellyfin","rawValue":"g"}},"x":{}})"),
              MixSeed::genre(id("g")));
}

TEST(StoredForms, absentAndNullOptionalsReadAlikeAndAreNotWritten)
{
    // Null is read like a missing field, and the unknown member "extra" is skipped without an
    // error.
    const auto withNulls = decodeJson<Track>(
        R"({"id":{"kind":"jellyfin","rawValue":"t1"},"title":"T","playCount":null,"isFavourite":null,"extra":3})");
    EXPECT_EQ(withNulls, (Track{id("t1"), "T"}));
    // Two members are left, id and title. Writing nulls, or keeping the unknown member, would
    // raise this number.
    EXPECT_EQ(toJson(withNulls).size(), 2u);

    Track favourite{id("t1"), "T"};
    favourite.setIsFavourite(false);
    EXPECT_NE(favourite, withNulls); // false is not absent
    Track noGenres{id("t1"), "T"};
    // An empty genre list is a present value, unlike no list at all. It is written as [] so that
    // the difference survives storage.
    noGenres.setGenres(std::vector<std::string>{});
    EXPECT_NE(noGenres, withNulls);
    EXPECT_EQ(toJson(noGenres)["genres"], Json::array());

    // The missing server name is left out of the written form, yet a null in its place still reads
    // back as the same account.
    Account account{QUrl(QStringLiteral("https://a.example")), std::nullopt, "u", "n", "t"};
    EXPECT_FALSE(toJson(account).contains("serverName"));
    EXPECT_EQ(decodeJson<Account>(
                  R"({"serverURL":"https://a.example","serverName":null,"userID":"u","userName":"n","token":"t"})"),
              account);
}

TEST(StoredForms, nestedValuesAreObjectsNeverTextForms)
{
    Artist artist{id("ar"), "A"};
    artist.photo = Artwork{id("ar"), "p"};
    const Json written = toJson(artist);
    // The item inside a cover keeps its object form with kind and rawValue. The text form
    // "jellyfin:ar", which description() would give, must not appear in stored data.
    EXPECT_EQ(written["photo"]["item"], (Json{{"kind", "jellyfin"}, {"rawValue", "ar"}}));
}

TEST(StoredForms, writingANonFiniteFieldFails)
{
    Track track{id("t"), "T"};
    // The setter accepts infinity; the refusal comes on encoding. JSON has no number for infinity
    // or NaN, so writing one would lose the value.
    track.setDuration(std::numeric_limits<double>::infinity());
    EXPECT_THROW(encodeJson(track), JsonError);
    // NaN sits one level deeper here, inside a Date, and must be caught there as well.
    PlayReport report{QUuid::createUuid(), id("t"), Date{std::nan("")}};
    EXPECT_THROW(encodeJson(report), JsonError);
}
