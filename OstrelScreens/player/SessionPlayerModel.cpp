/*
 * Mirrors the session's Player into display values and passes user actions back to it. Whichever
 * connected signal arrives, refresh() reads everything again, so no handler has to know which
 * value changed. Two things travel outside that path: the seek count has its own handler, and
 * position() asks the Player at the moment of the call. The actions write no display value
 * themselves; what they change shows up once the Player or the library edits signal back.
 */
#include "OstrelScreens/player/SessionPlayerModel.h"
#include "OstrelScreens/artwork/ArtworkValue.h"

#include "OstrelPlayback/Player.h"

#include <QVariantMap>

namespace ostrel {

namespace {

// An absent value becomes a null QString. That compares equal to an empty one, so a step from
// absent to empty emits no nowPlayingChanged.
QString text(const std::optional<std::string> &value)
{
    return value ? QString::fromStdString(*value) : QString();
}

// Unlike text(), this keeps absent and empty apart: absent gives an invalid QVariant, which QML
// sees as undefined, while an empty string stays a string.
QVariant optionalText(const std::optional<std::string> &value)
{
    return value ? QVariant(QString::fromStdString(*value)) : QVariant();
}

} // namespace

SessionPlayerModel::SessionPlayerModel(LibraryContext context, QObject *parent)
    : PlayerModel(parent), m_context(std::move(context))
{
    if (Player *player = m_context.player) {
        // The braced list deduces a single pointer type, so a signal with other parameters needs a
        // connect of its own.
        for (auto signal :
             {&Player::queueRevisionChanged, &Player::currentIndexChanged, &Player::isPlayingChanged,
              &Player::shuffleChanged, &Player::repeatModeChanged, &Player::playingFromChanged,
              &Player::formatBadgeChanged, &Player::noticeChanged, &Player::volumeChanged, &Player::remoteChanged,
              &Player::remoteStateChanged, &Player::remoteTargetChanged, &Player::queueChanged})
            connect(player, signal, this, &SessionPlayerModel::refresh);
        connect(player, &Player::seekCountChanged, this, [this] {
            if (Player *p = m_context.player; p && int(p->seekCount()) != m_seekCount) {
                m_seekCount = int(p->seekCount());
                emit seekCountChanged();
            }
        });
        // Queued, so that refresh() runs from the event loop after the Player's destructor has
        // finished, not in the middle of it.
        connect(player, &QObject::destroyed, this, &SessionPlayerModel::refresh, Qt::QueuedConnection);
    }
    // Favourite marks are kept by the edits, so the Player's signals alone would miss a change of
    // mark.
    if (LibraryEdits *edits = m_context.edits.get())
        connect(edits, &LibraryEdits::marksChanged, this, &SessionPlayerModel::refresh);
    refresh();
}

SessionPlayerModel::~SessionPlayerModel() = default;

void SessionPlayerModel::refresh()
{
    Player *player = m_context.player;
    // Read once into a local, so that title, artist, artwork and duration below all describe the
    // same track.
    const std::optional<Track> track = player ? player->currentTrack() : std::nullopt;

    setHasTrack(track.has_value());
    setTitle(track ? QString::fromStdString(track->title()) : QString());
    setArtist(track ? optionalText(track->artist()) : QVariant());
    setArtwork(track ? artworkValue(track->artwork()) : QVariant());
    // join() puts the dash only between two entries: artist A and album B give "A — B", album B
    // alone gives "B".
    QStringList detail;
    if (track && track->artist())
        detail << QString::fromStdString(*track->artist());
    if (track && track->albumTitle())
        detail << QString::fromStdString(*track->albumTitle());
    setDetail(detail.isEmpty() ? QVariant() : QVariant(detail.join(QStringLiteral(" \u2014 "))));
    setDuration(track && track->duration() ? QVariant(*track->duration()) : QVariant());
    bool favourite = false;
    if (track) {
        // The track's own flag counts only where the edits are absent or, passed as the fallback,
        // have the last word on it.
        const bool fallback = track->isFavourite().value_or(false);
        favourite = m_context.edits ? m_context.edits->isFavourite(track->id(), fallback) : fallback;
    }
    setFavourite(favourite);

    const bool remote = player && player->isRemote();
    const auto remotePlayer = player ? player->currentRemotePlayer() : std::nullopt;
    setPlayerName(remotePlayer ? QVariant(QString::fromStdString(remotePlayer->name)) : QVariant());
    setPlaying(player && player->isPlaying());
    setBuffering(player && player->isWaiting());
    setShuffled(player && player->shuffle());
    // Symbol and highlight are derived separately: off gives "repeat" unlit, one gives "repeat.1"
    // lit, and any other mode gives "repeat" lit.
    const RepeatMode repeat = player ? player->repeatMode() : RepeatMode::off;
    setRepeatSymbol(repeat == RepeatMode::one ? QStringLiteral("repeat.1") : QStringLiteral("repeat"));
    setRepeating(repeat != RepeatMode::off);
    setVolume(player && !remote ? QVariant(player->volume()) : QVariant());

    // From here on each field that differs emits nowPlayingChanged at once, so a direct slot can
    // see a new playingFrom beside an isRemote that is still the old one.
    assignNowPlaying(m_playingFrom, player ? text(player->playingFrom()) : QString());
    assignNowPlaying(m_formatBadge,
                     player && player->formatBadge() ? QString::fromStdString(player->formatBadge()->text) : QString());
    assignNowPlaying(m_notice, player ? text(player->notice()) : QString());
    assignNowPlaying(m_isRemote, remote);
    // remote is true only when there is a Player, so the short circuit also guards the pointer.
    assignNowPlaying(m_isDimmed, remote && player->remoteReachability() == RemoteReachability::notReachable);
}

double SessionPlayerModel::position()
{
    Player *player = m_context.player;
    // Not cached by refresh(), so a caller that wants a moving clock has to ask again; without a
    // Player it reads 0.
    return player ? player->position() : 0;
}

void SessionPlayerModel::toggle()
{
    if (Player *player = m_context.player)
        player->togglePlayPause();
}

void SessionPlayerModel::next()
{
    if (Player *player = m_context.player)
        player->next();
}

void SessionPlayerModel::previous()
{
    if (Player *player = m_context.player)
        player->previous();
}

void SessionPlayerModel::toggleShuffle()
{
    if (Player *player = m_context.player)
        player->toggleShuffle();
}

void SessionPlayerModel::cycleRepeat()
{
    if (Player *player = m_context.player)
        player->cycleRepeat();
}

// Only runs the hook, and does nothing if none is set. The shown mark follows at the next
// refresh(), which marksChanged triggers.
void SessionPlayerModel::toggleFavourite()
{
    if (onFavourite)
        onFavourite();
}

void SessionPlayerModel::seek(double seconds)
{
    if (Player *player = m_context.player)
        player->seek(seconds);
}

void SessionPlayerModel::changeVolume(double volume)
{
    if (Player *player = m_context.player)
        player->setVolume(volume);
}

} // namespace ostrel
