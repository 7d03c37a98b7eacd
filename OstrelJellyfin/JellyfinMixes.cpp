// Instant mixes and lyrics.
#include "OstrelCore/library/NameRules.h"
#include "OstrelJellyfin/JellyfinPlaybackRules.h"
#include "OstrelJellyfin/JellyfinRequests.h"
#include "OstrelJellyfin/JellyfinServer.h"
#include "OstrelJellyfin/WireDecode.h"
#include "OstrelJellyfin/WireMapping.h"

namespace ostrel {

namespace jellyfin {

// Chooses path and extra query item by the kind of seed. An album seed "abc" gives the segments
// Albums, abc, InstantMix and no extra item; a genre seed "abc" gives MusicGenres, InstantMix and
// the item id=abc.
InstantMixEndpoint instantMixEndpoint(const MixSeed &seed)
{
    // Held in a local so that the constData() pointers below stay valid while the path is built.
    const QByteArray id = rawPathSegment(seed.itemID());
    switch (seed.kind()) {
    case MixSeed::Kind::track:
        return {endpointPath({"Songs", id.constData(), "InstantMix"}), std::nullopt};
    case MixSeed::Kind::album:
        return {endpointPath({"Albums", id.constData(), "InstantMix"}), std::nullopt};
    case MixSeed::Kind::artist:
        return {endpointPath({"Artists", id.constData(), "InstantMix"}), std::nullopt};
    case MixSeed::Kind::playlist:
        return {endpointPath({"Playlists", id.constData(), "InstantMix"}), std::nullopt};
    case MixSeed::Kind::genre:
        break;
    }
    return {endpointPath({"MusicGenres", "InstantMix"}), item("id", seed.itemID().rawValue)};
}

// Returns nothing unless at least one line has visible text. Lines "", " " and "La" give lyrics of
// three lines, while "" and " " alone give none.
std::optional<Lyrics> makeLyrics(const Wire::LyricsResponse &response)
{
    Lyrics lyrics;
    bool visible = false;
    if (response.lyrics) {
        for (const Wire::LyricLine &line : *response.lyrics) {
            if (!line.text)
                continue;
            std::optional<double> start;
            // Converted to double before dividing, so fractions survive: half of ticksPerSecond
            // gives 0.5. A line without a start keeps none, which differs from starting at 0.
            if (line.start)
                start = static_cast<double>(*line.start) / Wire::ticksPerSecond;
            // Blank lines are kept in the result; they just don't make the lyrics count as
            // visible.
            visible = visible || !trimmedWhitespace(*line.text).empty();
            lyrics.lines.push_back(Lyrics::Line{*line.text, start});
        }
    }
    if (!visible)
        return std::nullopt;
    return lyrics;
}

} // namespace jellyfin

using namespace jellyfin;

QCoro::Task<std::vector<Track>> JellyfinServer::instantMix(MixSeed seed, int64_t limit, CancelToken token)
{
    const JellyfinClientPtr client = m_client;
    const std::string userID = client->requireUserID();
    InstantMixEndpoint endpoint = instantMixEndpoint(seed);
    QueryItems query{item("userId", userID), item("limit", std::to_string(limit))};
    // Set only for genre seeds, whose id is not in the path.
    if (endpoint.extra)
        query.push_back(*endpoint.extra);
    query.push_back(item("fields", "MediaSources"));
    query.push_back(item("enableUserData", "true"));
    std::vector<Track> tracks =
        co_await getConverted<Track>(client, std::move(endpoint.path), std::move(query), &makeTrack, std::move(token));
    co_return tracks;
}

QCoro::Task<std::optional<Lyrics>> JellyfinServer::lyrics(ItemID track, CancelToken token)
{
    const JellyfinClientPtr client = m_client;
    // Called for its check alone; the request carries no userId item.
    client->requireUserID();
    HttpRequest request = client->makeRequest(
        "GET", endpointPath({"Audio", rawPathSegment(track).constData(), "Lyrics"}), {}, std::nullopt, true);
    const JellyfinAnswer answer = co_await jellyfin::send(client, std::move(request), std::move(token));
    // The status is tested before the body is decoded, because an error answer need not hold
    // lyrics. Not found becomes an empty result, the same one makeLyrics gives for blank lyrics,
    // so callers can't tell the two apart.
    if (auto error = ServerError::fromStatus(answer.status)) {
        if (error->kind() == ServerError::Kind::notFound)
            co_return std::nullopt; // the track has no lyrics
        throw *error;
    }
    co_return makeLyrics(Wire::decodeLyrics(answer.body));
}

} // namespace ostrel
