#pragma once
// Name rules of the library pages: the index letter of a name (jump bars), the letter anchors and
// pinned-first order of an album list, and the tests for an album by various artists and for a
// soundtrack. Pure functions; any thread.
//
// Folding is the case- and diacritic-insensitive folding without a locale of TextServices (fold).
// Two trimming sets: whitespace (tab and the Unicode space separators, no line breaks) and
// whitespace and newlines (adds line feed, vertical tab, form feed, carriage return, U+0085 and the
// line and paragraph separators).
#include "OstrelCore/values/Album.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace ostrel {

std::string trimmedWhitespace(std::string_view text);
std::string trimmedWhitespaceAndNewlines(std::string_view text);

// "#" for no name or a name that is empty after trimming whitespace; otherwise the first
// user-perceived character, folded and upper-cased, when that is one letter A to Z; else "#".
// "  élan" gives "E"; "ßeta" gives "#" (ß folds to two letters); "1999" gives "#".
std::string indexLetter(const std::optional<std::string> &name);

// The jump-bar targets of an album list: index letter (of sortName, else title) -> album id. The
// albums that are not pinned come first (list order, first album of each letter); then, when there
// are pinned albums, they fill only the letters still missing. So a letter jumps to an ordinary album
// when one has it, and to a pinned one (a compilation listed first) only otherwise.
std::map<std::string, ItemID> letterAnchors(const std::vector<Album> &albums, const std::unordered_set<ItemID> &pinned);

// The pinned albums first, then the others, each group in list order; unchanged for no pins.
std::vector<Album> pinnedFirst(const std::vector<Album> &albums, const std::unordered_set<ItemID> &pinned);

// The MusicBrainz id of the "Various Artists" artist.
inline constexpr std::string_view variousArtistsID = "89ad4ac3-39f7-470e-963a-56509c546377";

// Whether an album is a compilation. The identifier text (the album artist ids from the file tags,
// several separated by "/" or ";") decides when it holds any id: whether one of them, trimmed and
// lower-cased, is variousArtistsID. Without ids: whether a name, trimmed, is "Various Artists"
// ignoring case (the whole name, not a search).
bool isVariousArtists(const std::vector<std::string> &names, const std::optional<std::string> &artistIDText);
// The name rule alone: whether name, trimmed, is "Various Artists" ignoring case.
bool isVariousArtistsName(std::string_view name);

// Whether an album is a soundtrack: a genre that, trimmed and lower-cased, is "soundtrack" or
// "film"; or a title containing "soundtrack", "motion picture" or "from the television show"
// (case-insensitive in the user's locale); or "OST" as a whole word in the title, ignoring case.
bool isSoundtrack(std::string_view title, const std::vector<std::string> &genres);

} // namespace ostrel
