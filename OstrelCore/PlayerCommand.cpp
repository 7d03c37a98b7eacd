/*
 * Checks at compile time that the action's case names and variant alternatives match in number,
 * and tells old commands from current ones.
 */
#include "OstrelCore/PlayerCommand.h"

#include "OstrelCore/RemoteTiming.h"

namespace ostrel {

static_assert(PlayerCommand::Action::caseNames.size()
              == std::variant_size_v<decltype(PlayerCommand::Action::value)>);

bool isCommandStale(Date sentAt, Date now)
{
    // A command exactly commandMaxAge old is not stale yet.
    return now - sentAt > RemoteTiming::commandMaxAge;
}

} // namespace ostrel
