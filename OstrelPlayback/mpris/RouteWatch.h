#pragma once
// watchOutputRoute: the Player's watch of the system's output route, from the audio engine's route
// observer (AudioOutputRoute.h). The handler is called on the calling thread with each route; the
// watch lasts while the returned object lives.
#include "OstrelAudio/device/AudioOutputRoute.h"

#include <memory>

namespace ostrel {

std::shared_ptr<void> watchOutputRoute(AudioOutputRoute::Handler onChange);

} // namespace ostrel
