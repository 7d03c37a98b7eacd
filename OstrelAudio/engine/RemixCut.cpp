/*
 * Answers two questions in turn: from which output frame a change touches queued audio, and where
 * the queue may be cut for it. The frame from remixStart is meant to travel as the request's
 * fromFrame into cutForRemix. Neither keeps state.
 */
#include "OstrelAudio/engine/RemixCut.h"

#include <algorithm>

namespace ostrel {

RemixCut cutForRemix(const RemixCutInput &input)
{
    const RemixRequest &request = input.request;
    if (!request.fromFrame)
        return {std::nullopt, request.transitionChanged};
    const int64_t headRoom = input.playhead + input.headRoomFrames;
    const int64_t target = std::max(*request.fromFrame, headRoom);
    // With playhead 1000, head-room 500, queue end 5000 and fromFrame 1200, the target is 1500 and
    // so is the cut. A queue ending at 1400 would give 1400, and then nothing is flushed.
    int64_t cut = std::min(input.outFrame, target);
    bool dropFade = false;
    if (request.transitionChanged) {
        const std::optional<int64_t> fadeBegan =
            input.timeline ? input.timeline->fadeStart(cut) : std::optional<int64_t>();
        if (target >= input.outFrame || !fadeBegan) {
            dropFade = true;
        } else if (*fadeBegan >= input.playhead) {
            cut = *fadeBegan; // the whole crossfade is mixed again
            dropFade = true;
        }
        // A crossfade already audible stays as planned.
    }
    const bool flushes = cut < input.outFrame && input.timeline && !input.timeline->empty();
    return {flushes ? std::optional<int64_t>(cut) : std::nullopt, dropFade};
}

std::optional<int64_t> remixStart(const RemixStartInput &input)
{
    if (!input.timeline)
        return std::nullopt;
    std::optional<int64_t> from;
    for (const MixSpan &span : input.timeline->spans) {
        if (span.outEnd() <= input.playhead)
            continue;
        const bool affected =
            input.involves(span.start.primary) || (span.start.secondary && input.involves(*span.start.secondary));
        if (affected) {
            from = span.outStart;
            break;
        }
    }
    if (!from)
        return std::nullopt;
    if (input.outgoing) {
        std::optional<int64_t> outgoingEnd;
        for (const MixSpan &span : input.timeline->spans) {
            // There is no break, so the last span with this item as primary decides the end.
            if (span.start.primary == *input.outgoing)
                outgoingEnd = span.outEnd();
        }
        if (outgoingEnd)
            from = std::min(*from, *outgoingEnd - input.outgoingFadeFrames);
    }
    return std::max(*from, input.playhead);
}

} // namespace ostrel
