#pragma once
// MixSpan and Timeline: the bookkeeping of mixed audio. Each chunk the mixer hands to the output is
// recorded as a span (its output frame, length and the MixPosition at its first frame), so an output
// frame can be mapped back to the item and item frame heard there.
//
// The spans are in output order and their output ranges do not overlap. Engine thread only.
#include "OstrelAudio/mix/MixPosition.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace ostrel {

struct MixSpan {
    int64_t outStart = 0; // output frame of the chunk's first frame
    int64_t frames = 0;
    MixPosition start; // where mixing stood at the chunk's first frame

    int64_t outEnd() const { return outStart + frames; }
    friend bool operator==(const MixSpan &, const MixSpan &) = default;
};

struct Timeline {
    std::vector<MixSpan> spans;

    void append(const MixSpan &span) { spans.push_back(span); }
    bool empty() const { return spans.empty(); }

    // The span with outStart <= f < outEnd; none when no span contains f.
    std::optional<MixSpan> span(int64_t f) const;
    // The mix position at output frame f: inside a span, its start advanced to f; at or past the end
    // of the last span, where mixing stopped; otherwise (no spans, before the first, in a gap) none.
    std::optional<MixPosition> position(int64_t f) const;
    // The output frame where the crossfade under f began; none when f lies in no crossfade span.
    std::optional<int64_t> fadeStart(int64_t f) const;
    // Removes every span from output frame f on (a span across f is shortened to end there).
    void trim(int64_t f);
    // Removes every span ending at or before f.
    void dropSpans(int64_t f);

private:
    // Index of the span containing f, or -1.
    int64_t indexContaining(int64_t f) const;
};

} // namespace ostrel
