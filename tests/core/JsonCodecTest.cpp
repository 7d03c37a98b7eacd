#include "OstrelCore/Artwork.h"
#include "OstrelCore/AudioFormat.h"
#include <gtest/gtest.h>
#include <unordered_set>
using namespace ostrel;
TEST(JsonCodec, smoke) {
    Artwork a{ItemID::jellyfin("x"), "t"};
    EXPECT_EQ(decodeJson<Artwork>(encodeJson(a)), a);
    std::unordered_set<Artwork> s{a};
    EXPECT_EQ(s.size(), 1u);
}
