/*
 * Steps the repeat mode and lists the queue positions that play next, as plain arithmetic on
 * indexes.
 */
#include "OstrelCore/playback/RepeatMode.h"

#include <algorithm>

namespace ostrel {

RepeatMode next(RepeatMode mode)
{
    switch (mode) {
    case RepeatMode::off:
        return RepeatMode::all;
    case RepeatMode::all:
        return RepeatMode::one;
    case RepeatMode::one:
        return RepeatMode::off;
    }
    return RepeatMode::off;
}

std::vector<int64_t> upcoming(int64_t position, int64_t length, RepeatMode mode, int64_t limit)
{
    // Past this check length is above 0, so the modulo below cannot divide by zero and no count is
    // negative.
    if (length <= 0 || limit <= 0 || position < 0 || position >= length)
        return {};
    std::vector<int64_t> positions;
    switch (mode) {
    case RepeatMode::off: {
        // position + 1 + limit may not overflow: compare against what is left instead.
        const int64_t count = std::min(limit, length - position - 1);
        // Position 7 of 10 with limit 5 gives count 2: positions 8 and 9. The last position gives
        // none.
        for (int64_t i = 1; i <= count; ++i)
            positions.push_back(position + i);
        break;
    }
    case RepeatMode::all: {
        const int64_t count = std::min(length, limit);
        positions.reserve(static_cast<std::size_t>(count));
        // Both terms are reduced first so that the sum stays small: position 8 of 10 with limit 4
        // gives 9, 0, 1, 2.
        for (int64_t i = 1; i <= count; ++i)
            positions.push_back((position % length + i % length) % length);
        break;
    }
    case RepeatMode::one:
        positions.push_back(position);
        break;
    }
    return positions;
}

} // namespace ostrel
