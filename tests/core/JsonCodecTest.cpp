// The codec's common rules, on a small record that holds one member of every kind.
#include "OstrelCore/json/Json.h"
#include "OstrelCore/values/Artwork.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <unordered_set>

using namespace ostrel;

namespace {

// Pins down how the codec turns C++ values into JSON and back, using two local types. Sample is a
// plain record with required and optional members, and Choice is a variant written as an object
// with a single case member. Both describe themselves through static tables, which the codec reads
// in decoding, encoding and hashing. The tests go from valid records through number ranges to
// malformed input, where the error's path and message matter as much as the failure. The last ones
// cover enumeration tables, floating-point equality and the Date conversions.
enum class Shade { light, dark };
// The parameter has no name because its value is never used. Its type alone selects this table
// among the overloads.
constexpr auto enumTable(Shade)
{
    return makeEnumTable<Shade>({{Shade::light, "light"}, {Shade::dark, "dark"}});
}

struct Sample {
    std::string name;
    int64_t count = 0;
    double seconds = 0;
    bool flag = false;
    Shade shade = Shade::light;
    Date at;
    // Members from here on are optional: they may be missing or null on reading and are left out
    // on writing. Those above are required.
    std::optional<int64_t> extra;
    std::optional<std::vector<std::string>> tags;
    std::optional<QUuid> uuid;

    bool operator==(const Sample &) const = default;
    // Pairs each JSON name with its member. A member not listed here would still count in the
    // defaulted equality but would never reach the JSON, so a round trip would lose it.
    static constexpr auto fields()
    {
        return std::tuple{jsonField("name", &Sample::name),       jsonField("count", &Sample::count),
                          jsonField("seconds", &Sample::seconds), jsonField("flag", &Sample::flag),
                          jsonField("shade", &Sample::shade),     jsonField("at", &Sample::at),
                          jsonField("extra", &Sample::extra),     jsonField("tags", &Sample::tags),
                          jsonField("uuid", &Sample::uuid)};
    }
};

// A payload enumeration. Kind, caseNames and the variant's alternatives must keep the same order,
// since both the kind and the written name are found by position.
struct Choice {
    struct Plain {
        bool operator==(const Plain &) const = default;
        static constexpr auto fields() { return std::tuple{}; }
    };
    struct Number {
        // The name given to an unlabelled payload value, which becomes the JSON member "_0".
        int64_t _0 = 0;
        bool operator==(const Number &) const = default;
        static constexpr auto fields() { return std::tuple{jsonField("_0", &Number::_0)}; }
    };
    struct Labelled {
        std::string label;
        double gain = 0;
        bool operator==(const Labelled &) const = default;
        static constexpr auto fields()
        {
            return std::tuple{jsonField("label", &Labelled::label), jsonField("gain", &Labelled::gain)};
        }
    };
    enum class Kind { plain, number, labelled };
    static constexpr std::array caseNames{"plain", "number", "labelled"};
    std::variant<Plain, Number, Labelled> value;
    // The cast relies on the shared order: a Labelled value has index 2, which is Kind::labelled.
    Kind kind() const { return Kind(value.index()); }
    bool operator==(const Choice &) const = default;
};

// Fills all nine members with values unlike their defaults, so a skipped member shows up, and adds
// one unknown name that reading has to ignore.
const char *const fullSample = R"({"name":"n","count":3,"seconds":1.25,"flag":true,"shade":"dark",
    "at":789123456.125,"extra":-4,"tags":["a","b"],"uuid":"0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0","unknown":[1,2]})";

} // namespace

TEST(JsonCodec, fullRecordDecodesAndReencodesEqual)
{
    const Sample sample = decodeJson<Sample>(fullSample);
    EXPECT_EQ(sample.name, "n");
    EXPECT_EQ(sample.count, 3);
    EXPECT_EQ(sample.shade, Shade::dark);
    EXPECT_EQ(sample.at.seconds, 789123456.125); // the fraction is kept
    EXPECT_EQ(sample.tags, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(decodeJson<Sample>(encodeJson(sample)), sample);
    // Unknown members are not carried over.
    EXPECT_FALSE(toJson(sample).contains("unknown"));
}

TEST(JsonCodec, absentOptionalsAreOmittedAndNullReadsAsAbsent)
{
    const auto sample = decodeJson<Sample>(
        R"({"name":"n","count":1,"seconds":2,"flag":false,"shade":"light","at":0,"extra":null,"tags":null})");
    EXPECT_FALSE(sample.extra);
    EXPECT_FALSE(sample.tags);
    EXPECT_EQ(sample.seconds, 2.0); // a double accepts an integer
    const Json written = toJson(sample);
    // Nine fields less the three absent optionals leave six members.
    EXPECT_EQ(written.size(), 6u);
    EXPECT_FALSE(written.contains("extra"));
    EXPECT_FALSE(written.contains("uuid"));
}

TEST(JsonCodec, integerFieldTakesWholeNumberWrittenWithFraction)
{
    // What counts is the value and not the notation: 2.0 is whole and fits, whereas 1.5 is refused
    // in the table of invalid inputs.
    const auto sample =
        decodeJson<Sample>(R"({"name":"n","count":2.0,"seconds":2,"flag":false,"shade":"light","at":0})");
    EXPECT_EQ(sample.count, 2);
}

TEST(JsonCodec, narrowerIntegersTakeEveryValueTheyHoldAndNothingElse)
{
    EXPECT_EQ(decodeJson<int>("-5"), -5);
    EXPECT_EQ(decodeJson<int32_t>("-2147483648"), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(decodeJson<int16_t>("32767"), 32767);
    EXPECT_EQ(decodeJson<uint32_t>("4294967295"), std::numeric_limits<uint32_t>::max());
    // This is the largest signed 64-bit value, so it is the highest that passes through a signed
    // integer unchanged.
    EXPECT_EQ(decodeJson<uint64_t>("9223372036854775807"), 9223372036854775807ULL);
    EXPECT_EQ(decodeJson<std::vector<int>>("[-1, 0, 2.0]"), (std::vector<int>{-1, 0, 2}));
    // One step beyond each end of the 32-bit range. A plain narrowing cast would wrap 2147483648
    // round to -2147483648 instead of failing.
    for (const char *tooLarge : {"2147483648", "-2147483649"})
        EXPECT_THROW(decodeJson<int32_t>(tooLarge), JsonError) << tooLarge;
    // Converted without a check, -1 would become the largest unsigned value, so the sign has to be
    // tested before the conversion.
    for (const char *negative : {"-1", "-9223372036854775808"}) {
        EXPECT_THROW(decodeJson<uint32_t>(negative), JsonError) << negative;
        EXPECT_THROW(decodeJson<uint64_t>(negative), JsonError) << negative;
    }
    EXPECT_THROW(decodeJson<uint16_t>("65536"), JsonError);
}

TEST(JsonCodec, invalidInputsFail)
{
    // Four valid members shared by most rows, so that only the member under test is wrong. The
    // rows that spoil the flag, shade or date spell out the whole object instead, to avoid naming
    // a member twice.
    const std::string base = R"("seconds":1,"flag":true,"shade":"dark","at":1)";
    struct Case {
        const char *what;
        std::string json;
        std::string path;
    };
    const std::vector<Case> cases{
        {"not JSON", "{", ""},
        {"not an object", "[]", ""},
        {"missing required member", R"({"count":1,)" + base + "}", "name"},
        {"null where required", R"({"name":null,"count":1,)" + base + "}", "name"},
        {"wrong JSON type for text", R"({"name":5,"count":1,)" + base + "}", "name"},
        {"integer given 1.5", R"({"name":"n","count":1.5,)" + base + "}", "count"},
        {"integer given a string", R"({"name":"n","count":"1",)" + base + "}", "count"},
        {"integer beyond 64 bits", R"({"name":"n","count":9223372036854775808,)" + base + "}", "count"},
        {"integer given 1e300", R"({"name":"n","count":1e300,)" + base + "}", "count"},
        {"flag given 1", R"({"name":"n","count":1,"seconds":1,"flag":1,"shade":"dark","at":1})", "flag"},
        {"unknown enumeration text", R"({"name":"n","count":1,"seconds":1,"flag":true,"shade":"Dark","at":1})",
         "shade"},
        {"date given text", R"({"name":"n","count":1,"seconds":1,"flag":true,"shade":"dark","at":"2020"})", "at"},
        {"wrong type inside an optional list", R"({"name":"n","count":1,)" + base + R"(,"tags":["a",2]})", "tags[1]"},
        {"UUID that is not one", R"({"name":"n","count":1,)" + base + R"(,"uuid":"nope"})", "uuid"},
        {"UUID in braces", R"({"name":"n","count":1,)" + base + R"(,"uuid":"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}"})",
         "uuid"},
    };
    for (const auto &c : cases) {
        try {
            decodeJson<Sample>(c.json);
            ADD_FAILURE() << c.what << ": decoded";
        } catch (const JsonError &error) {
            // The path is empty when the text or the outermost value is at fault. Otherwise it
            // names the member, with an index inside a list, as in "tags[1]".
            EXPECT_EQ(error.path(), c.path) << c.what << ": " << error.describe();
        }
    }
}

TEST(JsonCodec, payloadEnumerationHasExactlyOneCaseMember)
{
    struct Case {
        const char *json;
        std::optional<Choice> expected; // none: fails with the case-count message
    };
    const std::vector<Case> cases{
        {R"({"plain":{}})", Choice{Choice::Plain{}}},
        {R"({"number":{"_0":7}})", Choice{Choice::Number{7}}},
        {R"({"labelled":{"label":"x","gain":-1.5}})", Choice{Choice::Labelled{"x", -1.5}}},
        {R"({"number":{"_0":7},"other":1})", Choice{Choice::Number{7}}}, // foreign names are not counted
        {R"({})", std::nullopt},
        {R"({"other":{}})", std::nullopt},
        {R"({"plain":{},"number":{"_0":1}})", std::nullopt},
    };
    for (const auto &c : cases) {
        if (c.expected) {
            const auto choice = decodeJson<Choice>(c.json);
            EXPECT_EQ(choice, *c.expected) << c.json;
            // Foreign members are dropped on reading, so what is compared here is the value and
            // not the original text.
            EXPECT_EQ(decodeJson<Choice>(encodeJson(choice)), choice) << c.json;
        } else {
            try {
                decodeJson<Choice>(c.json);
                ADD_FAILURE() << c.json << " decoded";
            } catch (const JsonError &error) {
                // No known case and two known cases give the same message, so zero matches must
                // not be treated as a missing member.
                EXPECT_STREQ(error.what(), "Invalid number of keys found, expected one.") << c.json;
            }
        }
    }
    // Here the one case is found and its payload is wrong, first without "_0" and then not an
    // object at all.
    EXPECT_THROW(decodeJson<Choice>(R"({"number":{}})"), JsonError);
    EXPECT_THROW(decodeJson<Choice>(R"({"number":5})"), JsonError);
    EXPECT_EQ(caseName(Choice{Choice::Labelled{}}), "labelled");
    EXPECT_EQ(Choice{Choice::Number{}}.kind(), Choice::Kind::number);
}

TEST(JsonCodec, writingNonFiniteNumbersFails)
{
    // JSON has no notation for NaN or the infinities, so writing has to fail rather than produce
    // something that would not read back as the same number.
    for (const double bad :
         {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
        Sample sample;
        sample.seconds = bad;
        EXPECT_THROW(encodeJson(sample), JsonError);
        Sample dated;
        // The same guard must hold for a number inside a Date and, below, for one inside a
        // variant's payload, not only for a plain double field.
        dated.at = Date{bad};
        EXPECT_THROW(encodeJson(dated), JsonError);
        Choice choice{Choice::Labelled{"x", bad}};
        EXPECT_THROW(encodeJson(choice), JsonError);
    }
}

TEST(JsonCodec, textThatIsNotUtf8FailsToEncode)
{
    Sample sample;
    // The bytes 0xFF and 0xFE can never occur in UTF-8, so this string has no valid JSON form.
    sample.name = "\xff\xfe";
    EXPECT_THROW(encodeJson(sample), JsonError);
}

TEST(JsonCodec, uuidsAreWrittenUpperCase)
{
    Sample sample;
    // Written in lower case on purpose, so that the upper-case output must come from the codec and
    // not from the input.
    sample.uuid = QUuid::fromString(QStringLiteral("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0"));
    EXPECT_EQ(toJson(sample)["uuid"], "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");
    // Lower-case text reads too, as the same UUID.
    auto lower = toJson(sample);
    lower["uuid"] = "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0";
    EXPECT_EQ(fromJson<Sample>(lower).uuid, sample.uuid);
}

TEST(JsonCodec, errorPathNamesNestedMembers)
{
    try {
        // The first element is valid and the second has a capital J in its kind. The expected path
        // therefore proves both the index and the way down through the nested members.
        decodeJson<std::vector<Artwork>>(R"([{"item":{"kind":"jellyfin","rawValue":"a"},"tag":"t"},
                                             {"item":{"kind":"Jellyfin","rawValue":"b"},"tag":"t"}])");
        ADD_FAILURE() << "decoded";
    } catch (const JsonError &error) {
        EXPECT_EQ(error.path(), "[1].item.kind");
    }
}

// A stored text that is not JSON: the error says where it breaks and never quotes the bytes there.
TEST(JsonCodec, textThatIsNotJsonNamesWhereItBreaks)
{
    struct Case {
        const char *name;
        std::string text;
        std::string start; // the start of what()
    };
    const std::vector<Case> cases = {
        {"a bad value on the second line", "{\"a\": 1,\n \"b\": x}",
         "not valid JSON at line 2, column 7 (byte 16 of 17): "},
        {"cut short", "{\"a\": 2", "not valid JSON at line 1, column "},
        {"a byte that is no text", "{\"a\": \x01\x1b}", "not valid JSON at line 1, column 7 (byte 7 of 9): "},
        {"nothing at all", "", "not valid JSON: the text is empty"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A map is used as the target because any member name would suit it, which leaves the
        // syntax as the only cause of failure.
        try {
            (void)decodeJson<std::map<std::string, int64_t>>(c.text);
            ADD_FAILURE() << "decoded";
        } catch (const JsonError &error) {
            const std::string what = error.what();
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test. The rest of the message is left open.
            EXPECT_EQ(what.rfind(c.start, 0), 0u) << what;
            EXPECT_EQ(what.find("last read"), std::string::npos) << what;
            // Only printable ASCII may appear. The control bytes 0x01 and 0x1B of the third text
            // would fail here if the message repeated them.
            for (const char byte : what)
                EXPECT_TRUE(byte >= 0x20 && byte < 0x7f) << what;
        }
    }
}

TEST(JsonCodec, rawEnumerationTables)
{
    EXPECT_EQ(rawValue(Shade::dark), "dark");
    EXPECT_EQ(fromRawValue<Shade>("light"), Shade::light);
    // Matching is case-sensitive, and an unknown text gives an empty result here rather than an
    // error.
    EXPECT_EQ(fromRawValue<Shade>("Light"), std::nullopt);
    // The cases come back in the order of the table.
    EXPECT_EQ(allCases<Shade>(), (std::array{Shade::light, Shade::dark}));
}

TEST(JsonCodec, equalityAndHashingOfFloatingFields)
{
    Choice zero{Choice::Labelled{"x", 0.0}};
    Choice negativeZero{Choice::Labelled{"x", -0.0}};
    EXPECT_EQ(zero, negativeZero);
    // The two zeros compare equal although their bits differ, so hashing the raw bits would break
    // the rule that equal values have equal hashes.
    EXPECT_EQ(hashOf(zero), hashOf(negativeZero));
    Choice nan{Choice::Labelled{"x", std::nan("")}};
    // NaN differs even from itself, so a value that holds one is not equal to itself either.
    EXPECT_NE(nan, nan);
    EXPECT_NE(Choice{Choice::Number{1}}, Choice{Choice::Labelled{}});
    std::unordered_set<Choice> set{zero, negativeZero, Choice{Choice::Number{1}}};
    // The two zeros collapse into one element, and the Number is the second.
    EXPECT_EQ(set.size(), 2u);
}

TEST(Date, convertsToAndFromQDateTimeAndGuardsNonFinite)
{
    // Half a second is a whole number of milliseconds, the precision of QDateTime, so the
    // conversion there and back is exact.
    const Date date{789123456.5};
    EXPECT_EQ(Date::fromQDateTime(date.toQDateTime()), date);
    // Seconds count from the start of 2001 in UTC, not from 1970.
    EXPECT_EQ(Date{0}.toQDateTime().toString(Qt::ISODate).toStdString(), "2001-01-01T00:00:00Z");
    EXPECT_FALSE(Date{std::nan("")}.toQDateTime().isValid());
    EXPECT_FALSE(Date{std::numeric_limits<double>::infinity()}.toQDateTime().isValid());
    // Finite but far beyond the range of a date in milliseconds, so checking for NaN and infinity
    // alone would not be enough.
    EXPECT_FALSE(Date{1e300}.toQDateTime().isValid());
    // A billion seconds is nearly 32 years, so the comparison date falls in 1969. The distant past
    // has to sort before it.
    EXPECT_LT(Date::distantPast(), Date{-1e9});
}
