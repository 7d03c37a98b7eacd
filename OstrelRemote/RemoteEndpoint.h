#pragma once
// Where a play-on player listens: an address (an IPv6 link-local one carries its interface as scope)
// and a TCP port.
#include <QHostAddress>

#include <cstdint>

namespace ostrel {

struct RemoteEndpoint {
    QHostAddress address;
    uint16_t port = 0;

    bool operator==(const RemoteEndpoint &) const = default;
};

} // namespace ostrel
