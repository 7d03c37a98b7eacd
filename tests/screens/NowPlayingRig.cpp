/*
 * Builds a playing session out of fakes and drives it in steps that are finished before QML looks
 * at the result. reset() tears down the old session, then makes the server, settings, Player and
 * SessionModel in the order they depend on each other; the Player and server are null until it has
 * run, so it comes before the other session calls. playAlbum() scripts the server's answers first
 * and plays afterwards, and the queue calls end in settle() so that the models have caught up. The
 * notice clock belongs to the rig and carries on across resets.
 */
#include "tests/screens/NowPlayingRig.h"

#include "OstrelScreens/nowplaying/NoticeTimer.h"
#include "tests/support/AwaitBlocking.h"
#include "tests/support/RunEventsUntil.h"

#include <QCoreApplication>
#include <QQmlContext>

namespace ostrel::test {

NowPlayingRig::NowPlayingRig()
{
    NoticeTimer::setClockForTesting(&m_noticeClock);
}

NowPlayingRig::~NowPlayingRig()
{
    // NoticeTimer holds a plain pointer to a member of this rig, so it is taken back before that
    // member is destroyed.
    NoticeTimer::setClockForTesting(nullptr);
    if (m_session)
        m_session->tearDown();
    m_session.reset();
    m_player.reset();
    // The Player's loops end on the event loop's next turns.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

void NowPlayingRig::reset()
{
    if (m_session)
        m_session->tearDown();
    // The session goes before what it was lent: it holds raw pointers to the Player, the remote
    // settings and the artwork cache, and the last two are replaced further down.
    m_session.reset();
    m_player.reset();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();

    m_engine = std::make_shared<FakeAudioEngine>();
    m_server = std::make_shared<ScriptedMusicServer>();
    m_defaults = std::make_shared<MemorySettingsStore>();
    PlaybackSettings settings;
    settings.sweetFades = false;
    settings.autoplay = false;
    // Saved before the store is handed to the Player and the session, so both start with fades and
    // autoplay off.
    settings.save(*m_defaults);
    m_remote = std::make_unique<RemoteSettingsModel>(m_defaults);
    m_artwork = std::make_unique<ArtworkDiskCache>(
        ArtworkDiskCache::Setup{.directory = m_folder.path() + "/art", .pruneAtStart = false});

    Player::Services services;
    services.engine = m_engine;
    services.server = m_server;
    services.downloads = std::make_shared<FakeDownloads>(m_folder.path());
    services.streamCache = std::make_shared<FakeStreamCache>(m_folder.path());
    services.outbox = std::make_shared<FakeOutbox>();
    services.history = std::make_shared<FakeHistory>();
    services.network = std::make_shared<FakeNetwork>();
    services.defaults = m_defaults;
    // The date stands still, and the rig keeps no handle on the tick clock; advance() moves the
    // notice clock alone.
    services.clock = [] { return Date{1000}; };
    services.tickClock = std::make_shared<ManualClock>();
    m_player = std::make_shared<Player>(std::move(services));

    SessionModel::Setup setup;
    setup.server = m_server;
    setup.player = m_player;
    setup.defaults = m_defaults;
    setup.account.userName = "ada";
    setup.remoteSettings = m_remote.get();
    setup.artworkCache = m_artwork.get();
    setup.library = LibraryContext::make({.server = m_server, .player = m_player.get()});
    m_session = std::make_unique<SessionModel>(std::move(setup));
    // Emitted once the new session is in place, so a QML binding that reads `session` again gets
    // the finished object.
    emit sessionChanged();
}

void NowPlayingRig::playAlbum(const QString &album, int n, int year, bool longTexts)
{
    std::vector<Track> tracks;
    for (int i = 1; i <= n; ++i) {
        Track t = track(i);
        // Album "low" with n = 2 gives the ids "low-t1" and "low-t2", so tracks of differently
        // named albums have their own script keys.
        t.setID(ItemID::jellyfin(album.toStdString() + "-t" + std::to_string(i)));
        t.setAlbumID(ItemID::jellyfin(album.toStdString()));
        t.setAlbumTitle(longTexts ? "Low Tide, High Water: The Complete Harbour Sessions Recorded Live at the "
                                    "Old Lighthouse Over Three Long Winter Nights"
                                  : "Low Tide");
        t.setArtist(longTexts ? "The Tidewater Band featuring the Harbour Lights Choir and the Saltmarsh Strings"
                              : "The Tidewater Band");
        t.setArtistID(ItemID::jellyfin("artist-1"));
        if (longTexts)
            t.setTitle("An Extraordinarily Long Song Title That Goes On and On Past Any Reasonable Width (Part " +
                       std::to_string(i) + ")");
        tracks.push_back(t);
        m_server->answer("playbackPlan " + t.id().rawValue, plan(t));
        m_server->succeed("reportPlaybackStart " + t.id().rawValue);
        m_server->succeed("reportPlaybackProgress " + t.id().rawValue);
        m_server->succeed("reportPlaybackStopped " + t.id().rawValue);
        // An empty optional is a real answer: the server replies that the track has no lyrics.
        m_server->answer("lyrics " + t.id().rawValue, std::optional<Lyrics>());
    }
    AlbumDetail detail;
    detail.album.id = ItemID::jellyfin(album.toStdString());
    detail.album.title = "Low Tide";
    // With year 0 the field stays unset, and the server still answers for the album, just without
    // a year.
    if (year > 0)
        detail.album.year = year;
    m_server->answer("albumDetail " + album.toStdString(), detail);
    awaitBlocking(m_player->play(std::move(tracks), std::nullopt, false, PlayContext{"Low Tide"}, true));
    settle();
}

void NowPlayingRig::next()
{
    m_player->next();
    settle();
}

void NowPlayingRig::clearQueue()
{
    m_player->handBack();
    settle();
}

int NowPlayingRig::callsStartingWith(const QString &prefix) const
{
    const std::string wanted = prefix.toStdString();
    // Counts from the last reset(), which makes a new server. The match is on the start alone, so
    // "albumDetail a" also counts a call for an album "ab".
    return int(std::count_if(m_server->calls().begin(), m_server->calls().end(),
                             [&](const std::string &call) { return call.starts_with(wanted); }));
}

void NowPlayingRig::servePlaylist(const QString &name)
{
    Playlist created;
    created.id = ItemID::jellyfin("p-" + name.toStdString());
    created.name = name.toStdString();
    m_server->answer("createPlaylist " + name.toStdString(), created);
}

void NowPlayingRig::servePlaylists(const QString &name)
{
    Playlist listed;
    listed.id = ItemID::jellyfin("p-" + name.toStdString());
    listed.name = name.toStdString();
    m_server->answer("playlists", std::vector<Playlist>{listed});
}

// Runs no events itself, unlike the player calls; what the new time sets off may need a settle()
// or a turn of the test's own event loop.
void NowPlayingRig::advance(int milliseconds)
{
    m_noticeClock.advance(std::chrono::milliseconds(milliseconds));
}

void NowPlayingRig::settle()
{
    // A fixed number of turns, because one handled event can post the next; it does not wait for
    // time to pass.
    for (int i = 0; i < 30; ++i)
        QCoreApplication::processEvents();
}

void NowPlayingQuickSetup::qmlEngineAvailable(QQmlEngine *engine)
{
    engine->addImportPath(QStringLiteral("qrc:/"));
    engine->rootContext()->setContextProperty(QStringLiteral("rig"), &rig);
}

} // namespace ostrel::test
