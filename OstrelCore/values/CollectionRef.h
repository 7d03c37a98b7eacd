#pragma once
// CollectionKind and CollectionRef: an album, playlist, artist or track picked as a unit for
// downloads, menus and queues. CollectionRef::id() is "<kind>:jellyfin:<raw id>", the key under
// which screens and the download store track a collection.
// JSON: {"album": {"_0": <Album>}} and so on; exactly one case member.
#include "OstrelCore/values/Album.h"
#include "OstrelCore/values/Artist.h"
#include "OstrelCore/values/Playlist.h"
#include "OstrelCore/values/Track.h"

#include <array>
#include <string>
#include <variant>

namespace ostrel {

enum class CollectionKind { album, playlist, artist, track };
constexpr auto enumTable(CollectionKind)
{
    return makeEnumTable<CollectionKind>({{CollectionKind::album, "album"},
                                          {CollectionKind::playlist, "playlist"},
                                          {CollectionKind::artist, "artist"},
                                          {CollectionKind::track, "track"}});
}

struct CollectionRef {
    template <typename Payload, int Tag>
    struct Case {
        Payload _0;
        bool operator==(const Case &) const = default;
        static constexpr auto fields() { return std::tuple{jsonField("_0", &Case::_0)}; }
    };
    using AlbumCase = Case<Album, 0>;
    using PlaylistCase = Case<Playlist, 1>;
    using ArtistCase = Case<Artist, 2>;
    using TrackCase = Case<Track, 3>;

    static constexpr std::array caseNames{"album", "playlist", "artist", "track"};
    std::variant<AlbumCase, PlaylistCase, ArtistCase, TrackCase> value;

    static CollectionRef album(Album album) { return CollectionRef{AlbumCase{std::move(album)}}; }
    static CollectionRef playlist(Playlist playlist) { return CollectionRef{PlaylistCase{std::move(playlist)}}; }
    static CollectionRef artist(Artist artist) { return CollectionRef{ArtistCase{std::move(artist)}}; }
    static CollectionRef track(Track track) { return CollectionRef{TrackCase{std::move(track)}}; }

    CollectionKind kind() const { return CollectionKind(value.index()); }
    // The album's or track's title, the playlist's or artist's name.
    std::string title() const;
    // The payload's id.
    ItemID itemID() const;
    // Kind raw value, ":", the item id's text form.
    std::string id() const;

    const Album *albumValue() const { return payload<AlbumCase>(); }
    const Playlist *playlistValue() const { return payload<PlaylistCase>(); }
    const Artist *artistValue() const { return payload<ArtistCase>(); }
    const Track *trackValue() const { return payload<TrackCase>(); }

    bool operator==(const CollectionRef &) const = default;

private:
    template <typename C>
    const decltype(C::_0) *payload() const
    {
        const auto *c = std::get_if<C>(&value);
        return c ? &c->_0 : nullptr;
    }
};

} // namespace ostrel
