/*
 * Hides the observer's type; the shared pointer still destroys it as an OutputRouteObserver.
 */
#include "OstrelPlayback/mpris/RouteWatch.h"

#include "OstrelAudio/device/OutputRouteObserver.h"

namespace ostrel {

std::shared_ptr<void> watchOutputRoute(AudioOutputRoute::Handler onChange)
{
    return std::shared_ptr<OutputRouteObserver>(AudioOutputRoute::observe(std::move(onChange)));
}

} // namespace ostrel
