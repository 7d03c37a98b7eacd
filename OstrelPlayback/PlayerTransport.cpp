// Player: transport. Pause, resume and seek act on the engine; next, previous and jumps move in the
// queue, at once when the engine window already holds the target entry (the engine jumps to its
// item), else after resolving the entry's source as playback starts do. While another device plays,
// each operation sends its play-on action instead.
#include "OstrelPlayback/Player.h"

#include <algorithm>
#include <cmath>

namespace ostrel {

std::optional<int64_t> Player::targetIndex() const
{
    if (m_pendingEntry)
        if (auto index = indexOfEntry(*m_pendingEntry))
            return index;
    return m_currentIndex;
}

bool Player::hasNext() const
{
    const auto target = targetIndex();
    if (target && *target + 1 < int64_t(m_queue.size()))
        return true;
    if (!target)
        return false;
    return m_repeatMode == RepeatMode::all || (autoplayActive() && !m_autoplayUpcoming.empty());
}

bool Player::hasFinished() const
{
    if (isRemote() || !m_engineQueueEnded)
        return false;
    const auto target = targetIndex();
    return target && *target + 1 >= int64_t(m_queue.size());
}

void Player::pause()
{
    if (m_isDead)
        return;
    if (isRemote()) {
        sendToPlayer({PlayerCommand::Action::SetPlaying{false}});
        return;
    }
    m_services.engine->pause();
    updateNowPlayingInfo();
}

void Player::resume()
{
    if (m_isDead)
        return;
    if (isRemote()) {
        sendToPlayer({PlayerCommand::Action::SetPlaying{true}});
        return;
    }
    setNotice(std::nullopt);
    if (!m_engineQueueEnded) {
        m_services.engine->play();
        updateNowPlayingInfo();
        return;
    }
    if (m_pendingEntry)
        return;
    if (hasNext())
        next();
    else if (hasFinished())
        m_tasks.start(replayFinished());
}

void Player::togglePlayPause()
{
    if (m_isDead)
        return;
    if (isPlaying())
        pause();
    else
        resume();
}

void Player::seek(double seconds)
{
    // A position that is no number (from a peer, a view or the media controls) would reach the
    // shown position and the play reports.
    if (m_isDead || !m_currentIndex || !std::isfinite(seconds))
        return;
    const double target = std::max(0.0, seconds);
    const auto current = currentEntry();
    m_pendingSeek = PendingSeek{target, m_services.clock(), current ? std::optional(current->id) : std::nullopt};
    ++m_seekCount;
    Q_EMIT seekCountChanged();
    if (isRemote()) {
        sendToPlayer({PlayerCommand::Action::Seek{target}});
        return;
    }
    m_services.engine->seek(target);
    m_lastPosition = target;
    updateNowPlayingInfo();
    reportProgress(!isPlaying());
}

void Player::skipTo(const QUuid &entry)
{
    if (m_isDead)
        return;
    const auto index = indexOfEntry(entry);
    const auto suggestion = std::find_if(m_autoplayUpcoming.begin(), m_autoplayUpcoming.end(),
                                         [&](const QueueEntry &e) { return e.id == entry; });
    if (!index && suggestion == m_autoplayUpcoming.end())
        return;
    if (isRemote()) {
        sendToPlayer({PlayerCommand::Action::SkipTo{entry}});
        return;
    }
    if (index)
        jump(*index);
    else
        jump(promoteAutoplay(int64_t(suggestion - m_autoplayUpcoming.begin())));
}

void Player::next()
{
    if (m_isDead)
        return;
    const auto target = targetIndex();
    if (!target)
        return;
    if (isRemote()) {
        if (hasNext())
            sendToPlayer({PlayerCommand::Action::Next{}});
        return;
    }
    int64_t n = *target + 1;
    if (n >= int64_t(m_queue.size())) {
        if (m_repeatMode == RepeatMode::all)
            n = 0;
        else if (!autoplayActive() || m_autoplayUpcoming.empty())
            return;
        else
            n = promoteAutoplay(0);
    }
    jump(n);
}

void Player::previous()
{
    if (m_isDead)
        return;
    const auto target = targetIndex();
    if (!target)
        return;
    if (isRemote()) {
        sendToPlayer({PlayerCommand::Action::Previous{}});
        return;
    }
    const std::optional<AudioItemToken> windowToken =
        m_window.empty() ? std::nullopt : std::optional(m_window.front().token);
    const bool onCurrentSlot = !m_pendingEntry && windowToken == m_services.engine->currentToken();
    if (onCurrentSlot && (position() > 3.0 || *target == 0)) {
        seek(0);
        return;
    }
    if (*target > 0)
        jump(*target - 1);
}

void Player::jump(int64_t index)
{
    if (m_isDead || index < 0 || index >= int64_t(m_queue.size()))
        return;
    setNotice(std::nullopt);
    m_lastPosition = m_services.engine->audibleSeconds();
    const QUuid target = m_queue[size_t(index)].id;
    const auto found = std::find_if(m_window.begin() + (m_window.empty() ? 0 : 1), m_window.end(),
                                    [&](const Slot &slot) { return slot.entryID == target; });
    if (found != m_window.end()) {
        retireSlots(size_t(found - m_window.begin()));
        m_pendingEntry.reset();
        ++m_jumpID;
        setEngineQueueEnded(false);
        setCurrentIndex(index);
        const Slot &slot = m_window.front();
        setFormatBadge(FormatBadge::forPlayback(slot.delivered, slot.stored, slot.isTranscode));
        m_services.engine->jump(slot.token);
        m_services.engine->play();
        m_pendingSeek = PendingSeek{0, m_services.clock(), target};
        updateNowPlayingInfo();
        loadLyrics();
        refreshUpcoming();
        return;
    }
    m_pendingEntry = target;
    m_tasks.start(resolveJump(index));
}

QCoro::Task<void> Player::resolveJump(int64_t index)
{
    if (m_isDead || index >= int64_t(m_queue.size()))
        co_return;
    QPointer<Player> self(this);
    const int64_t revision = ++m_revision;
    const int64_t jumpID = m_jumpID;
    Playable answer = co_await findPlayable(m_queue, index, revision);
    if (!self)
        co_return;
    if (m_revision == revision)
        m_pendingEntry.reset();
    if (m_jumpID != jumpID) {
        if (answer.slot) {
            std::vector<Slot> unwanted{*answer.slot};
            co_await releaseSlots(std::move(unwanted));
        }
        co_return;
    }
    if (answer.kind != Playable::Kind::found) {
        noteNotFound(answer);
    } else if (const auto at = placeResolved(answer)) {
        startSlot(std::move(*answer.slot), *at, true, 0);
    } else {
        std::vector<Slot> unwanted{std::move(*answer.slot)};
        co_await releaseSlots(std::move(unwanted));
    }
}

// Plays the last entry again after the engine ran out. The queue may be edited (and shuffle switched)
// while the entry resolves, so the answer is applied to the queue as it is then: the skipped entries
// leave it, the shuffle state stays, and the found entry is looked up by id (gone: its source is closed).
QCoro::Task<void> Player::replayFinished()
{
    if (m_isDead || !hasFinished())
        co_return;
    const auto target = targetIndex();
    if (!target)
        co_return;
    QPointer<Player> self(this);
    setNotice(std::nullopt);
    const int64_t revision = ++m_revision;
    setIsLoading(true);
    Playable answer = co_await findPlayable(m_queue, *target, revision);
    if (!self)
        co_return;
    if (answer.kind != Playable::Kind::found) {
        noteNotFound(answer);
    } else if (const auto at = placeResolved(answer)) {
        setAutoplayUpcoming({});
        m_noMoreSimilar = false;
        recordContext(m_playContext);
        m_alreadyCountedEntry.reset();
        startSlot(std::move(*answer.slot), *at, true, 0);
    } else {
        std::vector<Slot> unwanted{std::move(*answer.slot)};
        co_await releaseSlots(std::move(unwanted));
    }
    if (self && m_revision == revision)
        setIsLoading(false);
}

} // namespace ostrel
