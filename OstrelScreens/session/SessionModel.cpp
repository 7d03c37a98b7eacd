/*
 * Builds a session's screen models from one Setup, wires their signals together, and carries out
 * the moves between tabs and pages. The constructor connects everything up front: navigators and
 * search report into the session's own signals, and edits and download revisions trigger reloads.
 * Navigation operations then change a navigator's path, the library section and m_tab; the order
 * matters, because selectedPlaylistID is worked out from both path and tab. The playlist reloads
 * wired here stay off until windowShown sets m_windowShown. Later parts make page models on
 * request, each parented to the page or view that asked.
 */
#include "OstrelScreens/session/SessionModel.h"

#include "OstrelPlatform/async/OwnerGuard.h"
#include "OstrelPlayback/Player.h"
#include "OstrelScreens/library/context/AssignChanged.h"
#include "OstrelScreens/watch/WatchPlaylistsModel.h"
#include "OstrelStore/artwork/ArtworkDiskCache.h"
#include "OstrelStore/downloads/DownloadStore.h"
#include "OstrelStore/history/ListeningHistoryStore.h"

#include <QPointer>
#include <QQmlEngine>

namespace ostrel {

namespace {

// The constructor only removes this key from the settings store, so no value under it outlasts the
// start of a session.
constexpr const char *lastCoverKey = "lastCover";

// The wash's palettes come from the process's artwork disk cache.
QCoro::Task<std::optional<ArtworkPalette>> cachedPalette(ArtworkDiskCache *cache, QUrl url, CancelToken token)
{
    // A missing cache counts as "no palette", not as an error. The url and token are taken by
    // value so that the coroutine's own frame holds them while it is suspended, after the caller's
    // arguments are gone.
    if (!cache)
        co_return std::nullopt;
    co_return co_await cache->palette(std::move(url), std::move(token));
}

} // namespace

// Members are built in the order the header declares them, not in the order written here. m_setup
// comes first and takes over the parameter's contents, so every later initialiser must read
// m_setup and not setup. Likewise m_homeAlbumsOnly and m_homePlaylistsOnly are declared before the
// two lists that receive their addresses; moving them below would hand out pointers to objects not
// yet built.
SessionModel::SessionModel(Setup setup, QObject *parent)
    : QObject(parent), m_setup(std::move(setup)), m_settings(SettingsModel::Setup{
                                                      .player = m_setup.library.player,
                                                      .watch = m_setup.watchPlaylists,
                                                      .downloads = m_setup.downloads,
                                                      .account = m_setup.account,
                                                      .remote = m_setup.remoteSettings,
                                                      .defaults = m_setup.defaults,
                                                      .signOut = m_setup.signOut,
                                                      .applyIcon = m_setup.applyIcon,
                                                  }),
      m_nowPlaying(m_setup.library), m_player(m_setup.library),
      m_wash(m_setup.library.player, m_setup.server,
             [cache = m_setup.artworkCache](QUrl url, CancelToken token) {
                 return cachedPalette(cache, std::move(url), std::move(token));
             }),
      m_artwork(ArtworkImages::Setup{.server = m_setup.server, .disk = m_setup.artworkCache}),
      m_library(m_setup.library, m_setup.defaults), m_search(m_setup.library),
      m_sidebarPlaylists(m_setup.library, m_setup.history.get()),
      m_homeAlbums(m_setup.library, AlbumsModel::Setup{.filter = std::nullopt,
                                                       .listsCompilationsFirst = false,
                                                       .compilationList = nullptr,
                                                       .downloadedOnly = &m_homeAlbumsOnly}),
      m_homePlaylists(m_setup.library, &m_homePlaylistsOnly),
      m_home(HomeModel::Setup{.context = m_setup.library,
                              .history = m_setup.history,
                              .snapshots = m_setup.homeSnapshots,
                              .defaults = m_setup.defaults,
                              .artworkCache = m_setup.artworkCache,
                              .clock = {},
                              .calendar = nullptr})
{
    // With nothing playing, the window's wash takes the palette of the home page's featured cover.
    m_home.setOnFeatured([this](const std::optional<Artwork> &artwork) { m_wash.setFeatured(artwork); });
    // The handler above serves later reports; this call gives the wash its starting cover.
    m_wash.setFeatured(m_home.featuredArtwork());
    // A change of the home rows on the settings page shows on the home page at once.
    connect(&m_settings, &SettingsModel::homeChanged, this, [this] { m_home.followSettings(m_settings.home()); });
    if (m_setup.defaults)
        m_setup.defaults->remove(lastCoverKey);

    // The Downloads page's model.
    if (m_setup.downloads)
        m_downloadsModel = std::make_unique<DownloadsModel>(DownloadsModel::Setup{
            .downloads = std::make_shared<DownloadStoreSource>(m_setup.downloads),
            .watch = m_setup.watchPlaylists,
            .player = m_setup.library.player,
        });

    // The closures below are stored in other objects and may be called late, so they test this
    // weak pointer, which reads null once the session is gone, instead of capturing a bare this.
    const QPointer<SessionModel> self(this);
    m_nowPlaying.route = [self](const LibraryRoute &route) {
        if (self)
            self->open(route);
    };
    // The player components' heart flips the current track's mark as Now Playing's does.
    m_player.onFavourite = [self] {
        if (self)
            self->m_tasks.start(self->m_nowPlaying.toggleFavourite());
    };
    // These four share the LibraryNavigator type and therefore the handler; the settings navigator
    // is another type and gets none.
    for (LibraryNavigator *navigator :
         {&m_homeNavigator, &m_libraryNavigator, &m_searchNavigator, &m_downloadsNavigator}) {
        navigator->setBrowseArtist([self](const Artist &artist) {
            if (self)
                self->browseArtist(artist);
        });
    }
    // selectedPlaylistID depends on the library path and on the tab, so both must raise
    // selectedPlaylistChanged: the path here, the tab in the last connect of this constructor.
    // Dropping either leaves the sidebar's highlight stale.
    connect(&m_libraryNavigator, &LibraryNavigator::pathChanged, this, &SessionModel::selectedPlaylistChanged);
    connect(&m_search, &SearchModel::wantsFocusChanged, this, &SessionModel::searchFocusRequestChanged);
    connect(&m_search, &SearchModel::queryChanged, this, &SessionModel::searchTextChanged);
    connect(&m_sidebarPlaylists, &SidebarPlaylistsModel::shownChanged, this, &SessionModel::playlistItemsChanged);
    connect(&m_sidebarPlaylists, &SidebarPlaylistsModel::servedChanged, this, &SessionModel::playlistItemsChanged);
    if (LibraryEdits *edits = m_setup.library.edits.get()) {
        // The first favourite edit and every later one reload the counts (the Favourites count).
        connect(edits, &LibraryEdits::favouritesRevisionChanged, this, [this] {
            if (m_setup.library.edits->favouritesRevision() >= 1)
                m_library.reload();
        });
        connect(edits, &LibraryEdits::playlistsRevisionChanged, this, [this] {
            // Before the window shows, a reload is skipped without loss, because windowShown loads
            // the list itself.
            if (m_windowShown)
                m_sidebarPlaylists.reload();
        });
    }
    // Both are needed: the store gives the signal, the library context's downloads answer
    // isOnline.
    if (m_setup.downloads && m_setup.library.downloads) {
        // The store tells of the connection coming or going through its revision.
        m_wasOnline = m_setup.library.downloads->isOnline();
        // The revision also moves for changes that have nothing to do with the connection, so the
        // handler compares with the last known state. With m_wasOnline true, a revision that still
        // finds true returns; one that finds false reloads once, and further revisions while
        // offline return again.
        connect(m_setup.downloads.get(), &DownloadStore::revisionChanged, this, [this] {
            const bool online = m_setup.library.downloads->isOnline();
            if (online == m_wasOnline)
                return;
            // Recorded even while the window is not shown; otherwise the first revision after
            // showing could be taken for a fresh change of connection.
            m_wasOnline = online;
            if (m_windowShown)
                m_sidebarPlaylists.reload();
        });
    }
    connect(this, &SessionModel::tabChanged, this, &SessionModel::selectedPlaylistChanged);
}

SessionModel::~SessionModel() = default;

// The result is never null, so callers use it unchecked. The switch has no default, which lets a
// compiler warn when a tab is added without a case.
LibraryNavigator *SessionModel::navigatorOf(SessionTab tab)
{
    switch (tab) {
    case SessionTab::home:
        return &m_homeNavigator;
    case SessionTab::search:
        return &m_searchNavigator;
    case SessionTab::downloads:
        return &m_downloadsNavigator;
    case SessionTab::library:
    case SessionTab::settings:
        break;
    }
    return &m_libraryNavigator;
}

QString SessionModel::tabName() const
{
    const std::string_view raw = rawValue(m_tab);
    return QString::fromUtf8(raw.data(), qsizetype(raw.size()));
}

void SessionModel::setTab(SessionTab tab)
{
    if (assignChanged(m_tab, tab))
        Q_EMIT tabChanged();
}

void SessionModel::setTextEditing(bool editing)
{
    if (assignChanged(m_isTextEditing, editing))
        Q_EMIT isTextEditingChanged();
}

void SessionModel::setSearchText(const QString &text)
{
    // Compared before setQueryText, since afterwards the texts would match. With the query "ab"
    // and an album page pushed, "abc" empties the stack, while "ab" again or an empty text leaves
    // the page where it is.
    if (!text.isEmpty() && text != m_search.queryText())
        m_searchNavigator.setPath({});
    m_search.setQueryText(text);
}

QVariantList SessionModel::playlistItems() const
{
    QVariantList items;
    for (const Playlist &playlist : m_sidebarPlaylists.playlists())
        items.append(QVariantMap{{QStringLiteral("id"), QString::fromStdString(playlist.id.rawValue)},
                                 {QStringLiteral("name"), QString::fromStdString(playlist.name)}});
    return items;
}

void SessionModel::closeNowPlaying()
{
    m_nowPlaying.close();
}

void SessionModel::select(SessionTab tab)
{
    closeNowPlaying();
    setTab(tab);
}

// This is also the WRITE of the tab property, so assigning tab from QML closes Now Playing even
// when the tab stays the same. A name that is no SessionTab changes nothing.
void SessionModel::selectNamed(const QString &tab)
{
    if (const auto which = fromRawValue<SessionTab>(tab.toStdString()))
        select(*which);
}

void SessionModel::open(const LibraryRoute &route)
{
    // Settings has no library navigator of its own, and navigatorOf would answer with the
    // library's, so the page would open out of sight without this switch. It also matters for the
    // artist case below: browseArtist then sees the library tab and may push onto its stack.
    if (m_tab == SessionTab::settings)
        setTab(SessionTab::library);
    if (const Artist *artist = route.browseArtistValue()) {
        browseArtist(*artist);
        return;
    }
    navigatorOf(m_tab)->open(route);
}

// Ends in one of two ways. With a page already pushed on the current tab, a home path [album]
// becomes [album, artists] and the tab stays. With an empty stack, or from settings, the library's
// section and path are replaced and the library tab shown.
void SessionModel::browseArtist(const Artist &artist)
{
    closeNowPlaying();
    // The artists route carries no artist, so the choice has to be made in the browser itself,
    // whichever way the page is then reached.
    m_library.artistsBrowser()->select(ArtistsBrowserModel::Selection::ofArtist(artist.id));
    // Asked from a pushed page (an album's artist link, a track's "Go to artist"), the browser is
    // pushed above that page on its own tab, so Back returns to it (the section under it stays).
    if (m_tab != SessionTab::settings) {
        LibraryNavigator *here = navigatorOf(m_tab);
        const LibraryRoute browser = LibraryRoute::category(LibraryCategory::artists);
        if (!here->path().empty()) {
            // With the browser already on top, only its selection changes; a second copy would
            // make Back step through the same page twice.
            if (here->path().back() != browser) {
                std::vector<LibraryRoute> path = here->path();
                path.push_back(browser);
                here->setPath(std::move(path));
            }
            return;
        }
    }
    if (m_libraryNavigator.selected() != LibraryCategory::artists)
        m_libraryNavigator.setSelected(LibraryCategory::artists);
    if (m_libraryNavigator.isRail())
        m_libraryNavigator.setPath({LibraryRoute::category(LibraryCategory::artists)});
    else
        m_libraryNavigator.setPath({});
    // Comes last so that listeners of tabChanged already find the new section and path.
    setTab(SessionTab::library);
}

void SessionModel::showCategory(LibraryCategory category)
{
    closeNowPlaying();
    m_libraryNavigator.setSelected(category);
    m_libraryNavigator.setPath({});
    setTab(SessionTab::library);
}

void SessionModel::showCategoryNamed(const QString &category)
{
    if (const auto which = libraryCategory(category.toStdString()))
        showCategory(*which);
}

// The tab is set last here too: until it is the library, selectedPlaylistID stays empty even
// though the playlist is already on the path.
void SessionModel::showPlaylist(const Playlist &playlist)
{
    closeNowPlaying();
    m_libraryNavigator.setSelected(LibraryCategory::playlists);
    m_libraryNavigator.setPath({LibraryRoute::playlist(playlist)});
    setTab(SessionTab::library);
}

void SessionModel::openPlaylist(const ItemID &playlist)
{
    // Only playlists the sidebar model currently holds can be found, so an id from before its list
    // has loaded does nothing.
    for (const Playlist &shown : m_sidebarPlaylists.playlists()) {
        if (shown.id == playlist) {
            showPlaylist(shown);
            return;
        }
    }
}

void SessionModel::openPlaylistNamed(const QString &playlist)
{
    // Takes back the raw id text that playlistItems hands out under "id".
    openPlaylist(ItemID::jellyfin(playlist.toStdString()));
}

QCoro::Task<void> SessionModel::newPlaylist(std::string name)
{
    // The session can be destroyed while the server is answering. The guard is made before the
    // wait and asked first after it, before any member is touched.
    OwnerGuard guard(this);
    const std::optional<Playlist> created =
        co_await m_sidebarPlaylists.createPlaylist(std::move(name), m_tasks.token());
    if (!guard.isAlive() || !created)
        co_return;
    showPlaylist(*created);
}

void SessionModel::createPlaylist(const QString &name)
{
    // The task belongs to m_tasks, so its lifetime is bound to the session and nobody has to hold
    // the result.
    m_tasks.start(newPlaylist(name.toStdString()));
}

void SessionModel::dropTracks(const QStringList &tracks, const QString &playlist)
{
    m_sidebarPlaylists.dropTracks(tracks, playlist);
}

// Only the first call has an effect. It also opens the gate for the playlist and connection
// handlers set up in the constructor.
void SessionModel::windowShown()
{
    if (m_windowShown)
        return;
    m_windowShown = true;
    m_library.reloadIfNeeded();
    m_sidebarPlaylists.reload();
}

void SessionModel::showSearch()
{
    closeNowPlaying();
    setTab(SessionTab::search);
    m_searchNavigator.setPath({});
    // The request stays true until something sets it back to false; asking again while it is still
    // true signals no change, so the view that takes the focus has to clear it.
    setSearchFocusRequest(true);
}

void SessionModel::showRecentlyAdded()
{
    if (m_homeAlbums.sort() != AlbumSort::dateAdded)
        m_homeAlbums.setSort(AlbumSort::dateAdded);
    m_homeNavigator.open(LibraryRoute::homeAlbums());
}

// Only the top of the stack counts: [playlist] gives its id, but [playlist, album] gives none, as
// does any path while another tab is shown.
std::optional<ItemID> SessionModel::selectedPlaylistID() const
{
    if (m_tab != SessionTab::library || m_libraryNavigator.path().empty())
        return std::nullopt;
    if (const Playlist *playlist = m_libraryNavigator.path().back().playlistValue())
        return playlist->id;
    return std::nullopt;
}

QString SessionModel::selectedPlaylistIDText() const
{
    const auto id = selectedPlaylistID();
    return id ? QString::fromStdString(id->rawValue) : QString();
}

// --- the Downloads page and the download action of the album, artist and playlist pages ---

DownloadAction *SessionModel::downloadAction(LibraryNavigator *navigator, int index, QObject *owner)
{
    // Index 0 is the bottom of the stack. With two pages, 0 and 1 are valid and 2 gives null;
    // negatives are refused before the cast to an unsigned type.
    if (!navigator || index < 0 || size_t(index) >= navigator->path().size())
        return nullptr;
    const LibraryRoute &route = navigator->path()[size_t(index)];
    if (const Album *album = route.albumValue())
        return downloadAction(CollectionRef::album(*album), owner);
    if (const Artist *artist = route.artistValue())
        return downloadAction(CollectionRef::artist(*artist), owner);
    if (const Playlist *playlist = route.playlistValue())
        return downloadAction(CollectionRef::playlist(*playlist), owner);
    return nullptr;
}

DownloadAction *SessionModel::downloadAction(const CollectionRef &collection, QObject *owner)
{
    // An action is made even without a download store; it then simply gets no refreshes. Being the
    // connection's context object, the action takes the connection with it when its owner deletes
    // it.
    auto *action = new DownloadAction(m_setup.library, collection, owner);
    if (m_setup.downloads)
        connect(m_setup.downloads.get(), &DownloadStore::revisionChanged, action, &DownloadAction::refresh);
    return action;
}

void SessionModel::signOut()
{
    // Calling an empty std::function throws, so a Setup without this action makes the call do
    // nothing.
    if (m_setup.signOut)
        m_setup.signOut();
}

// Leaves m_tasks alone: running tasks end only with the session's destruction.
void SessionModel::tearDown()
{
    closeNowPlaying();
    m_wash.stop();
}

// --- the library pages, the play-on chooser, the queue page and the lyrics page ---------------------------

namespace {

// The result points into the navigator's own path, so use it at once and do not keep it across a
// change of the stack.
const LibraryRoute *routeAt(const LibraryNavigator *navigator, int index)
{
    if (!navigator || index < 0 || index >= navigator->depth())
        return nullptr;
    return &navigator->path()[static_cast<std::size_t>(index)];
}

// The page owns the model (its parent): the QML engine never collects it.
template <typename Model>
Model *ownedBy(Model *model)
{
    QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
    return model;
}

} // namespace

// This maker and the three after it work alike: find the route, refuse another kind before
// dereferencing its value, then build. Each call makes a new model, so a page should keep the one
// it got.
GenreModel *SessionModel::makeGenreModel(LibraryNavigator *navigator, int index, QObject *page)
{
    const LibraryRoute *route = routeAt(navigator, index);
    if (!route || !route->genreValue())
        return nullptr;
    return ownedBy(new GenreModel(m_setup.library, *route->genreValue(), page));
}

FolderModel *SessionModel::makeFolderModel(LibraryNavigator *navigator, int index, QObject *page)
{
    const LibraryRoute *route = routeAt(navigator, index);
    if (!route || !route->folderValue())
        return nullptr;
    return ownedBy(new FolderModel(*route->folderValue(), m_setup.library, page));
}

ArtistModel *SessionModel::makeArtistModel(LibraryNavigator *navigator, int index, QObject *page)
{
    const LibraryRoute *route = routeAt(navigator, index);
    if (!route || !route->artistValue())
        return nullptr;
    return ownedBy(new ArtistModel(*route->artistValue(), m_setup.library, page));
}

PlaylistModel *SessionModel::makePlaylistModel(LibraryNavigator *navigator, int index, QObject *page)
{
    const LibraryRoute *route = routeAt(navigator, index);
    if (!route || !route->playlistValue())
        return nullptr;
    return ownedBy(new PlaylistModel(*route->playlistValue(), m_setup.library, page));
}

// --- the album page ---

AlbumPage *SessionModel::albumPage(LibraryNavigator *navigator, int index, QObject *owner)
{
    if (!navigator || index < 0 || index >= navigator->depth())
        return nullptr;
    const Album *album = navigator->path()[static_cast<std::size_t>(index)].albumValue();
    return album ? ownedBy(new AlbumPage(*album, m_setup.library, owner)) : nullptr;
}

// --- the play-on chooser, the queue page and the lyrics page ---

PlayOnModel *SessionModel::makePlayOnModel(QObject *owner)
{
    // The model receives a plain pointer, not a share; the player stays alive through the
    // shared_ptr in m_setup, so a view's model must not use it after the session has gone. The
    // same holds for the queue and lyrics models below.
    return ownedBy(new SessionPlayOnModel(m_setup.player.get(), m_setup.remoteSettings, owner));
}

QueueListModel *SessionModel::makeQueueListModel(QObject *owner)
{
    return ownedBy(new SessionQueueListModel(m_setup.player.get(), owner));
}

LyricsModel *SessionModel::makeLyricsModel(QObject *owner)
{
    return ownedBy(new SessionLyricsModel(m_setup.player.get(), owner));
}

} // namespace ostrel
