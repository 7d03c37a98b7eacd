/*
 * Gives the module's name as a constant C string.
 */
#include "OstrelRemote/OstrelRemote.h"

namespace ostrel {
const char *RemoteModuleName() { return "OstrelRemote"; }
}
