// Gallery cases of the library page parts: the state views (load failure with both texts, waiting,
// plain line), the cover head, both track-row layouts at rest, hovered and with the track menu open,
// the shelves, the result sections and the add-to-playlist sheet. Drawn by the real QML over the
// library actions of a stand-in account whose server answers from this file (no socket).
#include "GalleryCases.h"
#include "OstrelCore/json/Json.h"
#include "OstrelJellyfin/JellyfinServer.h"
#include "OstrelPlatform/http/HttpLoading.h"
#include "OstrelScreens/library/LibraryActions.h"
#include "OstrelScreens/library/LibraryNavigator.h"
#include "OstrelScreens/library/QmlForms.h"

#include <QCoreApplication>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqml.h>

#include <memory>

namespace ostrel::gallery {

namespace {

// The stand-in server: two playlists, and every write succeeds.
class GalleryHttp final : public HttpLoading {
public:
    QCoro::Task<HttpResponse> send(HttpRequest request, CancelToken) override
    {
        const bool playlists = request.method == "GET" && request.url.path() == QLatin1String("/Users/u1/Items");
        co_return HttpResponse{
            200,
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

} // namespace

// The library actions of the stand-in account "ada", with sample tracks, albums, artists and
// playlists in their JSON forms.
class GalleryParts : public QObject {
    Q_OBJECT
    Q_PROPERTY(ostrel::LibraryActions *actions READ actions CONSTANT)
    Q_PROPERTY(ostrel::LibraryNavigator *navigator READ navigator CONSTANT)
    Q_PROPERTY(QVariantList tracks READ tracks CONSTANT)
    Q_PROPERTY(QVariantList albums READ albums CONSTANT)
    Q_PROPERTY(QVariantList artists READ artists CONSTANT)
    Q_PROPERTY(QVariantList playlists READ playlists CONSTANT)

public:
    explicit GalleryParts(QObject *parent = nullptr) : QObject(parent)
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
    }

    LibraryActions *actions() { return m_actions.get(); }
    LibraryNavigator *navigator() { return &m_navigator; }
    QVariantList tracks() const
    {
        QVariantList list;
        list.push_back(qmlForms::qmlForm(sampleTrack(1, "So What Now", "Ada Lind", 322, true)));
        list.push_back(qmlForms::qmlForm(sampleTrack(2, "Freddie Sleeps In", "Ada Lind", 586)));
        list.push_back(qmlForms::qmlForm(sampleTrack(3, "A Very Long Title That Does Not Fit On One Line Of The Row",
                                                     "Ada Lind & The Quiet Ones", 61)));
        list.push_back(qmlForms::qmlForm(sampleTrack(4, "All Blues", "Ada Lind", 693)));
        return list;
    }
    QVariantList albums() const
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
    QVariantList artists() const
    {
        QVariantList list;
        struct Sample {
            const char *raw, *name;
        };
        static const Sample samples[] = {{"ar1", "Ada Lind"},
                                         {"ar2", "Marta Vey"},
                                         {"ar3", "The Extraordinarily Long Named Ensemble"},
                                         {"ar4", "Ebb"}};
        for (const Sample &sample : samples) {
            const auto &[raw, name] = sample;
            Artist artist;
            artist.id = ItemID::jellyfin(raw);
            artist.name = name;
            list.push_back(qmlForms::qmlForm(artist));
        }
        return list;
    }
    QVariantList playlists() const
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

private:
    std::unique_ptr<LibraryActions> m_actions;
    LibraryNavigator m_navigator;
};

namespace {

void registerTypes()
{
    qmlRegisterType<GalleryParts>("Ostrel.Gallery", 1, 0, "GalleryParts");
}
Q_COREAPP_STARTUP_FUNCTION(registerTypes)

QString framed(const QString &body)
{
    return QStringLiteral(R"(Item {
    anchors.fill: parent
    GalleryParts { id: parts }
    OstrelWash { anchors.fill: parent; palette: null; muted: true }
    %1
})")
        .arg(body);
}

QString trackRows(const QString &shell, bool openMenu)
{
    return framed(QStringLiteral(R"(Column {
        x: 16; y: 16; width: parent.width - 32
        OstrelEnvironment.shell: OstrelShell.%1
        Repeater {
            model: parts.tracks
            TrackRow {
                required property var modelData
                required property int index
                objectName: "row" + index
                width: parent.width
                track: modelData
                lead: index %% 2 === 0 ? TrackLead.Number : TrackLead.Cover
                subtitle: modelData.artist
                showsDuration: true
                showsGoToAlbum: true
                titleLineLimit: 1
                pointerRow: true
                actions: parts.actions
                navigator: parts.navigator
                Component.onCompleted: if (%2 && index === 0) menuButton.openMenu()
            }
        }
    })")
                      .arg(shell, openMenu ? QStringLiteral("true") : QStringLiteral("false")));
}

std::vector<GalleryCase> makeCases()
{
    std::vector<GalleryCase> cases;
    cases.push_back({QStringLiteral("library-states"),
                     480,
                     520,
                     {{QStringLiteral("unreachable"),
                       framed(QStringLiteral("LoadFailure { width: parent.width; loadState: \"unreachable\" }"))},
                      {QStringLiteral("failed"),
                       framed(QStringLiteral("LoadFailure { width: parent.width; loadState: \"failed\" }"))},
                      {QStringLiteral("waiting"), framed(QStringLiteral("Waiting { width: parent.width }"))},
                      {QStringLiteral("plain-line"), framed(QStringLiteral(R"(Column { width: parent.width
        PlainLine { width: parent.width; text: "No albums yet." }
        PlainLine { width: parent.width; isNotice: true; text: "Can\u0027t reach your Jellyfin server. Showing what is downloaded." } })"))}}});
    cases.push_back({QStringLiteral("library-cover-head"),
                     600,
                     560,
                     {{QStringLiteral("stacked"), framed(QStringLiteral(R"(CoverHead {
        y: 24; width: parent.width; title: "Blue Hours"
        info: Component { Column { property int alignment: Qt.AlignHCenter
            Text { width: parent.width; horizontalAlignment: Text.AlignHCenter; text: "Blue Hours"; font: OstrelFont.title; color: OstrelColor.ink }
            Text { width: parent.width; horizontalAlignment: Text.AlignHCenter; text: "Ada Lind · 2019"; font: OstrelFont.caption; color: OstrelColor.inkSecondary } } } })"))},
                      {QStringLiteral("beside"), framed(QStringLiteral(R"(CoverHead {
        y: 24; width: parent.width; title: "Blue Hours"; stackedSide: 118
        info: Component { Column { property int alignment: Qt.AlignLeft
            Text { width: parent.width; text: "Blue Hours"; font: OstrelFont.title; color: OstrelColor.ink }
            Text { width: parent.width; text: "Ada Lind · 2019"; font: OstrelFont.caption; color: OstrelColor.inkSecondary } } } })"))}}});
    cases.push_back(
        {QStringLiteral("library-track-rows"),
         640,
         480,
         {{QStringLiteral("pointer"), trackRows(QStringLiteral("sidebar"), false)},
          {QStringLiteral("pointer-hover"), trackRows(QStringLiteral("sidebar"), false), QStringLiteral("row1")},
          {QStringLiteral("pointer-menu"), trackRows(QStringLiteral("sidebar"), true)},
          {QStringLiteral("compact"), trackRows(QStringLiteral("tabs"), false)},
          {QStringLiteral("compact-menu"), trackRows(QStringLiteral("tabs"), true)}}});
    cases.push_back(
        {QStringLiteral("library-shelves"),
         640,
         560,
         {{QStringLiteral("shelves"), framed(QStringLiteral(R"(Column { y: 16; width: parent.width; spacing: 24
        ArtistsShelf { width: parent.width; artists: parts.artists; actions: parts.actions; navigator: parts.navigator }
        AlbumsShelf { width: parent.width; albums: parts.albums; showsArtist: true; actions: parts.actions; navigator: parts.navigator }
        PlaylistsShelf { width: parent.width; playlists: parts.playlists; showsLength: true; actions: parts.actions; navigator: parts.navigator } })"))}}});
    cases.push_back({QStringLiteral("library-result-sections"),
                     800,
                     900,
                     {{QStringLiteral("rows"), framed(QStringLiteral(R"(ResultSections {
        width: parent.width; OstrelEnvironment.shell: OstrelShell.tabs
        artists: parts.artists; albums: parts.albums; tracks: parts.tracks; playlists: parts.playlists
        actions: parts.actions; navigator: parts.navigator; playingFrom: "Search"; tracksAsTable: true })"))},
                      {QStringLiteral("table"), framed(QStringLiteral(R"(ResultSections {
        width: parent.width; OstrelEnvironment.shell: OstrelShell.sidebar
        artists: parts.artists; albums: parts.albums; tracks: parts.tracks; playlists: parts.playlists
        actions: parts.actions; navigator: parts.navigator; playingFrom: "Search"; tracksAsTable: true })"))}}});
    cases.push_back({QStringLiteral("library-add-to-playlist"),
                     560,
                     640,
                     {{QStringLiteral("sheet"), framed(QStringLiteral(R"(AddToPlaylistPresenter {
        id: presenter; anchors.fill: parent; actions: parts.actions
        Component.onCompleted: request = makeRequest(parts.tracks, "Blue Hours") })"))}}});
    return cases;
}

const GalleryCaseSet libraryPartsCases(makeCases);

} // namespace

} // namespace ostrel::gallery

#include "LibraryPartsCases.moc"
