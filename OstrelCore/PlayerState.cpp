/*
 * Answers questions about a snapshot of the player: which entry is current, where playback stands
 * at a given time, and what a handoff has to carry. The current entry is known by its token, so
 * each lookup searches the queue for it and finds nothing when the queue or the token is absent.
 * keepingQueue fills in a queue that a new state leaves out, so that these lookups still work on
 * it.
 */
#include "OstrelCore/PlayerState.h"

#include "OstrelCore/ElapsedPosition.h"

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
    // The old queue is reused only at an equal revision: going from 5 to 6 leaves it absent, as
    // the old entries may no longer apply. A queue that is present but empty is kept as it is.
    const bool keepsPrevious = !newState.queue && previous && previous->queueRevision == newState.queueRevision
        && previous->queue;
    if (keepsPrevious)
        newState.queue = previous->queue;
    return newState;
}

double PlayerState::position(Date at) const
{
    // Stays none when the current entry is not found; the position is then worked out without a
    // track length.
    std::optional<double> duration;
    if (currentToken && queue) {
        if (const auto index = indexOf(*queue, *currentToken))
            duration = (*queue)[*index].track.duration;
    }
    return ElapsedPosition{
        .elapsed = elapsed,
        .elapsedAt = elapsedAt,
        .isPlaying = isPlaying,
        .durationSeconds = duration,
    }.positionAt(at);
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
