#pragma once
// LibraryActions: what the library page parts (track rows, the track menu, the context track table,
// shelves, the add-to-playlist sheet, status lines) do with the session's services, as QML reaches
// it. The session makes one over the account's LibraryContext. Tracks, albums and playlists come
// from QML in their JSON forms, lists of tracks also as a TrackList; one that does not read does
// nothing (and reads as not favourite, not downloaded). It gives the track tables their favourite
// marks (TrackMarks).
//
// Reads (bindings re-read them on `revision`, which moves with the edits' marks and revisions, the
// player's current entry and playing flag, and the downloads):
//   isFavourite(track)     the edits' mark of its id, else its own flag (absent counts as false).
//   downloadEntry(track)   "remove" while the track's own download is stored or running, "downloaded"
//                          when its file is here through another collection (an album, a playlist),
//                          else "download".
//   downloadedBytes(tracks) the size on disk of their downloaded copies; undefined for none.
//   playingID, isPlaying   the player's current track's raw id ("" for none) and its playing flag.
//   trackAlbum(track), trackArtist(track)  the album and artist a track names (for "Go to album" and
//                          "Go to artist"): built from the track alone; undefined without their ids.
// Actions (each starts a task of its own and returns at once; none is awaited or cancelled by the
// page, the tasks end with this object):
//   toggleFavourite(track)          the opposite of isFavourite when it runs (optimistic mark).
//   playNext(track), addToQueue(track)  that one track, without a play context.
//   enqueueTrack(track, placement)  the library context's enqueue of the track (0 next, 1 end).
//   startRadio(track)               a radio seeded by the track, titled "<title> Radio".
//   play(tracks, index, title)      the tracks from index (negative: none), not shuffled, with a play
//                                   context of that title, recording history.
//   download(track), removeDownload(track)  keeps the track offline or stops keeping it.
//   makeAddToPlaylist(tracks, title, owner)  a new sheet model for those tracks, owned by owner; its
//                                   adds and creates run here, so closing the sheet cancels none.
// Main thread.
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#ifndef Q_MOC_RUN
#include "OstrelScreens/library/context/LibraryContext.h"
#endif
#include "OstrelPlatform/async/TaskScope.h"
#include "OstrelScreens/library/parts/AddToPlaylistModel.h"
#include "OstrelScreens/queue/QueueActions.h"
#include "OstrelUI/table/TrackMarks.h"

#include <optional>

namespace ostrel {

class LibraryActions : public QObject, public TrackMarks {
    Q_OBJECT
    Q_INTERFACES(ostrel::TrackMarks)
    QML_ELEMENT
    QML_UNCREATABLE("The session makes its library actions.")
    Q_PROPERTY(qint64 revision READ revision NOTIFY revisionChanged)
    Q_PROPERTY(QString playingID READ playingID NOTIFY revisionChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY revisionChanged)
    Q_PROPERTY(ostrel::QueueActions *queue READ queue CONSTANT)
    Q_PROPERTY(ostrel::LibraryEdits *edits READ edits CONSTANT)

public:
    explicit LibraryActions(LibraryContext context, QObject *parent = nullptr);
    ~LibraryActions() override;

    const LibraryContext &context() const { return m_context; }
    QueueActions *queue() { return &m_queue; }
    LibraryEdits *edits() const { return m_context.edits.get(); }
    qint64 revision() const { return m_revision; }
    QString playingID() const;
    bool isPlaying() const;

    // The downloads changed (the store's own signal arrives here; a test's downloads call it).
    void downloadsChanged() { bump(); }

    Q_INVOKABLE bool isFavourite(const QVariant &track) const;
    bool isFavourite(const Track &track) const override;
    Q_INVOKABLE QString downloadEntry(const QVariant &track) const;
    Q_INVOKABLE QVariant downloadedBytes(const QVariant &tracks) const;
    Q_INVOKABLE QVariant trackAlbum(const QVariant &track) const;
    Q_INVOKABLE QVariant trackArtist(const QVariant &track) const;

    Q_INVOKABLE void toggleFavourite(const QVariant &track);
    Q_INVOKABLE void playNext(const QVariant &track);
    Q_INVOKABLE void addToQueue(const QVariant &track);
    Q_INVOKABLE void enqueueTrack(const QVariant &track, int placement);
    Q_INVOKABLE void startRadio(const QVariant &track);
    Q_INVOKABLE void play(const QVariant &tracks, int index, const QString &title);
    Q_INVOKABLE void download(const QVariant &track);
    Q_INVOKABLE void removeDownload(const QVariant &track);
    Q_INVOKABLE ostrel::AddToPlaylistModel *makeAddToPlaylist(const QVariant &tracks, const QString &title,
                                                              QObject *owner);

    // The C++ forms the invokables read.
    static std::optional<Track> trackOf(const QVariant &track);
    static std::vector<Track> tracksOf(const QVariant &tracks);
    enum class DownloadEntry { remove, downloaded, download };
    static DownloadEntry downloadEntry(const LibraryContext &context, const Track &track);
    static std::optional<Album> albumOf(const Track &track);
    static std::optional<Artist> artistOf(const Track &track);

signals:
    void revisionChanged();

private:
    void bump();

    LibraryContext m_context;
    qint64 m_revision = 0;
    QueueActions m_queue;
    TaskScope m_tasks; // last: its tasks end before the state they touch
};

} // namespace ostrel
