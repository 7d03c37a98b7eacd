#pragma once
// The account's downloads as a test lays them out, behind the library context's LibraryDownloads:
// per collection the stored tracks, which of them are on disk, each collection's download state, and
// whether the computer is online. Renames and sync passes are recorded.
#include "OstrelScreens/library/context/LibraryContext.h"

#include <QPointer>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace ostrel::test {

class FakeLibraryDownloads final : public LibraryDownloads {
public:
    DownloadState downloadState(const CollectionRef &collection) const override
    {
        if (whole.contains(collection.id()))
            return DownloadState{DownloadState::Kind::downloaded};
        const auto found = states.find(collection.id());
        return found == states.end() ? DownloadState{} : found->second;
    }
    bool isOnline() const override { return online; }
    bool isDownloaded(const ItemID &track) const override
    {
        return tracks.contains(track.rawValue) && !missing.contains(track.rawValue);
    }
    std::optional<std::vector<Track>> albumTracks(const ItemID &album) const override { return lookup(albums, album); }
    std::optional<std::vector<Track>> downloadedAlbumTracks(const ItemID &album) const override
    {
        auto stored = lookup(albums, album);
        if (stored)
            *stored = held(*stored);
        return stored;
    }
    std::optional<std::vector<PlaylistEntry>> savedPlaylistEntries(const ItemID &playlist) const override
    {
        const auto stored = lookup(playlists, playlist);
        if (!stored)
            return std::nullopt;
        std::vector<PlaylistEntry> entries;
        for (std::size_t i = 0; i < stored->size(); ++i)
            entries.push_back(PlaylistEntry{"offline-" + std::to_string(i), (*stored)[i]});
        return entries;
    }
    std::optional<std::vector<PlaylistEntry>> downloadedPlaylistEntries(const ItemID &playlist) const override
    {
        auto entries = savedPlaylistEntries(playlist);
        if (entries)
            std::erase_if(*entries,
                          [&](const PlaylistEntry &entry) { return missing.contains(entry.track.id().rawValue); });
        return entries;
    }
    std::optional<ArtistDetail> savedArtistDetail(const ItemID &artist) const override
    {
        const auto found = artistAlbums.find(artist.rawValue);
        if (found == artistAlbums.end())
            return std::nullopt;
        ArtistDetail detail;
        detail.artist.id = artist;
        for (const auto &raw : found->second) {
            Album album;
            album.id = ItemID::jellyfin(raw);
            detail.albums.push_back(album);
        }
        return detail;
    }
    // The artist's albums that have tracks on disk; none when there are none.
    std::optional<ArtistDetail> downloadedArtistDetail(const ItemID &artist) const override
    {
        auto detail = savedArtistDetail(artist);
        if (!detail)
            return std::nullopt;
        std::erase_if(detail->albums, [&](const Album &album) {
            const auto tracks = downloadedAlbumTracks(album.id);
            return !tracks || tracks->empty();
        });
        if (detail->albums.empty())
            return std::nullopt;
        return detail;
    }
    // As the store: the kept album (else one named by its id) with every stored track.
    std::optional<AlbumDetail> savedAlbumDetail(const ItemID &album) const override
    {
        const auto tracks = albumTracks(album);
        const auto found = savedAlbums.find(album.rawValue);
        if (!tracks && found == savedAlbums.end())
            return std::nullopt;
        return AlbumDetail{found == savedAlbums.end() ? Album{album} : found->second,
                           tracks.value_or(std::vector<Track>{})};
    }
    // The kept album with the tracks on disk; none when none are.
    std::optional<AlbumDetail> downloadedAlbumDetail(const ItemID &album) const override
    {
        auto detail = savedAlbumDetail(album);
        if (!detail)
            return std::nullopt;
        detail->tracks = held(detail->tracks);
        if (detail->tracks.empty())
            return std::nullopt;
        return detail;
    }
    void renamePlaylist(const ItemID &playlist, const std::string &name) override
    {
        renames.emplace_back(playlist.rawValue, name);
    }
    QCoro::Task<void> sync() override
    {
        ++syncs;
        co_return;
    }
    QCoro::Task<void> download(CollectionRef collection) override
    {
        requests.push_back("download " + collection.id());
        co_return;
    }
    // The store's last server failure (set by a test: a start the server refused).
    std::optional<ServerError> failed;
    std::optional<ServerError> failure() const override { return failed; }
    QCoro::Task<void> removeDownload(CollectionRef collection) override
    {
        requests.push_back("removeDownload " + collection.id());
        co_return;
    }
    void onChanged(QObject *receiver, std::function<void()> changed) const override
    {
        listeners.emplace_back(receiver, std::move(changed));
    }
    // Tells the listeners, as the store does after a change.
    void notifyChanged() const
    {
        for (const auto &[receiver, changed] : listeners)
            if (receiver)
                changed();
    }
    std::vector<Album> downloadedAlbums() const override { return listedAlbums; }
    std::vector<Artist> downloadedArtists() const override { return listedArtists; }
    std::vector<Playlist> downloadedPlaylists() const override { return listedPlaylists; }
    // The sizes of those of the tracks that have one (the downloaded ones), as the store adds them.
    int64_t collectionBytes(const std::vector<Track> &list) const override
    {
        int64_t sum = 0;
        for (const Track &track : list) {
            const auto found = sizes.find(track.id().rawValue);
            if (found != sizes.end())
                sum += found->second;
        }
        return sum;
    }

    std::map<std::string, std::vector<Track>> albums;             // album raw id -> stored tracks
    std::map<std::string, std::vector<Track>> playlists;          // playlist raw id -> stored tracks
    std::map<std::string, std::vector<std::string>> artistAlbums; // artist raw id -> stored albums
    std::map<std::string, Track> tracks;                          // track raw id -> a downloaded single track
    std::set<std::string> missing;                                // track raw ids stored but not on disk
    std::map<std::string, Album> savedAlbums;                     // album raw id -> kept album
    std::set<std::string> whole;                                  // CollectionRef::id() of downloaded ones
    std::map<std::string, DownloadState> states;                  // CollectionRef::id() -> other states
    std::vector<Album> listedAlbums; // what the library's lists fall back to, in store order
    std::vector<Artist> listedArtists;
    std::vector<Playlist> listedPlaylists;
    std::map<std::string, int64_t> sizes; // track raw id -> bytes on disk of its download
    bool online = true;
    std::vector<std::pair<std::string, std::string>> renames; // playlist raw id, new name
    int syncs = 0;
    std::vector<std::string> requests; // "download <collection id>", "removeDownload <collection id>"

private:
    mutable std::vector<std::pair<QPointer<QObject>, std::function<void()>>> listeners;

    std::vector<Track> held(std::vector<Track> stored) const
    {
        std::erase_if(stored, [&](const Track &track) { return missing.contains(track.id().rawValue); });
        return stored;
    }
    static std::optional<std::vector<Track>> lookup(const std::map<std::string, std::vector<Track>> &map,
                                                    const ItemID &id)
    {
        const auto found = map.find(id.rawValue);
        if (found == map.end())
            return std::nullopt;
        return found->second;
    }
};

} // namespace ostrel::test
