/*
 * Feeds the window's menus: it gathers the session's facts into one snapshot and passes menu
 * commands back to the session or its player. attach() binds it to a session, follow() connects
 * the signals behind those facts, and each of them leads to refresh(), which rebuilds the whole
 * snapshot and announces it. Commands look up the session and player when they run and do nothing
 * if either is missing.
 */
#include "OstrelScreens/session/OstrelMenuState.h"

#include "OstrelPlayback/Player.h"

namespace ostrel {

MenuSnapshot MenuSnapshot::of(SessionModel &session)
{
    MenuSnapshot snapshot;
    snapshot.hasSession = true;
    NowPlayingModel &nowPlaying = *session.nowPlaying();
    snapshot.isNowPlayingOpen = nowPlaying.isOpen();
    snapshot.isTyping = session.isTextEditing();
    const Player *player = nowPlaying.player();
    // Without a player the session, page and typing facts stand and the rest keep their defaults,
    // so Settings and Search stay enabled.
    if (!player)
        return snapshot;
    const auto track = player->currentTrack();
    snapshot.hasTrack = track.has_value();
    snapshot.isPlaying = player->isPlaying();
    snapshot.canPrevious = player->hasCurrentEntry();
    snapshot.canNext = player->hasNext();
    snapshot.isShuffled = player->shuffle();
    snapshot.repeatMode = player->repeatMode();
    if (track) {
        // The library edits have the last word on the favourite mark; the track's own mark, or
        // false if it has none, is what they fall back on.
        const LibraryEdits *edits = nowPlaying.context().edits.get();
        const bool fallback = track->isFavourite().value_or(false);
        snapshot.isFavourite = edits ? edits->isFavourite(track->id(), fallback) : fallback;
    }
    return snapshot;
}

OstrelMenuState::~OstrelMenuState() = default;

void OstrelMenuState::attach(SessionModel *session)
{
    // Old connections go first, so attaching the same session twice does not refresh twice per
    // signal, and a former session can no longer trigger updates.
    for (const auto &connection : m_connections)
        disconnect(connection);
    m_connections.clear();
    m_session = session;
    if (session)
        follow(session);
    // Runs for null as well, which resets the menus to the empty snapshot.
    refresh();
}

void OstrelMenuState::follow(SessionModel *session)
{
    const auto update = [this] { refresh(); };
    NowPlayingModel *nowPlaying = session->nowPlaying();
    m_connections.push_back(connect(session, &SessionModel::isTextEditingChanged, this, update));
    m_connections.push_back(connect(nowPlaying, &NowPlayingModel::isOpenChanged, this, update));
    if (LibraryEdits *edits = session->edits())
        m_connections.push_back(connect(edits, &LibraryEdits::revisionChanged, this, update));
    // The player is looked up once, at attach time, and its signals are followed from then on.
    if (Player *player = nowPlaying->player()) {
        for (const auto signal : {&Player::queueChanged, &Player::queueRevisionChanged, &Player::currentIndexChanged,
                                  &Player::isPlayingChanged, &Player::shuffleChanged, &Player::repeatModeChanged,
                                  &Player::autoplayUpcomingChanged, &Player::nowPlayingChanged})
            m_connections.push_back(connect(player, signal, this, update));
    }
    // A session that goes away without a detach leaves the empty snapshot.
    m_connections.push_back(connect(session, &QObject::destroyed, this, [this] { attach(nullptr); }));
}

void OstrelMenuState::refresh()
{
    // Announced even when the new snapshot equals the old one.
    m_snapshot = m_session ? MenuSnapshot::of(*m_session) : MenuSnapshot{};
    Q_EMIT snapshotChanged();
}

QString OstrelMenuState::repeatModeName() const
{
    // A string_view need not end in a null character, so the size is passed along.
    const std::string_view raw = rawValue(m_snapshot.repeatMode);
    return QString::fromUtf8(raw.data(), qsizetype(raw.size()));
}

Player *OstrelMenuState::player() const
{
    return m_session ? m_session->nowPlaying()->player() : nullptr;
}

void OstrelMenuState::select(const QString &tab)
{
    if (m_session)
        m_session->selectNamed(tab);
}

void OstrelMenuState::toggleNowPlaying()
{
    if (!m_session)
        return;
    NowPlayingModel *nowPlaying = m_session->nowPlaying();
    // close() also empties the side pages, so the page reopens without them.
    if (nowPlaying->isOpen())
        nowPlaying->close();
    else
        nowPlaying->open();
}

void OstrelMenuState::showSearch()
{
    if (m_session)
        m_session->showSearch();
}

void OstrelMenuState::playPause()
{
    if (Player *p = player())
        p->togglePlayPause();
}

void OstrelMenuState::previous()
{
    if (Player *p = player())
        p->previous();
}

void OstrelMenuState::next()
{
    if (Player *p = player())
        p->next();
}

void OstrelMenuState::toggleShuffle()
{
    if (Player *p = player())
        p->toggleShuffle();
}

void OstrelMenuState::setRepeat(const QString &mode)
{
    Player *p = player();
    // A name that matches no repeat mode gives no value, and the player's mode stays as it is.
    const auto chosen = fromRawValue<RepeatMode>(mode.toStdString());
    if (p && chosen)
        p->setRepeat(*chosen);
}

void OstrelMenuState::cycleRepeat()
{
    if (Player *p = player())
        p->cycleRepeat();
}

void OstrelMenuState::toggleFavourite()
{
    // The model's coroutine runs in this object's own task scope, not in the model's.
    if (m_session)
        m_tasks.start(m_session->nowPlaying()->toggleFavourite());
}

void OstrelMenuState::startRadio()
{
    if (m_session)
        m_tasks.start(m_session->nowPlaying()->startRadio());
}

} // namespace ostrel
