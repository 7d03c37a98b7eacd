#pragma once
// NowPlayingModel: the state behind the Now Playing screen and what opens it: whether the page covers
// the window, the stack of its side pages (queue, lyrics) and the side chosen last, the play-on chooser,
// the "Save as playlist" prompt with its name and notice, the add-to-playlist request for the whole
// queue, the album years looked up, and the way out into a library page. Opening it is also what a
// play-on take-over does to the session that took the queue; the session closes it (and empties the
// side pages) when it moves to another page or is torn down. Every observed value notifies only when
// it changes (addRequest: every write).
//
//   show(side)          side becomes it, the path that one side alone (it replaces what was stacked).
//   goTo(route)         closes, then hands the route to `route` (the session's navigation).
//   albumRoute          with a current track that has an album id: the album page of an Album made of
//                       the track (id, title or "", artist, artwork); else none.
//   artistRoute         with a current track that has an artist id: the artists browser on an Artist
//                       made of the track (id, name or ""); else none.
//   year                the cached year of the current track's album; none when not cached.
//   loadYear(album)     asks the server's album detail unless its year is cached; stores the year only
//                       while the current track is still on that album and the album has one (so an
//                       album without a year is asked again next time); a failure goes to the
//                       server-error handler only while the track is still on that album.
//   followAlbum(album)  the page's year task: unless it follows that album already, cancels the one
//                       running and starts loadYear for the album ("": none); the page calls it
//                       whenever the current track's album may have changed. stopFollowingAlbum()
//                       cancels it.
//   toggleFavourite()   flips the current track's favourite mark through the library edits.
//   startRadio()        starts a radio from the current track ("<title> Radio").
//   saveQueue()         saves the queue as a server playlist named by the trimmed `name`: a blank
//                       name does nothing; a failure becomes saveNotice ("Can't reach your Jellyfin
//                       server." when unreachable, else "Something went wrong. Try again."); a success
//                       clears it and raises the edits' playlists revision.
//   askSaveName()       opens the prompt with an empty name and no notice.
//   addQueueToPlaylist() every queue entry's track (played ones too) as a request titled "Queue";
//                       nothing for an empty queue. The screen presents the add-to-playlist sheet
//                       for `addRequestValue` ({id, tracks, title}, the tracks' JSON forms; null
//                       when none) and calls clearAddRequest() when the sheet closes.
//   track               the current track's JSON form, for its track menus; null without one.
//   goToRoute(kind, item) goTo with an "album" or "browseArtist" route of the item's JSON form (what a
//                       track menu's "Go to album" and "Go to artist" give); false for anything else.
// Operations that need a current track do nothing without one. Every coroutine checks the model
// after each wait: one that finds it gone (or its work cancelled) touches nothing. Main thread.
// moc reads these headers as C++17 and cannot parse the codec's concepts; it needs none of them.
#ifndef Q_MOC_RUN
#include "OstrelScreens/library/context/LibraryContext.h"
#include "OstrelScreens/library/context/LibraryRoute.h"
#endif
#include "OstrelPlatform/async/TaskScope.h"
#include "OstrelScreens/library/parts/AddToPlaylistRequest.h"

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace ostrel {

class NowPlayingModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The session makes the Now Playing model.")
    Q_PROPERTY(bool isOpen READ isOpen WRITE setOpen NOTIFY isOpenChanged)
    Q_PROPERTY(QStringList path READ path WRITE setPath NOTIFY pathChanged)
    Q_PROPERTY(QString side READ side NOTIFY sideChanged)
    Q_PROPERTY(bool isPlayOnOpen READ isPlayOnOpen WRITE setPlayOnOpen NOTIFY isPlayOnOpenChanged)
    Q_PROPERTY(bool isNaming READ isNaming WRITE setNaming NOTIFY isNamingChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString saveNotice READ saveNoticeText NOTIFY saveNoticeChanged)
    Q_PROPERTY(bool hasAddRequest READ hasAddRequest NOTIFY addRequestChanged)
    Q_PROPERTY(QVariant addRequestValue READ addRequestValue NOTIFY addRequestChanged)
    Q_PROPERTY(QVariant track READ trackValue NOTIFY trackChanged)
    // The current track as the page's lines show it; trackChanged with any change of it (the album
    // line also with the years).
    Q_PROPERTY(bool hasTrack READ hasTrack NOTIFY trackChanged)
    Q_PROPERTY(QString albumID READ albumIDText NOTIFY trackChanged)
    Q_PROPERTY(bool hasAlbumRoute READ hasAlbumRoute NOTIFY trackChanged)
    Q_PROPERTY(bool hasArtistRoute READ hasArtistRoute NOTIFY trackChanged)
    // The album line: the album title, " · " and the year when cached, " ›" when the album page can be
    // opened; "" without an album title.
    Q_PROPERTY(QString albumLine READ albumLine NOTIFY albumLineChanged)
    // The artist line: the artist, " ›" when the artist can be browsed; "" without an artist.
    Q_PROPERTY(QString artistLine READ artistLine NOTIFY trackChanged)

public:
    explicit NowPlayingModel(LibraryContext context = {}, QObject *parent = nullptr);
    ~NowPlayingModel() override;

    const LibraryContext &context() const { return m_context; }
    Player *player() const;

    bool isOpen() const { return m_isOpen; }
    void setOpen(bool open);
    Q_INVOKABLE void open() { setOpen(true); }
    // Closes the page and empties its side pages.
    Q_INVOKABLE void close();
    // The side pages ("queue", "lyrics"), bottom first; an equal list tells nobody.
    const QStringList &path() const { return m_path; }
    void setPath(QStringList path);
    QString side() const { return m_side; }
    Q_INVOKABLE void show(const QString &side);
    bool isPlayOnOpen() const { return m_isPlayOnOpen; }
    void setPlayOnOpen(bool open);
    bool isNaming() const { return m_isNaming; }
    void setNaming(bool naming);
    QString name() const { return m_name; }
    void setName(const QString &name);
    const std::optional<std::string> &saveNotice() const { return m_saveNotice; }
    QString saveNoticeText() const;
    Q_INVOKABLE void clearSaveNotice();
    const std::optional<AddToPlaylistRequest> &addRequest() const { return m_addRequest; }
    void setAddRequest(std::optional<AddToPlaylistRequest> request);
    bool hasAddRequest() const { return m_addRequest.has_value(); }
    QVariant addRequestValue() const;
    Q_INVOKABLE void clearAddRequest() { setAddRequest(std::nullopt); }
    QVariant trackValue() const;
    const std::map<ItemID, int64_t> &years() const { return m_years; }

    std::function<void(const LibraryRoute &)> route;
    void goTo(const LibraryRoute &route);
    Q_INVOKABLE void goToAlbum();
    Q_INVOKABLE void goToArtist();
    Q_INVOKABLE bool goToRoute(const QString &kind, const QVariant &item);

    std::optional<LibraryRoute> albumRoute() const;
    std::optional<LibraryRoute> artistRoute() const;
    std::optional<int64_t> year() const;
    bool hasTrack() const;
    QString albumIDText() const;
    bool hasAlbumRoute() const { return albumRoute().has_value(); }
    bool hasArtistRoute() const { return artistRoute().has_value(); }
    QString albumLine() const;
    QString artistLine() const;

    QCoro::Task<void> toggleFavourite();
    QCoro::Task<void> startRadio();
    QCoro::Task<void> loadYear(std::optional<ItemID> album, CancelToken token = {});
    QCoro::Task<void> saveQueue();
    Q_INVOKABLE void followAlbum(const QString &album);
    Q_INVOKABLE void stopFollowingAlbum();
    // Start the operations above in the model's own scope, for QML.
    Q_INVOKABLE void favourite();
    Q_INVOKABLE void save();
    Q_INVOKABLE void askSaveName();
    Q_INVOKABLE void addQueueToPlaylist();

signals:
    void isOpenChanged();
    void pathChanged();
    void sideChanged();
    void isPlayOnOpenChanged();
    void isNamingChanged();
    void nameChanged();
    void saveNoticeChanged();
    void addRequestChanged();
    void yearsChanged();
    void trackChanged();
    void albumLineChanged();

private:
    void setSaveNotice(std::optional<std::string> notice);
    std::optional<Track> currentTrack() const;

    LibraryContext m_context;
    bool m_isOpen = false;
    QStringList m_path;
    QString m_side = QStringLiteral("queue");
    bool m_isPlayOnOpen = false;
    bool m_isNaming = false;
    QString m_name;
    std::optional<std::string> m_saveNotice;
    std::optional<AddToPlaylistRequest> m_addRequest;
    std::map<ItemID, int64_t> m_years;
    QString m_followedAlbum;
    std::unique_ptr<TaskScope> m_yearTask; // the page's year task
    TaskScope m_tasks;                     // last: its tasks end before the state they touch
};

} // namespace ostrel
