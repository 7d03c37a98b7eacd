// Turning Avahi's resolved addresses into endpoints, and which endpoint a player is reached at.
#include "OstrelRemote/AvahiEndpoint.h"

#include <gtest/gtest.h>

#include <net/if.h>

namespace ostrel {
namespace {

AvahiAddress parsed(const char *text)
{
    AvahiAddress address{};
    EXPECT_NE(avahi_address_parse(text, AVAHI_PROTO_UNSPEC, &address), nullptr) << text;
    return address;
}

TEST(AvahiEndpointTest, addressesOfBothFamilies)
{
    const auto loopbackIndex = static_cast<AvahiIfIndex>(::if_nametoindex("lo"));
    ASSERT_GT(loopbackIndex, 0);
    struct Case {
        const char *address;
        const char *expected; // as QHostAddress::toString() gives it
    };
    const std::vector<Case> cases{
        {"192.168.1.20", "192.168.1.20"},
        {"fe80::1", "fe80::1%lo"},      // link-local: the interface it was found on
        {"2001:db8::5", "2001:db8::5"}, // global: no scope
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.address);
        const auto endpoint = endpointFromAvahi(parsed(test.address), loopbackIndex, 4711);
        ASSERT_TRUE(endpoint);
        EXPECT_EQ(endpoint->address.toString().toStdString(), test.expected);
        EXPECT_EQ(endpoint->port, 4711);
    }
}

TEST(AvahiEndpointTest, IPv4IsPreferred)
{
    const RemoteEndpoint v4{QHostAddress("10.0.0.2"), 1};
    const RemoteEndpoint v6{QHostAddress("fe80::2%lo"), 1};
    const RemoteEndpoint otherV4{QHostAddress("10.0.0.3"), 1};
    EXPECT_TRUE(isPreferredEndpoint(v4, v6));
    EXPECT_FALSE(isPreferredEndpoint(v6, v4));
    EXPECT_FALSE(isPreferredEndpoint(otherV4, v4)); // the first one found stays
}

} // namespace
} // namespace ostrel
