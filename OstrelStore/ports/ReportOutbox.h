#pragma once
// ReportOutbox: what the player asks of the outbox of play reports. A downloaded or cached play is
// queued and sent later; a streamed play's report is held while its start report goes to the server,
// then dropped (the server confirmed the start) or released (it did not); so is the end of a streamed
// play while its stop report goes. The outbox store implements it; the player's tests use a fake.
//
// Contract: main thread only.
//   - hold(item, playedAt): stores a new held report (not sent while held, kept across a crash) and
//     returns it.
//   - drop(id): deletes the stored report with that id.
//   - release(report): makes a held report sendable; it is sent without a further send().
//   - enqueue(item, playedAt): stores a new pending report.
//   - holdStop(item, stop, at): stores a new held report of a play session's end, made while its stop
//     report goes to the server, and returns it; dropped and released as a held play is. Released (or
//     left held by a process that ended), it goes out as a stop report of its session.
//   - send(): one send pass over the pending reports (passes are coalesced); never fails.
#include "OstrelCore/playback/PlayReport.h"
#include "OstrelCore/values/Date.h"
#include "OstrelCore/values/ItemID.h"

#include <QCoro/QCoroTask>
#include <QUuid>

namespace ostrel {

class ReportOutbox {
public:
    virtual ~ReportOutbox() = default;

    virtual PlayReport hold(ItemID item, Date playedAt) = 0;
    virtual void drop(QUuid id) = 0;
    virtual void release(PlayReport report) = 0;
    virtual void enqueue(ItemID item, Date playedAt) = 0;
    virtual PlayReport holdStop(ItemID item, SessionStop stop, Date at) = 0;
    virtual QCoro::Task<void> send() = 0;
};

} // namespace ostrel
