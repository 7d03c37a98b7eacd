#pragma once
// LibraryContext: what every library page model, the D-Bus commands and Now Playing receive: the
// account's server, Player, downloads, watch-playlist model, its one LibraryEdits and the server-error
// handler (unauthorized signs the user out). A value: every copy shares the same services and the
// same edits, which make() builds from the server and the handler.
//
// play(scope, order, context): up to 50 tracks of the genre, artist or whole library from the server
// (already in the order wanted: shuffled comes in the server's random order), handed to the Player
// unshuffled with the context, recording history. Answers none when playback started, "Nothing to
// play here yet." when the server has no tracks, or, after telling onServerError once, the failure
// text of the error.
//
// playlistChanged(id, newName, listChanged): what follows any playlist edit. listChanged (a rename or
// a deletion) raises the edits' playlists revision; a new name reaches the download store and the
// watch model; a playlist downloaded or downloading is synced again (a screen's pass, joined with a
// running one) so the offline copy follows; a playlist picked for the watch makes the watch model
// reload when it was deleted (no new name, listChanged), else tells the watch link its playlists
// changed. Reports nothing.
//
// Where a collection's tracks come from:
//   availability(ref)      stored (any download state but notDownloaded, or an album the store knows
//                          tracks of, e.g. through a downloaded artist): storeFull while online,
//                          storeHeld while offline; else server.
//   downloadedTracks(ref)  only tracks whose files are here, in stored order (an artist: its
//                          downloaded albums' tracks album by album; a track: itself when downloaded).
//   storedTracks(ref)      storeHeld: downloadedTracks, even empty; storeFull: every stored track,
//                          downloaded or not; server: none.
//   tracks(ref, shuffled)  a track gives itself with no request; a stored list is answered as it is
//                          (even empty: offline with nothing on disk asks no server); else the server's:
//                          the album's tracks, the playlist's entries, or up to 500 of the artist's
//                          tracks (the server's random order when shuffled, else album by album by
//                          year). A server failure gives the downloaded tracks when it is unreachable
//                          and there are some, else throws that ServerError. Nothing is reported here.
//                          A download still being prepared (downloading, 0 of 0: the store has no
//                          track list yet) gives no stored tracks; online its tracks come from the
//                          server instead of an empty list, so queueing it does not silently do nothing.
//
// Queueing and play state:
//   enqueue(ref, placement, tracks)  the given tracks, or (none given) tracks(ref, unshuffled), go
//                          after the current entry (next) or at the end, with the collection's play
//                          context (a track has none); an empty queue starts playing them. A failure to
//                          resolve the tracks goes to onServerError and becomes the edits' notice; a
//                          cancelled task or an empty list queues and shows nothing.
//   playState(subject)     idle unless the player's subject is this one, it has a current track and
//                          has not played the queue to its end; then playing or paused.
//
// Main thread; the operations are coroutines that work on a copy of the context, so the caller's copy
// may go while they wait.
// moc reads these headers as C++17 and cannot parse the codec's concepts; it needs none of them.
#ifndef Q_MOC_RUN
#include "OstrelCore/home/PlayContext.h"
#include "OstrelCore/values/AlbumDetail.h"
#include "OstrelCore/values/ArtistDetail.h"
#include "OstrelCore/values/CollectionRef.h"
#include "OstrelCore/values/DetailSource.h"
#include "OstrelCore/values/LibraryScope.h"
#include "OstrelCore/values/PlaylistEntry.h"
#include "OstrelPlatform/async/Cancellation.h"
#include "OstrelServer/MusicServer.h"
#include "OstrelStore/downloads/DownloadStore.h"
#endif
#include "OstrelScreens/library/context/LibraryEdits.h"
#include "OstrelScreens/queue/QueuePlacement.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class NetworkStatus;
class Player;
class WatchPlaylistsModel;

// The account's downloads as the library context reads and drives them. DownloadStoreLibrary answers
// from the account's DownloadStore; tests give their own.
class LibraryDownloads {
public:
    virtual ~LibraryDownloads() = default;

    virtual DownloadState downloadState(const CollectionRef &collection) const = 0;
    virtual bool isOnline() const = 0;
    virtual bool isDownloaded(const ItemID &track) const = 0;
    virtual std::optional<std::vector<Track>> albumTracks(const ItemID &album) const = 0;
    virtual std::optional<std::vector<Track>> downloadedAlbumTracks(const ItemID &album) const = 0;
    virtual std::optional<std::vector<PlaylistEntry>> savedPlaylistEntries(const ItemID &playlist) const = 0;
    virtual std::optional<std::vector<PlaylistEntry>> downloadedPlaylistEntries(const ItemID &playlist) const = 0;
    virtual std::optional<ArtistDetail> savedArtistDetail(const ItemID &artist) const = 0;
    virtual std::optional<ArtistDetail> downloadedArtistDetail(const ItemID &artist) const = 0;
    virtual std::optional<AlbumDetail> savedAlbumDetail(const ItemID &album) const = 0;
    virtual std::optional<AlbumDetail> downloadedAlbumDetail(const ItemID &album) const = 0;
    // Renames the playlist in every stored copy of it.
    virtual void renamePlaylist(const ItemID &playlist, const std::string &name) = 0;
    // A screen's sync pass of every stored collection (joined with a running one).
    virtual QCoro::Task<void> sync() = 0;
    // Keeps the collection offline, or stops keeping it; the store reports its own failures.
    virtual QCoro::Task<void> download(CollectionRef collection) = 0;
    // Why the last download did not start (the store's failure); none when it did or none is known.
    virtual std::optional<ServerError> failure() const { return std::nullopt; }
    virtual QCoro::Task<void> removeDownload(CollectionRef collection) = 0;
    // The downloaded music the library's lists fall back to, in collection order (the store's
    // downloadedAlbums, downloadedArtists and downloadedPlaylists); none unless a store says so.
    virtual std::vector<Album> downloadedAlbums() const { return {}; }
    virtual std::vector<Artist> downloadedArtists() const { return {}; }
    virtual std::vector<Playlist> downloadedPlaylists() const { return {}; }
    // The bytes on disk of those of the tracks that are downloaded (the store's collectionBytes); 0
    // unless a store says so.
    virtual int64_t collectionBytes(const std::vector<Track> &) const { return 0; }
    // Calls changed (on receiver's thread, while receiver lives) whenever what these answers tell may
    // have moved: a download's progress, its end, a removal. Nothing unless a store says so.
    virtual void onChanged(QObject *, std::function<void()>) const {}
};

class DownloadStoreLibrary final : public LibraryDownloads {
public:
    // network: the monitor the store was made with.
    DownloadStoreLibrary(std::shared_ptr<DownloadStore> store, std::shared_ptr<NetworkStatus> network);

    DownloadState downloadState(const CollectionRef &collection) const override;
    bool isOnline() const override;
    bool isDownloaded(const ItemID &track) const override;
    std::optional<std::vector<Track>> albumTracks(const ItemID &album) const override;
    std::optional<std::vector<Track>> downloadedAlbumTracks(const ItemID &album) const override;
    std::optional<std::vector<PlaylistEntry>> savedPlaylistEntries(const ItemID &playlist) const override;
    std::optional<std::vector<PlaylistEntry>> downloadedPlaylistEntries(const ItemID &playlist) const override;
    std::optional<ArtistDetail> savedArtistDetail(const ItemID &artist) const override;
    std::optional<ArtistDetail> downloadedArtistDetail(const ItemID &artist) const override;
    std::optional<AlbumDetail> savedAlbumDetail(const ItemID &album) const override;
    std::optional<AlbumDetail> downloadedAlbumDetail(const ItemID &album) const override;
    void renamePlaylist(const ItemID &playlist, const std::string &name) override;
    QCoro::Task<void> sync() override;
    QCoro::Task<void> download(CollectionRef collection) override;
    QCoro::Task<void> removeDownload(CollectionRef collection) override;
    std::optional<ServerError> failure() const override { return m_store->failure(); }
    std::vector<Album> downloadedAlbums() const override;
    std::vector<Artist> downloadedArtists() const override;
    std::vector<Playlist> downloadedPlaylists() const override;
    int64_t collectionBytes(const std::vector<Track> &tracks) const override;

    const std::shared_ptr<DownloadStore> &store() const { return m_store; }
    void onChanged(QObject *receiver, std::function<void()> changed) const override;

private:
    std::shared_ptr<DownloadStore> m_store;
    std::shared_ptr<NetworkStatus> m_network;
};

struct LibraryContext {
    using ServerErrorHandler = std::function<void(const ServerError &)>;

    // What make() is given; the edits are made from server and onServerError.
    struct Services {
        std::shared_ptr<MusicServer> server;
        QPointer<Player> player;                     // none: nothing is played (a headless caller)
        std::shared_ptr<LibraryDownloads> downloads; // none: nothing is downloaded
        std::shared_ptr<WatchPlaylistsModel> watch;  // none: no watch model
        ServerErrorHandler onServerError;
    };

    static LibraryContext make(Services services);

    std::shared_ptr<MusicServer> server;
    QPointer<Player> player;
    std::shared_ptr<LibraryDownloads> downloads;
    std::shared_ptr<WatchPlaylistsModel> watch;
    std::shared_ptr<LibraryEdits> edits;
    ServerErrorHandler onServerError;

    static constexpr int64_t scopeTrackLimit = 50;
    static constexpr int64_t artistTrackLimit = 500;
    static constexpr const char *nothingToPlayText = "Nothing to play here yet.";

    QCoro::Task<std::optional<std::string>> play(LibraryScope scope, LibraryPlayOrder order, PlayContext context) const;
    QCoro::Task<void> playlistChanged(ItemID playlist, std::optional<std::string> newName, bool listChanged) const;

    DetailSource availability(const CollectionRef &collection) const;
    std::vector<Track> downloadedTracks(const CollectionRef &collection) const;
    std::optional<std::vector<Track>> storedTracks(const CollectionRef &collection) const;
    // Throws ServerError (see above). fromServer, when given, is asked in place of the server's own list
    // (a caller that reads the list together with something else it needs).
    using ServerTracks = std::function<QCoro::Task<std::vector<Track>>()>;
    QCoro::Task<std::vector<Track>> tracks(CollectionRef collection, bool shuffled, ServerTracks fromServer = {}) const;
    // Reports its own failures; never throws.
    QCoro::Task<void> enqueue(CollectionRef collection, QueuePlacement placement, std::vector<Track> tracks = {},
                              CancelToken token = {}) const;
    CollectionPlayState playState(const HistorySubject &subject) const;
    // A detail page's own actions: marks the item a favourite or not through the edits, keeps the
    // collection offline or stops keeping it; nothing without edits or downloads. Each holds the
    // service it drives, so the caller may go while it waits.
    QCoro::Task<void> setFavourite(ItemID item, bool on) const;
    QCoro::Task<void> download(CollectionRef collection) const;
    QCoro::Task<void> removeDownload(CollectionRef collection) const;
    // The download was asked for and the store has no track list of it yet (downloading, 0 of 0).
    bool isPreparing(const CollectionRef &collection) const;
    // The size on disk of the downloaded copies of the tracks, as the pages' status lines show it:
    // none for no tracks, no downloads, or none of the tracks downloaded.
    std::optional<int64_t> downloadedBytes(const std::vector<Track> &tracks) const;
};

} // namespace ostrel
