#pragma once
// A music library shaped like a person's, served by the fake Jellyfin for the end-to-end journeys:
// albums by several album artists, two compilations by "Various Artists" (which the Albums page pins
// first), soundtracks (one by its title, one by its genre), an album of two discs, names in Latin with
// accents, Cyrillic, Greek, Japanese, Arabic and Hebrew, genres, favourites, a music folder, a short
// playlist and one of 5 000 entries. Every name is invented.
//
// It answers what the application asks of Jellyfin 10.9 (/Items and /Users/{id}/Items with
// includeItemTypes, ids, parentId, genreIds, artistIds, albumArtistIds, searchTerm, isFavorite, sortBy and
// sortOrder, startIndex and limit; /Artists/AlbumArtists, /Artists, /MusicGenres, /UserViews,
// /Playlists/{id}/Items paged by startIndex and limit), and keeps a playlist's removals and moves, so a
// reload shows them. Every other read is an empty list; every other write succeeds.
//
// Use: ShapedLibrary library; library.install(server); then sign in. The tables are fixed: a journey
// may rely on the names, the order of albumsPageOrder() and the playlist's entry count.
//
// Threads: the answers run on the fake's threads; the playlist's edits are guarded.
#include "tests/e2e/SignInServer.h"
#include "tests/support/FakeJellyfin.h"

#include <memory>
#include <string>
#include <vector>

namespace ostrel::test {

class ShapedLibrary {
public:
    struct Album {
        std::string id;
        std::string name;
        std::string artist; // the album artist ("Various Artists" for a compilation)
        bool compilation = false;
        bool soundtrack = false;         // as the application judges it (title or genre)
        std::vector<std::string> genres; // the server's genre names
        int discs = 1;
    };

    ShapedLibrary();
    ~ShapedLibrary();
    ShapedLibrary(const ShapedLibrary &) = delete;
    ShapedLibrary &operator=(const ShapedLibrary &) = delete;

    // Answers every read the routes and files of fake do not (its fallback), and serves a short silent
    // audio file for every track. The library must outlive the fake's use of it.
    void install(FakeJellyfin &fake);
    void install(SignInServer &server) { install(server.fake()); }

    // What the fake answers for this request.
    FakeJellyfin::Response answer(const FakeJellyfin::Request &request) const;

    // Every album, in name order (as the server sorts by SortName).
    const std::vector<Album> &albums() const;
    // The album names as the Albums page shows them by name: the compilations first, then the rest,
    // each in name order.
    std::vector<std::string> albumsPageOrder() const;
    // The names of the albums the Compilations and the Soundtracks pages show, in name order.
    std::vector<std::string> compilationNames() const;
    std::vector<std::string> soundtrackNames() const;
    // The names of the albums of a genre (its server name, e.g. "Jazz"), in name order.
    std::vector<std::string> genreAlbumNames(const std::string &genre) const;
    // The names of an album artist's albums, newest first (as the artist's page lists them).
    std::vector<std::string> artistAlbumNames(const std::string &artist) const;

    // The long playlist: its id, name and how many entries it holds now (removals shorten it).
    static std::string playlistID();
    static std::string playlistName();
    static int playlistEntryCountAtStart();
    int playlistEntryCount() const;
    // The playlist's entry ids (PlaylistItemId) and track names, in the playlist's order now.
    std::vector<std::string> playlistEntryIDs() const;
    std::vector<std::string> playlistTrackNames() const;
    // The short playlist's name (three entries).
    static std::string shortPlaylistName();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace ostrel::test
