/*
 * Supplies the module's name as a string literal, valid for the whole run.
 */
#include "OstrelAudio/OstrelAudio.h"

namespace ostrel {
const char *AudioModuleName() { return "OstrelAudio"; }
}
