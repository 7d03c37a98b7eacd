// Server address normalisation, the status rule, version parsing and the transfer time limit.
#include "OstrelCore/values/ServerAddress.h"
#include "OstrelCore/values/ServerError.h"
#include "OstrelCore/values/ServerVersion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <unordered_set>

using namespace ostrel;

namespace {

struct AddressCase {
    const char *typed;
    const char *expected; // nullptr: no URL
};

class NormalizeTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(NormalizeTest, givesTheServerUrl)
{
    const AddressCase &c = GetParam();
    const std::optional<QUrl> url = ServerAddress::normalize(QString::fromUtf8(c.typed));
    if (c.expected == nullptr) {
        EXPECT_FALSE(url.has_value()) << c.typed << " gave " << url->toString().toStdString();
    } else {
        ASSERT_TRUE(url.has_value()) << c.typed;
        EXPECT_EQ(url->toString().toStdString(), c.expected) << c.typed;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, NormalizeTest,
    ::testing::Values(
        // one-word hosts are local; blanks and line breaks around the text go
        AddressCase{"  jellyfin:8096\n", "http://jellyfin:8096"}, AddressCase{"localhost", "http://localhost"},
        AddressCase{"LOCALHOST:8096", "http://localhost:8096"}, AddressCase{"[::1]:8096", "http://[::1]:8096"},
        AddressCase{"[fe80::1]:8096", "https://[fe80::1]:8096"}, AddressCase{"user@nas:8096/jf/", "http://nas:8096/jf"},
        // private IPv4 ranges, with and without port
        AddressCase{"10.0.0.5", "http://10.0.0.5"}, AddressCase{"192.168.1.20:8096", "http://192.168.1.20:8096"},
        AddressCase{"172.16.0.1", "http://172.16.0.1"},
        AddressCase{"172.31.255.255:8920", "http://172.31.255.255:8920"},
        AddressCase{"172.32.0.1", "https://172.32.0.1"}, AddressCase{"172.15.0.1", "https://172.15.0.1"},
        AddressCase{"8.8.8.8", "https://8.8.8.8"}, AddressCase{"127.0.0.2", "https://127.0.0.2"},
        // dotted names; trailing slashes go
        AddressCase{"music.example.com", "https://music.example.com"},
        AddressCase{"music.example.com/", "https://music.example.com"},
        AddressCase{"music.example.com/jellyfin///", "https://music.example.com/jellyfin"},
        AddressCase{"nas.LOCAL:8096", "http://nas.local:8096"},
        // a scheme typed by the user is kept, even http for a remote host
        AddressCase{"http://music.example.com", "http://music.example.com"},
        AddressCase{"HTTPS://music.example.com/", "https://music.example.com"},
        AddressCase{"ftp://music.example.com", nullptr}, AddressCase{"http://", nullptr},
        AddressCase{"https://user:secret@music.example.com:8920/jf/?a=1#top", "https://music.example.com:8920/jf"},
        // not IPv4 addresses: judged as names
        AddressCase{"10.0.0.256", "https://10.0.0.256"},
        // an empty label is no host name QUrl (or the network stack) accepts
        AddressCase{"10..0.1", nullptr},
        // the port is kept as typed
        AddressCase{"music.example.com:443", "https://music.example.com:443"},
        // nothing usable
        AddressCase{"", nullptr}, AddressCase{"  \t\n", nullptr}, AddressCase{"my server", nullptr},
        AddressCase{":8096", nullptr}));

// The network stack reads these hosts as other addresses than they seem: plain http only when the
// address really used is local too.
INSTANTIATE_TEST_SUITE_P(AddressesReadByTheNetworkStack, NormalizeTest,
                         ::testing::Values(
                             // "010" is octal: 8.0.0.1, a public address
                             AddressCase{"010.0.0.1", "https://8.0.0.1"},
                             AddressCase{"010.0.0.1:8096", "https://8.0.0.1:8096"},
                             // a lone number is a whole IPv4 address (134744072 is 8.8.8.8), not a one-word name
                             AddressCase{"134744072", "https://8.8.8.8"},
                             // three numbers are not four, whatever they stand for
                             AddressCase{"10.0.1", "https://10.0.0.1"},
                             // hex: really 10.0.0.1, but not written as plain decimal numbers
                             AddressCase{"0x0a.0.0.1", "https://10.0.0.1"}));

TEST(ServerAddressTest, isLocalHostFollowsTheHostRules)
{
    struct Case {
        const char *host;
        bool local;
    };
    const Case cases[] = {
        {"nas", true},          {"localhost", true},   {"127.0.0.1", true},    {"::1", true},
        {"box.local", true},    {"10.1.2.3", true},    {"192.168.0.1", true},  {"172.16.5.5", true},
        {"172.31.0.0", true},   {"172.32.0.0", false}, {"192.169.0.1", false}, {"10.1.2", false},
        {"10.1.2.3.4", false},  {"10.1..3", false},    {"10.1.2.256", false},  {"fe80::1", false},
        {"010.0.0.1", false},   {"10.00.0.1", false},  {"10.0.0.01", false},   {"10.0.0.0", true},
        {"example.com", false}, {"-10.0.0.1", false},  {"10.+1.0.1", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ServerAddress::isLocalHost(QString::fromUtf8(c.host)), c.local) << c.host;
}

TEST(ServerErrorTest, statusRule)
{
    using K = ServerError::Kind;
    struct Case {
        int64_t status;
        std::optional<K> kind;
    };
    const Case cases[] = {
        {200, std::nullopt}, {204, std::nullopt}, {299, std::nullopt},    {100, K::other},       {300, K::other},
        {304, K::other},     {400, K::other},     {401, K::unauthorized}, {402, K::other},       {403, K::unauthorized},
        {404, K::notFound},  {499, K::other},     {500, K::unreachable},  {503, K::unreachable}, {999, K::unreachable},
        {0, K::other},       {-1, K::other},
    };
    for (const Case &c : cases) {
        const std::optional<ServerError> error = ServerError::fromStatus(c.status);
        ASSERT_EQ(error.has_value(), c.kind.has_value()) << c.status;
        if (error) {
            EXPECT_EQ(error->kind(), *c.kind) << c.status;
        }
    }
}

TEST(ServerErrorTest, isThrownAndCaughtWithItsCase)
{
    try {
        throw ServerError::notFound();
    } catch (const std::exception &error) {
        EXPECT_STREQ(error.what(), "ServerError.notFound");
        const auto *serverError = dynamic_cast<const ServerError *>(&error);
        ASSERT_NE(serverError, nullptr);
        EXPECT_EQ(*serverError, ServerError::Kind::notFound);
        EXPECT_EQ(serverError->name(), "notFound");
    }
    std::unordered_set<ServerError> set{ServerError::other(), ServerError::other(), ServerError::tooOld()};
    EXPECT_EQ(set.size(), 2u);
}

TEST(ServerVersionTest, parsesVersionTexts)
{
    struct Case {
        const char *text;
        std::optional<ServerVersion> version;
    };
    const Case cases[] = {
        {"10.9.0", ServerVersion{10, 9, 0}},
        {"10.9", ServerVersion{10, 9, 0}},
        {"10.9.11", ServerVersion{10, 9, 11}},
        {"10.11.0-rc1", ServerVersion{10, 11, 0}},
        {"10.10.3 beta", ServerVersion{10, 10, 3}},
        {"010.09.1", ServerVersion{10, 9, 1}},
        {"10", std::nullopt},
        {"10.9.1.0", std::nullopt},
        {"10.9.", std::nullopt},
        {"10..9", std::nullopt},
        {".10.9", std::nullopt},
        {"v10.9.0", std::nullopt},
        {"", std::nullopt},
        {"99999999999999999999.1", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ServerVersion::parse(std::string_view(c.text)), c.version) << c.text;
}

TEST(ServerVersionTest, supportAndOrder)
{
    EXPECT_TRUE(ServerVersion::parse(std::string_view("10.9.0"))->isSupported());
    EXPECT_TRUE(ServerVersion::parse(std::string_view("10.9"))->isSupported());
    EXPECT_TRUE((ServerVersion{10, 10, 0}).isSupported());
    EXPECT_TRUE((ServerVersion{11, 0, 0}).isSupported());
    EXPECT_FALSE((ServerVersion{10, 8, 13}).isSupported());
    EXPECT_FALSE((ServerVersion{9, 99, 99}).isSupported());
    EXPECT_LT((ServerVersion{10, 9, 2}), (ServerVersion{10, 10, 0}));
    EXPECT_EQ((ServerVersion{10, 9, 0}).description(), "10.9.0");
    EXPECT_EQ(ServerVersion::parse(QStringLiteral("10.9"))->description(), "10.9.0");
}

TEST(TransferTimeoutTest, growsWithTheTrackAndNeverFallsBelowThirtySeconds)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::optional<double> duration;
        double seconds;
    };
    const Case cases[] = {
        {std::nullopt, 30}, {0.0, 30}, {-50.0, 30}, {500.0, 30}, {600.0, 34},
        {1000.0, 50},       {nan, 30}, {inf, 30},   {-inf, 30},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(transferTimeout(c.duration), c.seconds) << (c.duration ? *c.duration : -1);
    EXPECT_EQ(transferTimeoutMs(1000.0), 50000);
    EXPECT_EQ(transferTimeoutMs(nan), 30000);
    EXPECT_EQ(transferTimeoutMs(1e300), std::numeric_limits<int>::max());
}

} // namespace
