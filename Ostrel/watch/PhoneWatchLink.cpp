/*
 * Answers the generation query straight from the referenced account store.
 */
#include "Ostrel/watch/PhoneWatchLink.h"

#include "OstrelStore/account/AccountStore.h"

namespace ostrel {

int64_t PhoneWatchLink::accountGeneration() const
{
    return m_store.generation();
}

} // namespace ostrel
