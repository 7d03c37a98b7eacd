/*
 * Gives the module's name as a literal that callers never free.
 */
#include "OstrelServer/OstrelServer.h"

namespace ostrel {
const char *ServerModuleName() { return "OstrelServer"; }
}
