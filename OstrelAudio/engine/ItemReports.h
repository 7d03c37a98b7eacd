#pragma once
// The bookkeeping from which the engine core derives what it reports about items, one small type per
// kind of report. Engine thread only; none of them sends anything itself: each answers with the
// outputs to send, in order, and the core sends them.
//
//   AudibleItem      the item reported as audible, and the item changes a tick reports (itemsHeard
//                    lists what the playhead crossed since the last tick)
//   FailureReports   failures met by the mixer, reported when the playhead reaches them, once per token
//   DeckReports      what the decks learned: each item's total length and its last diagnostic sent
#include "OstrelAudio/engine/AudioItem.h"
#include "OstrelAudio/engine/EngineCoreOutput.h"
#include "OstrelAudio/mix/Timeline.h"

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace ostrel {

class Mixer;

// The indexes of the items heard between output frames `fromFrame` and `toFrame` (both included), in
// the order heard, each once per stretch: the item of every span that overlaps that range (the
// incoming item of a crossfade counts from the crossfade's first frame, and the crossfade's first
// chunk lists the outgoing item before it, unless the range begins on that chunk with its incoming item
// `reported` as audible already). An item whose whole span lies between the two frames is listed too.
std::vector<int64_t> itemsHeard(const Timeline &timeline, int64_t fromFrame, int64_t toFrame,
                                std::optional<int64_t> reported = std::nullopt);

struct AudibleItem {
    std::optional<AudioItemToken> token; // the item reported as audible
    std::optional<int64_t> index;        // its index in the queue
    // Frame inside it under the playhead; kept by reset(): the position repeats it until an item is
    // heard again.
    int64_t itemFrame = 0;
    // The next change of audible item reports no ended for the item left (after a load or a jump).
    bool suppressEnded = false;

    void reset()
    {
        token.reset();
        index.reset();
    }

    // Moves through the items heard, in order: for each token that differs from the audible one,
    // ended of the audible one (unless suppressed) and started of the new one.
    std::vector<EngineCoreOutput> moveThrough(const std::vector<AudioItemToken> &heard);
};

class FailureReports {
public:
    // A failure met by the mixer at output frame atFrame; kept until the playhead reaches it, unless
    // that token's failure is already reported or waiting.
    void note(int64_t atFrame, const AudioItemToken &token, AudioFailure reason);
    // The failures the playhead has reached, in the order noted, each token at most once until forgotten.
    std::vector<EngineCoreOutput> due(int64_t playhead);
    // Drops the waiting failures at or after frame (that audio is mixed again).
    void dropFrom(int64_t frame);
    // Drops every waiting failure (a new mix plan).
    void dropPending() { m_pending.clear(); }
    // The token's failure may be reported again.
    void forget(const AudioItemToken &token) { m_reported.erase(token); }
    // Every failure may be reported again, and none waits.
    void reset();

private:
    struct Pending {
        int64_t atFrame = 0;
        AudioItemToken token;
        AudioFailure reason;
    };
    std::unordered_set<AudioItemToken> m_reported;
    std::vector<Pending> m_pending;
};

class DeckReports {
public:
    // One look at each deck of the mixer: keeps each item's total length once its decoder knows it and
    // answers with the diagnostics that changed since last sent.
    std::vector<EngineCoreOutput> read(const Mixer &mixer, const std::vector<AudioItem> &items);
    // The item's total frames, when known.
    std::optional<int64_t> total(const AudioItemToken &token) const;
    // The totals counted at another output rate.
    void rescale(int64_t oldRate, int64_t newRate);
    // Forgets everything (a new or an empty queue).
    void reset();

private:
    std::unordered_map<AudioItemToken, int64_t> m_totals;
    std::unordered_map<AudioItemToken, AudioItemDiagnostic> m_sent;
};

} // namespace ostrel
