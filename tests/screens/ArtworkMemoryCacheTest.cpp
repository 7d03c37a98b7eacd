// The memory cache of decoded pictures: what stays when the number or the cost of its entries passes
// its limits, and which entries go first.
#include "OstrelScreens/artwork/ArtworkMemoryCache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrel {
namespace {

// A square picture of side × side pixels: it costs side² × 4 bytes.
QImage square(int side)
{
    // ARGB32 takes 4 bytes a pixel with no padding between rows, so the cost is exact: side 10
    // costs 400 bytes, side 17 costs 1156.
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    return image;
}

struct Step {
    std::string key;
    int side = 0; // 0: a look-up of key, else an insert of a picture this size
};

// `name` becomes part of the GoogleTest name, so it may hold only letters, digits and underscores,
// and must differ between cases.
struct EvictionCase {
    std::string name;
    ArtworkMemoryCache::Limits limits;
    std::vector<Step> steps;
    std::vector<std::string> kept; // in key order
};

class MemoryBounds : public ::testing::TestWithParam<EvictionCase> {};

// Replays the steps, then looks up each key a case may use and adds up the cost of the pictures it
// finds. The cache's own count and total must agree with that, so an entry dropped without giving
// back its cost would show. A case that uses a new key must add it to the list below.
TEST_P(MemoryBounds, keepOnlyWhatFitsDroppingTheLeastRecentlyUsedFirst)
{
    const EvictionCase &c = GetParam();
    ArtworkMemoryCache cache(c.limits);
    for (const Step &step : c.steps) {
        if (step.side > 0)
            cache.insert(QString::fromStdString(step.key), square(step.side));
        else
            cache.find(QString::fromStdString(step.key));
    }
    std::vector<std::string> kept;
    int64_t cost = 0;
    // These look-ups count as uses too, but no insert follows, so they cannot change what is kept.
    // Their fixed order gives `kept` its key order.
    for (const char *key : {"a", "b", "c", "d", "e"}) {
        if (const auto image = cache.find(QString::fromLatin1(key))) {
            kept.push_back(key);
            cost += int64_t(image->width()) * image->height() * 4;
        }
    }
    EXPECT_EQ(kept, c.kept);
    EXPECT_EQ(cache.count(), c.kept.size());
    EXPECT_EQ(cache.totalCost(), cost);
    EXPECT_LE(cache.totalCost(), c.limits.totalCostBytes);
    EXPECT_LE(cache.count(), c.limits.maxEntries);
}

// 2^40 bytes, far above what these small pictures cost, so the entry limit alone decides.
constexpr int64_t noCostLimit = int64_t(1) << 40;

// In the case with side 17 the limit is 1600 bytes. Three small pictures cost 1200, and 1156 more
// makes 2356; dropping a leaves 1956, dropping b leaves 1556, which fits, so c and d stay. Side 21
// costs 1764, more than the whole limit. In the last case the limit is 1200: a and the first b
// cost 400 + 576 = 976, and replacing b gives 800. Were the old 576 still counted, the total would
// be 1376 and a would go.
INSTANTIATE_TEST_SUITE_P(ArtworkMemoryCache, MemoryBounds,
                         ::testing::Values(EvictionCase{"theFourthEntryPastThreeDropsTheOldest",
                                                        {noCostLimit, 3},
                                                        {{"a", 10}, {"b", 10}, {"c", 10}, {"d", 10}},
                                                        {"b", "c", "d"}},
                                           EvictionCase{"aLookUpKeepsAnEntryThatWouldOtherwiseGoFirst",
                                                        {noCostLimit, 3},
                                                        {{"a", 10}, {"b", 10}, {"c", 10}, {"a", 0}, {"d", 10}},
                                                        {"a", "c", "d"}},
                                           EvictionCase{"costPastTheLimitDropsTheOldestUntilItFits",
                                                        {2 * 10 * 10 * 4, 100},
                                                        {{"a", 10}, {"b", 10}, {"c", 10}},
                                                        {"b", "c"}},
                                           EvictionCase{"oneLargePictureCanPushOutSeveralSmallOnes",
                                                        {20 * 20 * 4, 100},
                                                        {{"a", 10}, {"b", 10}, {"c", 10}, {"d", 17}},
                                                        {"c", "d"}},
                                           EvictionCase{"aPictureLargerThanTheWholeLimitIsNotKeptAndDropsNothing",
                                                        {20 * 20 * 4, 100},
                                                        {{"a", 10}, {"b", 10}, {"c", 21}},
                                                        {"a", "b"}},
                                           EvictionCase{"replacingAnEntryCountsOnlyItsNewCost",
                                                        {3 * 10 * 10 * 4, 100},
                                                        {{"a", 10}, {"b", 12}, {"b", 10}},
                                                        {"a", "b"}}),
                         [](const ::testing::TestParamInfo<EvictionCase> &info) { return info.param.name; });

} // namespace
} // namespace ostrel
