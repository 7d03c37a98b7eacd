/*
 * Gives the store module's name as a fixed string literal.
 */
#include "OstrelStore/OstrelStore.h"

namespace ostrel {
const char *StoreModuleName() { return "OstrelStore"; }
}
