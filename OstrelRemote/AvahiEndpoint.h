#pragma once
// How a resolved DNS-SD service becomes a RemoteEndpoint, and which one a player is reached at.
#include "OstrelRemote/RemoteEndpoint.h"

#include <avahi-common/address.h>

#include <cstdint>
#include <optional>

namespace ostrel {

// The address and port Avahi resolved; an IPv6 link-local address gets the interface it was found on
// as its scope (without it, it cannot be connected to). None for an address of another family.
std::optional<RemoteEndpoint> endpointFromAvahi(const AvahiAddress &address, AvahiIfIndex interface, uint16_t port);

// Whether `candidate` should replace `current` as a player's endpoint: IPv4 is preferred, as it needs
// no scope and every controller has it; otherwise the first one found stays.
bool isPreferredEndpoint(const RemoteEndpoint &candidate, const RemoteEndpoint &current);

} // namespace ostrel
