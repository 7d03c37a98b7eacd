/*
 * Maps a length of silence to a step by two thresholds.
 */
#include "OstrelCore/link/RemoteSilenceStep.h"

#include "OstrelCore/link/RemoteTiming.h"

namespace ostrel {

RemoteSilenceStep remoteSilenceStepFor(double silenceSeconds)
{
    // The larger bound comes first, since 5 s also meets the 3 s bound.
    if (silenceSeconds >= RemoteTiming::notReachableAfter)
        return RemoteSilenceStep::notReachable;
    if (silenceSeconds >= RemoteTiming::askForStateAfter)
        return RemoteSilenceStep::askForState;
    return RemoteSilenceStep::none;
}

} // namespace ostrel
