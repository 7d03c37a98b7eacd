// Gallery cases of the library's pages in the real window shell, over a session whose Jellyfin client
// reads a small library from memory (albums with covers, two of them compilations, artists, playlists,
// genres, favourites and a two-disc album): each category page, the album page and the artists
// browser with an artist chosen, at 800 and 1100 wide (the sidebar shell) and 700 (the rail shell,
// whose library root is the category list).
#include "GalleryCases.h"
#include "OstrelJellyfin/JellyfinServer.h"
#include "OstrelPlatform/http/HttpLoading.h"
#include "OstrelPlatform/settings/MemorySettingsStore.h"
#include "OstrelScreens/library/context/LibraryContext.h"
#include "OstrelScreens/session/SessionModel.h"
#include "OstrelScreens/settings/RemoteSettingsModel.h"
#include "OstrelStore/artwork/ArtworkDiskCache.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QObject>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtQml/qqml.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace ostrel::gallery {

namespace {

struct ShownAlbum {
    const char *id;
    const char *title;
    const char *artist;
    int year;
    const char *genre; // one of the genres the server lists (below), so the counts agree with the pages
};

constexpr ShownAlbum shownAlbums[] = {
    {"al1", "Kind of Grey", "Miles Grey", 1959, "Jazz"},
    {"al2", "Sketches of Slate", "Miles Grey", 1960, "Jazz"},
    {"al3", "Blue Hour", "Joni Marsh", 1971, "Blues"},
    {"al4", "Arrival at Dawn", "The Quartet", 1976, "Classical"},
    {"al5", "Night Trains", "Ada Lind", 1984, "Electronic"},
    {"al6", "Café Songs", "Zoë Brandt", 1999, "Rock"},
    {"al7", "Harbour Lights", "The Quartet", 2003, "Jazz"},
    {"al8", "A Very Long Album Title That Goes On", "Ada Lind", 2011, "Electronic"},
    {"al9", "Ελένη", "Eleni K.", 2015, "Soundtrack"},
    {"al10", "Field Notes", "Joni Marsh", 2019, "Blues"},
    {"va1", "Summer Hits 1990", "Various Artists", 1990, "Rock"},
    {"va2", "Jazz Standards", "Various Artists", 2001, "Jazz"},
};
// The genres the server lists: those of the albums above.
constexpr const char *shownGenres[] = {"Blues", "Classical", "Electronic", "Jazz", "Rock", "Soundtrack"};
// The one music library's folders.
constexpr const char *shownFolders[] = {"Jazz", "Blues", "Classical"};

// An artist's id as Jellyfin writes one (32 hex digits), made from the name.
std::string artistID(const std::string &name)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(name), QCryptographicHash::Md5).toHex().toStdString();
}

// Albums on which an artist only takes part, with the number of that artist's tracks on each; an
// artist's own albums give it four tracks each.
struct Appearance {
    const char *album;
    const char *artist;
    int tracks;
};
constexpr Appearance appearances[] = {{"va2", "Miles Grey", 3}, {"va1", "Joni Marsh", 2}};
constexpr int ownTracks = 4;

nlohmann::json albumItem(const ShownAlbum &album)
{
    return {{"Name", album.title},
            {"Id", album.id},
            {"Type", "MusicAlbum"},
            {"SortName", album.title},
            {"AlbumArtist", album.artist},
            {"AlbumArtists", nlohmann::json::array({{{"Name", album.artist}, {"Id", artistID(album.artist)}}})},
            {"ProductionYear", album.year},
            {"Genres", nlohmann::json::array({album.genre})},
            {"ImageTags", {{"Primary", std::string("tag-") + album.id}}}};
}

nlohmann::json trackItem(int index, const std::string &album, int disc, const std::string &albumTitle = "Kind of Grey",
                         bool favourite = false)
{
    static const char *const titles[] = {"So What",    "Freddie Slowly", "Blue in Grey", "All Greys", "Flamingo Sketch",
                                         "Milestones", "Round Midnight", "Nardis",       "Solar",     "Walkin'"};
    return {{"Name", titles[index % 10]},
            {"Id", album + "-t" + std::to_string(index)},
            {"Type", "Audio"},
            {"RunTimeTicks", int64_t(180 + 37 * index) * 10000000},
            {"AlbumId", album},
            {"Album", albumTitle},
            {"AlbumArtist", "Miles Grey"},
            {"Artists", nlohmann::json::array({index == 3 ? "Miles Grey & Trio" : "Miles Grey"})},
            {"IndexNumber", index + 1},
            {"ParentIndexNumber", disc},
            {"UserData", {{"PlayCount", index * 3}, {"IsFavorite", favourite || index == 1}}}};
}

nlohmann::json listOf(nlohmann::json items)
{
    const auto count = items.size();
    return {{"Items", std::move(items)}, {"TotalRecordCount", count}, {"StartIndex", 0}};
}

// Answers the Jellyfin client's reads from the library above; every other request is empty.
class GalleryLibraryLoader final : public HttpLoading {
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
        const QString type = query.queryItemValue(QStringLiteral("includeItemTypes"));
        const bool counting = query.queryItemValue(QStringLiteral("limit")) == QLatin1String("0");
        nlohmann::json items = nlohmann::json::array();
        if (path.endsWith(QLatin1String("/Artists/AlbumArtists")) || path.endsWith(QLatin1String("/Artists"))) {
            for (const char *name : {"Ada Lind", "Eleni K.", "Joni Marsh", "Miles Grey", "The Quartet", "Zoë Brandt"})
                items.push_back({{"Name", name},
                                 {"Id", artistID(name)},
                                 {"Type", "MusicArtist"},
                                 {"Genres", nlohmann::json::array({"Jazz"})},
                                 {"ImageTags", {{"Primary", std::string("photo-") + name}}}});
        } else if (query.hasQueryItem(QStringLiteral("artistIds"))) {
            // An artist's albums (its own and those it takes part in) or their tracks by that artist.
            const std::string artist = query.queryItemValue(QStringLiteral("artistIds")).toStdString();
            for (const ShownAlbum &album : shownAlbums) {
                int tracks = artistID(album.artist) == artist ? ownTracks : 0;
                for (const Appearance &appearance : appearances)
                    if (appearance.album == std::string(album.id) && artistID(appearance.artist) == artist)
                        tracks = appearance.tracks;
                if (tracks == 0)
                    continue;
                if (type == QLatin1String("MusicAlbum")) {
                    nlohmann::json item = albumItem(album);
                    item["ChildCount"] = 10;
                    items.push_back(std::move(item));
                } else {
                    for (int i = 0; i < tracks; ++i)
                        items.push_back(trackItem(i, album.id, 1, album.title));
                }
            }
        } else if (path.endsWith(QLatin1String("/MusicGenres"))) {
            for (const char *name : shownGenres)
                items.push_back({{"Name", name}, {"Id", std::string("g-") + name}, {"Type", "MusicGenre"}});
        } else if (path.endsWith(QLatin1String("/UserViews"))) {
            items.push_back({{"Name", "Music"},
                             {"Id", "lib"},
                             {"Type", "CollectionFolder"},
                             {"CollectionType", "music"},
                             {"IsFolder", true}});
        } else if (query.queryItemValue(QStringLiteral("parentId")) == QLatin1String("lib")) {
            for (const char *name : shownFolders)
                items.push_back(
                    {{"Name", name}, {"Id", std::string("f-") + name}, {"Type", "Folder"}, {"IsFolder", true}});
        } else if (type == QLatin1String("Audio") && query.hasQueryItem(QStringLiteral("parentId"))) {
            const std::string album = query.queryItemValue(QStringLiteral("parentId")).toStdString();
            for (int i = 0; i < 10; ++i)
                items.push_back(trackItem(i, album, album == "al1" ? 1 + i / 6 : 1));
        } else if (type == QLatin1String("Audio") && query.hasQueryItem(QStringLiteral("isFavorite"))) {
            for (int i = 0; i < 4; ++i)
                items.push_back(trackItem(i, "al1", 1, "Kind of Grey", true));
        } else if (query.hasQueryItem(QStringLiteral("ids"))) {
            for (const ShownAlbum &album : shownAlbums)
                if (query.queryItemValue(QStringLiteral("ids")) == QLatin1String(album.id))
                    items.push_back(albumItem(album));
        } else if (type == QLatin1String("MusicAlbum")) {
            // All albums, or those of the genres asked for.
            const QStringList genres =
                query.queryItemValue(QStringLiteral("genreIds")).split(QLatin1Char(','), Qt::SkipEmptyParts);
            for (const ShownAlbum &album : shownAlbums)
                if (genres.isEmpty() || genres.contains(QStringLiteral("g-") + QString::fromUtf8(album.genre)))
                    items.push_back(albumItem(album));
        } else if (type == QLatin1String("Playlist")) {
            for (const auto &[id, name, count] : {std::tuple{"pl1", "Road Trip", 24}, std::tuple{"pl2", "Focus", 1},
                                                  std::tuple{"pl3", "Sunday Morning", 58}})
                items.push_back({{"Name", name},
                                 {"Id", id},
                                 {"Type", "Playlist"},
                                 {"ChildCount", count},
                                 {"ImageTags", {{"Primary", std::string("tag-") + id}}}});
        }
        nlohmann::json body = listOf(counting ? nlohmann::json::array() : items);
        if (counting)
            body["TotalRecordCount"] = items.size();
        return QByteArray::fromStdString(body.dump());
    }
};

} // namespace

// A session of the stand-in account "ada" over the library above. `category` selects a library
// category and shows the library tab; `album` opens that album's page ("al1": the two-disc album);
// `artist` chooses an artist in the artists browser.
class GalleryLibrarySession : public QObject {
    Q_OBJECT
    Q_PROPERTY(ostrel::SessionModel *session READ session CONSTANT)
    Q_PROPERTY(QString category READ category WRITE setCategory)
    Q_PROPERTY(QString album READ album WRITE setAlbum)
    Q_PROPERTY(QString artist READ artist WRITE setArtist)

public:
    explicit GalleryLibrarySession(QObject *parent = nullptr) : QObject(parent)
    {
        Account account;
        account.serverURL = QUrl(QStringLiteral("http://192.168.1.20:8096"));
        account.serverName = "Living Room";
        account.userName = "ada";
        account.userID = "u1";
        account.token = "gallery";
        JellyfinServerOptions client = JellyfinServerOptions::forAccount(account);
        client.loaders.loader = std::make_shared<GalleryLibraryLoader>();
        SessionModel::Setup setup;
        setup.defaults = m_defaults;
        setup.account = account;
        setup.remoteSettings = m_remote.get();
        setup.server = std::make_shared<JellyfinServer>(std::move(client));
        setup.artworkCache = &m_artwork;
        setup.library = LibraryContext::make(
            {.server = setup.server, .player = {}, .downloads = nullptr, .watch = nullptr, .onServerError = {}});
        m_session = std::make_unique<SessionModel>(std::move(setup));
    }

    SessionModel *session() { return m_session.get(); }
    QString category() const { return m_category; }
    void setCategory(const QString &category)
    {
        m_category = category;
        m_session->showCategoryNamed(category);
    }
    QString album() const { return m_album; }
    void setAlbum(const QString &raw)
    {
        m_album = raw;
        for (const ShownAlbum &shown : shownAlbums) {
            if (raw != QLatin1String(shown.id))
                continue;
            Album album;
            album.id = ItemID::jellyfin(shown.id);
            album.title = shown.title;
            album.artist = shown.artist;
            album.artistID = ItemID::jellyfin(artistID(shown.artist));
            album.year = shown.year;
            album.setArtwork(Artwork{album.id, std::string("tag-") + shown.id});
            m_session->selectNamed(QStringLiteral("library"));
            m_session->open(LibraryRoute::album(std::move(album)));
        }
    }
    QString artist() const { return m_artist; }
    void setArtist(const QString &name)
    {
        m_artist = name;
        m_session->showCategoryNamed(QStringLiteral("artists"));
        m_session->libraryModel()->artistsBrowser()->selectArtist(QString::fromStdString(artistID(name.toStdString())));
    }

private:
    QTemporaryDir m_folder;
    ArtworkDiskCache m_artwork{ArtworkDiskCache::Setup{.directory = m_folder.path(),
                                                       .loader = nullptr,
                                                       .maxDiskBytes = ArtworkDiskCache::defaultMaxDiskBytes,
                                                       .pruneAtStart = false}};
    std::shared_ptr<MemorySettingsStore> m_defaults = std::make_shared<MemorySettingsStore>();
    std::unique_ptr<RemoteSettingsModel> m_remote = std::make_unique<RemoteSettingsModel>(m_defaults);
    std::unique_ptr<SessionModel> m_session;
    QString m_category;
    QString m_album;
    QString m_artist;
};

namespace {

void registerTypes()
{
    qmlRegisterType<GalleryLibrarySession>("Ostrel.Gallery", 1, 0, "GalleryLibrarySession");
}
Q_COREAPP_STARTUP_FUNCTION(registerTypes)

// mirrored: laid out right to left.
QString window(const QString &settings, bool mirrored = false)
{
    return QStringLiteral(R"(Item {
    anchors.fill: parent
    LayoutMirroring.enabled: %2
    LayoutMirroring.childrenInherit: true
    GalleryLibrarySession { id: gallery; %1 }
    OstrelWash { anchors.fill: parent; palette: null; muted: true }
    SessionTabs { anchors.fill: parent; session: gallery.session }
})")
        .arg(settings, mirrored ? QStringLiteral("true") : QStringLiteral("false"));
}

// The pages load their lists from the in-memory library before the picture is taken.
constexpr int settleMs = 400;

std::vector<GalleryCase> makeCases()
{
    std::vector<GalleryCase> cases;
    for (const int width : {800, 1100}) {
        GalleryCase pages{QStringLiteral("library-pages-%1").arg(width), width, 760, {}};
        for (const char *category :
             {"albums", "compilations", "soundtracks", "playlists", "genres", "favourites", "artists"})
            pages.states.push_back({QString::fromLatin1(category),
                                    window(QStringLiteral("category: \"%1\"").arg(category)),
                                    {},
                                    settleMs});
        pages.states.push_back(
            {QStringLiteral("artist"), window(QStringLiteral("artist: \"Miles Grey\"")), {}, settleMs});
        pages.states.push_back({QStringLiteral("album"), window(QStringLiteral("album: \"al1\"")), {}, settleMs});
        for (const char *category : {"albums", "favourites"})
            pages.states.push_back({QString::fromLatin1(category) + QStringLiteral("RightToLeft"),
                                    window(QStringLiteral("category: \"%1\"").arg(category), true),
                                    {},
                                    settleMs});
        pages.states.push_back(
            {QStringLiteral("albumOneDisc"), window(QStringLiteral("album: \"al3\"")), {}, settleMs});
        cases.push_back(std::move(pages));
    }
    GalleryCase rail{QStringLiteral("library-pages-700"), 700, 760, {}};
    rail.states.push_back(
        {QStringLiteral("root"), window(QStringLiteral("category: \"albums\"; album: \"\"")), {}, settleMs});
    rail.states.push_back({QStringLiteral("album"), window(QStringLiteral("album: \"al1\"")), {}, settleMs});
    cases.push_back(std::move(rail));
    return cases;
}

const GalleryCaseSet libraryPagesCases(makeCases);

} // namespace

} // namespace ostrel::gallery

#include "LibraryPagesCases.moc"
