// Instant mixes, lyrics and new playlists of JellyfinServer.
#include "OstrelJellyfin/JellyfinOperations.h"
#include "OstrelJellyfin/JellyfinPlaybackOperations.h"
#include "OstrelJellyfin/JellyfinServer.h"
#include "OstrelJellyfin/WireDecode.h"
#include "OstrelJellyfin/WireMapping.h"
#include "OstrelPlatform/system/Log.h"

#include <QString>

namespace ostrel {

namespace jellyfin {

namespace {

// Whether text holds a character other than blanks (Unicode space separators) and tabs; line breaks
// count as characters.
bool hasVisibleText(const std::string &text)
{
    const QString line = QString::fromStdString(text);
    for (const QChar c : line)
        if (c != u'\t' && c.category() != QChar::Separator_Space)
            return true;
    return false;
}

} // namespace

InstantMixEndpoint instantMixEndpoint(const MixSeed &seed)
{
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

std::optional<Lyrics> makeLyrics(const Wire::LyricsResponse &response)
{
    Lyrics lyrics;
    bool visible = false;
    if (response.lyrics) {
        for (const Wire::LyricLine &line : *response.lyrics) {
            if (!line.text)
                continue;
            std::optional<double> start;
            if (line.start)
                start = static_cast<double>(*line.start) / Wire::ticksPerSecond;
            visible = visible || hasVisibleText(*line.text);
            lyrics.lines.push_back(Lyrics::Line{*line.text, start});
        }
    }
    if (!visible)
        return std::nullopt;
    return lyrics;
}

QCoro::Task<std::vector<Track>> instantMix(JellyfinClientPtr client, MixSeed seed, int64_t limit, CancelToken token)
{
    const std::string userID = client->requireUserID();
    InstantMixEndpoint endpoint = instantMixEndpoint(seed);
    QueryItems query{item("userId", userID), item("limit", std::to_string(limit))};
    if (endpoint.extra)
        query.push_back(*endpoint.extra);
    query.push_back(item("fields", "MediaSources"));
    query.push_back(item("enableUserData", "true"));
    std::vector<Track> tracks = co_await getConverted<Track>(std::move(client), std::move(endpoint.path),
                                                             std::move(query), &makeTrack, std::move(token));
    co_return tracks;
}

QCoro::Task<std::optional<Lyrics>> lyrics(JellyfinClientPtr client, ItemID track, CancelToken token)
{
    client->requireUserID();
    HttpRequest request = client->makeRequest(
        "GET", endpointPath({"Audio", rawPathSegment(track).constData(), "Lyrics"}), {}, std::nullopt, true);
    const JellyfinAnswer answer = co_await send(std::move(client), std::move(request), std::move(token));
    if (auto error = ServerError::fromStatus(answer.status)) {
        if (error->kind() == ServerError::Kind::notFound)
            co_return std::nullopt; // the track has no lyrics
        throw *error;
    }
    co_return makeLyrics(Wire::decodeLyrics(answer.body));
}

QCoro::Task<Playlist> createPlaylist(JellyfinClientPtr client, std::string name, std::vector<Track> tracks,
                                     CancelToken token)
{
    const std::string userID = client->requireUserID();
    Wire::CreatePlaylist body;
    body.name = name;
    body.userId = userID;
    body.mediaType = "Audio";
    double duration = 0;
    for (const Track &track : tracks) {
        body.ids.push_back(track.id.rawValue);
        if (track.duration)
            duration += *track.duration;
    }
    std::string json;
    try {
        json = Wire::encode(body);
    } catch (const std::exception &error) {
        log::debug("jellyfin", std::string("new playlist not written: ") + error.what());
        throw ServerError::other();
    }
    HttpRequest request = client->makeRequest("POST", "/Playlists", {}, QByteArray::fromStdString(json), true);
    const QByteArray answer = co_await sendChecked(std::move(client), std::move(request), std::move(token));
    const Wire::PlaylistCreated created = Wire::decodePlaylistCreated(answer);

    Playlist playlist;
    playlist.id = ItemID::jellyfin(created.id);
    playlist.name = std::move(name);
    playlist.trackCount = static_cast<int64_t>(tracks.size());
    if (duration > 0)
        playlist.duration = duration;
    co_return playlist;
}

} // namespace jellyfin

QCoro::Task<std::vector<Track>> JellyfinServer::instantMix(MixSeed seed, int64_t limit, CancelToken token)
{
    return jellyfin::instantMix(m_client, std::move(seed), limit, std::move(token));
}

QCoro::Task<std::optional<Lyrics>> JellyfinServer::lyrics(ItemID track, CancelToken token)
{
    return jellyfin::lyrics(m_client, std::move(track), std::move(token));
}

QCoro::Task<Playlist> JellyfinServer::createPlaylist(std::string name, std::vector<Track> tracks, CancelToken token)
{
    return jellyfin::createPlaylist(m_client, std::move(name), std::move(tracks), std::move(token));
}

} // namespace ostrel
