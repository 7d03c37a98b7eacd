/*
 * Returns the module's name as a string literal callers never free.
 */
#include "OstrelJellyfin/OstrelJellyfin.h"

namespace ostrel {
const char *JellyfinModuleName() { return "OstrelJellyfin"; }
}
