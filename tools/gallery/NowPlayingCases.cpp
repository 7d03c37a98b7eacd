// Gallery cases of Now Playing: the whole screen at 600 (one column), 800 and 1100 (the wide player),
// each playing and paused, with long texts, without a cover and with nothing loaded, and with the queue
// (of an album, and of a single track: nothing up next) or the lyrics as side page, with the play-on
// button the window gives it. Drawn by the real QML over a real SessionModel and Player that plays the
// gallery library's first album (its tracks, times and lyrics) as downloaded stand-in files on the
// tests' recording engine; its server reads that library from memory, so nothing leaves the machine.
#include "GalleryCases.h"
#include "GalleryLibraryHttp.h"
#include "OstrelJellyfin/JellyfinServer.h"
#include "OstrelPlatform/async/Clock.h"
#include "OstrelPlatform/settings/MemorySettingsStore.h"
#include "OstrelPlayback/Player.h"
#include "OstrelScreens/library/context/LibraryContext.h"
#include "OstrelScreens/session/SessionModel.h"
#include "OstrelScreens/settings/RemoteSettingsModel.h"
#include "OstrelStore/artwork/ArtworkDiskCache.h"
#include "tests/playback/PlayerFakes.h"
#include "tests/support/FakeAudioEngine.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QObject>
#include <QTemporaryDir>
#include <QtQml/qqml.h>

#include <memory>

namespace ostrel::gallery {

// A session whose Player plays the gallery library's first album from "downloads": `sample` is
// "playing", "paused",
// "long" (long title, artist and album, playing), "noCover" (playing, no artwork), "single" (an album
// of one track, playing) or "idle"; `side` "" (none), "queue" or "lyrics". Now Playing is open.
class GalleryNowPlaying : public QObject {
    Q_OBJECT
    Q_PROPERTY(ostrel::SessionModel *session READ session CONSTANT)
    Q_PROPERTY(QString sample READ sample WRITE setSample)
    Q_PROPERTY(QString side READ side WRITE setSide)

public:
    explicit GalleryNowPlaying(QObject *parent = nullptr) : QObject(parent)
    {
        PlaybackSettings settings;
        settings.autoplay = false;
        settings.save(*m_defaults);
        // The gallery's library, read from memory: the tracks' lyrics are the library's; nothing
        // leaves the machine (the address is a closed port of this computer, never reached).
        JellyfinServerOptions client;
        client.serverURL = QUrl(QStringLiteral("http://127.0.0.1:9"));
        client.token = "gallery";
        client.userID = "u1";
        client.loaders.loader = galleryLibraryHttp();
        auto server = std::make_shared<JellyfinServer>(std::move(client));

        Player::Services services;
        services.engine = m_engine;
        services.server = server;
        services.downloads = m_downloads;
        services.streamCache = std::make_shared<test::FakeStreamCache>(m_folder.path());
        services.outbox = std::make_shared<test::FakeOutbox>();
        services.history = std::make_shared<test::FakeHistory>();
        services.network = std::make_shared<test::FakeNetwork>();
        services.defaults = m_defaults;
        services.clock = [] { return Date{1000}; };
        services.tickClock = std::make_shared<ManualClock>();
        m_player = std::make_shared<Player>(std::move(services));

        Account account;
        account.serverURL = QUrl(QStringLiteral("http://127.0.0.1:9"));
        account.serverName = "Living Room";
        account.userName = "ada";
        SessionModel::Setup setup;
        setup.player = m_player;
        setup.defaults = m_defaults;
        setup.account = account;
        setup.remoteSettings = m_remote.get();
        setup.server = server;
        setup.artworkCache = &m_artwork;
        setup.library = LibraryContext::make({.server = server, .player = m_player.get()});
        m_session = std::make_unique<SessionModel>(std::move(setup));
    }
    ~GalleryNowPlaying() override
    {
        m_session->tearDown();
        m_session.reset();
        m_player.reset();
    }

    SessionModel *session() { return m_session.get(); }
    QString sample() const { return m_sample; }
    void setSample(const QString &sample)
    {
        m_sample = sample;
        if (sample != QLatin1String("idle"))
            play(sample == QLatin1String("long"), sample != QLatin1String("noCover"),
                 sample == QLatin1String("single") ? 1 : 3);
        m_engine->setState(sample == QLatin1String("paused") || sample == QLatin1String("idle")
                               ? AudioEngineState::paused
                               : AudioEngineState::playing);
        m_session->nowPlaying()->open();
        settle();
    }
    QString side() const { return m_side; }
    void setSide(const QString &side)
    {
        m_side = side;
        if (!side.isEmpty())
            m_session->nowPlaying()->show(side);
    }

private:
    // The library's first album's tracks in turn, or one long-named track again and again (longTexts).
    void play(bool longTexts, bool withCover, int count)
    {
        const GalleryLibraryServer &library = galleryLibrary();
        const Album &album = library.albumList().front();
        const std::vector<Track> onAlbum = library.albumTracksOf(album.id);
        const std::string longAlbum = "Low Tide, High Water: The Complete Harbour Sessions Recorded Live";
        std::vector<Track> tracks;
        for (int n = 1; n <= count; ++n) {
            const Track &from = onAlbum[std::size_t(n - 1) % onAlbum.size()];
            Track track = test::track(n, from.duration().value_or(0));
            track.setID(from.id());
            if (longTexts) {
                track.setTitle("Harbour Lights at the End of the Longest Night of the Year (Extended Live Version "
                               "with the Saltmarsh Strings)");
                track.setArtist("The Tidewater Band featuring the Harbour Lights Choir and the Saltmarsh Strings");
                track.setArtistID(from.artistID());
                track.setAlbumID(from.albumID());
                track.setAlbumTitle(longAlbum);
            } else {
                track.setTitle(from.title());
                track.setArtist(from.artist());
                track.setArtistID(from.artistID());
                track.setAlbumID(from.albumID());
                track.setAlbumTitle(from.albumTitle());
            }
            if (withCover)
                track.setArtwork(from.artwork());
            m_downloads->add(track, "track" + std::to_string(n) + ".flac");
            tracks.push_back(track);
        }
        bool done = false;
        m_task.emplace(start(m_player.get(), std::move(tracks), longTexts ? longAlbum : album.title, &done));
        const QDeadlineTimer limit(3000);
        while (!done && !limit.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    static QCoro::Task<void> start(Player *player, std::vector<Track> tracks, std::string from, bool *finished)
    {
        // Named before the wait: GCC 12 mishandles a braced temporary inside a co_await expression.
        std::optional<PlayContext> context = PlayContext{std::move(from)};
        co_await player->play(std::move(tracks), 0, false, std::move(context), false);
        *finished = true;
    }
    void settle()
    {
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }

    QTemporaryDir m_folder;
    ArtworkDiskCache m_artwork{ArtworkDiskCache::Setup{.directory = m_folder.path() + "/art", .pruneAtStart = false}};
    std::shared_ptr<MemorySettingsStore> m_defaults = std::make_shared<MemorySettingsStore>();
    std::unique_ptr<RemoteSettingsModel> m_remote = std::make_unique<RemoteSettingsModel>(m_defaults);
    std::shared_ptr<test::FakeAudioEngine> m_engine = std::make_shared<test::FakeAudioEngine>();
    std::shared_ptr<test::FakeDownloads> m_downloads = std::make_shared<test::FakeDownloads>(m_folder.path());
    std::shared_ptr<Player> m_player;
    std::unique_ptr<SessionModel> m_session;
    std::optional<QCoro::Task<void>> m_task;
    QString m_sample;
    QString m_side;
};

namespace {

void registerTypes()
{
    qmlRegisterType<GalleryNowPlaying>("Ostrel.Gallery", 1, 0, "GalleryNowPlaying");
}
Q_COREAPP_STARTUP_FUNCTION(registerTypes)

QString screen(const QString &sample, const QString &side)
{
    return QStringLiteral(R"(Item {
    anchors.fill: parent
    GalleryNowPlaying { id: gallery; sample: "%1"; side: "%2" }
    NowPlayingScreen {
        anchors.fill: parent
        session: gallery.session
        playOn: Component { PlayOnButton { session: gallery.session; isMini: false } }
    }
})")
        .arg(sample, side);
}

std::vector<GalleryCase> makeCases()
{
    std::vector<GalleryCase> cases;
    for (const int width : {600, 800, 1100}) {
        GalleryCase widthCase{QStringLiteral("now-playing-%1").arg(width), width, 760, {}};
        for (const char *sample : {"playing", "paused", "long", "noCover", "idle"})
            widthCase.states.push_back({QString::fromLatin1(sample), screen(QString::fromLatin1(sample), QString())});
        for (const char *side : {"queue", "lyrics"})
            widthCase.states.push_back(
                {QString::fromLatin1(side), screen(QStringLiteral("playing"), QString::fromLatin1(side))});
        widthCase.states.push_back(
            {QStringLiteral("queueNothingNext"), screen(QStringLiteral("single"), QStringLiteral("queue"))});
        // Right to left the page mirrors and the transport keeps its direction.
        widthCase.states.push_back(
            {QStringLiteral("playing-rtl"), screen(QStringLiteral("playing"), QString()), {}, 0, true});
        widthCase.states.push_back(
            {QStringLiteral("queue-rtl"), screen(QStringLiteral("playing"), QStringLiteral("queue")), {}, 0, true});
        cases.push_back(std::move(widthCase));
    }
    return cases;
}

const GalleryCaseSet nowPlayingCases(makeCases);

} // namespace

} // namespace ostrel::gallery

#include "NowPlayingCases.moc"
