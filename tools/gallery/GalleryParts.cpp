// The stand-in account of the library parts' gallery cases: its library actions over a server that
// answers from this file, and sample tracks, albums, artists and playlists.
#include "GalleryParts.h"

#include "OstrelJellyfin/JellyfinServer.h"
#include "OstrelPlatform/http/HttpLoading.h"
#include "OstrelScreens/library/context/QmlForms.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QtQml/qqml.h>

namespace ostrel::gallery {

namespace {

// The stand-in server: three playlists; every write succeeds but adding to "p2".
class GalleryHttp final : public HttpLoading {
public:
    QCoro::Task<HttpResponse> send(HttpRequest request, CancelToken) override
    {
        const bool playlists = request.method == "GET" && request.url.path() == QLatin1String("/Users/u1/Items");
        const bool refused = request.url.path() == QLatin1String("/Playlists/p2/Items");
        co_return HttpResponse{
            refused ? 400 : 200,
            {{"Content-Type", "application/json"}},
            playlists ? QByteArray(R"({"Items":[{"Name":"Late Night","Id":"p1","Type":"Playlist","ChildCount":12},)"
                                   R"({"Name":"Road Trip","Id":"p2","Type":"Playlist","ChildCount":1},)"
                                   R"({"Name":"Sunday Morning","Id":"p3","Type":"Playlist"}],"TotalRecordCount":3})")
                      : QByteArray("{}")};
    }
    std::unique_ptr<HttpStream> open(HttpRequest, CancelToken) override { return nullptr; }
};

Track sampleTrack(int n, const char *title, const char *artist, double duration, bool favourite = false)
{
    Track track;
    track.id = ItemID::jellyfin("t" + std::to_string(n));
    track.title = title;
    track.artist = artist;
    track.artistID = ItemID::jellyfin("ar1");
    track.albumID = ItemID::jellyfin("al1");
    track.albumTitle = "Blue Hours";
    track.indexNumber = n;
    track.duration = duration;
    track.isFavourite = favourite;
    return track;
}

std::vector<Track> sampleTracks()
{
    return {
        sampleTrack(1, "So What Now", "Ada Lind", 322, true), sampleTrack(2, "Freddie Sleeps In", "Ada Lind", 586),
        sampleTrack(3, "A Very Long Title That Does Not Fit On One Line Of The Row", "Ada Lind & The Quiet Ones", 61),
        sampleTrack(4, "All Blues", "Ada Lind", 693)};
}

} // namespace

GalleryParts::GalleryParts(QObject *parent) : QObject(parent)
{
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
    struct Sample {
        const char *raw, *title, *artist;
        int64_t year;
    };
    static const Sample samples[] = {{"al1", "Blue Hours", "Ada Lind", 2019},
                                     {"al2", "Night Trains", "Marta Vey", 2021},
                                     {"al3", "A Record With A Long Name", "Various Artists", 1999},
                                     {"al4", "Low Tide", "Ebb", 2023},
                                     {"al5", "North", "Ebb", 2024}};
    for (const Sample &sample : samples) {
        const auto &[raw, title, artist, year] = sample;
        Album album;
        album.id = ItemID::jellyfin(raw);
        album.title = title;
        album.artist = artist;
        album.year = year;
        list.push_back(qmlForms::qmlForm(album));
    }
    return list;
}

QVariantList GalleryParts::artists() const
{
    QVariantList list;
    struct Sample {
        const char *raw, *name;
    };
    static const Sample samples[] = {
        {"ar1", "Ada Lind"}, {"ar2", "Marta Vey"}, {"ar3", "The Extraordinarily Long Named Ensemble"}, {"ar4", "Ebb"}};
    for (const Sample &sample : samples) {
        const auto &[raw, name] = sample;
        Artist artist;
        artist.id = ItemID::jellyfin(raw);
        artist.name = name;
        list.push_back(qmlForms::qmlForm(artist));
    }
    return list;
}

QVariantList GalleryParts::playlists() const
{
    QVariantList list;
    struct Sample {
        const char *raw, *name;
        double seconds;
    };
    static const Sample samples[] = {
        {"p1", "Late Night", 5460.0}, {"p2", "Road Trip", 3600.0}, {"p3", "Sunday Morning", 0.0}};
    for (const Sample &sample : samples) {
        const auto &[raw, name, seconds] = sample;
        Playlist playlist;
        playlist.id = ItemID::jellyfin(raw);
        playlist.name = name;
        if (seconds > 0)
            playlist.duration = seconds;
        list.push_back(qmlForms::qmlForm(playlist));
    }
    return list;
}

AddToPlaylistModel *GalleryParts::loadedSheet(const QVariant &tracks, const QString &title, QObject *owner,
                                              bool withFailedAdd)
{
    AddToPlaylistModel *model = m_actions->makeAddToPlaylist(tracks, title, owner);
    QEventLoop loop;
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    const auto settled = [&] { return model->state() != LoadState::loading && !model->isWorking(); };
    QObject::connect(model, &AddToPlaylistModel::stateChanged, &loop, [&] {
        if (settled())
            loop.quit();
    });
    QObject::connect(model, &AddToPlaylistModel::isWorkingChanged, &loop, [&] {
        if (settled())
            loop.quit();
    });
    model->reload();
    if (!settled())
        loop.exec();
    if (withFailedAdd) {
        model->addTo(QStringLiteral("p2"));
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
Q_COREAPP_STARTUP_FUNCTION(registerTypes)

} // namespace

} // namespace ostrel::gallery
