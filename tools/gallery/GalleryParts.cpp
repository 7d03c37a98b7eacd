// The stand-in account of the library parts' gallery cases: its library actions over the gallery's one
// sample library, and its tracks, albums, artists and playlists.
#include "GalleryParts.h"

#include "GalleryLibraryHttp.h"

#include "OstrelJellyfin/JellyfinServer.h"
#include "OstrelPlatform/http/HttpLoading.h"
#include "OstrelScreens/library/context/QmlForms.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QtQml/qqml.h>

#include <algorithm>

namespace ostrel::gallery {

namespace {

// The stand-in server: the gallery's one sample library, as its Jellyfin client reads it; every write
// succeeds but adding to the library's second playlist.
class GalleryHttp final : public HttpLoading {
public:
    // Only a POST to that playlist's exact Items path is refused; the path excludes the query, so
    // it doesn't matter which tracks are sent. Reading the same playlist still works, as that
    // isn't a POST. The library needs at least two playlists, since at(1) throws otherwise,
    // whatever the request.
    QCoro::Task<HttpResponse> send(HttpRequest request, CancelToken token) override
    {
        const std::string refused = galleryLibrary().playlistList().at(1).id.rawValue;
        if (request.method == "POST" &&
            request.url.path() == QStringLiteral("/Playlists/%1/Items").arg(QString::fromStdString(refused)))
            co_return HttpResponse{400, {{"Content-Type", "application/json"}}, QByteArray("{}")};
        co_return co_await m_library->send(std::move(request), std::move(token));
    }
    std::unique_ptr<HttpStream> open(HttpRequest, CancelToken) override { return nullptr; }

private:
    std::shared_ptr<HttpLoading> m_library = galleryLibraryHttp();
};

// The tracks of the library's first album.
std::vector<Track> sampleTracks()
{
    // The library must hold an album, as front() has no meaning on an empty list.
    const GalleryLibraryServer &library = galleryLibrary();
    return library.albumTracksOf(library.albumList().front().id);
}

} // namespace

GalleryParts::GalleryParts(QObject *parent) : QObject(parent)
{
    // The client's requests are handed to GalleryHttp, which answers from memory, so nothing has
    // to listen at this address.
    auto server = std::make_shared<JellyfinServer>(JellyfinServerOptions{
        .serverURL = QUrl(QStringLiteral("http://127.0.0.1:8096")),
        .token = "token",
        .userID = "u1",
        .deviceID = "gallery",
        .deviceName = "gallery",
        .appVersion = "0",
        .loaders = {.loader = std::make_shared<GalleryHttp>()},
    });
    m_actions = std::make_unique<LibraryActions>(
        LibraryContext::make({.server = server, .player = {}, .downloads = {}, .watch = {}, .onServerError = {}}));
    m_trackList.setTracks(sampleTracks());
}

GalleryParts::~GalleryParts() = default;

// Read from the track list rather than from the library, so the two properties show the same
// tracks in the same order.
QVariantList GalleryParts::tracks() const
{
    QVariantList list;
    for (const Track &track : m_trackList.tracks())
        list.push_back(qmlForms::qmlForm(track));
    return list;
}

QVariantList GalleryParts::albums() const
{
    QVariantList list;
    const std::vector<Album> &albums = galleryLibrary().albumList();
    // Five albums at most, fewer when the library has fewer, so the index stays in range.
    for (std::size_t i = 0; i < std::min<std::size_t>(albums.size(), 5); ++i)
        list.push_back(qmlForms::qmlForm(albums[i]));
    return list;
}

QVariantList GalleryParts::artists() const
{
    QVariantList list;
    const std::vector<Artist> &artists = galleryLibrary().artistList();
    for (std::size_t i = 0; i < std::min<std::size_t>(artists.size(), 4); ++i)
        list.push_back(qmlForms::qmlForm(artists[i]));
    return list;
}

QVariantList GalleryParts::playlists() const
{
    QVariantList list;
    for (const Playlist &playlist : galleryLibrary().playlistList())
        list.push_back(qmlForms::qmlForm(playlist));
    return list;
}

// Waits in a local event loop, so the caller gets the sheet already loaded. Events of the rest of
// the program are still handled during the wait.
AddToPlaylistModel *GalleryParts::loadedSheet(const QVariant &tracks, const QString &title, QObject *owner,
                                              bool withFailedAdd)
{
    AddToPlaylistModel *model = m_actions->makeAddToPlaylist(tracks, title, owner);
    QEventLoop loop;
    // Ends a wait that never settles. The timer is started once for both waits: if loading takes 1
    // second, the add has 4 left.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    const auto settled = [&] { return model->state() != LoadState::loading && !model->isWorking(); };
    // Either signal may come last, so both test the whole condition. The loop is the connections'
    // context: they end with it on return, which matters because the lambdas refer to locals while
    // the model lives on.
    QObject::connect(model, &AddToPlaylistModel::stateChanged, &loop, [&] {
        if (settled())
            loop.quit();
    });
    QObject::connect(model, &AddToPlaylistModel::isWorkingChanged, &loop, [&] {
        if (settled())
            loop.quit();
    });
    model->reload();
    // Tested before waiting, because a change signalled before exec() can't stop a loop that isn't
    // running yet, and the wait would last until the timer.
    if (!settled())
        loop.exec();
    if (withFailedAdd) {
        // This is the playlist whose adds GalleryHttp answers with 400.
        model->addTo(QString::fromStdString(galleryLibrary().playlistList().at(1).id.rawValue));
        if (!settled())
            loop.exec();
    }
    return model;
}

namespace {

void registerTypes()
{
    qmlRegisterType<GalleryParts>("Ostrel.Gallery", 1, 0, "GalleryParts");
}
// Runs registerTypes when the application object is created, so the type is known before any QML
// loaded after that imports the module.
Q_COREAPP_STARTUP_FUNCTION(registerTypes)

} // namespace

} // namespace ostrel::gallery
