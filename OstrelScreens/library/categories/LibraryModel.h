#pragma once
// LibraryModel: the library's root: the eight section counts from the server, one list model per
// section, the one downloaded-only switch they share (so one switch limits the whole library to
// downloaded music), and the labels and detail lines of the sidebar and the section list. One per
// signed-in account, made by the session; the children load themselves when their pages show.
//
// Children, made in this order: the compilation list; the artists browser (with the compilation list
// and the settings, from which it restores its selection and pane height); artists; albums (no
// filter, compilations pinned first, the compilation list); compilations and soundtracks (their
// filters, nothing pinned); playlists; genres; the root folder; favourites. The list models of
// artists, albums, compilations, soundtracks and playlists share downloadedOnly.
//
// load(token): generation + 1 (this load's number; applied remembered), the server's counts. An answer
// applies while its number is above applied and the token is not cancelled (applied, counts, ready).
// An error under the same guard is reported to onServerError and, while no counts were ever shown and
// no other load applied meanwhile, sets unreachable or failed; shown counts and their state stay.
// loadIfNeeded(token) loads only while no counts are held and no load is out (the window shown and the
// library opened at once ask for the counts once).
//
// countLabel(category): the sidebar's number in the locale's integer format: with downloaded only on,
// the number of items the section's list shows (artists, albums, compilations, soundtracks, playlists)
// and none for the others; else the count, none while there are no counts.
// detail(category): the section list's line: "<count> artist(s)", "album(s)", "playlist(s)",
// "genre(s)", "folder(s)", or "<count> artists, albums and tracks" for favourites; with downloaded
// only on, over what the lists show, and none for genres, folders and favourites.
// hasCompilations(): with downloaded only on, whether the compilations list shows any album; else
// whether the counts hold compilations. Main thread.
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#ifndef Q_MOC_RUN
#include "OstrelCore/values/LibraryCounts.h"
#include "OstrelPlatform/async/Cancellation.h"
#include "OstrelPlatform/async/TaskScope.h"
#include "OstrelScreens/library/context/LibraryCategory.h"
#include "OstrelScreens/library/context/LibraryContext.h"
#include "OstrelScreens/library/context/LibraryRows.h"
#endif
#include "OstrelScreens/artists/ArtistsBrowserModel.h"
#include "OstrelScreens/library/albums/AlbumsModel.h"
#include "OstrelScreens/library/albums/CompilationList.h"
#include "OstrelScreens/library/artists/ArtistsModel.h"
#include "OstrelScreens/library/context/DownloadedOnly.h"
#include "OstrelScreens/library/favourites/FavouritesModel.h"
#include "OstrelScreens/library/folders/FolderModel.h"
#include "OstrelScreens/library/genres/GenresModel.h"
#include "OstrelScreens/library/playlists/PlaylistsModel.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace ostrel {

class SettingsStore;

class LibraryModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The session makes the library model.")
    Q_PROPERTY(QString state READ stateName NOTIFY stateChanged)
    Q_PROPERTY(QString stateText READ stateText NOTIFY stateChanged)
    Q_PROPERTY(bool hasCounts READ hasCounts NOTIFY countsChanged)
    // Changes whenever a label, a detail line or hasCompilations may read differently.
    Q_PROPERTY(qint64 revision READ revision NOTIFY revisionChanged)
    Q_PROPERTY(ostrel::DownloadedOnly *downloadedOnly READ downloadedOnly CONSTANT)
    Q_PROPERTY(ostrel::ArtistsModel *artists READ artists CONSTANT)
    Q_PROPERTY(ostrel::AlbumsModel *albums READ albums CONSTANT)
    Q_PROPERTY(ostrel::AlbumsModel *compilations READ compilations CONSTANT)
    Q_PROPERTY(ostrel::AlbumsModel *soundtracks READ soundtracks CONSTANT)
    Q_PROPERTY(ostrel::PlaylistsModel *playlists READ playlists CONSTANT)
    Q_PROPERTY(ostrel::GenresModel *genres READ genres CONSTANT)
    Q_PROPERTY(ostrel::FolderModel *folders READ folders CONSTANT)
    Q_PROPERTY(ostrel::FavouritesModel *favourites READ favourites CONSTANT)
    Q_PROPERTY(ostrel::ArtistsBrowserModel *artistsBrowser READ artistsBrowser CONSTANT)
    Q_PROPERTY(ostrel::CompilationList *compilationList READ compilationList CONSTANT)

public:
    LibraryModel(LibraryContext context, std::shared_ptr<SettingsStore> defaults, QObject *parent = nullptr);
    ~LibraryModel() override;

    const std::optional<LibraryCounts> &counts() const { return m_counts; }
    LoadState state() const { return m_state; }
    const LibraryContext &context() const { return m_context; }

    QCoro::Task<void> loadIfNeeded(CancelToken token = {});
    QCoro::Task<void> load(CancelToken token = {});
    bool hasCompilations() const;
    std::optional<std::string> countLabel(LibraryCategory category) const;
    std::optional<std::string> detail(LibraryCategory category) const;

    DownloadedOnly *downloadedOnly() { return &m_downloadedOnly; }
    CompilationList *compilationList() { return &m_compilationList; }
    ArtistsBrowserModel *artistsBrowser() { return &m_artistsBrowser; }
    ArtistsModel *artists() { return &m_artists; }
    AlbumsModel *albums() { return &m_albums; }
    AlbumsModel *compilations() { return &m_compilations; }
    AlbumsModel *soundtracks() { return &m_soundtracks; }
    PlaylistsModel *playlists() { return &m_playlists; }
    GenresModel *genres() { return &m_genres; }
    FolderModel *folders() { return &m_folders; }
    FavouritesModel *favourites() { return &m_favourites; }

    // --- for QML: a category by its raw value ("artists"); an unknown one reads as empty ---
    Q_INVOKABLE void reload();
    Q_INVOKABLE void reloadIfNeeded();
    Q_INVOKABLE QString countLabelOf(const QString &category) const;
    Q_INVOKABLE QString detailOf(const QString &category) const;
    Q_INVOKABLE bool showsCompilations() const { return hasCompilations(); }
    QString stateName() const { return loadStateName(m_state); }
    QString stateText() const { return loadStateText(m_state); }
    bool hasCounts() const { return m_counts.has_value(); }
    qint64 revision() const { return m_revision; }

signals:
    void countsChanged();
    void stateChanged();
    void revisionChanged();

private:
    void setCounts(LibraryCounts counts);
    void setState(LoadState state);
    void raiseRevision();
    // The number of items a section's list shows (downloaded only on), or none.
    std::optional<int64_t> shownCount(LibraryCategory category) const;

    LibraryContext m_context;
    std::optional<LibraryCounts> m_counts;
    LoadState m_state = LoadState::loading;
    int64_t m_generation = 0;
    int64_t m_applied = 0;
    int m_loadsOut = 0;
    int64_t m_revision = 0;

    DownloadedOnly m_downloadedOnly;
    CompilationList m_compilationList;
    ArtistsBrowserModel m_artistsBrowser;
    ArtistsModel m_artists;
    AlbumsModel m_albums;
    AlbumsModel m_compilations;
    AlbumsModel m_soundtracks;
    PlaylistsModel m_playlists;
    GenresModel m_genres;
    FolderModel m_folders;
    FavouritesModel m_favourites;
    TaskScope m_tasks; // last: its loads end before the state they touch
};

} // namespace ostrel
