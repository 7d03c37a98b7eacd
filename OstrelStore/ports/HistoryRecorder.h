#pragma once
// HistoryRecorder: what the player asks of the listening-history store: merge one entry (one per
// subject, the newer date wins) and store the result when it changed. Main thread only; never fails
// (a failed save keeps the change in memory).
#include "OstrelCore/home/HistoryEntry.h"

namespace ostrel {

class HistoryRecorder {
public:
    virtual ~HistoryRecorder() = default;
    virtual void record(HistoryEntry entry) = 0;
};

} // namespace ostrel
