// Folding, the localized standard order and its sort keys, containment, grapheme counts and regular
// expressions.
#include "OstrelPlatform/system/TextServices.h"

#include "tests/support/ScopedEnvironment.h"

#include <QByteArray>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace ostrel;

namespace {

// Sets (or, with nullptr, unsets) the locale variables for one test and restores them after.
class ScopedLocaleEnvironment {
public:
    // An empty string is not the same as nullptr here: it leaves the variable set but empty, a
    // case the collation locale table relies on.
    ScopedLocaleEnvironment(const char *all, const char *collate, const char *ctype, const char *lang)
    {
        m_environment.set("LC_ALL", all);
        m_environment.set("LC_COLLATE", collate);
        m_environment.set("LC_CTYPE", ctype);
        m_environment.set("LANG", lang);
    }

private:
    // The class has no destructor of its own, so the restoring hangs on this member going out of
    // scope.
    test::ScopedEnvironment m_environment;
};

// Reduces an ordering to -1, 0 or 1, so that it can be compared with a table's expected number and
// with memcmpSign.
int sign(std::weak_ordering order)
{
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

// Orders two sort keys as raw bytes. Where one key is a prefix of the other, the shorter comes
// first: for "ab" and "abc" the two common bytes are equal, then 2 < 3 gives -1.
int memcmpSign(const QByteArray &a, const QByteArray &b)
{
    // Stopping at the shorter length keeps memcmp inside both arrays; with an empty key the length
    // is 0 and the result is 0, so the sizes decide.
    const int common = std::memcmp(a.constData(), b.constData(), static_cast<size_t>(std::min(a.size(), b.size())));
    // memcmp promises only the sign of its result, not its size, hence the reduction to -1 or 1.
    if (common != 0)
        return common < 0 ? -1 : 1;
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace

TEST(TextFold, foldsCaseAndDiacriticsWithoutALocale)
{
    struct Case {
        const char *text;
        const char *folded;
    };
    // Marks are dropped only where the letter breaks down into a base and a mark: in "Łódź" the ó
    // and ź become o and z, while the Ł is merely lowercased to ł.
    const Case cases[] = {
        {"", ""},
        {"Éclair", "eclair"},
        {"E\u0301CLAIR", "eclair"}, // decomposed input
        {"Straße", "strasse"},      // ß folds to two characters
        {"STRASSE", "strasse"},
        {"Øystein", "øystein"}, // a letter of its own, not O with a mark
        {"ÆRØ", "ærø"},
        {"Łódź", "łodz"},
        {"İstanbul", "istanbul"}, // the dot of capital İ is a mark
        {"ﬁn", "fin"},            // ligature folds to two letters
        {"Ñandú", "nandu"},
        {"Ἀθῆναι", "αθηναι"},
        {"Électronique 1999", "electronique 1999"},
        {"ガ", "ガ"},       // the kana voicing mark is kept
        {"हिन्दी", "हिन्दी"}, // Indic vowel signs are kept
        {"한국 🎵", "한국 🎵"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fold(c.text), c.folded) << c.text;
}

TEST(TextCollation, localizedStandardOrderTable)
{
    struct Case {
        const char *locale;
        const char *a;
        const char *b;
        // The expected sign of comparing a with b: -1 when a sorts first, 0 when they are equal.
        int order;
    };
    const Case cases[] = {
        {"en_US", "track 2", "Track 10", -1},
        {"en_US", "9 Lives", "10 Years", -1},
        {"en_US", "Kitchen 2", "Kitchen 10", -1},
        {"en_US", "abba", "ABBA", 0},       // case-insensitive
        {"en_US", "eclair", "Éclair", -1},  // accents still count
        {"en_US", "strasse", "Straße", -1}, // ß sorts as ss with a secondary difference
        {"en_US", "Straße", "strassen", -1},
        {"en_US", "", "a", -1},
        {"en_US", "Øre", "Zebra", -1}, // Ø sorts with O in English
        {"da_DK", "Zebra", "Øre", -1}, // and after Z in Danish
        {"sv_SE", "Zorn", "Åsa", -1},
        {"", "track 2", "Track 10", -1}, // the root collation
        {"", "a", "B", -1},
    };
    for (const Case &c : cases) {
        const LocalizedCollator collator(c.locale);
        EXPECT_EQ(sign(collator.compare(c.a, c.b)), c.order) << c.locale << ": " << c.a << " vs " << c.b;
        // The swapped pair must give the opposite sign, which catches a comparison that is not
        // symmetric; an expected 0 stays 0.
        EXPECT_EQ(sign(collator.compare(c.b, c.a)), -c.order) << c.locale << ": " << c.b << " vs " << c.a;
        // The keys must agree with the comparison, ties included: "abba" and "ABBA" compare as 0,
        // so their keys must be the same bytes.
        EXPECT_EQ(memcmpSign(collator.sortKey(c.a), collator.sortKey(c.b)), c.order)
            << c.locale << ": sort keys of " << c.a << " vs " << c.b;
    }
}

TEST(TextCollation, sortKeysOrderAListAsTheComparisonDoes)
{
    const std::vector<std::string> names = {
        "Track 10", "track 2", "Track 1", "",     "Éclair", "eclair", "Eclairs", "10 Years", "9 Lives", "Øre",  "Zebra",
        "a",        "A",       "ab",      "Ab 2", "Ab 10",  "Straße", "strasse", "Ω",        "🎵",       "Z100", "Z99"};
    const LocalizedCollator collator("en_US");
    // Runs over all ordered pairs, 22 × 22 = 484, including each name with itself, where two
    // separately made keys must be identical.
    for (const std::string &a : names) {
        for (const std::string &b : names) {
            EXPECT_EQ(memcmpSign(collator.sortKey(a), collator.sortKey(b)), sign(collator.compare(a, b)))
                << a << " vs " << b;
        }
    }
}

TEST(TextCollation, theUsersCollationLocaleComesFromTheEnvironment)
{
    struct Case {
        const char *all;
        const char *collate;
        const char *lang;
        const char *language; // "" for the root collation
    };
    // The first variable that is set and not empty wins, in the order LC_ALL, LC_COLLATE, LANG.
    // With "" in the first two, "da_DK.UTF-8@euro" decides and gives "da"; "C" in LC_ALL gives the
    // root collation although the other two name languages.
    const Case cases[] = {
        {"C", "sv_SE.UTF-8", "da_DK.UTF-8", ""},
        {"POSIX", nullptr, nullptr, ""},
        {nullptr, nullptr, nullptr, ""},
        {"C.UTF-8", nullptr, nullptr, ""},
        {nullptr, "sv_SE.UTF-8", "da_DK.UTF-8", "sv"},
        {"", "", "da_DK.UTF-8@euro", "da"},
        {"de_DE.UTF-8", "sv_SE.UTF-8", nullptr, "de"},
    };
    for (const Case &c : cases) {
        // Must be in place before the collator below is built without a locale, since that is when
        // the variables have to count.
        ScopedLocaleEnvironment environment(c.all, c.collate, nullptr, c.lang);
        // For the root collation the name must be empty; substr(0, 2) of an empty string is valid
        // and stays empty.
        EXPECT_EQ(LocalizedCollator().localeName().substr(0, 2), c.language)
            << (c.all ? c.all : "-") << " " << (c.collate ? c.collate : "-") << " " << (c.lang ? c.lang : "-");
    }
}

TEST(TextCollation, compareLocalizedIsNumericAndCaseInsensitive)
{
    EXPECT_EQ(sign(compareLocalized("track 2", "Track 10")), -1);
    EXPECT_EQ(sign(compareLocalized("9 Lives", "10 Years")), -1);
    EXPECT_EQ(sign(compareLocalized("Abba", "aBBA")), 0);
}

TEST(TextCollation, aCopiedCollatorWorksOnItsOwn)
{
    LocalizedCollator copy("da_DK");
    {
        // The original is destroyed at the end of this block, so the comparison after it fails if
        // the copy still depends on the original's data.
        const LocalizedCollator original("da_DK");
        copy = original;
    }
    EXPECT_EQ(sign(copy.compare("Zebra", "Øre")), -1);
}

TEST(TextContains, caseInsensitiveContainmentTable)
{
    struct Case {
        const char *text;
        const char *part;
        bool contains;
    };
    const Case cases[] = {
        {"Music from the Motion Picture", "motion picture", true},
        {"Soundtracks", "SOUNDTRACK", true},
        {"Ghost", "soundtrack", false},
        {"Café", "cafe", false},      // diacritics count
        {"Cafe\u0301", "CAFÉ", true}, // composed and decomposed forms meet
        {"Straße", "STRASSE", true},
        {"abc", "", false}, // an empty part is never found
        {"", "a", false},
        {"", "", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(containsLocalizedCaseInsensitive(c.text, c.part), c.contains) << c.text << " / " << c.part;
}

TEST(TextContains, followsTheTurkishCaseRulesInATurkishLocale)
{
    {
        ScopedLocaleEnvironment turkish(nullptr, nullptr, "tr_TR.UTF-8", nullptr);
        EXPECT_TRUE(containsLocalizedCaseInsensitive("DİYARBAKIR", "diyarbakır"));
    }
    ScopedLocaleEnvironment english(nullptr, nullptr, "en_US.UTF-8", nullptr);
    EXPECT_FALSE(containsLocalizedCaseInsensitive("DİYARBAKIR", "diyarbakır"));
}

TEST(TextGraphemes, countsUserPerceivedCharacters)
{
    struct Case {
        const char *text;
        std::size_t count;
    };
    // Several code points can make one character: e with a combining accent is two, the flag is
    // two regional indicators, and the family is three emoji held together by joiners.
    const Case cases[] = {
        {"", 0},     {"abc", 3},     {"e\u0301", 1}, {"Straße", 6}, {"🇸🇪", 1}, {"👨‍👩‍👧", 1},
        {"한국", 2}, {"ABC 123", 7},
    };
    for (const Case &c : cases)
        EXPECT_EQ(graphemeCount(c.text), c.count) << c.text;
}

TEST(TextRegex, matchesAnywhereWithOptions)
{
    struct Case {
        const char *pattern;
        const char *text;
        bool caseInsensitive;
        bool matches;
    };
    const Case cases[] = {
        {"\\bOST\\b", "Best OST Ever", true, true},
        {"\\bOST\\b", "best ost ever", true, true},
        {"\\bOST\\b", "best ost ever", false, false},
        {"\\bOST\\b", "HOSTILE", true, false},
        {"\\bOST\\b", "Original Soundtrack (OST)", true, true},
        {"^\\p{L}+$", "Électronique", false, true},
        {"x", "", false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(regexMatches(c.pattern, c.text, RegexOptions{c.caseInsensitive}), c.matches)
            << c.pattern << " in " << c.text;
    }
}

TEST(TextRegex, aBadPatternIsAClearError)
{
    for (const char *bad : {"(", "[a-", "a{2,1}", "*x"}) {
        try {
            RegexMatcher matcher(bad);
            // Reached only if the constructor accepted the pattern. It records the failure without
            // leaving the loop, so the remaining patterns are still tried.
            ADD_FAILURE() << "compiled: " << bad;
        } catch (const RegexError &error) {
            // The message has to quote the pattern itself, so that whoever reads the error can
            // tell which one was refused.
            EXPECT_NE(std::string(error.what()).find(bad), std::string::npos) << error.what();
        }
    }
    // The one-call form must throw as well, not report a bad pattern as "no match".
    EXPECT_THROW(regexMatches("(", "text"), RegexError);
}

TEST(TextRegex, aCopiedMatcherMatchesLikeTheOriginal)
{
    std::optional<RegexMatcher> copy;
    {
        RegexMatcher original("\\bOST\\b", RegexOptions{true});
        // Assigning to the empty optional copy-constructs the matcher; the original is then
        // destroyed before the copy is used.
        copy = original;
    }
    // The pattern is in capitals and the text is not, so this matches only if the case-insensitive
    // option was copied too.
    EXPECT_TRUE(copy->hasMatch("the ost"));
    EXPECT_EQ(copy->pattern(), "\\bOST\\b");
}
