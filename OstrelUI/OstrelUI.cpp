/*
 * Returns a string literal, so the pointer stays valid throughout the run.
 */
#include "OstrelUI/OstrelUI.h"

namespace ostrel {
const char *UIModuleName() { return "OstrelUI"; }
}
