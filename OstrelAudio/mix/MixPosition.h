#pragma once
// MixPosition: where mixing stands: the item being played and its next frame, and during a crossfade
// the incoming item, its next frame and the crossfade's progress. A position without a secondary
// always has secondaryFrame, fadeDone and fadeTotal at 0 (a plain position).
#include "OstrelAudio/engine/AudioItem.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace ostrel {

struct MixPosition {
    int64_t primary = 0;              // item index; the number of items when everything has been played
    int64_t primaryFrame = 0;         // the primary item's frame that comes next
    std::optional<int64_t> secondary; // during a crossfade, the incoming item
    int64_t secondaryFrame = 0;       // the incoming item's frame that comes next
    int64_t fadeDone = 0;             // crossfade frames already mixed
    int64_t fadeTotal = 0;            // length of the crossfade (at least 1 during one)

    static MixPosition plain(int64_t index, int64_t frame)
    {
        MixPosition position;
        position.primary = index;
        position.primaryFrame = frame;
        return position;
    }

    // The position `frames` later: a crossfade whose fadeDone reaches fadeTotal becomes its incoming
    // item at secondaryFrame + frames.
    MixPosition advanced(int64_t frames) const;
    // The position at rate b of this one at rate a; a crossfade under way stays under way.
    MixPosition rescaled(int64_t fromRate, int64_t toRate) const;
    // Drops a crossfade whose incoming item has another token in newItems than in oldItems.
    MixPosition validated(const std::vector<AudioItem> &newItems, const std::vector<AudioItem> &oldItems) const;
    // Without the crossfade (the outgoing item goes on alone).
    MixPosition withoutFade() const { return plain(primary, primaryFrame); }

    friend bool operator==(const MixPosition &, const MixPosition &) = default;
};

// Whether index i names an item in both lists with equal tokens.
bool sameToken(int64_t index, const std::vector<AudioItem> &newItems, const std::vector<AudioItem> &oldItems);

} // namespace ostrel
