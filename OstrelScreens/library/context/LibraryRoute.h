#pragma once
// LibraryRoute: where a library navigation stack goes, in this order (the order is the case index):
//   category (a LibraryCategory), genre (Genre), folder (MusicFolder), artist (Artist), browseArtist
//   (Artist: show the artist in the artists browser, see LibraryNavigator::open), album (Album),
//   playlist (Playlist), then without payload mixes, recentlyPlayed, onThisDay, homeAlbums,
//   homePlaylists (the home page's full lists).
// Two routes are equal when their case and payloads are equal field by field (the same artist with a
// changed field is another route). The hash feeds the case index, then the payload: a category's raw
// value, or the record's own hash.
#include "OstrelCore/values/Album.h"
#include "OstrelCore/values/Artist.h"
#include "OstrelCore/values/Genre.h"
#include "OstrelCore/values/MusicFolder.h"
#include "OstrelCore/values/Playlist.h"
#include "OstrelScreens/library/context/LibraryCategory.h"

#include <array>
#include <cstddef>
#include <string_view>
#include <variant>

namespace ostrel {

struct LibraryRoute {
    enum class Kind {
        category,
        genre,
        folder,
        artist,
        browseArtist,
        album,
        playlist,
        mixes,
        recentlyPlayed,
        onThisDay,
        homeAlbums,
        homePlaylists
    };
    static constexpr std::array<std::string_view, 12> kindNames{
        "category", "genre", "folder",         "artist",    "browseArtist", "album",
        "playlist", "mixes", "recentlyPlayed", "onThisDay", "homeAlbums",   "homePlaylists"};

    template <typename Payload, int Tag>
    struct Case {
        Payload _0;
        bool operator==(const Case &) const = default;
    };
    template <int Tag>
    struct Bare {
        bool operator==(const Bare &) const = default;
    };
    using Value =
        std::variant<Case<LibraryCategory, 0>, Case<Genre, 1>, Case<MusicFolder, 2>, Case<Artist, 3>, Case<Artist, 4>,
                     Case<Album, 5>, Case<Playlist, 6>, Bare<7>, Bare<8>, Bare<9>, Bare<10>, Bare<11>>;
    Value value;

    static LibraryRoute category(LibraryCategory category) { return {Case<LibraryCategory, 0>{category}}; }
    static LibraryRoute genre(Genre genre) { return {Case<Genre, 1>{std::move(genre)}}; }
    static LibraryRoute folder(MusicFolder folder) { return {Case<MusicFolder, 2>{std::move(folder)}}; }
    static LibraryRoute artist(Artist artist) { return {Case<Artist, 3>{std::move(artist)}}; }
    static LibraryRoute browseArtist(Artist artist) { return {Case<Artist, 4>{std::move(artist)}}; }
    static LibraryRoute album(Album album) { return {Case<Album, 5>{std::move(album)}}; }
    static LibraryRoute playlist(Playlist playlist) { return {Case<Playlist, 6>{std::move(playlist)}}; }
    static LibraryRoute mixes() { return {Bare<7>{}}; }
    static LibraryRoute recentlyPlayed() { return {Bare<8>{}}; }
    static LibraryRoute onThisDay() { return {Bare<9>{}}; }
    static LibraryRoute homeAlbums() { return {Bare<10>{}}; }
    static LibraryRoute homePlaylists() { return {Bare<11>{}}; }

    Kind kind() const { return Kind(value.index()); }
    std::string_view kindName() const { return kindNames[value.index()]; }

    // The payload of the case; none for another case.
    const LibraryCategory *categoryValue() const { return payload<0>(); }
    const Genre *genreValue() const { return payload<1>(); }
    const MusicFolder *folderValue() const { return payload<2>(); }
    const Artist *artistValue() const { return payload<3>(); }
    const Artist *browseArtistValue() const { return payload<4>(); }
    const Album *albumValue() const { return payload<5>(); }
    const Playlist *playlistValue() const { return payload<6>(); }

    bool operator==(const LibraryRoute &) const = default;

private:
    template <std::size_t Index>
    auto payload() const -> const decltype(std::variant_alternative_t<Index, Value>::_0) *
    {
        const auto *c = std::get_if<Index>(&value);
        return c ? &c->_0 : nullptr;
    }
};

std::size_t hashOf(const LibraryRoute &route);

} // namespace ostrel

template <>
struct std::hash<ostrel::LibraryRoute> {
    std::size_t operator()(const ostrel::LibraryRoute &route) const noexcept { return ostrel::hashOf(route); }
};
