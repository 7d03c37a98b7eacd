#pragma once
// SessionModel: the screens of one signed-in account. Made by the session assembly after the account's
// services, with what its screens need (Setup, in the order the assembly passes them); it owns the
// screen models of the window (settings, Now Playing, the player model the player components read, the
// artwork wash that follows the current cover, stopped by tearDown), the navigation stacks of the tabs (four library
// navigators and the settings navigator) and the artwork loader (the session's ArtworkImages over the
// process's artwork disk cache, which the window puts into OstrelEnvironment.artworkLoader) and the
// track tables' column layouts (one ColumnLayoutStore over the settings store, which the window puts
// into OstrelEnvironment.columnLayouts, so every table of a kind shares its layout). It uses
// the account's one LibraryContext (and with it the one LibraryEdits) of the session's services; it
// builds no second one.
//
// Its operations move the window between tabs and pages, so the sidebar, the menus and the pages never
// edit a navigator themselves:
//   select(tab)            closes Now Playing; tab (told only on change).
//   open(route)            from the settings tab first goes to the library tab; a browseArtist route
//                          is browseArtist(artist); any other is opened on the navigator of the tab
//                          shown. Now Playing stays open.
//   browseArtist(artist)   closes Now Playing; the library section artists; the library path empty
//                          with the sidebar, [category artists] with the rail; the library tab.
//   showCategory(c)        closes Now Playing; section c, empty library path, the library tab.
//   showPlaylist(p)        closes Now Playing; section playlists, library path [playlist p], library tab.
//   showSearch()           closes Now Playing; the search tab with an empty stack; asks the search
//                          field for the keyboard (the search model's wantsFocus, told only on change).
//   showRecentlyAdded()    the home albums sorted by date added; the home navigator opens them (the
//                          tab stays).
//   openPlaylist(id)       showPlaylist with the sidebar's playlist of that id; nothing when the
//                          sidebar does not list it.
//   newPlaylist(name)      the sidebar model creates it (a blank name creates nothing; a failure is
//                          its notice); once created it is shown in the library tab, wherever the
//                          window went meanwhile.
//   setSearchText(text)    the sidebar's search field: a new text that is not empty empties the search
//                          stack first; then the search model's query.
//   selectedPlaylistID     the playlist on top of the library stack while the library tab shows; "".
// The session owns the library root (its counts, reloaded after every favourite edit), the search,
// the sidebar's playlists (reloaded once the window shows them and at every playlists revision or
// change of the connection) and the home page's album and playlist lists.
// isTextEditing: a text field of the window is being edited (the views set it; the menus read it).
// tearDown() closes Now Playing; the assembly calls it before dropping the session. The closures the
// session hands out (the navigators' artist handler, Now Playing's route) hold it weakly. Main thread.
// moc reads these headers as C++17 and cannot parse the codec's concepts; it needs none of them.
#ifndef Q_MOC_RUN
#include "OstrelCore/values/Account.h"
#include "OstrelCore/values/ServerError.h"
#include "OstrelScreens/library/context/LibraryContext.h"
#include "OstrelScreens/library/context/LibraryRoute.h"
#include "OstrelScreens/session/SessionTab.h"
#endif
#include "OstrelScreens/artwork/ArtworkImages.h"
#include "OstrelScreens/downloads/DownloadAction.h"
#include "OstrelScreens/downloads/DownloadsModel.h"
#include "OstrelScreens/home/HomeModel.h"
#include "OstrelScreens/library/album/AlbumPage.h"
#include "OstrelScreens/library/albums/AlbumsModel.h"
#include "OstrelScreens/library/artist/ArtistModel.h"
#include "OstrelScreens/library/categories/LibraryModel.h"
#include "OstrelScreens/library/context/DownloadedOnly.h"
#include "OstrelScreens/library/context/LibraryActions.h"
#include "OstrelScreens/library/context/LibraryNavigator.h"
#include "OstrelScreens/library/folders/FolderModel.h"
#include "OstrelScreens/library/genres/GenreModel.h"
#include "OstrelScreens/library/playlist/PlaylistModel.h"
#include "OstrelScreens/library/playlists/PlaylistsModel.h"
#include "OstrelScreens/library/playlists/SidebarPlaylistsModel.h"
#include "OstrelScreens/library/search/SearchModel.h"
#include "OstrelScreens/lyrics/LyricsModel.h"
#include "OstrelScreens/nowplaying/WashModel.h"
#include "OstrelScreens/player/SessionPlayerModel.h"
#include "OstrelScreens/playon/PlayOnModel.h"
#include "OstrelScreens/queue/QueueActions.h"
#include "OstrelScreens/queue/QueueListModel.h"
#include "OstrelScreens/session/NowPlayingModel.h"
#include "OstrelScreens/settings/SettingsModel.h"
#include "OstrelScreens/settings/SettingsNavigator.h"
#include "OstrelUI/table/ColumnLayoutStore.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace ostrel {

class ArtworkDiskCache;
class DownloadStore;
class HomeSnapshotStore;
class ListeningHistoryStore;
class MusicServer;
class Player;
class RemoteSettingsModel;
class SettingsStore;
class WatchPlaylistsModel;

class SessionModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The session assembly makes the session model.")
    Q_PROPERTY(ostrel::NowPlayingModel *nowPlaying READ nowPlaying CONSTANT)
    // The Player as the player components read it (display values, actions).
    Q_PROPERTY(ostrel::SessionPlayerModel *player READ player CONSTANT)
    // The palette of the artwork wash: the current cover's, else the featured one's.
    Q_PROPERTY(ostrel::WashModel *wash READ wash CONSTANT)
    Q_PROPERTY(ostrel::ArtworkLoader *artwork READ artwork CONSTANT)
    // The track tables' column layouts, kept in the settings store.
    Q_PROPERTY(ostrel::ColumnLayoutStore *columnLayouts READ columnLayouts CONSTANT)
    // The signed-in user's name, as the settings show it.
    Q_PROPERTY(QString userName READ userName CONSTANT)
    Q_PROPERTY(ostrel::LibraryEdits *edits READ edits CONSTANT)
    Q_PROPERTY(QString tab READ tabName WRITE selectNamed NOTIFY tabChanged)
    Q_PROPERTY(bool isTextEditing READ isTextEditing WRITE setTextEditing NOTIFY isTextEditingChanged)
    Q_PROPERTY(
        bool searchFocusRequest READ searchFocusRequest WRITE setSearchFocusRequest NOTIFY searchFocusRequestChanged)
    Q_PROPERTY(QString selectedPlaylistID READ selectedPlaylistIDText NOTIFY selectedPlaylistChanged)
    Q_PROPERTY(ostrel::SettingsModel *settings READ settings CONSTANT)
    Q_PROPERTY(ostrel::SettingsNavigator *settingsNavigator READ settingsNavigator CONSTANT)
    Q_PROPERTY(ostrel::LibraryNavigator *homeNavigator READ homeNavigator CONSTANT)
    Q_PROPERTY(ostrel::LibraryNavigator *libraryNavigator READ libraryNavigator CONSTANT)
    Q_PROPERTY(ostrel::LibraryNavigator *searchNavigator READ searchNavigator CONSTANT)
    Q_PROPERTY(ostrel::LibraryNavigator *downloadsNavigator READ downloadsNavigator CONSTANT)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(ostrel::LibraryModel *library READ libraryModel CONSTANT)
    Q_PROPERTY(ostrel::SearchModel *search READ search CONSTANT)
    Q_PROPERTY(ostrel::SidebarPlaylistsModel *sidebarPlaylists READ sidebarPlaylists CONSTANT)
    // The home page's model (its rows, refresh and starts).
    Q_PROPERTY(ostrel::HomeModel *home READ home CONSTANT)
    // The home page's album and playlist lists (behind "Recently added" and "Recent playlists").
    Q_PROPERTY(ostrel::AlbumsModel *homeAlbums READ homeAlbums CONSTANT)
    Q_PROPERTY(ostrel::PlaylistsModel *homePlaylists READ homePlaylists CONSTANT)
    // The sidebar's playlists as the window shell takes them: [{id, name}], in order.
    Q_PROPERTY(QVariantList playlistItems READ playlistItems NOTIFY playlistItemsChanged)
    // What the library page parts do with the session's services.
    Q_PROPERTY(ostrel::LibraryActions *libraryActions READ libraryActions CONSTANT)
    // The Downloads page's model; none without a download store.
    Q_PROPERTY(ostrel::DownloadsModel *downloads READ downloadsModel CONSTANT)

public:
    struct Setup {
        std::shared_ptr<MusicServer> server;
        std::shared_ptr<Player> player;
        std::shared_ptr<ListeningHistoryStore> history;
        std::shared_ptr<HomeSnapshotStore> homeSnapshots;
        std::shared_ptr<SettingsStore> defaults;
        std::shared_ptr<DownloadStore> downloads;
        Account account;
        std::shared_ptr<WatchPlaylistsModel> watchPlaylists;
        RemoteSettingsModel *remoteSettings = nullptr; // the application's; outlives the session
        std::function<void()> signOut;
        std::function<void(const ServerError &)> onServerError;
        ArtworkDiskCache *artworkCache = nullptr; // the process's; outlives the session
        // The account's library context: the same edits the commands and the play-on host use.
        LibraryContext library;
        // Shows a chosen application icon as the running application's; none: only recorded.
        std::function<void(AppIconChoice)> applyIcon;
    };

    explicit SessionModel(Setup setup, QObject *parent = nullptr);
    ~SessionModel() override;

    const Setup &setup() const { return m_setup; }
    const Account &account() const { return m_setup.account; }
    QString userName() const { return QString::fromStdString(m_setup.account.userName); }
    NowPlayingModel *nowPlaying() { return &m_nowPlaying; }
    SessionPlayerModel *player() { return &m_player; }
    WashModel *wash() { return &m_wash; }
    ArtworkImages *artwork() { return &m_artwork; }
    ColumnLayoutStore *columnLayouts() { return &m_columnLayouts; }
    const LibraryContext &library() const { return m_setup.library; }
    LibraryEdits *edits() const { return m_setup.library.edits.get(); }
    SettingsModel *settings() { return &m_settings; }
    SettingsNavigator *settingsNavigator() { return &m_settingsNavigator; }
    LibraryNavigator *homeNavigator() { return &m_homeNavigator; }
    LibraryNavigator *libraryNavigator() { return &m_libraryNavigator; }
    LibraryNavigator *searchNavigator() { return &m_searchNavigator; }
    LibraryNavigator *downloadsNavigator() { return &m_downloadsNavigator; }
    // The navigator of a tab; the library's for the settings tab.
    LibraryNavigator *navigatorOf(SessionTab tab);

    SessionTab tab() const { return m_tab; }
    QString tabName() const;
    bool isTextEditing() const { return m_isTextEditing; }
    void setTextEditing(bool editing);
    bool searchFocusRequest() const { return m_search.wantsFocus(); }
    void setSearchFocusRequest(bool wanted) { m_search.setWantsFocus(wanted); }
    QString searchText() const { return m_search.queryText(); }
    void setSearchText(const QString &text);
    LibraryModel *libraryModel() { return &m_library; }
    SearchModel *search() { return &m_search; }
    SidebarPlaylistsModel *sidebarPlaylists() { return &m_sidebarPlaylists; }
    AlbumsModel *homeAlbums() { return &m_homeAlbums; }
    PlaylistsModel *homePlaylists() { return &m_homePlaylists; }
    HomeModel *home() { return &m_home; }
    QVariantList playlistItems() const;
    LibraryActions *libraryActions() { return &m_libraryActions; }

    void select(SessionTab tab);
    Q_INVOKABLE void selectNamed(const QString &tab);
    void open(const LibraryRoute &route);
    void browseArtist(const Artist &artist);
    void showCategory(LibraryCategory category);
    Q_INVOKABLE void showCategoryNamed(const QString &category);
    void showPlaylist(const Playlist &playlist);
    void openPlaylist(const ItemID &playlist);
    Q_INVOKABLE void openPlaylistNamed(const QString &playlist);
    QCoro::Task<void> newPlaylist(std::string name);
    // Starts newPlaylist in the session's own scope.
    Q_INVOKABLE void createPlaylist(const QString &name);
    Q_INVOKABLE void dropTracks(const QStringList &tracks, const QString &playlist);
    // The window shows the session: the library counts load when none are held, the sidebar's
    // playlists load, and from now on follow the playlists revision and the connection.
    Q_INVOKABLE void windowShown();
    Q_INVOKABLE void showSearch();
    Q_INVOKABLE void showRecentlyAdded();
    std::optional<ItemID> selectedPlaylistID() const;
    QString selectedPlaylistIDText() const;
    // --- the genre, folder, artist and playlist pages ---
    // The model of the page of the route at index of navigator, made over the account's library
    // context and owned by page (its parent); none when the route there is of another kind or index
    // lies outside the path.
    Q_INVOKABLE ostrel::GenreModel *makeGenreModel(ostrel::LibraryNavigator *navigator, int index, QObject *page);
    Q_INVOKABLE ostrel::FolderModel *makeFolderModel(ostrel::LibraryNavigator *navigator, int index, QObject *page);
    Q_INVOKABLE ostrel::ArtistModel *makeArtistModel(ostrel::LibraryNavigator *navigator, int index, QObject *page);
    Q_INVOKABLE ostrel::PlaylistModel *makePlaylistModel(ostrel::LibraryNavigator *navigator, int index, QObject *page);
    // --- the Downloads page and the download action of the album, artist and playlist pages ---
    DownloadsModel *downloadsModel() const { return m_downloadsModel.get(); }
    // The download action of the album, artist or playlist at index of the navigator's path, owned by
    // owner (the page) and following the download store; none for another route.
    Q_INVOKABLE ostrel::DownloadAction *downloadAction(ostrel::LibraryNavigator *navigator, int index, QObject *owner);
    DownloadAction *downloadAction(const CollectionRef &collection, QObject *owner);

    // --- the library pages: the album page's state for the album route at index of navigator, owned
    // by owner (the page item), null when that route is not an album ---
    Q_INVOKABLE ostrel::AlbumPage *albumPage(ostrel::LibraryNavigator *navigator, int index, QObject *owner);

    // The sign-out action the settings screen calls.
    Q_INVOKABLE void signOut();
    void tearDown();

    // The play-on chooser, the queue page and the lyrics page: a model over the session's Player for one
    // view, owned by that view (its parent).
    Q_INVOKABLE ostrel::PlayOnModel *makePlayOnModel(QObject *owner);
    Q_INVOKABLE ostrel::QueueListModel *makeQueueListModel(QObject *owner);
    Q_INVOKABLE ostrel::LyricsModel *makeLyricsModel(QObject *owner);

signals:
    void tabChanged();
    void isTextEditingChanged();
    void searchFocusRequestChanged();
    void searchTextChanged();
    void selectedPlaylistChanged();
    void playlistItemsChanged();

private:
    void closeNowPlaying();
    void setTab(SessionTab tab);

    Setup m_setup;
    LibraryNavigator m_homeNavigator;
    LibraryNavigator m_libraryNavigator;
    LibraryNavigator m_searchNavigator;
    LibraryNavigator m_downloadsNavigator;
    SettingsNavigator m_settingsNavigator;
    SessionTab m_tab = SessionTab::home;
    bool m_isTextEditing = false;
    bool m_windowShown = false;
    bool m_wasOnline = true;
    SettingsModel m_settings;
    NowPlayingModel m_nowPlaying;
    SessionPlayerModel m_player;
    WashModel m_wash;
    ArtworkImages m_artwork;
    ColumnLayoutStore m_columnLayouts{m_setup.defaults};
    LibraryModel m_library;
    SearchModel m_search;
    SidebarPlaylistsModel m_sidebarPlaylists;
    DownloadedOnly m_homeAlbumsOnly;
    DownloadedOnly m_homePlaylistsOnly;
    AlbumsModel m_homeAlbums;
    PlaylistsModel m_homePlaylists;
    // The library page parts' actions (track rows and menus, the add-to-playlist sheet, status lines).
    LibraryActions m_libraryActions{m_setup.library};
    HomeModel m_home;
    std::unique_ptr<DownloadsModel> m_downloadsModel; // the Downloads page's
    TaskScope m_tasks;                                // last: its tasks end before the state they touch
};

} // namespace ostrel
