/*
 * Returns the module's name as a string with static lifetime.
 */
#include "OstrelPlayback/OstrelPlayback.h"

namespace ostrel {
const char *PlaybackModuleName() { return "OstrelPlayback"; }
}
