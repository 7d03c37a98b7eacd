/*
 * Turns the gallery's in-memory library into Jellyfin-style JSON, so a Jellyfin client can be
 * pointed at it in place of a server. A request enters the loader's send, which answers lyrics
 * itself and passes any other URL to answer; that picks one branch from the path and query, builds
 * an item per match and wraps the items in a list. The item builders and the branches share one id
 * scheme: artists are hashes of their names, genres "g-" and folders "f-" plus the name, while
 * albums, tracks and playlists keep their library ids. An id written into one answer must
 * therefore be recognised when it returns in a later query. The loader holds no state, and all
 * data comes from the single library object.
 */
#include "GalleryLibraryHttp.h"

#include <QCryptographicHash>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace ostrel::gallery {

// The library is built on the first call and lives until the program ends, so references into its
// lists stay usable for callers. The date is read only then: a run that passes midnight keeps the
// day it started with.
const GalleryLibraryServer &galleryLibrary()
{
    static const GalleryLibraryServer library(Date::now());
    return library;
}

// The hash can't be turned back into a name, so an id from a request is matched by hashing each
// artist's name and comparing. The name's UTF-8 bytes are hashed as they are, so a difference in
// case or spacing gives another id. An empty name gets an id too.
std::string galleryArtistID(const std::string &name)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(name), QCryptographicHash::Md5).toHex().toStdString();
}

namespace {

// An unset favourite is written as false, so the mark is present on each item built with it.
nlohmann::json favouriteMark(const std::optional<bool> &favourite, int64_t plays = 0)
{
    return {{"PlayCount", plays}, {"IsFavorite", favourite.value_or(false)}};
}

// The album artist is written twice, as a plain name and as a name with its id; the id is what a
// later artistIds or ids query carries back. Missing values become an empty name or year 0 rather
// than leaving the key out.
nlohmann::json albumItem(const Album &album)
{
    const std::string artist = album.artist.value_or("");
    const std::string id = album.id.rawValue;
    return {{"Name", album.title},
            {"Id", id},
            {"Type", "MusicAlbum"},
            {"SortName", album.title},
            {"AlbumArtist", artist},
            {"AlbumArtists", nlohmann::json::array({{{"Name", artist}, {"Id", galleryArtistID(artist)}}})},
            {"ProductionYear", album.year.value_or(0)},
            {"Genres", nlohmann::json::array({galleryLibrary().genreOf(album)})},
            {"ImageTags", {{"Primary", "tag-" + id}}},
            {"UserData", favouriteMark(album.isFavourite)}};
}

nlohmann::json trackItem(const Track &track)
{
    const auto &albums = galleryLibrary().albumList();
    // The album is looked up for its artist, which on a compilation differs from the track's. A
    // track with no album id equals no album's id, so the search ends at end() and AlbumArtist is
    // written empty; the iterator must be tested before it is read.
    const auto album =
        std::find_if(albums.begin(), albums.end(), [&](const Album &a) { return a.id == track.albumID(); });
    const std::string albumID = track.albumID() ? track.albumID()->rawValue : std::string();
    // RunTimeTicks counts ten million to the second. The duration is made a 64-bit whole number
    // before multiplying: 215 seconds give 2150000000, already more than a signed 32-bit number
    // holds. A track with no disc or position is written as 1 for each.
    return {{"Name", track.title()},
            {"Id", track.id().rawValue},
            {"Type", "Audio"},
            {"RunTimeTicks", int64_t(track.duration().value_or(0)) * 10000000},
            {"AlbumId", albumID},
            {"Album", track.albumTitle().value_or("")},
            {"AlbumArtist", album == albums.end() ? std::string() : album->artist.value_or("")},
            {"Artists", nlohmann::json::array({track.artist().value_or("")})},
            {"ArtistItems", nlohmann::json::array({{{"Name", track.artist().value_or("")},
                                                    {"Id", galleryArtistID(track.artist().value_or(""))}}})},
            {"ProductionYear", track.year().value_or(0)},
            {"IndexNumber", track.indexNumber().value_or(1)},
            {"ParentIndexNumber", track.discNumber().value_or(1)},
            {"AlbumPrimaryImageTag", "tag-" + albumID},
            {"UserData", favouriteMark(track.isFavourite(), track.playCount().value_or(0))}};
}

nlohmann::json artistItem(const Artist &artist)
{
    return {{"Name", artist.name},
            {"Id", galleryArtistID(artist.name)},
            {"Type", "MusicArtist"},
            {"Genres", nlohmann::json::array({artist.genre.value_or("")})},
            {"ImageTags", {{"Primary", "photo-" + artist.name}}},
            {"UserData", favouriteMark(artist.isFavourite)}};
}

nlohmann::json listOf(nlohmann::json items)
{
    // The count is taken before items is moved into the result, since the moved-from value can no
    // longer be relied on for its size.
    const auto count = items.size();
    return {{"Items", std::move(items)}, {"TotalRecordCount", count}, {"StartIndex", 0}};
}

// Answers the Jellyfin client's reads from the sample library; every other request is empty. A
// track's lyrics are its own, or not found.
class GalleryLibraryLoader final : public HttpLoading {
public:
    QCoro::Task<HttpResponse> send(HttpRequest request, CancelToken) override
    {
        const QString path = request.url.path();
        if (path.startsWith(QLatin1String("/Audio/")) && path.endsWith(QLatin1String("/Lyrics"))) {
            // Section 2 is the id because the leading slash makes section 0 empty:
            // "/Audio/t1/Lyrics" splits into "", "Audio", "t1" and "Lyrics".
            const ItemID track = ItemID::jellyfin(path.section(QLatin1Char('/'), 2, 2).toStdString());
            const std::optional<Lyrics> lyrics = galleryLibrary().lyricsOf(track);
            if (!lyrics)
                co_return HttpResponse{404, {{"Content-Type", "application/json"}}, QByteArray("{}")};
            nlohmann::json lines = nlohmann::json::array();
            for (const Lyrics::Line &line : lyrics->lines) {
                nlohmann::json entry{{"Text", line.text}};
                // Only a timed line gets a Start, so plain lyrics go out without times. Here the
                // product is cast, not the seconds, which keeps the fraction: 12.5 seconds become
                // 125000000 ticks.
                if (line.start)
                    entry["Start"] = int64_t(*line.start * 10000000);
                lines.push_back(std::move(entry));
            }
            nlohmann::json body = nlohmann::json::object();
            body["Lyrics"] = std::move(lines);
            co_return HttpResponse{200, {{"Content-Type", "application/json"}}, QByteArray::fromStdString(body.dump())};
        }
        // The request's method isn't looked at, so a write is answered with status 200 as well,
        // its body being whatever list its URL selects, often an empty one.
        co_return HttpResponse{200, {{"Content-Type", "application/json"}}, answer(request.url)};
    }
    std::unique_ptr<HttpStream> open(HttpRequest, CancelToken) override { return nullptr; }

private:
    // The branches are tried from the top and the first match wins, so their order is part of the
    // logic: a narrow test has to stand before a wider one that would also accept the request.
    // When none matches, items stays empty and the answer is an empty list. Of the limits, only 0
    // has a meaning here; with any other, all matches are returned.
    static QByteArray answer(const QUrl &url)
    {
        const QUrlQuery query(url);
        const QString path = url.path();
        const QString type = query.queryItemValue(QStringLiteral("includeItemTypes"));
        const bool counting = query.queryItemValue(QStringLiteral("limit")) == QLatin1String("0");
        const bool favourites = query.queryItemValue(QStringLiteral("isFavorite")) == QLatin1String("true");
        // Lets an item through unless favourites were asked for; then an item with no favourite
        // value counts as not one.
        const auto kept = [&](const std::optional<bool> &favourite) {
            return !favourites || favourite.value_or(false);
        };
        const GalleryLibraryServer &shown = galleryLibrary();
        nlohmann::json items = nlohmann::json::array();
        const QString term = query.queryItemValue(QStringLiteral("searchTerm"));
        // Matches the term anywhere in the name, whatever the case: "ar" finds both "Arc" and
        // "Solar". An empty term matches every name.
        const auto found = [&](const std::string &name) {
            return QString::fromStdString(name).contains(term, Qt::CaseInsensitive);
        };
        const QString parent = query.queryItemValue(QStringLiteral("parentId"));
        // Searches come first because they share paths and types with the plain lists below, which
        // would ignore the term and return everything.
        if (query.hasQueryItem(QStringLiteral("searchTerm"))) {
            if (path.endsWith(QLatin1String("/Artists/AlbumArtists")) || path.endsWith(QLatin1String("/Artists"))) {
                for (const Artist &artist : shown.artistList())
                    if (found(artist.name))
                        items.push_back(artistItem(artist));
            } else if (type == QLatin1String("MusicAlbum")) {
                for (const Album &album : shown.albumList())
                    if (found(album.title))
                        items.push_back(albumItem(album));
            } else if (type == QLatin1String("Audio")) {
                for (const Track &track : shown.trackList())
                    if (found(track.title()))
                        items.push_back(trackItem(track));
            }
        } else if (path.endsWith(QLatin1String("/Artists/AlbumArtists")) || path.endsWith(QLatin1String("/Artists"))) {
            // Every artist, the favourites, or those of the genres asked for.
            const QStringList genres =
                query.queryItemValue(QStringLiteral("genreIds")).split(QLatin1Char(','), Qt::SkipEmptyParts);
            for (const Artist &artist : shown.artistList())
                if (kept(artist.isFavourite) &&
                    (genres.isEmpty() ||
                     genres.contains(QStringLiteral("g-") + QString::fromStdString(artist.genre.value_or("")))))
                    items.push_back(artistItem(artist));
        } else if (path.startsWith(QLatin1String("/Playlists/")) && path.endsWith(QLatin1String("/Items"))) {
            // A playlist's entries, in its order.
            const std::string id = path.section(QLatin1Char('/'), 2, 2).toStdString();
            for (const Track &track : shown.playlistTracksOf(ItemID::jellyfin(id))) {
                nlohmann::json entry = trackItem(track);
                // The entry id is the position in the playlist, "e0", "e1" and so on, read before
                // the push. A track that occurs twice thus has two distinct entry ids although its
                // Id is the same.
                entry["PlaylistItemId"] = "e" + std::to_string(items.size());
                items.push_back(std::move(entry));
            }
        } else if (query.hasQueryItem(QStringLiteral("ids")) &&
                   std::any_of(shown.artistList().begin(), shown.artistList().end(), [&](const Artist &artist) {
                       // This branch is taken only when the id belongs to an artist; an album's id
                       // fails the test and goes on to the ids branch further down. The value is
                       // compared whole, so it has to be a single id.
                       return galleryArtistID(artist.name) == query.queryItemValue(QStringLiteral("ids")).toStdString();
                   })) {
            for (const Artist &artist : shown.artistList()) {
                if (galleryArtistID(artist.name) != query.queryItemValue(QStringLiteral("ids")).toStdString())
                    continue;
                nlohmann::json item = artistItem(artist);
                item["AlbumCount"] = shown.albumCountOf(artist.name);
                items.push_back(std::move(item));
            }
        } else if (parent.startsWith(QLatin1String("f-"))) {
            // A folder of the music library: the tracks of its genre.
            const std::string genre = parent.mid(2).toStdString();
            // "f-Jazz" leaves "Jazz" once the prefix is cut, and only a track's first genre is
            // compared, so a track lies in one folder at most. This must come before the branch
            // that reads parentId as an album's id.
            for (const Track &track : shown.trackList())
                if (track.genres() && !track.genres()->empty() && track.genres()->front() == genre)
                    items.push_back(trackItem(track));
        } else if (query.hasQueryItem(QStringLiteral("artistIds"))) {
            // An artist's albums (its own and those it takes part in) or its tracks.
            const std::string artist = query.queryItemValue(QStringLiteral("artistIds")).toStdString();
            const auto byArtist = [&](const Track &track) {
                return galleryArtistID(track.artist().value_or("")) == artist;
            };
            if (type == QLatin1String("MusicAlbum")) {
                for (const Album &album : shown.albumList()) {
                    // Counts the artist's own tracks on this album. A compilation with one track
                    // by the artist is kept through the count, though its album artist is someone
                    // else; an album the artist made is kept even when the count is 0.
                    const auto tracks =
                        std::count_if(shown.trackList().begin(), shown.trackList().end(), [&](const Track &track) {
                            return track.albumID() == album.id && byArtist(track);
                        });
                    if (tracks == 0 && galleryArtistID(album.artist.value_or("")) != artist)
                        continue;
                    nlohmann::json item = albumItem(album);
                    // The count covers the whole album, not just this artist's tracks on it.
                    item["ChildCount"] = shown.albumTracksOf(album.id).size();
                    items.push_back(std::move(item));
                }
            } else {
                for (const Track &track : shown.trackList())
                    if (byArtist(track))
                        items.push_back(trackItem(track));
            }
        } else if (path.endsWith(QLatin1String("/MusicGenres"))) {
            // The ids written here are the ones the genreIds filters compare with, so the prefix
            // has to change in all these places together.
            for (const Genre &genre : shown.genreList())
                items.push_back({{"Name", genre.name}, {"Id", "g-" + genre.name}, {"Type", "MusicGenre"}});
        } else if (path.endsWith(QLatin1String("/UserViews"))) {
            // The start of folder browsing: the id "lib" comes back as parentId and lists the
            // folders, and a folder's "f-" id then lists its tracks.
            items.push_back({{"Name", "Music"},
                             {"Id", "lib"},
                             {"Type", "CollectionFolder"},
                             {"CollectionType", "music"},
                             {"IsFolder", true}});
        } else if (parent == QLatin1String("lib")) {
            for (const std::string &name : shown.folderList())
                items.push_back({{"Name", name}, {"Id", "f-" + name}, {"Type", "Folder"}, {"IsFolder", true}});
        } else if (type == QLatin1String("Audio") && query.hasQueryItem(QStringLiteral("parentId"))) {
            // By now "lib" and the "f-" ids have been dealt with, so the parent is taken as an
            // album's id.
            const ItemID album = ItemID::jellyfin(query.queryItemValue(QStringLiteral("parentId")).toStdString());
            for (const Track &track : shown.albumTracksOf(album))
                items.push_back(trackItem(track));
        } else if (type == QLatin1String("Audio")) {
            for (const Track &track : shown.trackList())
                if (kept(track.isFavourite()))
                    items.push_back(trackItem(track));
        } else if (query.hasQueryItem(QStringLiteral("ids"))) {
            // Reached when the id is no artist's. It stands before the MusicAlbum branch so that a
            // request with both an id and that type gets the one album rather than all.
            for (const Album &album : shown.albumList())
                if (query.queryItemValue(QStringLiteral("ids")).toStdString() == album.id.rawValue)
                    items.push_back(albumItem(album));
        } else if (type == QLatin1String("MusicAlbum")) {
            // All albums, the favourites, or those of the genres asked for.
            const QStringList genres =
                query.queryItemValue(QStringLiteral("genreIds")).split(QLatin1Char(','), Qt::SkipEmptyParts);
            // The genre comes from the library's genreOf, as in albumItem, so the filter agrees
            // with the genre shown on the item.
            for (const Album &album : shown.albumList())
                if (kept(album.isFavourite) &&
                    (genres.isEmpty() ||
                     genres.contains(QStringLiteral("g-") + QString::fromStdString(shown.genreOf(album)))))
                    items.push_back(albumItem(album));
        } else if (type == QLatin1String("Playlist")) {
            for (const Playlist &playlist : shown.playlistList())
                items.push_back({{"Name", playlist.name},
                                 {"Id", playlist.id.rawValue},
                                 {"Type", "Playlist"},
                                 {"ChildCount", playlist.trackCount.value_or(0)},
                                 {"RunTimeTicks", int64_t(playlist.duration.value_or(0)) * 10000000},
                                 {"ImageTags", {{"Primary", "tag-" + playlist.id.rawValue}}}});
        }
        // A counting request (limit 0) gets no items, only their number. The items are copied
        // here, not moved, because their size is still needed below.
        nlohmann::json body = listOf(counting ? nlohmann::json::array() : items);
        // listOf counted the empty array and wrote 0, so the real number replaces it: 14 matching
        // albums give an empty Items and a TotalRecordCount of 14.
        if (counting)
            body["TotalRecordCount"] = items.size();
        return QByteArray::fromStdString(body.dump());
    }
};

} // namespace

std::shared_ptr<HttpLoading> galleryLibraryHttp()
{
    // Each call makes a new loader, but all of them read the same library.
    return std::make_shared<GalleryLibraryLoader>();
}

} // namespace ostrel::gallery
