// Gallery cases of the library's pages in the real window shell, over a session whose Jellyfin client
// reads the gallery's one sample library (GalleryLibrary: the library the shell's pictures and the home
// page show) from memory, its first album on two discs: each category page, the album page and the artists
// browser with an artist chosen (one who also takes part in a compilation), at 800 and 1100 wide (the
// sidebar shell) and 700 (the rail shell, whose library root is the category list); the artists
// browser and the album page in a 1400 × 900 window (left to right and right to left) and a 480 × 640
// one.
#include "GalleryCases.h"
#include "GalleryLibrary.h"
#include "GalleryLibraryHttp.h"
#include "OstrelJellyfin/JellyfinServer.h"
#include "OstrelPlatform/settings/MemorySettingsStore.h"
#include "OstrelScreens/library/context/LibraryContext.h"
#include "OstrelScreens/session/SessionModel.h"
#include "OstrelScreens/settings/RemoteSettingsModel.h"
#include "OstrelStore/artwork/ArtworkDiskCache.h"

#include <QCoreApplication>
#include <QObject>
#include <QTemporaryDir>
#include <QtQml/qqml.h>

#include <memory>
#include <string>

namespace ostrel::gallery {

// A session of the stand-in account "ada" over the gallery's sample library. `category` selects a library
// category and shows the library tab; `album` opens that album's page ("album-1": the two-disc album);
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
        client.loaders.loader = galleryLibraryHttp();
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
        for (Album album : galleryLibrary().albumList()) {
            if (raw.toStdString() != album.id.rawValue)
                continue;
            album.artistID = ItemID::jellyfin(galleryArtistID(album.artist.value_or("")));
            album.setArtwork(Artwork{album.id, "tag-" + album.id.rawValue});
            m_session->selectNamed(QStringLiteral("library"));
            m_session->open(LibraryRoute::album(std::move(album)));
        }
    }
    QString artist() const { return m_artist; }
    void setArtist(const QString &name)
    {
        m_artist = name;
        m_session->showCategoryNamed(QStringLiteral("artists"));
        m_session->libraryModel()->artistsBrowser()->selectArtist(
            QString::fromStdString(galleryArtistID(name.toStdString())));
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

// The artist chosen in the artists browser: one with albums of his own and a part in a compilation.
const QString artistChosen = QStringLiteral("artist: \"The Tidewater Band\"");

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
        pages.states.push_back({QStringLiteral("artist"), window(artistChosen), {}, settleMs});
        pages.states.push_back({QStringLiteral("album"), window(QStringLiteral("album: \"album-1\"")), {}, settleMs});
        // Right to left, every grid of cells (the artists browser's album grid among them).
        for (const char *category : {"albums", "favourites", "artists", "playlists", "genres"})
            pages.states.push_back({QString::fromLatin1(category) + QStringLiteral("RightToLeft"),
                                    window(QStringLiteral("category: \"%1\"").arg(category), true),
                                    {},
                                    settleMs});
        pages.states.push_back(
            {QStringLiteral("albumOneDisc"), window(QStringLiteral("album: \"album-3\"")), {}, settleMs});
        cases.push_back(std::move(pages));
    }
    for (const auto &[width, height] : {std::pair{1400, 900}, std::pair{480, 640}}) {
        GalleryCase wide{QStringLiteral("library-pages-%1").arg(width), width, height, {}};
        wide.states.push_back({QStringLiteral("artist"), window(artistChosen), {}, settleMs});
        wide.states.push_back({QStringLiteral("album"), window(QStringLiteral("album: \"album-1\"")), {}, settleMs});
        wide.states.push_back({QStringLiteral("albums"), window(QStringLiteral("category: \"albums\"")), {}, settleMs});
        if (width > 1000) {
            wide.states.push_back({QStringLiteral("artistRightToLeft"), window(artistChosen, true), {}, settleMs});
            wide.states.push_back(
                {QStringLiteral("albumRightToLeft"), window(QStringLiteral("album: \"album-1\""), true), {}, settleMs});
        }
        cases.push_back(std::move(wide));
    }
    GalleryCase rail{QStringLiteral("library-pages-700"), 700, 760, {}};
    rail.states.push_back(
        {QStringLiteral("root"), window(QStringLiteral("category: \"albums\"; album: \"\"")), {}, settleMs});
    rail.states.push_back({QStringLiteral("album"), window(QStringLiteral("album: \"album-1\"")), {}, settleMs});
    cases.push_back(std::move(rail));
    return cases;
}

const GalleryCaseSet libraryPagesCases(makeCases);

} // namespace

} // namespace ostrel::gallery

#include "LibraryPagesCases.moc"
