/*
 * Answers from one snapshot which entry is current, how far it has played and what a hand-off
 * would contain. currentIndex is the lookup shared by currentEntry, position and handoff, so they
 * agree on the first entry if a token occurs twice. keepingQueue has to come first for a snapshot
 * that arrived without its queue, as the lookup finds nothing until the queue is filled in.
 */
#include "OstrelCore/link/PlayerState.h"

#include "OstrelCore/playback/ElapsedPosition.h"

#include <algorithm>

namespace ostrel {

namespace {

// The index of the first queue entry carrying currentToken; none without a queue or a current token,
// or when no entry carries it.
std::optional<std::size_t> currentIndex(const PlayerState &state)
{
    if (!state.queue || !state.currentToken)
        return std::nullopt;
    const std::vector<RemoteEntry> &entries = *state.queue;
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&](const RemoteEntry &entry) { return entry.token == *state.currentToken; });
    if (found == entries.end())
        return std::nullopt;
    return static_cast<std::size_t>(found - entries.begin());
}

} // namespace

std::optional<RemoteEntry> PlayerState::currentEntry() const
{
    if (const auto index = currentIndex(*this))
        return (*queue)[*index];
    return std::nullopt;
}

PlayerState PlayerState::keepingQueue(PlayerState newState, const std::optional<PlayerState> &previous)
{
    // An empty queue counts as present here, so it is not replaced by the previous one.
    const bool keepsPrevious =
        !newState.queue && previous && previous->queueRevision == newState.queueRevision && previous->queue;
    if (keepsPrevious)
        newState.queue = previous->queue;
    return newState;
}

double PlayerState::position(Date at) const
{
    const auto index = currentIndex(*this);
    // Without a current entry no duration is passed, so the position is then not capped.
    return ElapsedPosition{
        .elapsed = elapsed,
        .elapsedAt = elapsedAt,
        .isPlaying = isPlaying,
        .durationSeconds = index ? (*queue)[*index].track.duration() : std::nullopt,
    }
        .positionAt(at);
}

std::optional<QueueHandoff> PlayerState::handoff(Date at) const
{
    const auto index = currentIndex(*this);
    if (!index)
        return std::nullopt;
    // An index was found, so queue is known to be set and can be dereferenced.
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
