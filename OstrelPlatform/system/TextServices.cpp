/*
 * Wraps ICU for matching, ordering, searching and counting UTF-8 text. Most functions convert
 * their input to ICU's UTF-16 strings, work there and convert back where text is returned; ASCII
 * folding and the direct comparison skip that conversion. Locale-dependent functions take the
 * locale from the environment through one helper. Collators and compiled patterns sit behind an
 * Impl, which keeps ICU types out of the header. ICU reports errors through a status value:
 * failing to create an object throws, whereas a failed normalization or comparison falls back to a
 * neutral result.
 */
#include "OstrelPlatform/system/TextServices.h"

#include <unicode/brkiter.h>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace ostrel {

namespace {

icu::UnicodeString fromUtf8(std::string_view text)
{
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string toUtf8(const icu::UnicodeString &text)
{
    std::string result;
    text.toUTF8String(result);
    return result;
}

// Decides whether fold() can take its short path: in UTF-8, a byte below 0x80 is a whole character
// by itself.
bool isAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The combining diacritical marks that folding removes (see the header for why only these).
bool isFoldedAwayMark(UChar32 c)
{
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
           (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F);
}

// One of ICU's shared normalizer instances (they live as long as the process).
const icu::Normalizer2 &normalizer(const icu::Normalizer2 *(*instance)(UErrorCode &), const char *name)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2 *found = instance(status);
    if (U_FAILURE(status) || !found)
        throw std::runtime_error(std::string("ICU has no ") + name + " normalizer: " + u_errorName(status));
    return *found;
}

const icu::Normalizer2 &nfd()
{
    return normalizer(&icu::Normalizer2::getNFDInstance, "NFD");
}

const icu::Normalizer2 &nfc()
{
    return normalizer(&icu::Normalizer2::getNFCInstance, "NFC");
}

// If ICU fails, the text comes back unchanged, so callers get something usable and need no error
// path of their own.
icu::UnicodeString normalized(const icu::Normalizer2 &form, const icu::UnicodeString &text)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString result = form.normalize(text, status);
    return U_FAILURE(status) ? text : result;
}

// The user's locale for one POSIX category, read as the C library does: LC_ALL, else the category's
// own variable, else LANG. "C", "POSIX" and nothing at all give the root locale. The encoding and
// modifier ("da_DK.UTF-8@euro") are dropped.
icu::Locale userLocale(const char *categoryVariable)
{
    std::string name;
    // A variable that is set but empty counts as unset, so LC_ALL="" with LC_COLLATE="da_DK.UTF-8"
    // yields "da_DK".
    for (const char *variable : {"LC_ALL", categoryVariable, "LANG"}) {
        const char *value = std::getenv(variable);
        if (value && *value) {
            name = value;
            break;
        }
    }
    // With neither character in the name, find_first_of returns npos and substr keeps the whole
    // name.
    name = name.substr(0, name.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX")
        return icu::Locale::getRoot();
    return icu::Locale(name.c_str());
}

std::unique_ptr<icu::Collator> makeCollator(const icu::Locale &locale)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(locale, status));
    if (U_FAILURE(status) || !collator)
        throw std::runtime_error("ICU cannot make a collator: " + std::string(u_errorName(status)));
    collator->setStrength(icu::Collator::SECONDARY); // case-insensitive, accent-sensitive
    collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    // Makes composed and decomposed spellings of the same text compare alike, whichever form the
    // caller passes in.
    collator->setAttribute(UCOL_NORMALIZATION_MODE, UCOL_ON, status);
    // One check covers both attributes, because ICU functions do nothing when they are handed a
    // status that already holds a failure.
    if (U_FAILURE(status))
        throw std::runtime_error("ICU refuses collator options: " + std::string(u_errorName(status)));
    return collator;
}

std::weak_ordering toOrdering(UCollationResult result)
{
    if (result == UCOL_LESS)
        return std::weak_ordering::less;
    if (result == UCOL_GREATER)
        return std::weak_ordering::greater;
    return std::weak_ordering::equivalent;
}

} // namespace

// MARK: folding

std::string fold(std::string_view text)
{
    // Shortcut with the same result as the long path: ASCII letters fold one to one and carry no
    // combining marks, so no ICU string is needed.
    if (isAscii(text)) {
        std::string result(text);
        for (char &c : result) {
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        }
        return result;
    }
    icu::UnicodeString folded = fromUtf8(text);
    // Case goes first because folding may itself produce a mark: "İ" becomes "i" plus U+0307,
    // which the loop below then removes.
    folded.foldCase(U_FOLD_CASE_DEFAULT);
    const icu::UnicodeString decomposed = normalized(nfd(), folded);
    icu::UnicodeString stripped;
    // Walks code points, not UTF-16 units: a character beyond U+FFFF takes two units, so the index
    // advances by U16_LENGTH and never lands inside a surrogate pair.
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 c = decomposed.char32At(i);
        if (!isFoldedAwayMark(c))
            stripped.append(c);
        i += U16_LENGTH(c);
    }
    // Composition rejoins the marks that were kept. "が" was split into "か" plus U+3099, which is
    // not in the removed blocks, and becomes one character again here.
    return toUtf8(normalized(nfc(), stripped));
}

// MARK: localized order

struct LocalizedCollator::Impl {
    std::unique_ptr<icu::Collator> collator;
};

LocalizedCollator::LocalizedCollator() : m_impl(std::make_unique<Impl>(Impl{makeCollator(userLocale("LC_COLLATE"))})) {}

LocalizedCollator::LocalizedCollator(std::string_view localeName)
    : m_impl(std::make_unique<Impl>(Impl{
          makeCollator(localeName.empty() ? icu::Locale::getRoot() : icu::Locale(std::string(localeName).c_str()))}))
{}

// Clones the ICU collator instead of sharing it, so that the copy can be used on another thread.
LocalizedCollator::LocalizedCollator(const LocalizedCollator &other)
    : m_impl(std::make_unique<Impl>(Impl{std::unique_ptr<icu::Collator>(other.m_impl->collator->clone())}))
{}

LocalizedCollator &LocalizedCollator::operator=(const LocalizedCollator &other)
{
    // The clone is complete before the old Impl is released, so an exception while copying leaves
    // this object as it was.
    if (this != &other)
        m_impl = std::make_unique<Impl>(Impl{std::unique_ptr<icu::Collator>(other.m_impl->collator->clone())});
    return *this;
}

// Moving hands over the Impl and leaves the source without one; it must be assigned again before
// its other methods are used.
LocalizedCollator::LocalizedCollator(LocalizedCollator &&) noexcept = default;
LocalizedCollator &LocalizedCollator::operator=(LocalizedCollator &&) noexcept = default;
LocalizedCollator::~LocalizedCollator() = default;

std::weak_ordering LocalizedCollator::compare(std::string_view a, std::string_view b) const
{
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result =
        m_impl->collator->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                                      icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
    // A comparison that ICU could not finish counts as equivalent instead of throwing in the
    // middle of a caller's sort.
    return toOrdering(U_FAILURE(status) ? UCOL_EQUAL : result);
}

QByteArray LocalizedCollator::sortKey(std::string_view text) const
{
    const icu::UnicodeString unicode = fromUtf8(text);
    // Short keys are built on the stack in one pass. getSortKey returns the full length needed,
    // including the terminating NUL, even when the buffer is too small: a result of 300 means that
    // the key is resized to 300 bytes and built a second time.
    uint8_t buffer[256];
    int32_t length = m_impl->collator->getSortKey(unicode, buffer, static_cast<int32_t>(sizeof buffer));
    QByteArray key;
    if (length <= static_cast<int32_t>(sizeof buffer)) {
        key = QByteArray(reinterpret_cast<const char *>(buffer), length);
    } else {
        key.resize(length);
        length = m_impl->collator->getSortKey(unicode, reinterpret_cast<uint8_t *>(key.data()), length);
        key.resize(length);
    }
    // The NUL is a terminator and not part of the ordering, and QByteArray carries its own length.
    if (!key.isEmpty() && key.back() == '\0')
        key.chop(1); // the terminating NUL
    return key;
}

std::string LocalizedCollator::localeName() const
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale actual = m_impl->collator->getLocale(ULOC_VALID_LOCALE, status);
    const std::string name = U_FAILURE(status) ? std::string() : std::string(actual.getName());
    // The root collation may be reported by the name "root"; it is mapped to the empty string,
    // which the constructor also accepts for root.
    return name == "root" ? std::string() : name;
}

std::weak_ordering compareLocalized(std::string_view a, std::string_view b)
{
    // One collator per thread avoids both locking and building a collator for every comparison. A
    // later change of the environment does not reach a thread that has already made its own.
    thread_local const LocalizedCollator collator;
    return collator.compare(a, b);
}

// MARK: containment

bool containsLocalizedCaseInsensitive(std::string_view text, std::string_view part)
{
    if (part.empty())
        return false;
    // Read on every call, unlike the collation locale of compareLocalized, which stays fixed per
    // thread.
    const icu::Locale locale = userLocale("LC_CTYPE");
    const std::string_view language = locale.getLanguage();
    // Default folding maps "I" to "i". The Turkic option maps "I" to "ı" and "İ" to "i", so under
    // "tr" a search for "i" does not match "I".
    const uint32_t foldOptions =
        (language == "tr" || language == "az") ? U_FOLD_CASE_EXCLUDE_SPECIAL_I : U_FOLD_CASE_DEFAULT;
    // Composing both sides first lets an "é" written as one character match one written as "e"
    // plus U+0301. Both sides must get the same steps, since indexOf compares plain UTF-16 units.
    icu::UnicodeString haystack = normalized(nfc(), fromUtf8(text));
    icu::UnicodeString needle = normalized(nfc(), fromUtf8(part));
    haystack.foldCase(foldOptions);
    needle.foldCase(foldOptions);
    return !needle.isEmpty() && haystack.indexOf(needle) >= 0;
}

// MARK: graphemes

std::size_t graphemeCount(std::string_view text)
{
    if (text.empty())
        return 0;
    // A break iterator holds a text and a position, so each thread needs its own. If creation
    // throws, the variable stays uninitialized and the thread's next call tries again.
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status) || !made)
            throw std::runtime_error("ICU has no character break iterator: " + std::string(u_errorName(status)));
        return made;
    }();
    const icu::UnicodeString unicode = fromUtf8(text);
    // The iterator refers to this string without copying it, so the string must stay alive until
    // the loop ends. The next call sets a new text before it iterates.
    iterator->setText(unicode);
    std::size_t count = 0;
    // first() is the boundary at 0 and is not counted; each later boundary ends one cluster. "ab"
    // has boundaries 0, 1 and 2, so next() succeeds twice and the count is 2.
    iterator->first();
    while (iterator->next() != icu::BreakIterator::DONE)
        ++count;
    return count;
}

// MARK: regular expressions

struct RegexMatcher::Impl {
    std::string pattern;
    std::shared_ptr<const icu::RegexPattern> compiled; // immutable once compiled: shared by copies
};

RegexMatcher::RegexMatcher(std::string_view pattern, RegexOptions options)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError where{};
    const uint32_t flags = options.caseInsensitive ? UREGEX_CASE_INSENSITIVE : 0;
    std::shared_ptr<const icu::RegexPattern> compiled(
        icu::RegexPattern::compile(fromUtf8(pattern), flags, where, status));
    if (U_FAILURE(status) || !compiled) {
        throw RegexError("invalid regular expression \"" + std::string(pattern) + "\": " + u_errorName(status) +
                         " at offset " + std::to_string(where.offset));
    }
    // Reached only with a usable pattern, so hasMatch need not check for a null one. The source
    // text is kept for pattern() and for error messages.
    m_impl = std::make_unique<Impl>(Impl{std::string(pattern), std::move(compiled)});
}

// Copies the pattern text but only the pointer to the compiled expression, so nothing is compiled
// again.
RegexMatcher::RegexMatcher(const RegexMatcher &other) : m_impl(std::make_unique<Impl>(*other.m_impl)) {}

RegexMatcher &RegexMatcher::operator=(const RegexMatcher &other)
{
    if (this != &other)
        m_impl = std::make_unique<Impl>(*other.m_impl);
    return *this;
}

RegexMatcher::RegexMatcher(RegexMatcher &&) noexcept = default;
RegexMatcher &RegexMatcher::operator=(RegexMatcher &&) noexcept = default;
RegexMatcher::~RegexMatcher() = default;

bool RegexMatcher::hasMatch(std::string_view text) const
{
    // The ICU matcher keeps a reference to its input, so this must be a named local that outlives
    // it, not a temporary.
    const icu::UnicodeString input = fromUtf8(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(m_impl->compiled->matcher(input, status));
    const bool found = U_SUCCESS(status) && matcher && matcher->find(status);
    // find() returns false both for no match and for an error; only the status tells them apart.
    if (U_FAILURE(status)) {
        throw std::runtime_error("regular expression \"" + m_impl->pattern +
                                 "\" could not be searched: " + u_errorName(status));
    }
    return found;
}

const std::string &RegexMatcher::pattern() const
{
    return m_impl->pattern;
}

// Compiles the pattern on each call. For many texts against one pattern, keep a RegexMatcher.
bool regexMatches(std::string_view pattern, std::string_view text, RegexOptions options)
{
    return RegexMatcher(pattern, options).hasMatch(text);
}

} // namespace ostrel
