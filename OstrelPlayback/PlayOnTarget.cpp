/*
 * Completes at once with dropped, because nothing is ever sent.
 */
#include "OstrelPlayback/PlayOnTarget.h"

namespace ostrel {

QCoro::Task<RemoteSendOutcome> ThisDevice::sendAndWait(PlayerCommand::Action)
{
    co_return RemoteSendOutcome::dropped;
}

} // namespace ostrel
