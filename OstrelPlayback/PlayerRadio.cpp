// Player: keeping music coming after the last entry. A radio appends its next batch to the queue once
// five or fewer entries follow the current one; autoplay keeps suggestions similar to the end of the
// queue in autoplayUpcoming (counting them too). One refill runs at a time; its answer is applied only
// while it is still the refill in flight (refillID) and nothing replaced the queue (revision).
#include "OstrelPlatform/system/Log.h"
#include "OstrelPlayback/Player.h"

#include <algorithm>

namespace ostrel {

namespace {

constexpr int64_t refillThreshold = 5; // a refill starts at this many entries left, or fewer
constexpr size_t autoplaySeedCount = 3;

} // namespace

void Player::refillIfNeeded()
{
    if (m_isDead || isRemote() || !m_currentIndex || m_refillID || m_noMoreSimilar)
        return;
    const int64_t left = std::max<int64_t>(0, int64_t(m_queue.size()) - *m_currentIndex - 1);
    ItemIDSet excluding;
    for (const auto &entry : m_queue)
        excluding.insert(entry.track.id());
    std::optional<RadioSource> source;
    std::vector<Track> seeds;
    if (m_radioSource) {
        if (left > refillThreshold)
            return;
        source = m_radioSource;
    } else {
        if (!autoplayActive() || left + int64_t(m_autoplayUpcoming.size()) > refillThreshold)
            return;
        for (const auto &entry : m_autoplayUpcoming)
            excluding.insert(entry.track.id());
        const size_t from = m_queue.size() > autoplaySeedCount ? m_queue.size() - autoplaySeedCount : 0;
        for (size_t i = from; i < m_queue.size(); ++i)
            seeds.push_back(m_queue[i].track);
    }
    const QUuid id = QUuid::createUuid();
    m_refillID = id;
    m_refill = std::make_unique<CancelSource>(m_tasks.token());
    m_tasks.start(refill(QPointer<Player>(this), m_radio, source, std::move(seeds), std::move(excluding),
                         m_services.clock(), id, m_revision, m_refill->token()));
}

QCoro::Task<void> Player::refill(QPointer<Player> self, RadioService radio, std::optional<RadioSource> source,
                                 std::vector<Track> seeds, ItemIDSet excluding, Date now, QUuid id, int64_t revision,
                                 CancelToken token)
{
    RefillAnswer answer;
    try {
        if (source)
            answer.tracks = co_await radio.batch(*source, std::move(excluding), token);
        else
            answer.tracks = co_await radio.autoplayBatch(std::move(seeds), std::move(excluding), now, token);
    } catch (const ServerError &error) {
        answer.failure = error;
    } catch (const CancellationError &) {
        co_return; // a new slot started: its refill decides again
    }
    if (self)
        self->applyRefill(std::move(answer), source.has_value(), id, revision);
}

bool Player::isRadio() const
{
    if (!isRemote())
        return m_radioSource.has_value();
    if (!m_playContext || !m_playContext->subject)
        return false;
    const HistorySubject::Kind kind = m_playContext->subject->kind();
    return kind == HistorySubject::Kind::radio || kind == HistorySubject::Kind::station ||
           kind == HistorySubject::Kind::mix;
}

void Player::applyRefill(RefillAnswer answer, bool isRadio, const QUuid &id, int64_t revision)
{
    if (m_refillID != id)
        return;
    m_refillID.reset();
    m_refill.reset();
    if (m_isDead || m_revision != revision)
        return;
    if (answer.failure) {
        if (*answer.failure == ServerError::Kind::unauthorized)
            signOutWhileAlive()(*answer.failure);
        else
            log::debug("player", std::string("refill failed: ") + answer.failure->what());
        return;
    }
    ItemIDSet present;
    for (const auto *list : {&m_queue, &m_autoplayUpcoming})
        for (const auto &entry : *list)
            present.insert(entry.track.id());
    std::vector<QueueEntry> added;
    for (auto &track : answer.tracks)
        if (present.insert(track.id()).second)
            added.push_back(QueueEntry{QUuid::createUuid(), std::move(track), !isRadio});
    if (added.empty()) {
        m_noMoreSimilar = true;
        return;
    }
    auto &target = isRadio ? m_queue : m_autoplayUpcoming;
    auto list = target;
    list.insert(list.end(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
    if (isRadio)
        setQueue(std::move(list));
    else
        setAutoplayUpcoming(std::move(list));
    refreshUpcoming();
    refillIfNeeded();
}

} // namespace ostrel
