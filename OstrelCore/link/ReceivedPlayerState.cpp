/*
 * Filters pushed player states by independent tests without side effects.
 */
#include "OstrelCore/link/ReceivedPlayerState.h"

#include "OstrelCore/link/RemoteTiming.h"

namespace ostrel {

bool ReceivedPlayerState::isAcceptable(const std::optional<QUuid> &targetID, int64_t currentGeneration,
                                       const std::optional<std::string> &ownAccountTag,
                                       const std::optional<PlayerState> &lastApplied) const
{
    // An absent target refuses the state, so nothing is applied while no player is targeted.
    if (!targetID || *targetID != deviceID)
        return false;
    if (generation != currentGeneration)
        return false;
    if (!ownAccountTag || *ownAccountTag != accountTag)
        return false;
    if (state.version != remoteProtocolVersion)
        return false;
    // Without a last applied state nothing counts as older, so the first one passes.
    const bool olderThanApplied = lastApplied && state.sentAt < lastApplied->sentAt;
    return !olderThanApplied;
}

} // namespace ostrel
