#include "OstrelCore/playback/ElapsedPosition.h"

#include <algorithm>

namespace ostrel {

double ElapsedPosition::positionAt(Date when) const
{
    double advance = 0;
    if (isPlaying)
        advance = std::max(0.0, when - elapsedAt);
    double position = elapsed + advance;
    // NaN cannot arrive through JSON, but a locally built state may carry one: treat it as the start.
    if (!(position >= 0))
        position = 0;
    if (durationSeconds && *durationSeconds > 0)
        position = std::min(position, *durationSeconds);
    return position;
}

} // namespace ostrel
