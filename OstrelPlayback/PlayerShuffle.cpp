// Player: shuffle and repeat. Shuffle reorders the upcoming entries once and remembers the whole
// queue's order (shuffleOrigin); switching it off sorts the upcoming entries back by that order, with
// entries added meanwhile last in their present order. Repeat reorders nothing: it changes what comes
// after an entry for the engine window, the stream-cache window and next.
#include "OstrelPlayback/Player.h"

#include <QRandomGenerator>

#include <QHash>
#include <algorithm>
#include <limits>

namespace ostrel {

void Player::setShuffle(bool on)
{
    if (m_isDead || on == m_shuffle)
        return;
    if (isRemote()) {
        sendToPlayer({PlayerCommand::Action::SetShuffle{on}});
        return;
    }
    storeShuffle(on);
    const bool nothingUpcoming = !m_currentIndex || *m_currentIndex + 1 >= int64_t(m_queue.size());
    if (on) {
        m_shuffleOrigin.emplace();
        for (const auto &entry : m_queue)
            m_shuffleOrigin->push_back(entry.id);
    }
    if (nothingUpcoming) {
        if (!on)
            m_shuffleOrigin.reset();
        return;
    }
    auto queue = m_queue;
    const auto first = queue.begin() + *m_currentIndex + 1;
    if (on) {
        auto *random = QRandomGenerator::system();
        for (auto i = queue.end() - first; i > 1; --i)
            std::swap(first[i - 1], first[ptrdiff_t(random->bounded(quint64(i)))]);
    } else {
        QHash<QUuid, size_t> origin;
        if (m_shuffleOrigin)
            for (size_t i = 0; i < m_shuffleOrigin->size(); ++i)
                origin.insert((*m_shuffleOrigin)[i], i);
        const auto rank = [&](const QueueEntry &entry) {
            const auto found = origin.find(entry.id);
            return found == origin.end() ? std::numeric_limits<size_t>::max() : found.value();
        };
        std::stable_sort(first, queue.end(),
                         [&](const QueueEntry &a, const QueueEntry &b) { return rank(a) < rank(b); });
        m_shuffleOrigin.reset();
    }
    setQueue(std::move(queue));
    m_noMoreSimilar = false;
    refreshUpcoming();
    refillIfNeeded();
    updateNowPlayingInfo();
}

void Player::setRepeat(RepeatMode mode)
{
    if (m_isDead || mode == m_repeatMode)
        return;
    if (isRemote()) {
        sendToPlayer({PlayerCommand::Action::SetRepeat{mode}});
        return;
    }
    const bool autoplayWasActive = autoplayActive();
    setRepeatMode(mode);
    if (autoplayWasActive && !autoplayActive())
        setAutoplayUpcoming({});
    m_noMoreSimilar = false;
    refreshUpcoming();
    refillIfNeeded();
    updateNowPlayingInfo();
}

void Player::cycleRepeat()
{
    switch (m_repeatMode) {
    case RepeatMode::off:
        setRepeat(RepeatMode::all);
        break;
    case RepeatMode::all:
        setRepeat(RepeatMode::one);
        break;
    case RepeatMode::one:
        setRepeat(RepeatMode::off);
        break;
    }
}

} // namespace ostrel
