#pragma once
// HomeMix: a named, playable radio that the home page offers as a tile: a mix around one artist, one
// main genre (identified by the Genre that stands for it) or one decade. It carries what the tile shows
// (title, tileTitle, artwork) and what pressing it plays (source).
//
// Identity: the kind's id text: "artist:jellyfin:<raw>", "genre:jellyfin:<raw>" or "decade:<start>".
// JSON: {"kind": {"artist": {"_0": <ItemID>}} | {"mainGenre": {"_0": <ItemID>}} | {"decade": {"_0":
// {"start": 1980}}}, "title", "tileTitle", "source": <RadioSource>, "artwork" (left out when none)}.
//
// The builders of the two mix rows (mixesForYou, genreAndDecadeMixes) are declared here and live in
// HomeMix.cpp, on the rankings of MixRanking.h.
#include "OstrelCore/home/RadioSource.h"
#include "OstrelCore/values/Artwork.h"
#include "OstrelCore/values/Decade.h"
#include "OstrelCore/values/Genre.h"
#include "OstrelCore/values/ItemID.h"
#include "OstrelCore/values/Track.h"

#include <array>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ostrel {

struct HomeMix {
    struct Kind {
        struct ArtistCase {
            ItemID _0;
            bool operator==(const ArtistCase &) const = default;
            static constexpr auto fields() { return std::tuple{jsonField("_0", &ArtistCase::_0)}; }
        };
        struct MainGenreCase {
            ItemID _0;
            bool operator==(const MainGenreCase &) const = default;
            static constexpr auto fields() { return std::tuple{jsonField("_0", &MainGenreCase::_0)}; }
        };
        struct DecadeCase {
            Decade _0;
            bool operator==(const DecadeCase &) const = default;
            static constexpr auto fields() { return std::tuple{jsonField("_0", &DecadeCase::_0)}; }
        };

        enum class Case { artist, mainGenre, decade };
        static constexpr std::array caseNames{"artist", "mainGenre", "decade"};
        std::variant<ArtistCase, MainGenreCase, DecadeCase> value;

        static Kind artist(ItemID id) { return Kind{ArtistCase{std::move(id)}}; }
        static Kind mainGenre(ItemID id) { return Kind{MainGenreCase{std::move(id)}}; }
        static Kind decade(Decade decade) { return Kind{DecadeCase{decade}}; }

        Case kind() const { return Case(value.index()); }
        // "artist:jellyfin:abc", "genre:jellyfin:abc", "decade:1980".
        std::string id() const;

        bool operator==(const Kind &) const = default;
    };

    Kind kind;
    std::string title;
    std::string tileTitle;
    RadioSource source;
    std::optional<Artwork> artwork;

    std::string id() const { return kind.id(); }

    // "<name> Mix" around the artist, playing a radio seeded from the artist.
    static HomeMix artistMix(ItemID artist, const std::string &name, std::optional<Artwork> artwork);
    // "<genre name> Mix", playing a radio seeded from the genre's id.
    static HomeMix genreMix(const Genre &genre, std::optional<Artwork> artwork);
    // "<1980s> Mix" for the decade beginning in startYear, playing that decade.
    static HomeMix decadeMix(int64_t startYear, std::optional<Artwork> artwork);

    // "Mixes for you": up to four artist mixes, one main-genre mix and one decade mix, chosen from the
    // played tracks and rotating with the mix turn.
    static std::vector<HomeMix> mixesForYou(const std::vector<Track> &played, const std::vector<Genre> &genres,
                                            int64_t turn);
    // "Genre and decade mixes": every genre, most played first, then every decade of the years, newest
    // first; no artwork.
    static std::vector<HomeMix> genreAndDecadeMixes(const std::vector<Genre> &genres, const std::vector<Track> &tracks,
                                                    const std::vector<int64_t> &years);

    bool operator==(const HomeMix &) const = default;
    static constexpr auto fields()
    {
        return std::tuple{jsonField("kind", &HomeMix::kind), jsonField("title", &HomeMix::title),
                          jsonField("tileTitle", &HomeMix::tileTitle), jsonField("source", &HomeMix::source),
                          jsonField("artwork", &HomeMix::artwork)};
    }
};

} // namespace ostrel
