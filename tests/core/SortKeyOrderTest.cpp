// SortKeyOrder against a plain stable sort of the same keys: memcmp order (bytes as unsigned, a
// prefix first), equal keys in the order they were added, keys of two parts as pairs of parts.
#include "OstrelCore/library/SortKeyOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace ostrel;

namespace {

// Keys from a small alphabet (ties, shared prefixes, bytes above 0x7f), of 0 to 19 bytes: many
// share their first eight bytes, so the comparison past the prefix is exercised too.
std::vector<std::string> randomKeys(std::mt19937 &random, std::size_t count)
{
    const std::string alphabet = "\x01\x02"
                                 "ab\x7f\x80\xff";
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < count; ++i) {
        std::string key(random() % 20, ' ');
        for (char &c : key)
            c = alphabet[random() % alphabet.size()];
        if (i % 3 == 0)
            key = "\x05\x05\x05\x05\x05\x05\x05\x05" + key;
        keys.push_back(key);
    }
    return keys;
}

template <typename Key>
std::vector<std::size_t> referenceOrder(const std::vector<Key> &keys)
{
    std::vector<std::size_t> order(keys.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    return order;
}

QByteArrayView view(const std::string &text)
{
    return QByteArrayView(text.data(), qsizetype(text.size()));
}

} // namespace

TEST(SortKeyOrderTest, ordersAsAStableSortOfTheKeys)
{
    std::mt19937 random(7);
    const std::vector<std::string> keys = randomKeys(random, 3000);
    SortKeyOrder order;
    order.reserve(keys.size());
    for (const std::string &key : keys)
        order.add({view(key)});
    EXPECT_EQ(order.size(), keys.size());
    EXPECT_EQ(order.order(), referenceOrder(keys));

    SortKeyOrder few;
    for (const char *key : {"b", "", "ab", "a", "", "abcdefghij", "abcdefgh", "abcdefghi", "b"})
        few.add({QByteArrayView(key)});
    EXPECT_EQ(few.order(), (std::vector<std::size_t>{1, 4, 3, 2, 6, 7, 5, 0, 8}));
    EXPECT_TRUE(SortKeyOrder().order().empty());
}

TEST(SortKeyOrderTest, keysOfTwoPartsOrderAsPairs)
{
    std::mt19937 random(11);
    const std::vector<std::string> firsts = randomKeys(random, 2000);
    const std::vector<std::string> seconds = randomKeys(random, 2000);
    std::vector<std::pair<std::string, std::string>> pairs;
    SortKeyOrder order;
    for (std::size_t i = 0; i < firsts.size(); ++i) {
        // Every fifth first part is a prefix of the one before: the joining 0 byte decides.
        const std::string first = i % 5 == 4 ? firsts[i - 1].substr(0, firsts[i - 1].size() / 2) : firsts[i];
        pairs.emplace_back(first, seconds[i]);
        order.add({view(first), view(seconds[i])});
    }
    EXPECT_EQ(order.order(), referenceOrder(pairs));
}
