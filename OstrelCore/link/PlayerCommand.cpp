/*
 * Tests a command's age against the limit.
 */
#include "OstrelCore/link/PlayerCommand.h"

#include "OstrelCore/link/RemoteTiming.h"

namespace ostrel {

// A variant case added without its name fails to compile here.
static_assert(PlayerCommand::Action::caseNames.size() == std::variant_size_v<decltype(PlayerCommand::Action::value)>);

bool isCommandStale(Date sentAt, Date now)
{
    return now - sentAt > RemoteTiming::commandMaxAge;
}

} // namespace ostrel
