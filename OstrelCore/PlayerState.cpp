#include "OstrelCore/PlayerState.h"

#include <algorithm>

namespace ostrel {

namespace {

// Index of the first entry with this token.
std::optional<std::size_t> indexOf(const std::vector<RemoteEntry> &entries, const QUuid &token)
{
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&](const RemoteEntry &entry) { return entry.token == token; });
    if (found == entries.end())
        return std::nullopt;
    return static_cast<std::size_t>(found - entries.begin());
}

} // namespace

std::optional<RemoteEntry> PlayerState::currentEntry() const
{
    if (!currentToken || !queue)
        return std::nullopt;
    if (const auto index = indexOf(*queue, *currentToken))
        return (*queue)[*index];
    return std::nullopt;
}

PlayerState PlayerState::keepingQueue(PlayerState newState, const std::optional<PlayerState> &previous)
{
    const bool keepsPrevious = !newState.queue && previous && previous->queueRevision == newState.queueRevision
        && previous->queue;
    if (keepsPrevious)
        newState.queue = previous->queue;
    return newState;
}

double PlayerState::position(Date at) const
{
    double extra = 0;
    if (isPlaying)
        extra = std::max(0.0, at - elapsedAt);
    double p = elapsed + extra;
    // NaN cannot arrive through JSON, but a locally built state may carry one: treat it as the start.
    if (!(p >= 0))
        p = 0;
    if (currentToken && queue) {
        if (const auto index = indexOf(*queue, *currentToken)) {
            const auto &duration = (*queue)[*index].track.duration;
            if (duration && *duration > 0)
                p = std::min(p, *duration);
        }
    }
    return p;
}

std::optional<QueueHandoff> PlayerState::handoff(Date at) const
{
    if (!queue || !currentToken)
        return std::nullopt;
    const auto index = indexOf(*queue, *currentToken);
    if (!index)
        return std::nullopt;
    return QueueHandoff{
        .entries = *queue,
        .currentIndex = static_cast<int64_t>(*index),
        .position = position(at),
        .isPlaying = isPlaying,
        .context = context,
        .shuffle = shuffle,
        .putBackOrder = putBackOrder,
        .repeatMode = repeatMode,
        .currentCounted = true,
    };
}

} // namespace ostrel
