// Gallery cases of the genre, folder, artist, playlist and search pages in the real window shell, over
// a session whose Jellyfin client reads the gallery's one sample library (GalleryLibrary) from memory:
// the genre "Jazz" with its artists and albums, the music library's folders, the folder "Jazz" of
// tracks, an empty folder, the library's first artist with top tracks and albums, the playlist "Late
// night", and the search for "blue" (and one that finds nothing), at 1100 wide (the sidebar shell) and
// 700 (the rail shell).
#include "GalleryCases.h"
#include "GalleryLibraryHttp.h"
#include "OstrelJellyfin/JellyfinServer.h"
#include "OstrelPlatform/settings/MemorySettingsStore.h"
#include "OstrelScreens/library/context/LibraryContext.h"
#include "OstrelScreens/session/SessionModel.h"
#include "OstrelScreens/settings/RemoteSettingsModel.h"
#include "OstrelStore/artwork/ArtworkDiskCache.h"
#include "OstrelUI/layout/OstrelFold.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QTemporaryDir>
#include <QtQml/qqml.h>

#include <algorithm>
#include <memory>
#include <string>

namespace ostrel::gallery {

// A session of the stand-in account "ada" over the library above; `page` opens one page: "genre",
// "folders", "folder", "emptyFolder", "artist", "album", "playlist", "search", "nothingFound" or "home".
// verticalFold(width, height) makes the hinge of a page shown beside a fold.
class GalleryDetailPages : public QObject {
    Q_OBJECT
    Q_PROPERTY(ostrel::SessionModel *session READ session CONSTANT)
    Q_PROPERTY(QString page READ page WRITE setPage NOTIFY pageChanged)

public:
    explicit GalleryDetailPages(QObject *parent = nullptr) : QObject(parent)
    {
        Account account;
        account.serverURL = QUrl(QStringLiteral("http://192.168.1.20:8096"));
        account.serverName = "Living Room";
        account.userName = "ada";
        account.userID = "u1";
        account.token = "gallery";
        JellyfinServerOptions client = JellyfinServerOptions::forAccount(account);
        client.loaders.loader = galleryLibraryHttp();
        SessionModel::Setup setup;
        setup.defaults = m_defaults;
        setup.account = account;
        setup.remoteSettings = m_remote.get();
        setup.server = std::make_shared<JellyfinServer>(std::move(client));
        setup.artworkCache = &m_artwork;
        setup.library = LibraryContext::make({.server = setup.server});
        m_session = std::make_unique<SessionModel>(std::move(setup));
    }

    SessionModel *session() { return m_session.get(); }
    // A vertical hinge 28 wide in the middle of a page `width` × `height`, as the environment's fold.
    Q_INVOKABLE QVariant verticalFold(double width, double height) const
    {
        return QVariant::fromValue(
            OstrelFold(QRectF(width / 2 - 14, 0, 28, height), OstrelFold::Axis::vertical, true, false));
    }
    QString page() const { return m_page; }
    void setPage(const QString &page)
    {
        m_page = page;
        emit pageChanged();
        if (page == QLatin1String("search") || page == QLatin1String("nothingFound")) {
            m_session->selectNamed(QStringLiteral("search"));
            m_session->setSearchText(page == QLatin1String("search") ? QStringLiteral("blue") : QStringLiteral("zzz"));
            m_session->search()->runSearch();
            settle();
            return;
        }
        if (page == QLatin1String("home")) {
            m_session->selectNamed(QStringLiteral("home"));
            settle();
            return;
        }
        m_session->selectNamed(QStringLiteral("library"));
        if (page == QLatin1String("genre"))
            m_session->open(LibraryRoute::genre(genre("Jazz")));
        else if (page == QLatin1String("folders"))
            m_session->open(LibraryRoute::folder(folder("lib", "Music")));
        else if (page == QLatin1String("folder"))
            m_session->open(LibraryRoute::folder(folder("f-Jazz", "Jazz")));
        else if (page == QLatin1String("emptyFolder"))
            m_session->open(LibraryRoute::folder(folder("f-empty", "Empty")));
        else if (page == QLatin1String("artist"))
            m_session->open(LibraryRoute::artist(artist()));
        else if (page == QLatin1String("playlist"))
            m_session->open(LibraryRoute::playlist(playlist()));
        else if (page == QLatin1String("album"))
            m_session->open(LibraryRoute::album(album()));
        settle();
    }

signals:
    void pageChanged();

private:
    // Lets the page's first loads answer (the loader answers at once).
    static void settle()
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 200)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    static MusicFolder folder(const char *id, const char *name)
    {
        MusicFolder made;
        made.id = ItemID::jellyfin(id);
        made.name = name;
        return made;
    }
    static Genre genre(const std::string &name)
    {
        for (const Genre &genre : galleryLibrary().genreList())
            if (genre.name == name)
                return Genre::make(ItemID::jellyfin("g-" + name), name, genre.albumCount);
        return Genre::make(ItemID::jellyfin("g-" + name), name);
    }
    // The first artist of the library, as the Jellyfin client reads it.
    static Artist artist()
    {
        Artist made = galleryLibrary().artistList().front();
        made.id = ItemID::jellyfin(galleryArtistID(made.name));
        made.albumCount = galleryLibrary().albumCountOf(made.name);
        made.photo = Artwork{made.id, "photo-" + made.name};
        return made;
    }
    static Album album()
    {
        Album made = galleryLibrary().albumList().front();
        made.artistID = ItemID::jellyfin(galleryArtistID(made.artist.value_or("")));
        made.setArtwork(Artwork{made.id, "tag-" + made.id.rawValue});
        return made;
    }
    static Playlist playlist()
    {
        Playlist made = galleryLibrary().playlistList().front();
        made.artwork = Artwork{made.id, "tag-" + made.id.rawValue};
        return made;
    }

    QTemporaryDir m_folder;
    ArtworkDiskCache m_artwork{ArtworkDiskCache::Setup{.directory = m_folder.path(), .pruneAtStart = false}};
    std::shared_ptr<MemorySettingsStore> m_defaults = std::make_shared<MemorySettingsStore>();
    std::unique_ptr<RemoteSettingsModel> m_remote = std::make_unique<RemoteSettingsModel>(m_defaults);
    std::unique_ptr<SessionModel> m_session;
    QString m_page;
};

namespace {

void registerTypes()
{
    qmlRegisterType<GalleryDetailPages>("Ostrel.Gallery", 1, 0, "GalleryDetailPages");
}
Q_COREAPP_STARTUP_FUNCTION(registerTypes)

// The window of `page`; mirrored: laid out right to left.
QString window(const QString &page, bool mirrored = false)
{
    return QStringLiteral(R"(Item {
    anchors.fill: parent
    LayoutMirroring.enabled: %2
    LayoutMirroring.childrenInherit: true
    GalleryDetailPages { id: gallery; page: "%1" }
    OstrelWash { anchors.fill: parent; palette: null; muted: true }
    SessionTabs { anchors.fill: parent; session: gallery.session }
})")
        .arg(page, mirrored ? QStringLiteral("true") : QStringLiteral("false"));
}

// The genre page beside a vertical fold (the tabs shell): the name, count, band and the artists as
// rows with their photos in the leading pane, the albums in the trailing one.
QString besideFold()
{
    return QStringLiteral(R"(Item {
    id: area
    anchors.fill: parent
    GalleryDetailPages { id: gallery; page: "genre" }
    OstrelWash { anchors.fill: parent; palette: null; muted: true }
    GenreScreen {
        anchors.fill: parent
        OstrelEnvironment.shell: OstrelShell.tabs
        OstrelEnvironment.fold: gallery.verticalFold(area.width, area.height)
        model: gallery.session.makeGenreModel(gallery.session.libraryNavigator, 0, area)
        navigator: gallery.session.libraryNavigator
        actions: gallery.session.libraryActions
        queueActions: gallery.session.libraryActions.queue
    }
})");
}

// A page of the route `page` opens, shown on its own (no window shell) in the sidebar shell: the
// playlist page in its editor ("playlist", editing), or the artist page ("artist") in a window tall
// enough for its albums; mirrored: laid out right to left.
QString onItsOwn(const QString &page, bool mirrored = false)
{
    return QStringLiteral(R"(Item {
    id: area
    anchors.fill: parent
    LayoutMirroring.enabled: %2
    LayoutMirroring.childrenInherit: true
    OstrelEnvironment.shell: OstrelShell.sidebar
    GalleryDetailPages { id: gallery; page: "%1" }
    OstrelWash { anchors.fill: parent; palette: null; muted: true }
    Loader {
        anchors.fill: parent
        sourceComponent: gallery.page === "playlist" ? playlist : artist
    }
    Component {
        id: playlist
        PlaylistScreen {
            model: gallery.session.makePlaylistModel(gallery.session.libraryNavigator, 0, area)
            navigator: gallery.session.libraryNavigator
            actions: gallery.session.libraryActions
            // The editor opens once the entries have loaded.
            onLoadStateChanged: if (loadState === 1)
                model.startEditing()
        }
    }
    Component {
        id: artist
        ArtistScreen {
            model: gallery.session.makeArtistModel(gallery.session.libraryNavigator, 0, area)
            navigator: gallery.session.libraryNavigator
            actions: gallery.session.libraryActions
            queueActions: gallery.session.libraryActions.queue
        }
    }
})")
        .arg(page, mirrored ? QStringLiteral("true") : QStringLiteral("false"));
}

std::vector<GalleryCase> makeCases()
{
    std::vector<GalleryCase> cases;
    for (const int width : {700, 1100}) {
        GalleryCase pages{QStringLiteral("detail-pages-%1").arg(width), width, 760, {}};
        for (const char *page :
             {"genre", "folders", "folder", "emptyFolder", "artist", "album", "playlist", "search", "nothingFound"})
            // Taken once the page's model has loaded from the stand-in session.
            pages.states.push_back({QString::fromLatin1(page), window(QString::fromLatin1(page)), {}, 400});
        pages.states.push_back({QStringLiteral("genreBesideFold"), besideFold(), {}, 400});
        for (const char *page : {"genre", "folder", "artist", "playlist", "search"})
            pages.states.push_back({QString::fromLatin1(page) + QStringLiteral("RightToLeft"),
                                    window(QString::fromLatin1(page), true),
                                    {},
                                    400});
        cases.push_back(std::move(pages));
    }
    GalleryCase alone{QStringLiteral("detail-pages-alone"), 900, 1300, {}};
    alone.states.push_back({QStringLiteral("playlistEditing"), onItsOwn(QStringLiteral("playlist")), {}, 400});
    // Right to left the editor's remove buttons lead at the right and the drag handles end at the left.
    alone.states.push_back(
        {QStringLiteral("playlistEditingRightToLeft"), onItsOwn(QStringLiteral("playlist"), true), {}, 400});
    alone.states.push_back({QStringLiteral("artistWithAlbums"), onItsOwn(QStringLiteral("artist")), {}, 400});
    alone.states.push_back(
        {QStringLiteral("artistWithAlbumsRightToLeft"), onItsOwn(QStringLiteral("artist"), true), {}, 400});
    // Home in the window, tall enough for its shelves: right to left they run from the right, left of the
    // sidebar, their fades at the left.
    alone.states.push_back({QStringLiteral("homeRightToLeft"), window(QStringLiteral("home"), true), {}, 1500});
    cases.push_back(std::move(alone));
    return cases;
}

const GalleryCaseSet detailPagesCases(makeCases);

} // namespace

} // namespace ostrel::gallery

#include "DetailPagesCases.moc"
