/*
 * Works on names and titles as text: trims them, derives jump-bar letters and their target albums,
 * puts pinned albums first, and recognises compilations and soundtracks. Several functions take a
 * byte-wise path for ASCII and fall back to Qt's Unicode handling otherwise; both paths must
 * agree. letterAnchors takes its keys from indexLetter, and the compilation test turns from artist
 * ids to isVariousArtistsName when there are no ids. Only the soundtrack pattern is kept between
 * calls, one per thread.
 */
#include "OstrelCore/library/NameRules.h"

#include "OstrelPlatform/system/TextServices.h"

#include <QString>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace ostrel {
namespace {

bool isHorizontalWhitespace(char32_t c)
{
    // Tab is a control character, not a space separator, so the category test alone would miss it.
    return c == U'\t' || QChar::category(c) == QChar::Separator_Space;
}

bool isWhitespaceOrNewline(char32_t c)
{
    // Line feed to carriage return and U+0085 are control characters too, hence the explicit
    // codes.
    return isHorizontalWhitespace(c) || (c >= 0x0A && c <= 0x0D) || c == 0x85 ||
           QChar::category(c) == QChar::Separator_Line || QChar::category(c) == QChar::Separator_Paragraph;
}

bool isAscii(std::string_view text)
{
    // char may be signed, which would make bytes from 0x80 up negative and let them pass the test.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Cuts characters from both ends while the predicate accepts them. The begin < end tests keep the
// two ends from crossing, so text made only of such characters comes back empty.
template <typename Predicate>
std::string trimmed(std::string_view text, Predicate isTrimmed)
{
    // Most names are plain ASCII: trim their bytes without converting them.
    if (isAscii(text)) {
        std::size_t begin = 0;
        std::size_t end = text.size();
        while (begin < end && isTrimmed(static_cast<char32_t>(text[begin])))
            ++begin;
        while (end > begin && isTrimmed(static_cast<char32_t>(text[end - 1])))
            --end;
        return std::string(text.substr(begin, end - begin));
    }
    // The predicates take whole code points, but U+00A0 is two bytes in UTF-8 and some characters
    // are two units in UTF-16; hence UTF-32.
    const QString string = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const std::u32string scalars = string.toStdU32String();
    std::size_t begin = 0;
    std::size_t end = scalars.size();
    while (begin < end && isTrimmed(scalars[begin]))
        ++begin;
    while (end > begin && isTrimmed(scalars[end - 1]))
        --end;
    return QString::fromStdU32String(scalars.substr(begin, end - begin)).toStdString();
}

std::string lowerCased(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toLower().toStdString();
}

} // namespace

std::string trimmedWhitespace(std::string_view text)
{
    return trimmed(text, isHorizontalWhitespace);
}

std::string trimmedWhitespaceAndNewlines(std::string_view text)
{
    return trimmed(text, isWhitespaceOrNewline);
}

std::string indexLetter(const std::optional<std::string> &name)
{
    if (!name)
        return "#";
    // Most names start with an ASCII letter or digit followed by ASCII: nothing to trim or fold.
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>((*name)[at]); };
    // The second byte matters because a combining mark may follow: "e" with U+0301 has 0xCC there
    // and must be read as one character. A leading space matches none of the tests below and goes
    // on to trimming.
    if (!name->empty() && (name->size() == 1 || byte(1) < 0x80)) {
        const unsigned char first = byte(0);
        if (first >= 'a' && first <= 'z')
            return std::string(1, static_cast<char>(first - 'a' + 'A'));
        if (first >= 'A' && first <= 'Z')
            return std::string(1, static_cast<char>(first));
        if (first >= '0' && first <= '9')
            return "#";
    }
    const std::string trimmedName = trimmedWhitespace(*name);
    // A first character that is ASCII and not followed by a combining mark or another non-ASCII
    // continuation is a grapheme of its own, and folds to itself.
    const bool asciiFirst = !trimmedName.empty() && static_cast<unsigned char>(trimmedName[0]) < 0x80 &&
                            (trimmedName.size() == 1 || static_cast<unsigned char>(trimmedName[1]) < 0x80);
    if (asciiFirst) {
        const char first = trimmedName[0];
        if (first >= 'a' && first <= 'z')
            return std::string(1, static_cast<char>(first - 'a' + 'A'));
        if (first >= 'A' && first <= 'Z')
            return std::string(1, first);
        return "#";
    }
    const QString text = QString::fromStdString(trimmedName);
    // Empty and all-whitespace names arrive here, as asciiFirst needs a first byte.
    if (text.isEmpty())
        return "#";
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    const qsizetype firstEnd = graphemes.toNextBoundary();
    const QString first = text.left(firstEnd > 0 ? firstEnd : text.size());
    const std::string letter = QString::fromStdString(fold(first.toStdString())).toUpper().toStdString();
    // The size test also turns away a Cyrillic letter, which takes two bytes.
    const bool isAsciiLetter = letter.size() == 1 && letter[0] >= 'A' && letter[0] <= 'Z';
    return isAsciiLetter ? letter : "#";
}

std::map<std::string, ItemID> letterAnchors(const std::vector<Album> &albums, const std::unordered_set<ItemID> &pinned)
{
    std::map<std::string, ItemID> anchors;
    const auto walk = [&](bool pinnedPass) {
        for (const Album &album : albums) {
            if (pinned.contains(album.id) != pinnedPass)
                continue;
            // try_emplace leaves an existing entry alone, so the first album of a letter wins and
            // the pinned pass cannot displace an ordinary one. A sortName that is present but
            // empty still wins over the title and gives "#".
            anchors.try_emplace(indexLetter(album.sortName ? album.sortName : album.title), album.id);
        }
    };
    walk(false);
    if (!pinned.empty())
        walk(true);
    return anchors;
}

std::vector<Album> pinnedFirst(const std::vector<Album> &albums, const std::unordered_set<ItemID> &pinned)
{
    if (pinned.empty())
        return albums;
    std::vector<Album> ordered;
    ordered.reserve(albums.size());
    for (const Album &album : albums)
        if (pinned.contains(album.id))
            ordered.push_back(album);
    for (const Album &album : albums)
        if (!pinned.contains(album.id))
            ordered.push_back(album);
    return ordered;
}

bool isVariousArtists(const std::vector<std::string> &names, const std::optional<std::string> &artistIDText)
{
    std::vector<std::string> ids;
    const std::string_view text = artistIDText ? std::string_view(*artistIDText) : std::string_view();
    std::size_t start = 0;
    // start may equal the size after a trailing separator: for "a/" the second round takes an
    // empty piece at 2, which is dropped, and start 3 ends the loop.
    while (!text.empty() && start <= text.size()) {
        const std::size_t stop = std::min(text.find_first_of("/;", start), text.size());
        const std::string piece = lowerCased(trimmedWhitespaceAndNewlines(text.substr(start, stop - start)));
        if (!piece.empty())
            ids.push_back(piece);
        start = stop + 1;
    }
    // Any id settles it: a different id beside the name "Various Artists" gives false. Text of
    // separators alone leaves no id and passes on to the names.
    if (!ids.empty())
        return std::find(ids.begin(), ids.end(), variousArtistsID) != ids.end();

    return std::any_of(names.begin(), names.end(), [](const std::string &name) { return isVariousArtistsName(name); });
}

bool isVariousArtistsName(std::string_view name)
{
    constexpr std::string_view variousArtists = "Various Artists";
    if (isAscii(name)) { // trimmed and compared byte by byte, without copying
        while (!name.empty() && isWhitespaceOrNewline(static_cast<char32_t>(name.front())))
            name.remove_prefix(1);
        while (!name.empty() && isWhitespaceOrNewline(static_cast<char32_t>(name.back())))
            name.remove_suffix(1);
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        // With both ends given, equal also compares lengths, so "Various Artists 2" fails.
        return std::equal(name.begin(), name.end(), variousArtists.begin(), variousArtists.end(),
                          [&](char a, char b) { return lower(a) == lower(b); });
    }
    // Reached, for example, by a name with no-break spaces around it, which the trimming removes.
    const QString various = QString::fromLatin1(variousArtists.data(), qsizetype(variousArtists.size()));
    return QString::fromStdString(trimmedWhitespaceAndNewlines(name)).compare(various, Qt::CaseInsensitive) == 0;
}

bool isSoundtrack(std::string_view title, const std::vector<std::string> &genres)
{
    for (const std::string &genre : genres) {
        const std::string key = lowerCased(trimmedWhitespaceAndNewlines(genre));
        // Whole genres only: "Film Score" does not match here.
        if (key == "soundtrack" || key == "film")
            return true;
    }
    for (const std::string_view words : {"soundtrack", "motion picture", "from the television show"}) {
        if (containsLocalizedCaseInsensitive(title, words))
            return true;
    }
    // A matcher is not for concurrent use: one per thread, compiled once.
    thread_local const RegexMatcher ostWord("\\bOST\\b", RegexOptions{.caseInsensitive = true});
    // The word boundaries accept "Drive (OST)" and refuse "Lost".
    return ostWord.hasMatch(title);
}

} // namespace ostrel
