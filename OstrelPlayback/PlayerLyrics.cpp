// Player: the lyrics of the current track, asked for once per track. A track without lyrics (none in
// the answer, or the server's notFound, tooOld or refused) leaves lyricsUnavailable false; a server
// that cannot be reached, or any other failure, sets it, and the next call for the track asks again.
// An answer for a track that is no longer current changes nothing.
#include "OstrelPlatform/system/Log.h"
#include "OstrelPlayback/Player.h"

namespace ostrel {

void Player::loadLyrics()
{
    if (m_isDead)
        return;
    const auto track = currentTrack();
    if (!track)
        return;
    if (m_lyricsTrack == track->id() && (m_lyrics || m_isLoadingLyrics))
        return;
    if (m_lyricsFetch)
        m_lyricsFetch->cancel();
    m_lyricsTrack = track->id();
    setLyrics(std::nullopt);
    setLyricsUnavailable(false);
    setIsLoadingLyrics(true);
    m_lyricsFetch = std::make_unique<CancelSource>(m_tasks.token());
    m_tasks.start(fetchLyrics(QPointer<Player>(this), m_services.server, track->id(), m_lyricsFetch->token()));
}

QCoro::Task<void> Player::fetchLyrics(QPointer<Player> self, std::shared_ptr<MusicServer> server, ItemID track,
                                      CancelToken token)
{
    std::optional<Lyrics> lyrics;
    std::optional<ServerError> failure;
    try {
        lyrics = co_await server->lyrics(track, token);
    } catch (const ServerError &error) {
        failure = error;
    } catch (const CancellationError &) {
        co_return;
    }
    if (!self || token.isCancelled() || self->m_isDead)
        co_return;
    const auto current = self->currentTrack();
    if (!current || current->id() != track)
        co_return;
    self->setIsLoadingLyrics(false);
    if (!failure) {
        self->setLyrics(std::move(lyrics));
        co_return;
    }
    switch (failure->kind()) {
    case ServerError::Kind::unauthorized:
        self->signOutWhileAlive()(*failure);
        break;
    case ServerError::Kind::notFound:
    case ServerError::Kind::tooOld:
    case ServerError::Kind::refused:
        self->setLyricsUnavailable(false);
        break;
    case ServerError::Kind::unreachable:
    case ServerError::Kind::other:
        log::debug("player", std::string("lyrics unavailable: ") + failure->what());
        self->setLyricsUnavailable(true);
        break;
    }
}

} // namespace ostrel
