#pragma once
// The command layer's test fixture: SessionCommands over a real Player (fake engine, scripted server,
// fake stores), the plain server edits, the play-on settings and downloads given by the test.
#include "Ostrel/commands/IntentFailure.h"
#include "Ostrel/commands/SessionCommands.h"
#include "Ostrel/session/LibraryContext.h"
#include "Ostrel/session/RemoteSettingsModel.h"
#include "Ostrel/session/ServerLibraryEdits.h"
#include "tests/playback/PlayerFixture.h"

#include <map>

namespace ostrel::test {

// Downloads as the test lays them out: per collection the downloaded tracks, and which collections
// are kept whole.
class FakeLibraryDownloads final : public LibraryDownloads {
public:
    bool isDownloadedWhole(const CollectionRef &collection) const override { return whole.contains(collection.id()); }
    std::optional<DownloadedTrack> downloadedTrack(const ItemID &track) const override
    {
        const auto found = tracks.find(track.rawValue);
        if (found == tracks.end())
            return std::nullopt;
        return DownloadedTrack{found->second, {}, track.rawValue + ".flac", 10, {}};
    }
    std::optional<std::vector<Track>> downloadedAlbumTracks(const ItemID &album) const override
    {
        return lookup(albums, album);
    }
    std::optional<std::vector<PlaylistEntry>> downloadedPlaylistEntries(const ItemID &playlist) const override
    {
        const auto kept = lookup(playlists, playlist);
        if (!kept)
            return std::nullopt;
        std::vector<PlaylistEntry> entries;
        for (const auto &track : *kept)
            entries.push_back(PlaylistEntry{"offline-" + track.id.rawValue, track});
        return entries;
    }
    std::optional<ArtistDetail> downloadedArtistDetail(const ItemID &artist) const override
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
    std::optional<AlbumDetail> savedAlbumDetail(const ItemID &album) const override
    {
        const auto found = savedAlbums.find(album.rawValue);
        if (found == savedAlbums.end())
            return std::nullopt;
        return AlbumDetail{found->second, {}};
    }
    std::optional<AlbumDetail> downloadedAlbumDetail(const ItemID &) const override { return std::nullopt; }

    std::map<std::string, std::vector<Track>> albums;             // album raw id -> downloaded tracks
    std::map<std::string, std::vector<Track>> playlists;          // playlist raw id -> downloaded tracks
    std::map<std::string, std::vector<std::string>> artistAlbums; // artist raw id -> downloaded albums
    std::map<std::string, Track> tracks;                          // track raw id -> downloaded track
    std::map<std::string, Album> savedAlbums;                     // album raw id -> kept album
    std::set<std::string> whole;                                  // CollectionRef::id() of whole copies

private:
    static std::optional<std::vector<Track>> lookup(const std::map<std::string, std::vector<Track>> &map,
                                                    const ItemID &id)
    {
        const auto found = map.find(id.rawValue);
        if (found == map.end())
            return std::nullopt;
        return found->second;
    }
};

class CommandsFixture : public PlayerFixture {
protected:
    void makeCommands()
    {
        if (!player)
            makePlayer();
        edits =
            std::make_shared<ServerLibraryEdits>(server, [this](ServerError error) { editReports.push_back(error); });
        remoteSettings = std::make_shared<RemoteSettingsModel>(defaults);
        SessionCommands::Services services;
        services.player = player.get();
        services.server = server;
        services.edits = edits;
        services.library = LibraryContext{server, libraryDownloads, edits, {}};
        services.onServerError = [this](ServerError error) { reports.push_back(error); };
        services.remoteSettings = remoteSettings;
        services.onTakenOver = [this] { ++takenOver; };
        services.groupDefaults = defaults;
        services.clock = wall;
        commands = SessionCommands::create(std::move(services));
    }

    void TearDown() override
    {
        commands.reset();
        PlayerFixture::TearDown();
    }

    // The failure the task ended with; none when it succeeded.
    template <typename T>
    static std::optional<IntentFailure::Kind> failureOf(QCoro::Task<T> task)
    {
        try {
            awaitBlocking(std::move(task));
        } catch (const IntentFailure &failure) {
            return failure.kind();
        }
        return std::nullopt;
    }

    static Playlist playlistNamed(const std::string &raw, const std::string &name)
    {
        Playlist playlist;
        playlist.id = ItemID::jellyfin(raw);
        playlist.name = name;
        return playlist;
    }

    std::shared_ptr<ManualClock> wall = std::make_shared<ManualClock>(std::chrono::hours(1000));
    std::shared_ptr<FakeLibraryDownloads> libraryDownloads = std::make_shared<FakeLibraryDownloads>();
    std::shared_ptr<ServerLibraryEdits> edits;
    std::shared_ptr<RemoteSettingsModel> remoteSettings;
    std::shared_ptr<SessionCommands> commands;
    std::vector<ServerError> reports;     // given to the session's server-error handler
    std::vector<ServerError> editReports; // given to the edits' server-error handler
    int takenOver = 0;
};

} // namespace ostrel::test
