/*
 * Carries out playback, library lookup and radio requests on one session's player and music
 * server. Operations reach the player through livePlayer(), which gives nothing once shutdown()
 * has cancelled the session, and those that use it after a wait ask for it again. Server errors
 * are caught, checked against cancellation, reported to the session's owner where the lookup calls
 * for it, and rethrown as IntentFailure. Playlist lookups and suggestions share one kept list and
 * one running fetch, both tied to the revision of the playlist edits.
 */
#include "Ostrel/commands/SessionCommands.h"

#include "Ostrel/commands/IntentFailure.h"
#include "OstrelCore/playback/NowPlayingSnapshot.h"
#include "OstrelPlayback/Player.h"
#include "OstrelScreens/library/context/LibraryEdits.h"
#include "OstrelScreens/settings/RemoteSettingsModel.h"

#include <QDebug>

namespace ostrel {

std::shared_ptr<SessionCommands> SessionCommands::create(Services services)
{
    return std::make_shared<SessionCommands>(Passkey{}, std::move(services));
}

SessionCommands::SessionCommands(Passkey, Services services) : m_services(std::move(services))
{
    // This clock dates the kept playlists, see playlists(); without one given, the system clock is
    // used.
    if (!m_services.clock)
        m_services.clock = std::make_shared<SystemClock>();
}

SessionCommands::~SessionCommands()
{
    m_cancel.cancel();
}

// Ends the session while holders may still keep this object. Operations that are waiting find the
// cancellation at their next checkOpen() or livePlayer().
void SessionCommands::shutdown()
{
    m_cancel.cancel();
    // The flight's fetch runs under a token of its own, which m_cancel does not reach, so it is
    // cancelled separately.
    if (m_playlistsFlight)
        m_playlistsFlight->fetch.cancel();
    m_playlistsFlight.reset();
}

// The player as it stands, without the cancellation and isDead() checks of livePlayer(); may be
// null.
Player *SessionCommands::player() const
{
    return m_services.player.data();
}

// The player, or null once the session is cancelled or the player is gone or dead. The pointer is
// not owned, so a result from before a co_await must not be used after it: ask again.
Player *SessionCommands::livePlayer() const
{
    if (m_cancel.isCancelled())
        return nullptr;
    Player *player = m_services.player.data();
    return player && !player->isDead() ? player : nullptr;
}

// Tells the session's owner about a server error. After shutdown nothing is passed on, so a late
// answer to an old session cannot affect the account state.
void SessionCommands::report(const ServerError &error) const
{
    if (!m_cancel.isCancelled() && m_services.onServerError)
        m_services.onServerError(error);
}

// Throws when the session has been cancelled. Called after waits, before their results are used or
// stored.
void SessionCommands::checkOpen() const
{
    checkCancelled(m_cancel.token());
}

// --- PlaybackCommands ---

QCoro::Task<void> SessionCommands::setPlaying(bool playing)
{
    // The coroutine itself holds only a plain this pointer; self keeps the object alive over the
    // waits, even if the last outside holder lets go.
    const auto self = shared_from_this();
    Player *player = livePlayer();
    // Pausing succeeds even without a live player, as there is nothing left to stop; only starting
    // playback needs one.
    if (!playing) {
        if (player)
            player->pause();
        co_return;
    }
    if (!player)
        throw IntentFailure::signedOut();
    if (player->currentTrack()) {
        player->resume();
        co_return;
    }
    // Nothing is loaded: start the track last shown as playing.
    const auto snapshot = NowPlayingSnapshot::load(m_services.groupDefaults.get());
    if (!snapshot || !snapshot->track)
        throw IntentFailure::nothingToPlay();
    const Track &track = *snapshot->track;
    // The context is named after the album, or after the track when it has no album title: track
    // "Intro" on album "Harbour" gives "Harbour", without an album "Intro".
    PlayContext context{track.albumTitle().value_or(track.title())};
    std::vector<Track> tracks(1, track);
    co_await player->play(std::move(tracks), std::nullopt, false, std::move(context), true);
    checkOpen();
    // play() gives no result here, so success is judged by whether a track is loaded afterwards.
    // The player is asked for again because it may have gone during the wait.
    player = livePlayer();
    if (!player || !player->currentTrack())
        throw IntentFailure::nothingToPlay();
}

QCoro::Task<void> SessionCommands::pause()
{
    // Without a live player this finishes normally and does nothing, as do the other plain
    // playback controls below.
    if (Player *player = livePlayer())
        player->pause();
    co_return;
}

QCoro::Task<void> SessionCommands::next()
{
    if (Player *player = livePlayer())
        player->next();
    co_return;
}

QCoro::Task<void> SessionCommands::previous()
{
    if (Player *player = livePlayer())
        player->previous();
    co_return;
}

// Marks the current track and returns its title, for both setFavourite() and favouriteCurrent().
QCoro::Task<std::string> SessionCommands::markCurrent(bool on)
{
    const auto self = shared_from_this();
    Player *player = livePlayer();
    // A copy taken before the wait: if playback moves on meanwhile, the title returned still
    // belongs to the track that was marked.
    const std::optional<Track> track = player ? player->currentTrack() : std::nullopt;
    if (!track)
        throw IntentFailure::nothingToPlay();
    // A local shared pointer keeps the edits object alive until its call has finished.
    const std::shared_ptr<LibraryEdits> edits = m_services.library.edits;
    // The failure comes back as a value rather than as an exception, so no try block is needed for
    // it.
    const std::optional<ServerError> failure = co_await edits->setFavourite(track->id(), on);
    if (failure)
        throw IntentFailure::forFavourite(*failure);
    co_return track->title();
}

QCoro::Task<void> SessionCommands::setFavourite(bool on)
{
    co_await markCurrent(on);
}

QCoro::Task<void> SessionCommands::setShuffle(bool on)
{
    if (Player *player = livePlayer())
        player->setShuffle(on);
    co_return;
}

QCoro::Task<void> SessionCommands::setRepeat(RepeatMode mode)
{
    if (Player *player = livePlayer())
        player->setRepeat(mode);
    co_return;
}

QCoro::Task<void> SessionCommands::skipTo(QUuid token)
{
    if (Player *player = livePlayer())
        player->skipTo(token);
    co_return;
}

QCoro::Task<void> SessionCommands::seek(double seconds)
{
    if (Player *player = livePlayer())
        player->seek(seconds);
    co_return;
}

QCoro::Task<void> SessionCommands::play(std::vector<Track> tracks, std::optional<PlayContext> context, bool shuffled,
                                        int64_t startIndex)
{
    const auto self = shared_from_this();
    Player *player = livePlayer();
    if (!player)
        co_return;
    // The start is named even when it is 0, unlike the collection and stored-track plays, which
    // pass no start at all.
    const std::optional<int64_t> start = startIndex;
    co_await player->play(std::move(tracks), start, shuffled, std::move(context), false);
}

QCoro::Task<void> SessionCommands::playNext(std::vector<Track> tracks)
{
    const auto self = shared_from_this();
    // The player's call is a coroutine here, unlike next() or seek(), so self has to outlast it.
    if (Player *player = livePlayer())
        co_await player->playNext(std::move(tracks));
}

QCoro::Task<void> SessionCommands::addToQueue(std::vector<Track> tracks)
{
    const auto self = shared_from_this();
    if (Player *player = livePlayer())
        co_await player->addToQueue(std::move(tracks));
}

QCoro::Task<void> SessionCommands::move(std::vector<QUuid> tokens, std::optional<QUuid> after)
{
    if (Player *player = livePlayer())
        player->moveEntries(tokens, after);
    co_return;
}

QCoro::Task<void> SessionCommands::remove(std::vector<QUuid> tokens)
{
    Player *player = livePlayer();
    if (!player)
        co_return;
    for (const QUuid &token : tokens)
        player->remove(token);
}

QCoro::Task<void> SessionCommands::clearUpcoming()
{
    if (Player *player = livePlayer())
        player->clearUpcoming();
    co_return;
}

QCoro::Task<void> SessionCommands::startRadio(RadioSource source, std::optional<PlayContext> context)
{
    const auto self = shared_from_this();
    Player *player = livePlayer();
    // A missing player is passed over quietly, as PlaybackCommands promises; startItemRadio() and
    // startStation() throw signedOut in the same case.
    if (!player)
        co_return;
    // Arguments as locals: GCC 12 frees temporaries of a co_await expression twice.
    PlayContext played = context ? std::move(*context) : PlayContext{radioTitle};
    co_await player->startRadio(std::move(source), std::move(played), false);
}

QCoro::Task<void> SessionCommands::takeOver(QueueHandoff handoff)
{
    const auto self = shared_from_this();
    Player *player = livePlayer();
    if (!player)
        co_return;
    co_await player->takeOver(std::move(handoff));
    // The takeover counts only if the session is still open and a track is loaded; otherwise
    // onTakenOver is not called.
    player = livePlayer();
    if (player && player->currentTrack() && m_services.onTakenOver)
        m_services.onTakenOver();
}

QCoro::Task<void> SessionCommands::handBack()
{
    if (Player *player = livePlayer())
        player->handBack();
    co_return;
}

QCoro::Task<void> SessionCommands::setSpeakerMode(bool on)
{
    // Goes to the settings model and not to the player, so it works without a live player but
    // still stops at shutdown.
    if (!m_cancel.isCancelled() && m_services.remoteSettings)
        m_services.remoteSettings->setSpeakerMode(on);
    co_return;
}

// --- library lookups and collection play ---

CollectionRef SessionCommands::collectionRef(const LibraryItemEntity::Ref &ref)
{
    // Builds a collection holding only the id and name that the reference carries; the other
    // fields keep their defaults. The artist case breaks out to the end so that every path returns
    // a value.
    switch (ref.kind) {
    case LibraryItemEntity::Kind::playlist: {
        Playlist playlist;
        playlist.id = ref.id;
        playlist.name = ref.name;
        return CollectionRef::playlist(std::move(playlist));
    }
    case LibraryItemEntity::Kind::album: {
        Album album;
        album.id = ref.id;
        album.title = ref.name;
        return CollectionRef::album(std::move(album));
    }
    case LibraryItemEntity::Kind::artist:
        break;
    }
    Artist artist;
    artist.id = ref.id;
    artist.name = ref.name;
    return CollectionRef::artist(std::move(artist));
}

// The play context of an album kept on this computer, without asking the server. Saved details are
// preferred to downloaded ones; no value when there are neither.
std::optional<PlayContext> SessionCommands::keptAlbumContext(const ItemID &album) const
{
    if (const auto &downloads = m_services.library.downloads) {
        if (const auto saved = downloads->savedAlbumDetail(album))
            return PlayContext::album(saved->album);
        if (const auto downloaded = downloads->downloadedAlbumDetail(album))
            return PlayContext::album(downloaded->album);
    }
    return std::nullopt;
}

// Finds the context to show for an item being played. Playlists and artists need only the
// reference. An album is tried in the local copies, then on the server, and finally falls back to
// the bare id and name.
QCoro::Task<PlayContext> SessionCommands::playContext(LibraryItemEntity::Ref ref)
{
    const CollectionRef collection = collectionRef(ref);
    if (const Playlist *playlist = collection.playlistValue())
        co_return PlayContext::playlist(*playlist);
    if (const Artist *artist = collection.artistValue())
        co_return PlayContext::artist(*artist);

    if (auto kept = keptAlbumContext(ref.id))
        co_return std::move(*kept);
    // Taken only now because the branches above finish without waiting.
    const auto self = shared_from_this();
    const std::shared_ptr<MusicServer> server = m_services.server;
    const CancelToken token = m_cancel.token();
    std::optional<AlbumDetail> detail;
    try {
        // A server error here costs only the album's fuller details: it is logged and not
        // rethrown, so the tracks can still play.
        detail = co_await server->albumDetail(ref.id, token);
    } catch (const ServerError &error) {
        qDebug("commands: no album detail for the play context: %s", error.what());
    }
    co_return PlayContext::album(detail ? detail->album : *collection.albumValue());
}

namespace {

// An album's details asked for its tracks: whether they were asked, and the answer.
struct AlbumAsk {
    bool asked = false;
    std::optional<AlbumDetail> detail;
};

// The tracks of an album's details, which are kept for its play context.
QCoro::Task<std::vector<Track>> detailTracks(std::shared_ptr<MusicServer> server, ItemID album,
                                             std::shared_ptr<AlbumAsk> ask, CancelToken token)
{
    // Set before the request, so that a request that throws leaves asked true and detail empty.
    // playCollection() reads that pair as "tried and failed".
    ask->asked = true;
    AlbumDetail detail = co_await server->albumDetail(std::move(album), std::move(token));
    // The tracks are copied because the whole detail is moved into ask next, for the context.
    std::vector<Track> tracks = detail.tracks;
    ask->detail = std::move(detail);
    co_return tracks;
}

} // namespace

// Plays a whole playlist, album or artist: fetches the tracks, settles the context, then hands
// both to the player. Throws nothingToPlay for an empty collection or when no track is loaded at
// the end.
QCoro::Task<void> SessionCommands::playCollection(LibraryItemEntity::Ref ref, bool shuffle)
{
    const auto self = shared_from_this();
    // Only a shuffled artist asks for its tracks in random order. A shuffled playlist or album is
    // fetched in its own order, and the shuffle flag given to the player does the rest.
    const bool randomOrder = shuffle && ref.kind == LibraryItemEntity::Kind::artist;
    const LibraryContext library = m_services.library;
    CollectionRef collection = collectionRef(ref);
    const bool isAlbum = ref.kind == LibraryItemEntity::Kind::album;
    // An album read from the server is read once: its details carry its tracks (the album and its list
    // go out together), and give the play context too. Any other item's context is asked for now,
    // beside the tracks, so a slow server answers both in the time of one. A task left unawaited ends
    // by itself.
    const auto ask = std::make_shared<AlbumAsk>();
    LibraryContext::ServerTracks fromServer;
    // For other kinds the function stays empty. The lambda is no coroutine itself; it passes
    // copies to detailTracks(), whose parameters live in its own frame, so the request does not
    // depend on the lambda's captures.
    if (isAlbum)
        fromServer = [server = m_services.server, id = ref.id, ask, token = m_cancel.token()] {
            return detailTracks(server, id, ask, token);
        };
    std::optional<QCoro::Task<PlayContext>> contextTask;
    // A QCoro task starts running when it is created, so this request is under way before the
    // tracks are asked for.
    if (!isAlbum)
        contextTask.emplace(playContext(ref));
    std::vector<Track> tracks;
    std::optional<ServerError> failure;
    try {
        tracks = co_await library.tracks(std::move(collection), randomOrder, std::move(fromServer));
    } catch (const ServerError &error) {
        failure = error;
    }
    // Comes before the failure is looked at: when the session closed during the wait, the
    // operation ends as cancelled and no server error is reported.
    checkOpen();
    if (failure) {
        report(*failure);
        throw IntentFailure::forPlay(*failure);
    }
    // Checked before the context is awaited, so an empty collection fails without waiting for it.
    if (tracks.empty())
        throw IntentFailure::nothingToPlay();
    // An album whose tracks came from its download asks for its context now: the downloads first, then
    // the server. One whose details could not be had (its tracks are the downloaded ones while the
    // server is out of reach) does not ask that server again.
    std::optional<PlayContext> context;
    // Four cases: a playlist or artist awaits the task begun above; an album with details uses
    // them; an album asked for in vain uses its local copy or the bare reference; an album never
    // asked for goes through playContext(). The reference is converted again because collection
    // was moved away.
    if (contextTask)
        context = co_await std::move(*contextTask);
    else if (ask->detail)
        context = PlayContext::album(ask->detail->album);
    else if (ask->asked)
        context = keptAlbumContext(ref.id).value_or(PlayContext::album(*collectionRef(ref).albumValue()));
    else
        context = co_await playContext(ref);
    // Settling the context may have waited too, so the session is checked again, and the player is
    // fetched only now.
    checkOpen();
    Player *player = livePlayer();
    if (!player)
        throw IntentFailure::signedOut();
    co_await player->play(std::move(tracks), std::nullopt, shuffle, std::move(*context), true);
    checkOpen();
    // As in setPlaying(), the loaded track is the only sign that playback started.
    player = livePlayer();
    if (!player || !player->currentTrack())
        throw IntentFailure::nothingToPlay();
}

QCoro::Task<void> SessionCommands::startItemRadio(LibraryItemEntity::Ref ref)
{
    const auto self = shared_from_this();
    // Checked before anything is built, so a closed session fails as signedOut instead of
    // finishing quietly.
    Player *player = livePlayer();
    if (!player)
        throw IntentFailure::signedOut();
    // The seed names the item by kind and id alone; the stored name serves only for the context,
    // and may be older than the server's.
    const MixSeed seed = ref.kind == LibraryItemEntity::Kind::playlist ? MixSeed::playlist(ref.id)
                         : ref.kind == LibraryItemEntity::Kind::album  ? MixSeed::album(ref.id)
                                                                       : MixSeed::artist(ref.id);
    RadioSource source = RadioSource::seed(seed);
    PlayContext context = PlayContext::radio(seed, ref.name, std::nullopt);
    co_await player->startRadio(std::move(source), std::move(context), true);
    // Cancellation is tested first, so a session closed during the start ends as cancelled and not
    // as nothingToPlay.
    checkOpen();
    player = livePlayer();
    if (!player || !player->currentTrack())
        throw IntentFailure::nothingToPlay();
}

QCoro::Task<void> SessionCommands::startStation(StationChoice choice)
{
    const auto self = shared_from_this();
    Player *player = livePlayer();
    if (!player)
        throw IntentFailure::signedOut();
    // The same station value makes both the source and the context, which keeps the two in step.
    const Station station = stationOf(choice);
    RadioSource source = RadioSource::station(station);
    PlayContext context = PlayContext::station(station);
    co_await player->startRadio(std::move(source), std::move(context), true);
    checkOpen();
    player = livePlayer();
    if (!player || !player->currentTrack())
        throw IntentFailure::nothingToPlay();
}

QCoro::Task<std::string> SessionCommands::favouriteCurrent()
{
    // The title is passed on to the caller, where setFavourite() drops it.
    co_return co_await markCurrent(true);
}

// Looks one stored reference up again. Gives the entity under its present name, no value when the
// item no longer exists, or throws when the server's answer leaves that open.
QCoro::Task<std::optional<LibraryItemEntity>> SessionCommands::entities(LibraryItemEntity::Ref ref)
{
    using Kind = LibraryItemEntity::Kind;
    const auto self = shared_from_this();
    const std::shared_ptr<MusicServer> server = m_services.server;
    const CancelToken token = m_cancel.token();
    std::optional<ServerError> failure;
    try {
        switch (ref.kind) {
        case Kind::playlist:
            // A playlist is looked for in the whole list, so resolving several in a row can use
            // the kept list instead of a request each.
            for (const Playlist &playlist : co_await playlists())
                if (playlist.id == ref.id)
                    co_return LibraryItemEntity::make({Kind::playlist, playlist.id, playlist.name});
            co_return std::nullopt;
        case Kind::album: {
            const AlbumDetail detail = co_await server->albumDetail(ref.id, token);
            // Built from the server's answer, not from ref. Since the name is part of the
            // identifier, an album stored as "Harbour" and since renamed "Harbour Live" comes back
            // with a different identifier.
            co_return LibraryItemEntity::make({Kind::album, detail.album.id, detail.album.title});
        }
        case Kind::artist: {
            const ArtistDetail detail = co_await server->artistDetail(ref.id, token);
            co_return LibraryItemEntity::make({Kind::artist, detail.artist.id, detail.artist.name});
        }
        }
    } catch (const ServerError &error) {
        failure = error;
    }
    // The co_returns above leave directly; a server error arrives here, as would a kind that
    // matches no case.
    checkOpen();
    if (!failure)
        co_return std::nullopt;
    switch (failure->kind()) {
    // A deleted item is an ordinary answer, so it is not reported.
    case ServerError::Kind::notFound:
        co_return std::nullopt;
    case ServerError::Kind::unreachable:
        // Offline: a downloaded item still resolves, under the name the reference holds.
        if (!m_services.library.downloadedTracks(collectionRef(ref)).empty())
            co_return LibraryItemEntity::make(ref);
        // Reported only when no downloaded tracks were found; an item that resolves offline raises
        // no error.
        report(*failure);
        throw IntentFailure::unreachable();
    case ServerError::Kind::unauthorized:
        report(*failure);
        throw IntentFailure::signedOut();
    default:
        report(*failure);
        throw IntentFailure::nothingToPlay();
    }
}

QCoro::Task<std::vector<LibraryItemEntity>> SessionCommands::searchEntities(std::string text)
{
    using Kind = LibraryItemEntity::Kind;
    const auto self = shared_from_this();
    const std::shared_ptr<MusicServer> server = m_services.server;
    const CancelToken token = m_cancel.token();
    SearchResults results;
    std::optional<ServerError> failure;
    try {
        // One limit is passed for the whole search; the results come back separated by kind.
        results = co_await server->search(std::move(text), searchLimit, token);
    } catch (const ServerError &error) {
        failure = error;
    }
    checkOpen();
    if (failure) {
        report(*failure);
        throw IntentFailure::forPlay(*failure);
    }
    std::vector<LibraryItemEntity> found;
    // Room for all three kinds at once: 2 playlists, 1 album and 3 artists reserve 6. The loops
    // then fix the order as playlists, albums, artists, whatever their relevance.
    found.reserve(results.playlists.size() + results.albums.size() + results.artists.size());
    for (const Playlist &playlist : results.playlists)
        found.push_back(LibraryItemEntity::make({Kind::playlist, playlist.id, playlist.name}));
    for (const Album &album : results.albums)
        found.push_back(LibraryItemEntity::make({Kind::album, album.id, album.title}));
    for (const Artist &artist : results.artists)
        found.push_back(LibraryItemEntity::make({Kind::artist, artist.id, artist.name}));
    co_return found;
}

QCoro::Task<std::vector<LibraryItemEntity>> SessionCommands::suggestedEntities()
{
    const auto self = shared_from_this();
    std::vector<Playlist> list;
    std::optional<ServerError> failure;
    try {
        // Goes through the shared list, so suggestions asked for shortly after a lookup may need
        // no request.
        list = co_await playlists();
    } catch (const ServerError &error) {
        failure = error;
    }
    checkOpen();
    if (failure) {
        report(*failure);
        throw IntentFailure::forPlay(*failure);
    }
    std::vector<LibraryItemEntity> found;
    found.reserve(list.size());
    // Every playlist becomes an entity, in the list's order; suggestionLimit is not applied at
    // this point.
    for (const Playlist &playlist : list)
        found.push_back(LibraryItemEntity::make({LibraryItemEntity::Kind::playlist, playlist.id, playlist.name}));
    co_return found;
}

// Takes the server by value and uses no member, so the request keeps what it needs alive without
// holding the session object.
QCoro::Task<std::vector<Playlist>> SessionCommands::fetchPlaylists(std::shared_ptr<MusicServer> server,
                                                                   CancelToken token)
{
    co_return co_await server->playlists(token);
}

// The account's playlists: the kept list while it is fresh, else a fetch shared by callers that
// arrive while it runs.
QCoro::Task<std::vector<Playlist>> SessionCommands::playlists()
{
    const auto self = shared_from_this();
    // A closed session gets no list, not even the kept one.
    checkOpen();
    // Read once, before any wait, as the mark of what this call may use and store.
    const int64_t revision = m_services.library.edits->playlistsRevision();
    if (m_keptPlaylists && m_keptPlaylists->revision == revision) {
        // Fresh while younger than the lifetime; an age below zero (the clock moved back) counts as fresh.
        const Clock::Duration age = m_services.clock->now() - m_keptPlaylists->fetchedAt;
        if (age < playlistsLifetime)
            co_return std::vector<Playlist>(m_keptPlaylists->playlists); // a copy: co_return moves from an lvalue
    }
    std::shared_ptr<PlaylistsFlight> flight = m_playlistsFlight;
    // A fetch begun before an edit may lack it, so it is not joined: with a flight at revision 4
    // and a call at 5, a new flight replaces it. Callers of the old one hold their own pointer to
    // it and still get their answer.
    if (!flight || flight->revision != revision) {
        flight = std::make_shared<PlaylistsFlight>(revision);
        m_playlistsFlight = flight;
    }
    const SharedOperation<std::vector<Playlist>>::Factory fetch = [server = m_services.server](CancelToken token) {
        return fetchPlaylists(server, std::move(token));
    };
    std::vector<Playlist> list;
    std::exception_ptr failure;
    // Everything is caught, cancellation included, so that the flight is cleared below on failure
    // too; the next call then starts a new fetch instead of joining a failed one.
    try {
        list = co_await flight->fetch.run(fetch);
    } catch (...) {
        failure = std::current_exception();
    }
    // Cleared only if it is still this call's flight. Another waiter may have cleared it already,
    // or a newer revision may have put its own there, which must stay.
    if (m_playlistsFlight == flight)
        m_playlistsFlight.reset();
    if (failure)
        std::rethrow_exception(failure);
    checkOpen();
    // An edit made during the fetch raises doubt about the list: fetched for revision 4 with the
    // count now at 5, it is returned to this caller but not kept.
    if (m_services.library.edits->playlistsRevision() == revision)
        m_keptPlaylists = KeptPlaylists{revision, m_services.clock->now(), list};
    co_return list;
}

} // namespace ostrel
