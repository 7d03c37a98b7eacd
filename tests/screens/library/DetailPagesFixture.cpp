/*
 * Builds detail page models over a scripted server, fake downloads and a real player on a fake
 * audio engine, and lets a caller steer and inspect them. reset() makes this world and release()
 * takes it down; the page builders script the server's answers first and then return a model
 * parented to m_models, so it lives until the next release(). Player and library context share one
 * server, so calls() shows the requests of both. Work runs through the Qt event loop, so advance()
 * or settle() should run before results are read.
 */
#include "tests/screens/library/DetailPagesFixture.h"

#include "OstrelCore/json/Json.h"
#include "OstrelCore/playback/PlaybackSettings.h"

#include <QCoreApplication>
#include <QQmlEngine>

namespace ostrel::test {

// Only a sorted order is noted, before the order is moved on; a shuffled request leaves the last
// sort as it was. With no co_await here, the sort is recorded at the call and not when the task is
// awaited.
QCoro::Task<std::vector<Track>> PagesServer::scopeTracks(LibraryScope scope, LibraryPlayOrder order, int64_t limit,
                                                         CancelToken token)
{
    if (const auto *sorted = std::get_if<LibraryPlayOrder::Sorted>(&order.value))
        lastSort = std::string(rawValue(sorted->_0));
    return ScriptedMusicServer::scopeTracks(std::move(scope), std::move(order), limit, std::move(token));
}

DetailPagesFixture::DetailPagesFixture(QObject *parent) : QObject(parent)
{
    reset();
}

DetailPagesFixture::~DetailPagesFixture() = default;

LibraryContext DetailPagesFixture::context() const
{
    return m_context;
}

// Users go before what they use: the models and the search hold the context, and the context
// points at the player, which runs on the engine. The settling at the end runs events queued
// during the teardown.
void DetailPagesFixture::release()
{
    m_models.reset();
    m_search.reset();
    m_context = {};
    m_player.reset();
    m_engine.reset();
    for (int round = 0; round < 5; ++round)
        settle();
}

void DetailPagesFixture::reset()
{
    release();

    m_server = std::make_shared<PagesServer>();
    m_downloads = std::make_shared<FakeLibraryDownloads>();
    m_engine = std::make_shared<FakeAudioEngine>();
    m_ticks = std::make_shared<ManualClock>();
    auto defaults = std::make_shared<MemorySettingsStore>();
    PlaybackSettings settings;
    settings.sweetFades = false;
    settings.autoplay = false;
    settings.save(*defaults);

    Player::Services services;
    services.engine = m_engine;
    services.server = m_server;
    services.downloads = std::make_shared<FakeDownloads>(m_folder.path());
    services.streamCache = std::make_shared<FakeStreamCache>(m_folder.path());
    services.outbox = std::make_shared<FakeOutbox>();
    services.history = std::make_shared<FakeHistory>();
    services.network = std::make_shared<FakeNetwork>();
    services.defaults = defaults;
    services.clock = [] { return Date{1000}; };
    services.tickClock = m_ticks;
    services.onServerError = [](ServerError) {};
    m_player = std::make_unique<Player>(std::move(services));

    // The context takes a bare pointer, so the player has to exist by now and outlive every
    // context made from it.
    m_context = LibraryContext::make({.server = m_server,
                                      .player = m_player.get(),
                                      .downloads = m_downloads,
                                      .watch = nullptr,
                                      .onServerError = [](const ServerError &) {}});
    m_models = std::make_unique<QObject>();
}

void DetailPagesFixture::advance(int milliseconds)
{
    m_clock.advance(std::chrono::milliseconds(milliseconds));
    settle();
}

void DetailPagesFixture::settle()
{
    // One event can queue another, so a single pass might not be enough. This does not wait for
    // time to pass.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

QStringList DetailPagesFixture::calls() const
{
    QStringList out;
    for (const std::string &call : m_server->calls())
        out.push_back(QString::fromStdString(call));
    return out;
}

int DetailPagesFixture::callCount(const QString &key) const
{
    return static_cast<int>(m_server->callCount(key.toStdString()));
}

QString DetailPagesFixture::lastScopeSort() const
{
    return QString::fromStdString(m_server->lastSort);
}

void DetailPagesFixture::setOnline(bool online)
{
    m_downloads->online = online;
}

QStringList DetailPagesFixture::playerQueue() const
{
    QStringList titles;
    for (const QueueEntry &entry : m_player->queue())
        titles.push_back(QString::fromStdString(entry.track.title()));
    return titles;
}

int DetailPagesFixture::playerIndex() const
{
    // Minus one means the player has no current index.
    return static_cast<int>(m_player->currentIndex().value_or(-1));
}

Track DetailPagesFixture::trackNamed(const QString &title, int number)
{
    // The number makes the track and only its title is replaced, so tracks in one list need
    // different numbers to be told apart.
    Track made = track(number);
    made.setTitle(title.toStdString());
    return made;
}

// A track that is to be played needs all five answers: a plan, the three reports and the lyrics,
// where an empty optional says there are none.
void DetailPagesFixture::serve(const Track &t)
{
    m_server->answer("playbackPlan " + t.id().rawValue, plan(t));
    m_server->succeed("reportPlaybackStart " + t.id().rawValue);
    m_server->succeed("reportPlaybackProgress " + t.id().rawValue);
    m_server->succeed("reportPlaybackStopped " + t.id().rawValue);
    m_server->answer("lyrics " + t.id().rawValue, std::optional<Lyrics>());
}

SearchModel *DetailPagesFixture::search()
{
    if (!m_search) {
        m_search = std::make_unique<SearchModel>(m_context);
        // The model has no parent, and an object handed to QML without one may be collected by its
        // engine. m_search already deletes it, so ownership is pinned to C++.
        QQmlEngine::setObjectOwnership(m_search.get(), QQmlEngine::CppOwnership);
    }
    return m_search.get();
}

void DetailPagesFixture::answerSearch(const QString &query, const QStringList &albums, const QStringList &tracks)
{
    SearchResults results;
    // Numbering runs on from albums to tracks: two albums and one track give al1, al2 and track 3.
    int number = 0;
    for (const QString &title : albums) {
        Album album;
        album.id = ItemID::jellyfin("al" + std::to_string(++number));
        album.title = title.toStdString();
        album.artist = "Nina";
        results.albums.push_back(album);
    }
    for (const QString &title : tracks)
        results.tracks.push_back(trackNamed(title, ++number));
    m_server->answer("search " + query.toStdString() + " " + std::to_string(SearchModel::resultLimit), results);
}

GenreModel *DetailPagesFixture::genre(const QStringList &albums, const QStringList &artists)
{
    std::vector<Album> albumList;
    int number = 0;
    for (const QString &title : albums) {
        Album album;
        album.id = ItemID::jellyfin("al" + std::to_string(++number));
        album.title = title.toStdString();
        album.year = 1990 + number;
        albumList.push_back(album);
    }
    std::vector<Artist> artistList;
    for (const QString &name : artists) {
        Artist artist;
        artist.id = ItemID::jellyfin("ar" + std::to_string(++number));
        artist.name = name.toStdString();
        artistList.push_back(artist);
    }
    // The same list answers all four sorts, so a page can change its sort and still be answered;
    // the sort it asked for has to be read from the recorded calls.
    for (const char *sort : {"name", "artist", "year", "dateAdded"})
        m_server->answer(std::string("albums ") + sort + " genre:g1", albumList);
    m_server->answer("albumArtistsInGenre g1", artistList);
    m_server->answer("scopeTracks genre:g1 sorted 50", std::vector<Track>{});
    m_server->answer("scopeTracks genre:g1 shuffled 50", std::vector<Track>{});
    return new GenreModel(m_context, Genre::make(ItemID::jellyfin("g1"), "Jazz", int64_t(albums.size())),
                          m_models.get());
}

FolderModel *DetailPagesFixture::emptyFolder()
{
    MusicFolder folder;
    folder.id = ItemID::jellyfin("f1");
    folder.name = "Empty";
    m_server->answer("folderContents f1", FolderContents{});
    return new FolderModel(folder, m_context, m_models.get());
}

ArtistModel *DetailPagesFixture::artist(const QStringList &topTracks)
{
    Artist seed;
    seed.id = ItemID::jellyfin("ar1");
    seed.name = "Nina";
    seed.genre = "Jazz";
    seed.albumCount = 1;
    ArtistDetail detail;
    detail.artist = seed;
    Album album;
    album.id = ItemID::jellyfin("al1");
    album.title = "Pastel Blues";
    album.year = 1965;
    detail.albums.push_back(album);
    int number = 0;
    for (const QString &title : topTracks) {
        detail.topTracks.push_back(trackNamed(title, ++number));
        serve(detail.topTracks.back());
    }
    // The answer is in place before the model exists, so a load finds it no matter how early it
    // starts.
    m_server->answer("artistDetail ar1", detail);
    return new ArtistModel(seed, m_context, m_models.get());
}

AlbumPage *DetailPagesFixture::album(const QStringList &tracks)
{
    Album seed;
    seed.id = ItemID::jellyfin("al2");
    seed.title = "Kind of Blue";
    seed.artist = "Miles";
    AlbumDetail detail{seed, {}};
    int number = 0;
    for (const QString &title : tracks) {
        detail.tracks.push_back(trackNamed(title, ++number));
        serve(detail.tracks.back());
    }
    // Both keys give the same tracks, so the page gets one list whichever call it makes.
    m_server->answer("albumDetail al2", detail);
    m_server->answer("albumTracks al2", detail.tracks);
    return new AlbumPage(seed, m_context, m_models.get());
}

PlaylistModel *DetailPagesFixture::playlist(const QStringList &tracks, bool refuseDelete)
{
    Playlist seed;
    seed.id = ItemID::jellyfin("p1");
    seed.name = "Road";
    seed.trackCount = tracks.size();
    std::vector<PlaylistEntry> entries;
    int number = 0;
    for (const QString &title : tracks) {
        ++number;
        // Entries have ids of their own, e1, e2 and so on, apart from the track ids, since a
        // playlist may hold one track twice.
        entries.push_back(PlaylistEntry{"e" + std::to_string(number), trackNamed(title, number)});
        serve(entries.back().track);
    }
    m_server->answer("playlistEntries p1", entries);
    if (refuseDelete)
        m_server->fail("deleteItem p1", ServerError::refused());
    else
        m_server->succeed("deleteItem p1");
    return new PlaylistModel(seed, m_context, m_models.get());
}

LibraryActions *DetailPagesFixture::libraryActions()
{
    // Made on the first request and handed out again after that, with m_models as its parent.
    if (!m_actions)
        m_actions = new LibraryActions(m_context, m_models.get());
    return m_actions;
}

} // namespace ostrel::test
