/*
 * Builds the values that describe a home mix for an artist, a genre or a decade. Each factory
 * joins a kind, a title ending in " Mix", the plain name and the radio source to play. The kind's
 * id puts a prefix before its payload, so an artist and a genre with the same item id still get
 * different ids.
 */
#include "OstrelCore/HomeMix.h"

namespace ostrel {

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
    // Made first, while artist still holds its id: the return statement moves it into the kind.
    RadioSource source = RadioSource::seed(MixSeed::artist(artist));
    return HomeMix{Kind::artist(std::move(artist)), name + " Mix", name, std::move(source), std::move(artwork)};
}

HomeMix HomeMix::genreMix(const Genre &genre, std::optional<Artwork> artwork)
{
    return HomeMix{Kind::mainGenre(genre.id), genre.name + " Mix", genre.name, RadioSource::seed(MixSeed::genre(genre.id)),
                   std::move(artwork)};
}

HomeMix HomeMix::decadeMix(int64_t startYear, std::optional<Artwork> artwork)
{
    const Decade decade{startYear};
    const std::string title = decade.title();
    return HomeMix{Kind::decade(decade), title + " Mix", title, RadioSource::decade(decade), std::move(artwork)};
}

} // namespace ostrel
