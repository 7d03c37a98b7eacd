// Player: the now-playing information the desktop's media controls show, the media commands they
// send, and the pause before the computer sleeps. The information is rebuilt after every change of
// what plays or whether it plays; its cover is the cached file of the track's artwork, fetched once
// per artwork (checked to be an image off the main thread) and reused while the artwork stays.
#include "OstrelPlatform/async/RunOnWorker.h"
#include "OstrelPlatform/system/Log.h"
#include "OstrelPlayback/Player.h"
#include "OstrelStore/artwork/ImageCheck.h"

namespace ostrel {

namespace {

constexpr int64_t coverWidth = 600;

} // namespace

void Player::updateNowPlayingInfo()
{
    if (m_isDead)
        return;
    const auto entry = currentEntry();
    if (!entry) {
        m_nowPlaying.reset();
        m_nowPlayingState = NowPlayingState::stopped;
        Q_EMIT nowPlayingChanged();
        return;
    }
    // A buffering engine counts as not playing here.
    const bool playing = isRemote() ? isPlaying() : m_services.engine->state() == AudioEngineState::playing;
    const Track &track = entry->track;
    NowPlayingInfo info;
    info.entry = entry->id;
    info.title = track.title();
    info.elapsedSeconds = position();
    info.rate = playing ? 1.0 : 0.0;
    info.artist = track.artist();
    info.albumTitle = track.albumTitle();
    info.durationSeconds = track.duration();
    if (track.artwork()) {
        if (m_lockScreenArtwork && m_lockScreenArtwork->first == *track.artwork())
            info.cover = m_lockScreenArtwork->second;
        else
            fetchCover(*track.artwork());
    }
    m_nowPlaying = std::move(info);
    m_nowPlayingState = playing ? NowPlayingState::playing : NowPlayingState::paused;
    Q_EMIT nowPlayingChanged();
}

void Player::fetchCover(const Artwork &artwork)
{
    if (m_requestedArtwork == artwork || !m_services.artwork)
        return;
    const auto url = m_services.server->artworkRequest(artwork.item, artwork.tag, coverWidth);
    if (!url)
        return;
    m_requestedArtwork = artwork;
    if (m_coverFetch)
        m_coverFetch->cancel();
    m_coverFetch = std::make_unique<CancelSource>(m_tasks.token());
    m_tasks.start(coverTask(QPointer<Player>(this), m_services.artwork, *url, artwork, m_coverFetch->token()));
}

QCoro::Task<void> Player::coverTask(QPointer<Player> self, std::shared_ptr<CoverImages> images, QUrl url,
                                    Artwork artwork, CancelToken token)
{
    std::optional<QUrl> file;
    try {
        const QByteArray bytes = co_await images->imageData(url);
        const bool stillWanted = self && !token.isCancelled() && !self->m_isDead && self->currentTrack() &&
                                 self->currentTrack()->artwork() == artwork;
        if (stillWanted) {
            // A named lambda: g++ 12 destroys a temporary one in a co_await expression twice.
            auto check = [bytes] { return ImageCheck::isImage(bytes); };
            const bool isImage = co_await runOnWorker(std::move(check), token);
            if (isImage)
                file = images->imageFile(url);
        }
    } catch (const CancellationError &) {
    } catch (const std::exception &error) {
        log::debug("player", std::string("cover unavailable: ") + error.what());
    }
    if (!self)
        co_return;
    const bool applies = file && !token.isCancelled() && !self->m_isDead && self->currentTrack() &&
                         self->currentTrack()->artwork() == artwork;
    if (applies) {
        self->m_lockScreenArtwork = std::pair(artwork, *file);
        self->updateNowPlayingInfo();
        co_return;
    }
    if (self->m_requestedArtwork == artwork)
        self->m_requestedArtwork.reset(); // a later update may try again
}

void Player::handleMediaCommand(const MediaCommand &command)
{
    if (m_isDead)
        return;
    switch (command.kind) {
    case MediaCommand::Kind::seek:
        seek(command.seconds);
        break;
    case MediaCommand::Kind::play:
        resume();
        break;
    case MediaCommand::Kind::pause:
        pause();
        break;
    case MediaCommand::Kind::togglePlayPause:
        togglePlayPause();
        break;
    case MediaCommand::Kind::next:
        next();
        break;
    case MediaCommand::Kind::previous:
        previous();
        break;
    }
}

void Player::pauseForSleep()
{
    if (m_isDead || isRemote())
        return;
    m_services.engine->pause();
    updateNowPlayingInfo();
}

} // namespace ostrel
