// Discovery: the shared key's text and JSON forms, the announcement's TXT record, and the account tag.
#include "OstrelCore/link/RemoteAccountTag.h"
#include "OstrelCore/link/RemoteAnnouncement.h"
#include "OstrelCore/link/SharedPlayerKey.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

namespace ostrel {
namespace {

// Pins down what players exchange to find each other: a 32-byte key with a strict base64 form, a
// four-entry TXT record, and a tag derived from a server ID and a user ID. An announcement is
// written to a record and read back, and the announcements found are then narrowed to other
// players with the same tag and protocol version. The reading side is tested mostly by what it
// must refuse, with inputs that differ from a good one in a single respect. The fixed device IDs
// are shared by the record and matching tests.
const QUuid idA = QUuid::fromString(QStringLiteral("0A1B2C3D-4E5F-4071-8293-A4B5C6D7E8F9"));
const QUuid idB = QUuid::fromString(QStringLiteral("F0E1D2C3-B4A5-4697-8879-6A5B4C3D2E1F"));
const QUuid idC = QUuid::fromString(QStringLiteral("5C3B2A19-0807-4665-9443-322110FFEEDD"));

QByteArray bytesOf(int count, char fill)
{
    return QByteArray(count, fill);
}

// ---- SharedPlayerKey ----------------------------------------------------------------------------

TEST(SharedPlayerKeyTest, dataOfExactly32BytesMakesAKey)
{
    // One byte either side of 32 is refused, so data is neither padded nor cut to size.
    EXPECT_TRUE(SharedPlayerKey::fromData(bytesOf(32, 'k')).has_value());
    EXPECT_FALSE(SharedPlayerKey::fromData(bytesOf(31, 'k')).has_value());
    EXPECT_FALSE(SharedPlayerKey::fromData(bytesOf(33, 'k')).has_value());
    EXPECT_FALSE(SharedPlayerKey::fromData({}).has_value());
}

TEST(SharedPlayerKeyTest, base64FormIs44CharactersAndReadsBack)
{
    QByteArray bytes;
    // The bytes run from 3 to 251 in steps of 8, so each differs and the upper half have the top
    // bit set. The first three, 03 0B 13, give "AwsT".
    for (int i = 0; i < 32; ++i)
        bytes.append(static_cast<char>(i * 8 + 3));
    const auto key = *SharedPlayerKey::fromData(bytes);
    // The expected text contains both '+' and '/', which ties the form to the standard alphabet.
    EXPECT_EQ(key.base64(), "AwsTGyMrMztDS1NbY2tze4OLk5ujq7O7w8vT2+Pr8/s=");
    // 32 bytes make ten groups of three and one of two. That is eleven groups of four characters,
    // the last ending in a single '='.
    EXPECT_EQ(key.base64().size(), 44u);
    EXPECT_EQ(SharedPlayerKey::fromBase64(key.base64()), key);
}

TEST(SharedPlayerKeyTest, base64ThatIsNotExactlyAKeyIsRefused)
{
    const std::string good = SharedPlayerKey::fromData(bytesOf(32, '\x5a'))->base64();
    // 31, 32 and 33 bytes all encode to 44 characters, so these two cases cannot be told from a
    // key by text length alone.
    const std::string of31 = bytesOf(31, 'x').toBase64().toStdString();
    const std::string of33 = bytesOf(33, 'x').toBase64().toStdString();
    std::string lineBreak = good;
    lineBreak.insert(20, "\n");
    std::string urlSafe = SharedPlayerKey::fromData(bytesOf(32, '\xfb'))->base64();
    // Bytes of 0xFB encode to a repeating "+/v7". Without a '+' the replacement below would change
    // nothing, and the case would test a valid key.
    ASSERT_NE(urlSafe.find('+'), std::string::npos);
    std::replace(urlSafe.begin(), urlSafe.end(), '+', '-');
    std::string strayBits = good;
    // The last group holds two bytes, so its third character carries four data bits and two bits
    // that must be zero. 'B' has the value 1, which sets the lowest of them.
    strayBits[42] = 'B'; // the last data character's unused bits set: not the canonical form
    const std::vector<std::pair<const char *, std::string>> cases = {
        {"empty", ""},
        {"31 bytes", of31},
        {"33 bytes", of33},
        {"line break inside", lineBreak},
        {"trailing space", good + " "},
        {"leading space", " " + good},
        {"missing padding", good.substr(0, 43)},
        {"URL-safe alphabet", urlSafe},
        {"stray bits in the last character", strayBits},
        {"not base64", std::string(44, '*')},
    };
    // The unchanged text must read, or the refusals below would prove nothing about the single
    // change in each case.
    ASSERT_TRUE(SharedPlayerKey::fromBase64(good).has_value());
    for (const auto &[name, text] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(SharedPlayerKey::fromBase64(text).has_value());
        try {
            // Dumping the text as JSON quotes and escapes it, so even the line break arrives as
            // valid JSON. The error then comes from the key rule and not from the JSON parser.
            decodeJson<SharedPlayerKey>(Json(text).dump());
            // Reached only if decoding returned; an exception of another type leaves the handler
            // and fails the test as well.
            ADD_FAILURE() << "decoded";
        } catch (const JsonError &error) {
            EXPECT_STREQ(error.what(), "not a 32-byte key");
        }
    }
}

TEST(SharedPlayerKeyTest, jsonFormIsTheBase64String)
{
    const auto key = *SharedPlayerKey::fromData(bytesOf(32, '\x01'));
    EXPECT_EQ(encodeJson(key), "\"" + key.base64() + "\"");
    EXPECT_EQ(decodeJson<SharedPlayerKey>(encodeJson(key)), key);
    // Other JSON types are errors too, and null does not stand for an absent key.
    EXPECT_THROW(decodeJson<SharedPlayerKey>("42"), JsonError);
    EXPECT_THROW(decodeJson<SharedPlayerKey>("null"), JsonError);
}

TEST(SharedPlayerKeyTest, textFormsNeverShowTheBytes)
{
    const auto key = SharedPlayerKey::random();
    std::ostringstream stream;
    stream << key;
    // Covers four ways to turn a key into text. The last is what GoogleTest uses when it prints a
    // value in a failure message, so a failed comparison does not reveal a key either.
    for (const std::string &text : {key.description(), toString(key), stream.str(), testing::PrintToString(key)}) {
        EXPECT_EQ(text, "SharedPlayerKey(<redacted>)");
        EXPECT_EQ(text.find(key.base64()), std::string::npos);
    }
}

TEST(SharedPlayerKeyTest, randomKeysDiffer)
{
    const auto a = SharedPlayerKey::random();
    const auto b = SharedPlayerKey::random();
    EXPECT_EQ(a.bytes().size(), SharedPlayerKey::byteCount);
    // Two random 32-byte values could in theory be equal, but the chance is 1 in 2^256.
    EXPECT_NE(a, b);
}

// ---- TXT record ---------------------------------------------------------------------------------

RemoteAnnouncement::TXTRecord goodRecord()
{
    // Returns a fresh map on each call, so a test can change one entry without affecting the
    // others. The id is the text of idA.
    return {{"name", "Kitchen"}, {"id", "0A1B2C3D-4E5F-4071-8293-A4B5C6D7E8F9"}, {"v", "1"}, {"acct", "00AB"}};
}

TEST(RemoteAnnouncementTest, txtRecordHoldsTheFourEntries)
{
    const RemoteAnnouncement a{"Kitchen", idA, 1, "00AB"};
    EXPECT_EQ(a.txtRecord(), goodRecord());
    // The exact entries are checked first, because a round trip alone would also pass if writing
    // and reading shared the same mistake.
    EXPECT_EQ(RemoteAnnouncement::fromTXTRecord(a.txtRecord()), a);
}

TEST(RemoteAnnouncementTest, txtVersionValues)
{
    struct Case {
        const char *text;
        std::optional<int64_t> version;
    };
    // The accepted form is one optional sign followed by ASCII digits, with leading zeros allowed
    // and no spaces. Both ends of the 64-bit range read, and one step beyond either end yields
    // nothing instead of wrapping round.
    const std::vector<Case> cases = {
        {"1", 1},
        {"+1", 1},
        {"01", 1},
        {"-1", -1},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775809", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1.0", std::nullopt},
        {"one", std::nullopt},
        {"0x1", std::nullopt},
        {"+-1", std::nullopt},
        {"\xd9\xa1", std::nullopt}, // ARABIC-INDIC DIGIT ONE: a digit, but not an ASCII one
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        auto record = goodRecord();
        record["v"] = c.text;
        const auto announcement = RemoteAnnouncement::fromTXTRecord(record);
        // Checked directly and through the record, so a version the parser refuses also makes the
        // whole announcement unreadable. A value of -1 still reads; choosing the right version is
        // left to the matching step.
        EXPECT_EQ(parseTXTInteger(c.text), c.version);
        // An assertion, because the optionals are dereferenced next and must both hold a value.
        ASSERT_EQ(announcement.has_value(), c.version.has_value());
        if (announcement) {
            EXPECT_EQ(announcement->protocolVersion, *c.version);
        }
    }
}

TEST(RemoteAnnouncementTest, txtRecordsThatYieldNoAnnouncement)
{
    const auto without = [](const char *key) {
        auto r = goodRecord();
        r.erase(key);
        return r;
    };
    const auto with = [](const char *key, const char *value) {
        auto r = goodRecord();
        r[key] = value;
        return r;
    };
    // Each of the four entries is required. QUuid::fromString accepts braces, so the record reader
    // has to be stricter than that function about the id.
    const std::vector<std::pair<const char *, RemoteAnnouncement::TXTRecord>> cases = {
        {"empty name", with("name", "")},
        {"no name", without("name")},
        {"no id", without("id")},
        {"no v", without("v")},
        {"no acct", without("acct")},
        {"id not a UUID", with("id", "kitchen")},
        {"id in braces", with("id", "{0A1B2C3D-4E5F-4071-8293-A4B5C6D7E8F9}")},
        {"id without hyphens", with("id", "0A1B2C3D4E5F40718293A4B5C6D7E8F9")},
    };
    for (const auto &[name, record] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(RemoteAnnouncement::fromTXTRecord(record).has_value());
    }
}

TEST(RemoteAnnouncementTest, txtRecordEdgesThatStillRead)
{
    auto emptyAccount = goodRecord();
    // An empty account tag is present and reads as empty text, unlike an empty name or a missing
    // acct entry.
    emptyAccount["acct"] = "";
    EXPECT_EQ(RemoteAnnouncement::fromTXTRecord(emptyAccount)->accountTag, "");

    auto extra = goodRecord();
    // Unknown keys are ignored, so a record with additional entries still reads to the same
    // announcement.
    extra["txtvers"] = "9";
    EXPECT_EQ(RemoteAnnouncement::fromTXTRecord(extra), RemoteAnnouncement::fromTXTRecord(goodRecord()));

    auto lowerCaseID = goodRecord();
    lowerCaseID["id"] = "0a1b2c3d-4e5f-4071-8293-a4b5c6d7e8f9";
    // The ID is compared as a UUID value, so the case of its hex digits does not matter.
    EXPECT_EQ(RemoteAnnouncement::fromTXTRecord(lowerCaseID)->deviceID, idA);
}

TEST(RemoteAnnouncementTest, longNameIsCutAtACharacterBoundaryToFitTheEntry)
{
    // 130 two-byte characters (260 bytes) do not fit in 255 - "name=" = 250 bytes.
    std::string name;
    for (int i = 0; i < 130; ++i)
        name += "\xc3\xa5"; // å
    const auto record = RemoteAnnouncement{name, idA, 1, "T"}.txtRecord();
    const std::string &written = record.at("name");
    EXPECT_EQ(written.size(), 250u);
    // The five bytes of "name=" count towards the 255-byte limit, which leaves 250 for the value,
    // or 125 whole two-byte characters.
    EXPECT_EQ(std::string("name=").size() + written.size(), RemoteAnnouncement::txtEntryMaxBytes);
    EXPECT_EQ(written, name.substr(0, 250));

    // A three-byte character straddling the limit is left out whole.
    const std::string straddling = std::string(249, 'a') + "\xe2\x82\xac"; // 249 + €
    const RemoteAnnouncement straddles{straddling, idA, 1, "T"};
    // The full name takes 252 bytes, and a cut at 250 would leave one byte of the last character.
    // Dropping it ends the value one byte short of the limit.
    EXPECT_EQ(straddles.txtRecord().at("name"), std::string(249, 'a'));

    // A name that fits is written unchanged, and every entry stays within the limit.
    const std::string fits = std::string(250, 'b');
    const RemoteAnnouncement fitting{fits, idA, 1, "T"};
    EXPECT_EQ(fitting.txtRecord().at("name"), fits);
    // This walks the record of the 260-byte name. The added 1 is the '=' between key and value.
    for (const auto &[key, value] : record)
        EXPECT_LE(key.size() + 1 + value.size(), RemoteAnnouncement::txtEntryMaxBytes);
}

TEST(RemoteAnnouncementTest, truncateUTF8KeepsWholeCharacters)
{
    // The literal is split because a hex escape runs on as long as hex digits follow: joined, the
    // 'b' would be read as part of the last escape. The text is 1 + 4 + 1 = 6 bytes.
    const std::string text = "a\xf0\x9f\x8e\xb5"
                             "b"; // a 🎵 b
    EXPECT_EQ(truncateUTF8(text, 6), text);
    EXPECT_EQ(truncateUTF8(text, 5), "a\xf0\x9f\x8e\xb5");
    // Limits from 1 to 4 end before the four-byte character is complete, so it is left out whole.
    for (std::size_t n = 1; n <= 4; ++n)
        EXPECT_EQ(truncateUTF8(text, n), "a") << n;
    EXPECT_EQ(truncateUTF8(text, 0), "");
}

// ---- matching -----------------------------------------------------------------------------------

TEST(RemoteAnnouncementTest, matchingListsOnlyOtherPlayersOfThisAccountAndVersion)
{
    const QUuid own = QUuid::fromString(QStringLiteral("99999999-9999-4999-8999-999999999999"));
    // Self, the other account, version two and the lower-case tag each fail one condition. The two
    // Study entries meet them all but share a device ID, so only the first is listed.
    const std::vector<RemoteAnnouncement> found = {
        {"Self", own, 1, "TAG"},  {"Other account", idA, 1, "OTHER"}, {"Version two", idA, 2, "TAG"},
        {"Study", idB, 1, "TAG"}, {"Study again", idB, 1, "TAG"},     {"Lower-case tag", idC, 1, "tag"},
    };
    const auto listed = RemoteAnnouncement::matching(found, "TAG", own, 1);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].name, "Study");
}

TEST(RemoteAnnouncementTest, matchingSortsNamesAsAFileBrowserDoes)
{
    // Run with LANG, LC_ALL and LC_COLLATE unset (the ctest environment of this test): the root order.
    EXPECT_EQ(std::getenv("LANG"), nullptr);
    const QUuid own = QUuid::createUuid();
    // Both same-name pairs are entered in the reverse of their expected order, so a sort that
    // merely kept ties in input order would fail.
    const std::vector<RemoteAnnouncement> found = {
        {"Kitchen 10", idA, 1, "T"},
        {"living room", idB, 1, "T"},
        {"Kitchen 2", idC, 1, "T"},
        {"Attic", QUuid::fromString(QStringLiteral("DDDDDDDD-DDDD-4DDD-8DDD-DDDDDDDDDDDD")), 1, "T"},
        {"Attic", QUuid::fromString(QStringLiteral("BBBBBBBB-BBBB-4BBB-8BBB-BBBBBBBBBBBB")), 1, "T"},
        {"Living Room", QUuid::fromString(QStringLiteral("AAAAAAAA-AAAA-4AAA-8AAA-AAAAAAAAAAAA")), 1, "T"},
    };
    const auto listed = RemoteAnnouncement::matching(found, "T", own, 1);
    std::vector<std::string> order;
    for (const auto &a : listed)
        order.push_back(a.name + " " + uuidText(a.deviceID).substr(0, 1));
    // Names equal but for case compare the same, so the device-ID text decides.
    EXPECT_EQ(order, (std::vector<std::string>{"Attic B", "Attic D", "Kitchen 2 5", "Kitchen 10 0", "Living Room A",
                                               "living room F"}));
}

// ---- account tag --------------------------------------------------------------------------------

TEST(RemoteAccountTagTest, fnv1aVectors)
{
    EXPECT_EQ(fnv1a64(""), 0xCBF29CE484222325ULL);
    EXPECT_EQ(fnv1a64("a"), 0xAF63DC4C8601EC8CULL);
    EXPECT_EQ(fnv1a64("foobar"), 0x85944171F73967E8ULL);
    // The length is given because a view built from the pointer alone would stop at the zero byte
    // and be empty.
    EXPECT_EQ(fnv1a64(std::string_view("\0", 1)), 0xAF63BD4C8601B7DFULL);
    // Hashing in pieces continues the same hash.
    EXPECT_EQ(fnv1a64("bar", fnv1a64("foo")), fnv1a64("foobar"));
}

TEST(RemoteAccountTagTest, tagIsSixteenUpperCaseDigitsOfBothIDsApart)
{
    struct Case {
        const char *server;
        const char *user;
        const char *tag;
    };
    // Two empty IDs give the hash of a single zero byte, the value checked in the test above: a
    // zero byte stands between the IDs.
    const std::vector<Case> cases = {
        {"", "", "AF63BD4C8601B7DF"},
        {"ab", "c", "FD61C083EF200867"},
        {"a", "bc", "AB40F6820D40B523"},
        {"f6a1c0e2b7d94d3e8a5f0c1d2e3f4a5b", "4f8c2a1e9d7b4c6a8e0f1a2b3c4d5e6f", "D9721A93E8C01BFA"},
        {"K\xc3\xb6ket", "\xc3\xbc", "9C69B9ECEFECBC58"}, // UTF-8 bytes, not code points
        {"server67", "user", "002800ED73F18350"},         // padded with leading zeros
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.server) + "/" + c.user);
        EXPECT_EQ(remoteAccountTag(c.server, c.user), c.tag);
    }
    // Both pairs join to "abc", so without a separator they would share a tag.
    EXPECT_NE(remoteAccountTag("ab", "c"), remoteAccountTag("a", "bc"));
}

} // namespace
} // namespace ostrel
