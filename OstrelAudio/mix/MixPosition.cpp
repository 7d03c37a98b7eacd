/*
 * Carries a mixing position forward, to another sample rate, or onto a changed item list. Each
 * method returns a new position and leaves the original alone. A crossfade that ends or is dropped
 * goes through plain, which puts the fade fields back to 0.
 */
#include "OstrelAudio/mix/MixPosition.h"

#include "OstrelAudio/mix/SessionFormat.h"

#include <algorithm>

namespace ostrel {

MixPosition MixPosition::advanced(int64_t frames) const
{
    MixPosition next = *this;
    next.primaryFrame += frames;
    if (!secondary)
        return next;
    if (fadeDone + frames < fadeTotal) {
        next.fadeDone += frames;
        next.secondaryFrame += frames;
        return next;
    }
    return plain(*secondary, secondaryFrame + frames);
}

MixPosition MixPosition::rescaled(int64_t fromRate, int64_t toRate) const
{
    if (fromRate == toRate || fromRate <= 0)
        return *this;
    auto convert = [&](int64_t frames) { return SessionFormat::convert(frames, fromRate, toRate); };
    MixPosition result = *this;
    result.primaryFrame = convert(primaryFrame);
    result.secondaryFrame = convert(secondaryFrame);
    if (secondary) {
        const int64_t total = convert(fadeTotal);
        const int64_t done = convert(fadeDone);
        result.fadeTotal = std::max<int64_t>(1, total);
        // A begun fade keeps fadeDone at 1 or more, because 0 means not begun. It is also capped:
        // 999 of 1000 at 48000 converts to 500 of 500 at 24000 and becomes 499.
        if (fadeDone <= 0)
            result.fadeDone = 0;
        else
            result.fadeDone = std::max<int64_t>(1, std::min(done, total >= 2 ? total - 1 : 0));
    }
    return result;
}

MixPosition MixPosition::validated(const std::vector<AudioItem> &newItems, const std::vector<AudioItem> &oldItems) const
{
    if (secondary && !sameToken(*secondary, newItems, oldItems))
        return withoutFade();
    return *this;
}

bool sameToken(int64_t index, const std::vector<AudioItem> &newItems, const std::vector<AudioItem> &oldItems)
{
    if (index < 0 || index >= int64_t(newItems.size()) || index >= int64_t(oldItems.size()))
        return false;
    return newItems[size_t(index)].token == oldItems[size_t(index)].token;
}

} // namespace ostrel
