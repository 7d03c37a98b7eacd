/*
 * Builds home mixes and picks the ones to show. mixesForYou ranks the played tracks by artist,
 * main genre and decade, cuts each ranking to a short list and lets the turn number choose a
 * window of it. genreAndDecadeMixes does no rotation: it makes a mix from each genre and decade
 * its helpers return, without artwork. Both build through the factories, which tie a kind, a title
 * and a radio source together.
 */
#include "OstrelCore/home/HomeMix.h"

#include "OstrelCore/home/MixRanking.h"

namespace ostrel {

namespace {
constexpr std::size_t rankedArtistLimit = 10;
constexpr int64_t artistMixCount = 4;
constexpr std::size_t rankedGenreLimit = 3;
constexpr std::size_t rankedDecadeLimit = 3;
} // namespace

// The prefix keeps ids of different kinds apart; a decade that starts in 1990 gives "decade:1990".
std::string HomeMix::Kind::id() const
{
    switch (kind()) {
    case Case::artist:
        return "artist:" + std::get<ArtistCase>(value)._0.description();
    case Case::mainGenre:
        return "genre:" + std::get<MainGenreCase>(value)._0.description();
    case Case::decade:
        return "decade:" + std::to_string(std::get<DecadeCase>(value)._0.start);
    }
    return {};
}

HomeMix HomeMix::artistMix(ItemID artist, const std::string &name, std::optional<Artwork> artwork)
{
    // Has to come before the return statement, which moves artist into the kind.
    RadioSource source = RadioSource::seed(MixSeed::artist(artist));
    return HomeMix{Kind::artist(std::move(artist)), name + " Mix", name, std::move(source), std::move(artwork)};
}

HomeMix HomeMix::genreMix(const Genre &genre, std::optional<Artwork> artwork)
{
    return HomeMix{Kind::mainGenre(genre.id), genre.name + " Mix", genre.name,
                   RadioSource::seed(MixSeed::genre(genre.id)), std::move(artwork)};
}

HomeMix HomeMix::decadeMix(int64_t startYear, std::optional<Artwork> artwork)
{
    const Decade decade{startYear};
    const std::string title = decade.title();
    return HomeMix{Kind::decade(decade), title + " Mix", title, RadioSource::decade(decade), std::move(artwork)};
}

std::vector<HomeMix> HomeMix::mixesForYou(const std::vector<Track> &played, const std::vector<Genre> &genres,
                                          int64_t turn)
{
    // The three rankings below all read this one pool, so they agree on which tracks count.
    const std::vector<Track> pool = playedTracks(played);
    std::vector<HomeMix> mixes;

    // Artists: the ten most played that have a name, four at a time.
    struct Named {
        ItemID artist;
        std::string name;
        std::optional<Artwork> artwork;
    };
    std::vector<Named> named;
    for (const auto &entry : rankArtists(pool)) {
        // Falls back to the artist text when there is no primary artist. An entry with neither is
        // skipped without using up one of the ten places, so a lower-ranked artist moves up.
        const std::optional<std::string> &name =
            entry.best.primaryArtist() ? entry.best.primaryArtist() : entry.best.artist();
        if (!name)
            continue;
        named.push_back({entry.key, *name, entry.best.artwork()});
        if (named.size() == rankedArtistLimit)
            break;
    }
    for (const Named &artist : rotatingWindow(named, turn, artistMixCount))
        mixes.push_back(artistMix(artist.artist, artist.name, artist.artwork));

    // Main genre: one of the three most played genres whose names are main-genre titles.
    const auto rankedGenres = rankMainGenres(pool);
    // The pointer leads into rankedGenres, which must stay unchanged while it is in use. Null
    // means that the main genre is not in the ranking.
    const auto entryFor = [&](MainGenre main) -> const Scored<MainGenre> * {
        for (const auto &entry : rankedGenres)
            if (entry.key == main)
                return &entry;
        return nullptr;
    };
    std::vector<Genre> candidates;
    for (const Genre &genre : orderGenresByPlays(genres, rankedGenres)) {
        if (candidates.size() == rankedGenreLimit)
            break;
        // Keeps a genre only when its name maps to a main genre and that main genre is ranked. The
        // loop below dereferences both results without a test and relies on this.
        if (const auto main = mainGenreForTitle(genre.name); main && entryFor(*main))
            candidates.push_back(genre);
    }
    for (const Genre &genre : rotatingWindow(candidates, turn, 1))
        mixes.push_back(genreMix(genre, entryFor(*mainGenreForTitle(genre.name))->best.artwork()));

    // Decade: one of the three most played decades.
    auto decades = rankDecades(pool);
    // Only ever shortens: resizing a list of two to three would append an empty entry, which could
    // then become a mix.
    if (decades.size() > rankedDecadeLimit)
        decades.resize(rankedDecadeLimit);
    for (const auto &entry : rotatingWindow(decades, turn, 1))
        mixes.push_back(decadeMix(entry.key.start, entry.best.artwork()));

    return mixes;
}

std::vector<HomeMix> HomeMix::genreAndDecadeMixes(const std::vector<Genre> &genres, const std::vector<Track> &tracks,
                                                  const std::vector<int64_t> &years)
{
    // Genre mixes come first, then decade mixes; callers receive them in that order.
    std::vector<HomeMix> mixes;
    for (const Genre &genre : orderGenresByPlays(genres, tracks))
        mixes.push_back(genreMix(genre, std::nullopt));
    for (const Decade &decade : Decade::fromYears(years))
        mixes.push_back(decadeMix(decade.start, std::nullopt));
    return mixes;
}

} // namespace ostrel
