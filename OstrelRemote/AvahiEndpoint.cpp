/*
 * Converts Avahi's resolved addresses to Qt endpoints and ranks two of them by address family.
 */
#include "OstrelRemote/AvahiEndpoint.h"

#include <QtEndian>

#include <net/if.h>

namespace ostrel {

std::optional<RemoteEndpoint> endpointFromAvahi(const AvahiAddress &address, AvahiIfIndex interface, uint16_t port)
{
    RemoteEndpoint endpoint;
    endpoint.port = port;
    if (address.proto == AVAHI_PROTO_INET) {
        // Avahi keeps the address in network byte order, while QHostAddress takes an integer in
        // host order.
        endpoint.address = QHostAddress(qFromBigEndian<quint32>(address.data.ipv4.address));
    } else if (address.proto == AVAHI_PROTO_INET6) {
        endpoint.address = QHostAddress(address.data.ipv6.address);
        char name[IF_NAMESIZE] = {};
        // A negative index is Avahi's unspecified interface. The address then stays without a
        // scope, as it does when the index has no name.
        if (endpoint.address.isLinkLocal() && interface >= 0 &&
            ::if_indextoname(static_cast<unsigned>(interface), name) != nullptr)
            endpoint.address.setScopeId(QString::fromLocal8Bit(name));
    } else {
        return std::nullopt;
    }
    return endpoint;
}

bool isPreferredEndpoint(const RemoteEndpoint &candidate, const RemoteEndpoint &current)
{
    const bool candidateIPv4 = candidate.address.protocol() == QAbstractSocket::IPv4Protocol;
    const bool currentIPv4 = current.address.protocol() == QAbstractSocket::IPv4Protocol;
    return candidateIPv4 && !currentIPv4;
}

} // namespace ostrel
