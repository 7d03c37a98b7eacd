#pragma once
// RemixCut: where a remix re-plans already queued audio, decided from the queued timeline alone.
//
// A gain or transition change re-plans the mixed audio that involves the changed items. The engine
// core finds the first queued span that involves them (remixStart) and asks cutForRemix where to cut:
//   - never before the head-room after the playhead (audio about to be heard stays as it is);
//   - with a changed transition, a crossfade not yet audible is cut at its first frame and planned
//     again without it (dropFade); a crossfade already audible stays as planned;
//   - with nothing queued that involves the change, or a cut at or past the end of the queued audio,
//     nothing is flushed: the mixer takes the new items in place.
// Pure functions over their input; the core executes the answer.
#include "OstrelAudio/mix/Timeline.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace ostrel {

// A request to re-plan the mix after the items changed.
struct RemixRequest {
    // The output frame from which queued audio involves the change; none when no queued audio does.
    std::optional<int64_t> fromFrame;
    // The change is a transition (a crossfade may have to be planned again).
    bool transitionChanged = false;
};

struct RemixCutInput {
    RemixRequest request;
    int64_t playhead = 0;
    int64_t outFrame = 0;       // where the queued audio ends
    int64_t headRoomFrames = 0; // after the playhead, never re-planned (0 while the clock stands still)
    const Timeline *timeline = nullptr;
};

struct RemixCut {
    // Flush the queued audio from this frame and mix again from there; none: keep the queued audio
    // and hand the mixer the new items in place.
    std::optional<int64_t> flushFrom;
    // Plan the crossfade at the cut (or the next one the mixer meets) again.
    bool dropFade = false;

    friend bool operator==(const RemixCut &, const RemixCut &) = default;
};

RemixCut cutForRemix(const RemixCutInput &input);

// The output frame from which the queued audio (spans ending after the playhead) involves an item for
// which `involves(index)` holds, as primary or incoming item; none when no queued span does. With
// `outgoing` (a transition out of that item changed to a fade of `outgoingFadeFrames`), no later than
// the outgoing item's queued end less the new fade: a join already mixed that now fades changes the
// outgoing item's last frames too. Never before the playhead.
struct RemixStartInput {
    const Timeline *timeline = nullptr;
    int64_t playhead = 0;
    std::function<bool(int64_t index)> involves;
    std::optional<int64_t> outgoing;
    int64_t outgoingFadeFrames = 0;
};
std::optional<int64_t> remixStart(const RemixStartInput &input);

} // namespace ostrel
