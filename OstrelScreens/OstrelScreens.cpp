/*
 * Supplies the module's name as a string literal, which callers must not free.
 */
#include "OstrelScreens/OstrelScreens.h"

namespace ostrel {
const char *ScreensModuleName() { return "OstrelScreens"; }
}
