#pragma once
// LibraryContext: what the session's library actions share: the server, the account's downloads,
// the edits and the server-error handler. A value; copies share the same objects.
//
// tracks(collection, shuffled) gives a collection's tracks to play:
//   - a track gives itself;
//   - a collection kept whole on this computer gives its downloaded tracks;
//   - otherwise the server's: the album's tracks, the playlist's entries, or up to 500 of the
//     artist's tracks (the server's random order when shuffled, else album by album by year);
//   - the server unreachable while some of the collection's tracks are downloaded gives those;
//     any other server failure, or unreachable with nothing downloaded, fails with that ServerError.
// Nothing is reported to the server-error handler here: the callers decide.
//
// downloadedTracks(collection) gives the downloaded tracks only (an album's, a playlist's entries,
// the artist's downloaded albums', or the track when its file is here), empty when there are none.
//
// Main thread.
#include "Ostrel/session/LibraryEditsModel.h"
#include "OstrelCore/values/AlbumDetail.h"
#include "OstrelCore/values/ArtistDetail.h"
#include "OstrelCore/values/CollectionRef.h"
#include "OstrelCore/values/PlaylistEntry.h"
#include "OstrelServer/MusicServer.h"
#include "OstrelStore/index/DownloadedTrack.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ostrel {

class DownloadStore;

// The download store's answers the library context reads. DownloadStoreLibrary answers from the
// account's download store; tests give their own.
class LibraryDownloads {
public:
    virtual ~LibraryDownloads() = default;

    // Whether the collection is kept here with every one of its tracks downloaded.
    virtual bool isDownloadedWhole(const CollectionRef &collection) const = 0;
    virtual std::optional<DownloadedTrack> downloadedTrack(const ItemID &track) const = 0;
    virtual std::optional<std::vector<Track>> downloadedAlbumTracks(const ItemID &album) const = 0;
    virtual std::optional<std::vector<PlaylistEntry>> downloadedPlaylistEntries(const ItemID &playlist) const = 0;
    virtual std::optional<ArtistDetail> downloadedArtistDetail(const ItemID &artist) const = 0;
    virtual std::optional<AlbumDetail> savedAlbumDetail(const ItemID &album) const = 0;
    virtual std::optional<AlbumDetail> downloadedAlbumDetail(const ItemID &album) const = 0;
};

class DownloadStoreLibrary final : public LibraryDownloads {
public:
    explicit DownloadStoreLibrary(std::shared_ptr<DownloadStore> store);

    bool isDownloadedWhole(const CollectionRef &collection) const override;
    std::optional<DownloadedTrack> downloadedTrack(const ItemID &track) const override;
    std::optional<std::vector<Track>> downloadedAlbumTracks(const ItemID &album) const override;
    std::optional<std::vector<PlaylistEntry>> downloadedPlaylistEntries(const ItemID &playlist) const override;
    std::optional<ArtistDetail> downloadedArtistDetail(const ItemID &artist) const override;
    std::optional<AlbumDetail> savedAlbumDetail(const ItemID &album) const override;
    std::optional<AlbumDetail> downloadedAlbumDetail(const ItemID &album) const override;

private:
    std::shared_ptr<DownloadStore> m_store;
};

struct LibraryContext {
    std::shared_ptr<MusicServer> server;
    std::shared_ptr<LibraryDownloads> downloads; // none: nothing is downloaded
    std::shared_ptr<LibraryEditsModel> edits;
    std::function<void(ServerError)> onServerError;

    // The most tracks of an artist played at once.
    static constexpr int64_t artistTrackLimit = 500;

    // Throws ServerError (see above).
    QCoro::Task<std::vector<Track>> tracks(CollectionRef collection, bool shuffled) const;
    std::vector<Track> downloadedTracks(const CollectionRef &collection) const;
};

} // namespace ostrel
