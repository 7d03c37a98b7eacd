/*
 * Maps free-form genre names onto a fixed set of main genres by comparing normalised keys. Names
 * and table keywords both pass through genreKey, so differences of case, accent and separator
 * vanish before any comparison. classify searches a name's key for the stored keyword keys, while
 * representative goes the other way, from a main genre to one entry of a given server list. The
 * stored keys are built on the first classify call and shared by later ones.
 */
#include "OstrelCore/library/MainGenre.h"

#include "OstrelPlatform/system/TextServices.h"

#include <QString>

#include <utility>

namespace ostrel {
namespace {

using Keywords = std::vector<std::string_view>;

// The keyword table, in the order of the main genres.
const std::array<std::pair<MainGenre, Keywords>, 14> &keywordTexts()
{
    using G = MainGenre;
    // Row order decides the order of classify's result. A keyword may sit in several rows:
    // electropop counts as electronic and pop, bossa nova as jazz and world. Accents can be left
    // out, since folding makes "Variété" equal to variete.
    static const std::array<std::pair<MainGenre, Keywords>, 14> table{{
        {G::blues, {"blues"}},
        {G::classical, {"classical", "classique", "orchestral", "opera", "symphony"}},
        {G::electronic,
         {"electronic", "electronique", "electro",   "electronica", "elettronica", "electropop",    "indietronica",
          "techno",     "house",        "trance",    "dance",       "disco",       "drum and bass", "dubstep",
          "ambient",    "trip hop",     "downtempo", "chillout",    "lounge",      "big beat",      "breakbeat",
          "industrial", "edm",          "synth-pop", "synthpop"}},
        {G::folkAndCountry,
         {"folk", "country", "americana", "bluegrass", "singer-songwriter", "singer & songwriter", "acoustic",
          "celtic"}},
        {G::hipHop, {"hip hop", "hip-hop", "rap"}},
        {G::jazz, {"jazz", "bebop", "swing", "bossa nova", "big band"}},
        {G::metal, {"metal"}},
        {G::pop, {"pop", "variete", "crooners", "electropop", "europop"}},
        {G::punk, {"punk", "hardcore"}},
        {G::rAndBSoul, {"r&b", "rnb", "soul", "funk", "motown", "gospel"}},
        {G::reggae, {"reggae", "ska", "dub", "dancehall"}},
        {G::rock, {"rock", "grunge", "britpop", "alternative", "indie", "alternatif", "new wave", "shoegaze"}},
        {G::soundtrack, {"soundtrack", "soundtracks", "film", "films", "score", "scores", "bandes originales"}},
        {G::world, {"world", "musiques du monde", "latin", "afrobeat", "bossa nova", "chanson", "mpb"}},
    }};
    return table;
}

struct KeyTable {
    std::vector<std::pair<MainGenre, std::vector<std::string>>> genres;
};

// Built once (a function-local static: initialised exactly once even when threads arrive together).
const KeyTable &keyTable()
{
    static const KeyTable table = [] {
        KeyTable built;
        for (const auto &[genre, keywords] : keywordTexts()) {
            std::vector<std::string> keys;
            keys.reserve(keywords.size());
            // Same normalisation as for names: synth-pop is stored as " synth pop ".
            for (const std::string_view keyword : keywords)
                keys.push_back(genreKey(keyword));
            built.genres.emplace_back(genre, std::move(keys));
        }
        return built;
    }();
    return table;
}

} // namespace

std::string_view title(MainGenre genre)
{
    switch (genre) {
    case MainGenre::blues:
        return "Blues";
    case MainGenre::classical:
        return "Classical";
    case MainGenre::electronic:
        return "Electronic";
    case MainGenre::folkAndCountry:
        return "Folk and Country";
    case MainGenre::hipHop:
        return "Hip-Hop";
    case MainGenre::jazz:
        return "Jazz";
    case MainGenre::metal:
        return "Metal";
    case MainGenre::pop:
        return "Pop";
    case MainGenre::punk:
        return "Punk";
    case MainGenre::rAndBSoul:
        return "R&B and Soul";
    case MainGenre::reggae:
        return "Reggae";
    case MainGenre::rock:
        return "Rock";
    case MainGenre::soundtrack:
        return "Soundtrack";
    case MainGenre::world:
        return "World";
    }
    // Reached only by a value outside the enum.
    return "";
}

std::string genreKey(std::string_view text)
{
    const std::string lowered = QString::fromStdString(fold(text)).toLower().toStdString();
    std::string key = " ";
    std::size_t start = 0;
    while (start < lowered.size()) {
        // The end of the text closes the last word. In "R&B / Soul" the pieces at 4 and 5 are
        // empty and skipped, and & does not split, which leaves " r&b soul ".
        const std::size_t stop = std::min(lowered.find_first_of("-,/ ", start), lowered.size());
        if (stop > start) {
            key.append(lowered, start, stop - start);
            key += ' ';
        }
        start = stop + 1;
    }
    // Keys with words never hold two adjacent spaces, so this key neither contains one of them nor
    // is found in one.
    if (key.size() == 1)
        key += ' '; // no word: two spaces
    return key;
}

std::vector<MainGenre> classify(std::string_view genreName)
{
    const std::string key = genreKey(genreName);
    std::vector<MainGenre> result;
    for (const auto &[genre, keywordKeys] : keyTable().genres) {
        for (const std::string &keyword : keywordKeys) {
            if (key.find(keyword) != std::string::npos) {
                result.push_back(genre);
                // One hit is enough and keeps the genre from appearing twice. Other genres are
                // still tried: "Synth-Pop" yields electronic and pop.
                break;
            }
        }
    }
    return result;
}

std::optional<ServerGenre> representative(MainGenre genre, const std::vector<ServerGenre> &genres)
{
    if (genres.empty())
        return std::nullopt;
    const std::string titleKey = genreKey(title(genre));
    for (const ServerGenre &candidate : genres) {
        // The whole key must match: for hipHop, "hip hop" qualifies and "Hip-Hop/Rap" does not.
        if (genreKey(candidate.name) == titleKey)
            return candidate;
    }
    // The list is not filtered by genre here, so the caller must pass candidates that suit it. The
    // strict comparison keeps the earlier of equals: counts 5, 9, 9 pick the second.
    const ServerGenre *largest = &genres.front();
    for (const ServerGenre &candidate : genres) {
        if (candidate.albumCount > largest->albumCount)
            largest = &candidate;
    }
    return *largest;
}

} // namespace ostrel
