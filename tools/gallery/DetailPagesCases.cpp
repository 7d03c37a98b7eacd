// Gallery cases of the genre, folder, artist, playlist and search pages in the real window shell, over
// a session whose Jellyfin client reads a small library from memory: the genre "Jazz" with its artists
// and albums, a folder of sub-folders, a folder of tracks, an empty folder, the artist "Miles Grey" with
// top tracks and albums, the playlist "Road Trip", and the search for "blue" (and one that
// finds nothing), at 1100 wide (the sidebar shell) and 700 (the rail shell).
#include "GalleryCases.h"
#include "OstrelJellyfin/JellyfinServer.h"
#include "OstrelPlatform/http/HttpLoading.h"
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
#include <QUrlQuery>
#include <QtQml/qqml.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace ostrel::gallery {

namespace {

nlohmann::json pageAlbum(const char *id, const char *title, const char *artist, int year)
{
    return {{"Name", title},
            {"Id", id},
            {"Type", "MusicAlbum"},
            {"SortName", title},
            {"AlbumArtist", artist},
            {"AlbumArtists", nlohmann::json::array({{{"Name", artist}, {"Id", std::string("ar-") + artist}}})},
            {"ProductionYear", year},
            {"ImageTags", {{"Primary", std::string("tag-") + id}}}};
}

nlohmann::json pageTrack(int index, const std::string &prefix, const std::string &entry = {})
{
    static const char *const titles[] = {"So What",         "Blue in Grey", "Freddie Slowly", "All Greys",
                                         "Flamingo Sketch", "Milestones",   "Round Midnight", "Nardis"};
    nlohmann::json track{{"Name", titles[index % 8]},
                         {"Id", prefix + "-t" + std::to_string(index)},
                         {"Type", "Audio"},
                         {"RunTimeTicks", int64_t(180 + 41 * index) * 10000000},
                         {"AlbumId", "al1"},
                         {"Album", "Kind of Grey"},
                         {"AlbumArtist", "Miles Grey"},
                         {"Artists", nlohmann::json::array({"Miles Grey"})},
                         {"IndexNumber", index + 1},
                         {"ImageTags", {{"Primary", "tag-al1"}}},
                         {"UserData", {{"PlayCount", index * 2}, {"IsFavorite", index == 2}}}};
    if (!entry.empty())
        track["PlaylistItemId"] = entry;
    return track;
}

// Answers the Jellyfin client's reads of the pages from the library above; every other read is empty.
class PagesLibraryLoader final : public HttpLoading {
public:
    QCoro::Task<HttpResponse> send(HttpRequest request, CancelToken) override
    {
        co_return HttpResponse{200, {{"Content-Type", "application/json"}}, answer(request.url)};
    }
    std::unique_ptr<HttpStream> open(HttpRequest, CancelToken) override { return nullptr; }

private:
    static QByteArray answer(const QUrl &url)
    {
        const QUrlQuery query(url);
        const QString path = url.path();
        const auto value = [&](const char *name) { return query.queryItemValue(QLatin1String(name)); };
        const QString type = value("includeItemTypes");
        nlohmann::json items = nlohmann::json::array();
        const QString term = value("searchTerm");
        if (query.hasQueryItem(QStringLiteral("searchTerm"))) {
            if (term == QLatin1String("blue") && type == QLatin1String("MusicAlbum")) {
                items.push_back(pageAlbum("al3", "Blue Hour", "Joni Marsh", 1971));
                items.push_back(pageAlbum("al9", "Kind of Blue Grey", "Miles Grey", 1959));
            } else if (term == QLatin1String("blue") && type == QLatin1String("Audio")) {
                items.push_back(pageTrack(1, "s"));
            } else if (term == QLatin1String("blue") && path.endsWith(QLatin1String("/Artists/AlbumArtists"))) {
                items.push_back({{"Name", "Blue Quartet"}, {"Id", "ar-bq"}, {"Type", "MusicArtist"}});
            }
        } else if (path.endsWith(QLatin1String("/Artists/AlbumArtists"))) {
            for (const char *name : {"Miles Grey", "Joni Marsh", "The Quartet"})
                items.push_back({{"Name", name},
                                 {"Id", std::string("ar-") + name},
                                 {"Type", "MusicArtist"},
                                 {"ImageTags", {{"Primary", std::string("photo-") + name}}}});
        } else if (path.endsWith(QLatin1String("/Playlists/pl1/Items"))) {
            for (int i = 0; i < 8; ++i)
                items.push_back(pageTrack(i, "p", "e" + std::to_string(i)));
        } else if (value("parentId") == QLatin1String("f-root")) {
            for (const char *name : {"Jazz", "Blues", "Classical", "Field Recordings", "Soundtracks"})
                items.push_back(
                    {{"Name", name}, {"Id", std::string("f-") + name}, {"Type", "Folder"}, {"IsFolder", true}});
        } else if (value("ids") == QLatin1String("al1")) {
            items.push_back(pageAlbum("al1", "Kind of Grey", "Miles Grey", 1959));
        } else if (value("parentId") == QLatin1String("al1")) {
            for (int i = 0; i < 6; ++i)
                items.push_back(pageTrack(i, "a"));
        } else if (value("parentId") == QLatin1String("f-tracks")) {
            items.push_back({{"Name", "Live"}, {"Id", "f-live"}, {"Type", "Folder"}, {"IsFolder", true}});
            for (int i = 0; i < 5; ++i)
                items.push_back(pageTrack(i, "f"));
        } else if (value("ids") == QLatin1String("ar-Miles Grey")) {
            items.push_back({{"Name", "Miles Grey"},
                             {"Id", "ar-Miles Grey"},
                             {"Type", "MusicArtist"},
                             {"Genres", nlohmann::json::array({"Jazz"})},
                             {"AlbumCount", 3},
                             {"ImageTags", {{"Primary", "photo-Miles Grey"}}}});
        } else if (type == QLatin1String("Audio") && query.hasQueryItem(QStringLiteral("artistIds"))) {
            for (int i = 0; i < 5; ++i)
                items.push_back(pageTrack(i, "top"));
        } else if (type == QLatin1String("MusicAlbum")) {
            items.push_back(pageAlbum("al1", "Kind of Grey", "Miles Grey", 1959));
            items.push_back(pageAlbum("al2", "Sketches of Slate", "Miles Grey", 1960));
            items.push_back(pageAlbum("al7", "Harbour Lights", "Miles Grey", 1972));
        }
        const auto count = items.size();
        const nlohmann::json body{{"Items", std::move(items)}, {"TotalRecordCount", count}, {"StartIndex", 0}};
        return QByteArray::fromStdString(body.dump());
    }
};

} // namespace

// A session of the stand-in account "ada" over the library above; `page` opens one page: "genre",
// "folders", "folder", "emptyFolder", "artist", "album", "playlist", "search" or "nothingFound".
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
        client.loaders.loader = std::make_shared<PagesLibraryLoader>();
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
        m_session->selectNamed(QStringLiteral("library"));
        if (page == QLatin1String("genre"))
            m_session->open(LibraryRoute::genre(Genre::make(ItemID::jellyfin("g-Jazz"), "Jazz", 3)));
        else if (page == QLatin1String("folders"))
            m_session->open(LibraryRoute::folder(folder("f-root", "Music")));
        else if (page == QLatin1String("folder"))
            m_session->open(LibraryRoute::folder(folder("f-tracks", "Jazz")));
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
    static Artist artist()
    {
        Artist made;
        made.id = ItemID::jellyfin("ar-Miles Grey");
        made.name = "Miles Grey";
        made.genre = "Jazz";
        made.albumCount = 3;
        made.photo = Artwork{made.id, "photo-Miles Grey"};
        return made;
    }
    static Album album()
    {
        Album made;
        made.id = ItemID::jellyfin("al1");
        made.title = "Kind of Grey";
        made.artist = "Miles Grey";
        made.year = 1959;
        made.setArtwork(Artwork{made.id, "tag-al1"});
        return made;
    }
    static Playlist playlist()
    {
        Playlist made;
        made.id = ItemID::jellyfin("pl1");
        made.name = "Road Trip";
        made.trackCount = 8;
        made.artwork = Artwork{made.id, "tag-pl1"};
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
// enough for its albums.
QString onItsOwn(const QString &page)
{
    return QStringLiteral(R"(Item {
    id: area
    anchors.fill: parent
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
        .arg(page);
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
    alone.states.push_back({QStringLiteral("artistWithAlbums"), onItsOwn(QStringLiteral("artist")), {}, 400});
    cases.push_back(std::move(alone));
    return cases;
}

const GalleryCaseSet detailPagesCases(makeCases);

} // namespace

} // namespace ostrel::gallery

#include "DetailPagesCases.moc"
