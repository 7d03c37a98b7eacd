/*
 * Maps output frames back to the item positions mixed there. The lookups need spans in rising
 * order of outStart and without overlap, since they binary search and then test a single
 * candidate. trim cuts from the end, dropSpans from the front.
 */
#include "OstrelAudio/mix/Timeline.h"

#include <algorithm>

namespace ostrel {

int64_t Timeline::indexContaining(int64_t f) const
{
    // The first span starting after f; the one before it is the candidate.
    auto after = std::upper_bound(spans.begin(), spans.end(), f,
                                  [](int64_t frame, const MixSpan &span) { return frame < span.outStart; });
    if (after == spans.begin())
        return -1;
    const auto candidate = std::prev(after);
    if (f < candidate->outEnd())
        return candidate - spans.begin();
    return -1;
}

std::optional<MixSpan> Timeline::span(int64_t f) const
{
    const int64_t index = indexContaining(f);
    if (index < 0)
        return std::nullopt;
    return spans[size_t(index)];
}

std::optional<MixPosition> Timeline::position(int64_t f) const
{
    const int64_t index = indexContaining(f);
    if (index >= 0) {
        const MixSpan &found = spans[size_t(index)];
        return found.start.advanced(f - found.outStart);
    }
    // Past the last span the position stays at that span's end, however far beyond it f lies.
    if (!spans.empty() && f >= spans.back().outEnd())
        return spans.back().start.advanced(spans.back().frames);
    return std::nullopt;
}

std::optional<int64_t> Timeline::fadeStart(int64_t f) const
{
    int64_t index = indexContaining(f);
    if (index < 0)
        return std::nullopt;
    const MixSpan &first = spans[size_t(index)];
    if (!first.start.secondary)
        return std::nullopt;
    while (index > 0) {
        const MixSpan &current = spans[size_t(index)];
        const MixSpan &before = spans[size_t(index - 1)];
        // A span with fadeDone 0 began the fade. If earlier spans of it were dropped, the result
        // is the start of the oldest one kept.
        const bool continuesFade = current.start.fadeDone > 0 && before.start.secondary == first.start.secondary;
        if (!continuesFade)
            break;
        --index;
    }
    return spans[size_t(index)].outStart;
}

void Timeline::trim(int64_t f)
{
    std::erase_if(spans, [f](const MixSpan &span) { return span.outStart >= f; });
    // With f 150, a span of 100 frames from output frame 100 is cut to 50.
    if (!spans.empty() && spans.back().outEnd() > f)
        spans.back().frames = f - spans.back().outStart;
}

void Timeline::dropSpans(int64_t f)
{
    // A span that contains f is kept whole.
    auto firstKept = std::find_if(spans.begin(), spans.end(), [f](const MixSpan &span) { return span.outEnd() > f; });
    spans.erase(spans.begin(), firstKept);
}

} // namespace ostrel
