/*
 * Holds play reports in memory: hold parks one in m_held until drop discards it or release moves
 * it to m_pending, where enqueue puts one directly. send marks the pending reports at the server
 * and applies the run's outcome to m_pending.
 */
#include "tools/player/MemoryStores.h"

#include <algorithm>

namespace ostrel::tool {

MemoryOutbox::MemoryOutbox(std::shared_ptr<MusicServer> server, Observer observer)
    : m_server(std::move(server)), m_observer(std::move(observer))
{}

PlayReport MemoryOutbox::hold(ItemID item, Date playedAt)
{
    PlayReport report = PlayReport::make(std::move(item), playedAt);
    m_held.push_back(report);
    m_observer("hold", report.item);
    return report;
}

void MemoryOutbox::drop(QUuid id)
{
    const auto found = std::find_if(m_held.begin(), m_held.end(), [&](const PlayReport &r) { return r.id == id; });
    if (found == m_held.end())
        return;
    // Told before the erase, which invalidates found; an id that is not held produces no step.
    m_observer("drop", found->item);
    m_held.erase(found);
}

void MemoryOutbox::release(PlayReport report)
{
    std::erase_if(m_held, [&](const PlayReport &r) { return r.id == report.id; });
    m_observer("release", report.item);
    m_pending.insert(std::move(report));
}

void MemoryOutbox::enqueue(ItemID item, Date playedAt)
{
    PlayReport report = PlayReport::make(std::move(item), playedAt);
    m_observer("enqueue", report.item);
    m_pending.insert(std::move(report));
}

QCoro::Task<void> MemoryOutbox::send()
{
    // A second caller returns at once and leaves m_sendAgain set, so the running loop makes one
    // more pass however many calls came in during this one.
    if (m_sending) {
        m_sendAgain = true;
        co_return;
    }
    m_sending = true;
    do {
        m_sendAgain = false;
        m_observer("send", std::nullopt);
        // The callbacks own a share of the server for the whole run.
        auto server = m_server;
        const PlayOutbox::Run run = co_await PlayOutbox::run(
            m_pending.ordered(), [server](ItemID item) { return server->lastPlayedDate(std::move(item)); },
            [server](ItemID item, Date date) { return server->markPlayed(std::move(item), date); },
            [](PlayReport, PlayOutbox::Outcome) -> QCoro::Task<void> { co_return; });
        for (const auto &report : run.confirmed)
            m_observer("sent", report.item);
        m_pending.apply(run);
    } while (m_sendAgain);
    m_sending = false;
}

} // namespace ostrel::tool
