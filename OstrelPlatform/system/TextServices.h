#pragma once
// Text services over ICU: folding, the localized standard order, case-insensitive containment,
// grapheme counting and regular expressions. All text is UTF-8; invalid sequences read as U+FFFD.
//
// Folding (fold): case- and diacritic-insensitive, without a locale, for matching names (index letters,
// type-to-select, genre keywords). Steps: full Unicode case folding (so "ß" becomes "ss" and "ﬁ"
// becomes "fi": a character may fold to several), canonical decomposition, removal of the combining
// diacritical marks (the blocks U+0300-036F, U+1AB0-1AFF, U+1DC0-1DFF, U+20D0-20FF, U+FE20-FE2F),
// then canonical composition. "Éclair" and "e\u0301clair" both fold to "eclair". Letters that are
// letters of their own rather than a base letter plus a mark keep their identity: "Ø" folds to "ø",
// "Æ" to "æ", "Ł" to "ł", "đ" stays "đ" (they have no decomposition). Marks of other scripts (Indic
// vowel signs, the kana voicing marks) are kept, because removing them changes the word.
//
// Localized standard order (compareLocalized, LocalizedCollator): the order a file browser uses:
// case-insensitive, accent-sensitive, runs of digits compared by numeric value ("Track 2" < "track 10",
// "9 Lives" < "10 Years"), in the user's collation locale (LC_ALL, else LC_COLLATE, else LANG); the
// root collation when that locale is C or POSIX or unset. Texts that differ only in case compare
// equal. "ß" sorts as "ss" with a secondary difference: "strasse" < "Straße" < "strassen".
//
// Threads: the free functions may be called from any thread. A LocalizedCollator or RegexMatcher object
// is not for concurrent use: give each thread its own copy (copying is cheap).
#include <QByteArray>

#include <compare>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ostrel {

// Case- and diacritic-insensitive folding without a locale (see above).
std::string fold(std::string_view text);

// The localized standard comparison in the user's locale (read once per thread, at first use).
std::weak_ordering compareLocalized(std::string_view a, std::string_view b);

// A collator for the localized standard order that sorts many texts: build each text's sort key once
// and compare keys with memcmp (QByteArray's operators do), instead of comparing texts per step.
class LocalizedCollator {
public:
    // The user's collation locale, read now (root when C or POSIX).
    LocalizedCollator();
    // A named ICU locale ("de_DE", "sv", "tr"); "" is the root collation. An unknown name falls back
    // to the closest ICU has, as ICU does.
    explicit LocalizedCollator(std::string_view localeName);
    LocalizedCollator(const LocalizedCollator &other);
    LocalizedCollator &operator=(const LocalizedCollator &other);
    LocalizedCollator(LocalizedCollator &&) noexcept;
    LocalizedCollator &operator=(LocalizedCollator &&) noexcept;
    ~LocalizedCollator();

    std::weak_ordering compare(std::string_view a, std::string_view b) const;
    // Bytes that order as the texts do: compare(a, b) and memcmp-order of sortKey(a), sortKey(b)
    // agree (a shorter key that is a prefix of a longer one orders first). Without a terminating NUL.
    QByteArray sortKey(std::string_view text) const;
    // The locale in use, as ICU knows it ("de_DE", "sv"; "" for root).
    std::string localeName() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Whether text contains part, ignoring case by the case rules of the user's locale (LC_ALL, else
// LC_CTYPE, else LANG; Turkish and Azeri dotted and dotless i included), with both texts in composed
// form first. Diacritics count: "cafe"
// is not found in "Café". An empty part is never contained (as the platform's search reports).
bool containsLocalizedCaseInsensitive(std::string_view text, std::string_view part);

// The number of user-perceived characters (extended grapheme clusters): "e\u0301" and "🇸🇪" count 1.
std::size_t graphemeCount(std::string_view text);

// A bad regular expression pattern. what() names the pattern, the position and ICU's reason.
class RegexError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

struct RegexOptions {
    bool caseInsensitive = false;
};

// An ICU regular expression (ICU syntax: \b, \p{L}, ...), compiled once.
class RegexMatcher {
public:
    // Throws RegexError when the pattern does not compile.
    explicit RegexMatcher(std::string_view pattern, RegexOptions options = {});
    RegexMatcher(const RegexMatcher &other);
    RegexMatcher &operator=(const RegexMatcher &other);
    RegexMatcher(RegexMatcher &&) noexcept;
    RegexMatcher &operator=(RegexMatcher &&) noexcept;
    ~RegexMatcher();

    // Whether the expression matches anywhere in text (a search, not a whole-text match). Throws
    // std::runtime_error when ICU cannot run the search (out of memory, its stack limit).
    bool hasMatch(std::string_view text) const;
    const std::string &pattern() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// RegexMatcher(pattern, options).hasMatch(text); throws RegexError for a bad pattern.
bool regexMatches(std::string_view pattern, std::string_view text, RegexOptions options = {});

} // namespace ostrel
