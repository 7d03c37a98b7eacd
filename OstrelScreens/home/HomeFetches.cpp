/*
 * Runs the Home page's fetches as coroutines, each answering with one HomeLanded whose `kind`
 * tells which field was filled. The kind, and the mix id where there is one, are set before the
 * first await, so a failed fetch still says what it was for. Server fetches put a ServerError into
 * the result instead of throwing it, while the palette fetch drops its failures. No state is
 * shared between fetches: each works on its own arguments and its own result.
 */
#include "OstrelScreens/home/HomeFetches.h"

#include "OstrelCore/values/TrackPool.h"
#include "OstrelStore/artwork/ArtworkDiskCache.h"

#include <unordered_set>

namespace ostrel {

// Maps a result back to the need that asked for it, the reverse of the kinds set in homeFetch; the
// two switches must agree.
std::optional<HomeNeed> HomeLanded::need() const
{
    switch (kind) {
    case Case::played:
        return HomeNeed::played;
    case Case::genres:
        return HomeNeed::genres;
    case Case::playlists:
        return HomeNeed::playlists;
    case Case::serverPlayed:
        return HomeNeed::serverPlayed;
    case Case::favourites:
        return HomeNeed::favourites;
    case Case::serverName:
        return HomeNeed::serverName;
    case Case::dated:
        return HomeNeed::dated;
    case Case::newest:
        return HomeNeed::newest;
    // These come from the other fetch functions, which no HomeNeed starts, so they answer none.
    // Without a default label, a compiler can warn when a new case is left out.
    case Case::counts:
    case Case::mixLine:
    case Case::palette:
        break;
    }
    return std::nullopt;
}

// The server and token are taken by value, so the coroutine's frame keeps them across each
// suspension.
QCoro::Task<HomeLanded> homeFetch(HomeNeed need, std::shared_ptr<MusicServer> server, CancelToken token)
{
    using Case = HomeLanded::Case;
    HomeLanded landed;
    try {
        switch (need) {
        case HomeNeed::played:
            landed.kind = Case::played;
            landed.tracks =
                co_await server->poolTracks(TrackPool::library(), PoolOrder::mostPlayed, homePlayedLimit, token);
            break;
        case HomeNeed::genres:
            landed.kind = Case::genres;
            landed.genres = co_await server->genres(token);
            break;
        case HomeNeed::dated:
            landed.kind = Case::dated;
            landed.albums = co_await server->albumReleaseDates(token);
            break;
        case HomeNeed::playlists:
            landed.kind = Case::playlists;
            landed.playlists = co_await server->playlists(token);
            break;
        case HomeNeed::serverPlayed:
            landed.kind = Case::serverPlayed;
            landed.tracks = co_await server->recentlyPlayedTracks(homeServerPlayedLimit, token);
            break;
        case HomeNeed::newest:
            landed.kind = Case::newest;
            landed.albums = co_await server->recentlyAddedAlbums(homeNewestLimit, token);
            break;
        case HomeNeed::favourites:
            landed.kind = Case::favourites;
            landed.hasFavourites = co_await server->hasFavourites(token);
            break;
        case HomeNeed::serverName:
            landed.kind = Case::serverName;
            landed.text = co_await server->serverName(token);
            break;
        }
    } catch (const ServerError &error) {
        // The awaited assignment never happened, so the payload keeps its default: check `error`
        // before reading an empty list as an answer. Exceptions of other types leave through the
        // task.
        landed.error = error;
    }
    co_return landed;
}

QCoro::Task<HomeLanded> homeFetchCounts(std::vector<ItemID> albums, std::shared_ptr<MusicServer> server,
                                        CancelToken token)
{
    HomeLanded landed;
    landed.kind = HomeLanded::Case::counts;
    try {
        landed.counts = co_await server->childCounts(std::move(albums), token);
    } catch (const ServerError &error) {
        landed.error = error;
    }
    co_return landed;
}

// Joins distinct primary artists in track order, up to homeMixLineNames. Tracks by A, B, A, C with
// `skip` B give "A, C", if the limit allows two names.
std::string homeArtistNames(const std::vector<Track> &tracks, const std::optional<std::string> &skip)
{
    std::unordered_set<std::string> taken;
    // Seeding the set makes the skipped name look already used, so it takes no place in the count.
    if (skip)
        taken.insert(*skip);
    std::string line;
    std::size_t count = 0;
    for (const Track &track : tracks) {
        if (count == homeMixLineNames)
            break;
        // The missing-artist test must come first, since the insert dereferences the optional.
        if (!track.primaryArtist() || !taken.insert(*track.primaryArtist()).second)
            continue;
        if (count > 0)
            line += ", ";
        line += *track.primaryArtist();
        ++count;
    }
    return line;
}

QCoro::Task<std::optional<std::string>> homeArtistLine(HomeMix mix, std::shared_ptr<MusicServer> server,
                                                       CancelToken token)
{
    std::vector<Track> tracks;
    const RadioSource &source = mix.source;
    // A station gets no line, and no request is made for it.
    if (source.stationValue())
        co_return std::nullopt;
    if (const Decade *decade = source.decadeValue()) {
        tracks =
            co_await server->poolTracks(TrackPool::decade(*decade), PoolOrder::mostPlayed, homeMixLineTracks, token);
    } else if (const MixSeed *seed = source.seedValue()) {
        // An artist seed takes two requests: the artist's most played track, then an instant mix
        // grown from that track. With no track there is no line.
        if (seed->kind() == MixSeed::Kind::artist) {
            const std::vector<Track> first =
                co_await server->poolTracks(TrackPool::artist(seed->itemID()), PoolOrder::mostPlayed, 1, token);
            if (first.empty())
                co_return std::nullopt;
            tracks = co_await server->instantMix(MixSeed::track(first.front().id()), homeMixLineTracks, token);
        } else {
            tracks = co_await server->instantMix(*seed, homeMixLineTracks, token);
        }
    }
    // An artist mix passes its tile title as the name to leave out, so the line doesn't repeat it.
    const bool isArtistMix = mix.kind.kind() == HomeMix::Kind::Case::artist;
    std::string names = homeArtistNames(tracks, isArtistMix ? std::optional(mix.tileTitle) : std::nullopt);
    // Also reached when no track names an artist, or when the source is neither a decade nor a
    // seed and nothing was fetched.
    if (names.empty())
        co_return std::nullopt;
    co_return names;
}

QCoro::Task<HomeLanded> homeFetchArtistLine(HomeMix mix, std::shared_ptr<MusicServer> server, CancelToken token)
{
    HomeLanded landed;
    landed.kind = HomeLanded::Case::mixLine;
    // Read the id before `mix` is moved into homeArtistLine below.
    landed.mixID = mix.id();
    try {
        landed.text = co_await homeArtistLine(std::move(mix), std::move(server), token);
    } catch (const ServerError &error) {
        landed.error = error;
    }
    co_return landed;
}

QCoro::Task<HomeLanded> homeFetchPalette(HomeMix mix, QUrl request, ArtworkDiskCache *cache, CancelToken token)
{
    HomeLanded landed;
    landed.kind = HomeLanded::Case::palette;
    landed.mixID = mix.id();
    // Without a cache the result has neither palette nor error, just as after a failed load.
    if (!cache)
        co_return landed;
    try {
        // Nobody waits on a card's colours the way they wait on a page: behind the pages a person opens.
        landed.palette = co_await cache->palette(std::move(request), token, HttpRequest::Priority::background);
    } catch (const CancellationError &) {
        // Cancellation must reach the awaiting caller, so this handler stands ahead of the general
        // one, which swallows what it catches.
        throw;
    } catch (const std::exception &) {
        // The card simply gets no palette.
    }
    co_return landed;
}

} // namespace ostrel
