#pragma once
// AlbumPage: what the album page (AlbumScreen.qml) shows beside its AlbumModel, worked out from the
// model and the Player so the QML only binds. One per page, made by the session for the album route
// of a navigator and owned by the page item; it owns the page's AlbumModel.
//
//   playState      0 (the Player is not on the album the page was opened with, has no current track
//                  or has played its queue to the end), 1 (playing it), 2 (paused on it); told when the
//                  Player's subject, track, playing flag or end of queue moves.
//   playPressed()  reads the play state when it runs: not 0 toggles play and pause; 0 plays the shown
//                  tracks from the first, not shuffled (nothing while no tracks are shown).
//   metaLine       the year, then with tracks shown "N songs" and the duration text (sidebar and rail
//                  shells), or the year and "N tracks" (tabs shell: tabsMetaLine), joined by " · ".
//   statusText     the footer: songs, duration, discs (when more than one), download progress or
//                  the size downloaded; a download stopped for room on the disk ends it with
//                  "download stopped at d of t: " and the reason (DownloadAction.h: "Ostrel keeps 256 MB
//                  free on this disk, and 19 MB is free now", or "the disk is full").
//   tracks         the shown tracks, one list the page keeps (the track table groups them by disc
//                  itself); set again when the model moves, so it changes only when they do.
//                  severalArtists whether the tracks' artists (a missing one a value of its own) take
//                  more than one value.
//   openArtist(navigator)  opens the album's artist in the artists browser (browseArtist route) when
//                  the album has an artist id; nothing otherwise or without a navigator.
// Main thread.
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#ifndef Q_MOC_RUN
#include "OstrelCore/values/Album.h"
#include "OstrelCore/values/Track.h"
#include "OstrelScreens/library/context/LibraryContext.h"
#endif
#include "OstrelScreens/library/album/AlbumModel.h"
#include "OstrelScreens/library/context/LibraryNavigator.h"
#include "OstrelUI/table/TrackList.h"

#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// The album page's texts, from the shown album and tracks (none while no detail is shown).
struct AlbumPageTexts {
    // Sidebar and rail shells: year · N songs · duration. Tabs shell: year · N tracks.
    static QString metaLine(const Album &album, const std::vector<Track> *tracks, bool tabsShell);
    // Songs · duration · discs (more than one) · download progress (a total of at least 1), else the
    // size of the downloaded copies (none: no size).
    static QString statusText(const std::vector<Track> &tracks, const DownloadState &download,
                              std::optional<int64_t> downloadedBytes);
    static bool hasSeveralArtists(const std::vector<Track> &tracks);
};

class AlbumPage : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The session makes the album page's state.")
    Q_PROPERTY(ostrel::AlbumModel *model READ model CONSTANT)
    Q_PROPERTY(int playState READ playState NOTIFY playStateChanged)
    Q_PROPERTY(QString discSymbol READ discSymbol NOTIFY playStateChanged)
    Q_PROPERTY(QString discLabel READ discLabel NOTIFY playStateChanged)
    Q_PROPERTY(QString title READ title NOTIFY shownChanged)
    Q_PROPERTY(QString artist READ artist NOTIFY shownChanged)
    Q_PROPERTY(bool hasArtistID READ hasArtistID NOTIFY shownChanged)
    Q_PROPERTY(QVariant artwork READ artwork NOTIFY shownChanged)
    Q_PROPERTY(QString metaLine READ metaLine NOTIFY shownChanged)
    Q_PROPERTY(QString tabsMetaLine READ tabsMetaLine NOTIFY shownChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY shownChanged)
    Q_PROPERTY(bool hasDetail READ hasDetail NOTIFY shownChanged)
    Q_PROPERTY(int trackCount READ trackCount NOTIFY shownChanged)
    Q_PROPERTY(ostrel::TrackList *tracks READ trackList CONSTANT)
    Q_PROPERTY(bool severalArtists READ severalArtists NOTIFY shownChanged)
    Q_PROPERTY(bool canAddToPlaylist READ canAddToPlaylist NOTIFY shownChanged)

public:
    AlbumPage(Album seed, LibraryContext context, QObject *parent = nullptr);
    ~AlbumPage() override;

    AlbumModel *model() { return &m_model; }
    int playState() const;
    QString discSymbol() const { return playState() == 1 ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"); }
    QString discLabel() const;
    QString title() const;
    QString artist() const;
    bool hasArtistID() const;
    QVariant artwork() const;
    QString metaLine() const;
    QString tabsMetaLine() const;
    QString statusText() const;
    bool hasDetail() const { return m_model.detail() != nullptr; }
    int trackCount() const { return m_tracks.count(); }
    TrackList *trackList() { return &m_tracks; }
    bool severalArtists() const { return AlbumPageTexts::hasSeveralArtists(m_tracks.tracks()); }
    bool canAddToPlaylist() const { return m_model.addToPlaylistRequest().has_value(); }

    Q_INVOKABLE void playPressed();
    // The track table's play: the tracks as it shows them (a TrackList or JSON forms) from index, with
    // the album as the play context.
    Q_INVOKABLE void playShown(const QVariant &tracks, int index);
    Q_INVOKABLE void openArtist(ostrel::LibraryNavigator *navigator) const;

signals:
    void playStateChanged();
    void shownChanged();

private:
    LibraryContext m_context;
    ItemID m_seedID;
    AlbumModel m_model;
    TrackList m_tracks;
    TaskScope m_tasks; // last: its tasks end before the state they touch
};

} // namespace ostrel
