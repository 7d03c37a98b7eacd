// Folding and localized sort keys over 20 000 generated names: the cost of indexing a large library
// (index letters, type-to-select) and of sorting it in the localized standard order.
#include "OstrelPlatform/system/TextServices.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

namespace {

constexpr std::size_t nameCount = 20000;

// Names shaped like a music library's: mostly ASCII words, some accented or non-Latin, some numbers.
std::vector<std::string> generatedNames()
{
    // The array holds UTF-8 text of several scripts, so folding and collation meet more than the
    // plain ASCII case.
    static const char *const words[] = {
        "The",       "Band",  "Éclair",     "Sigur",     "Rós",      "Björk",    "Øystein", "Sevåg", "Straße",
        "Motörhead", "Café",  "Tango",      "Orchestra", "Quartet",  "Live",     "at",      "Ñandú", "Dvořák",
        "Symphony",  "Ελένη", "Καραΐνδρου", "Ryūichi",   "坂本龍一", "Sakamoto", "Lovely",  "Night", "Blue",
        "Nocturne",  "Les",   "Misérables", "Zoë",       "Keane",    "Ólafur",   "Arnalds", "Hindi", "हिन्दी",
        "Mix",       "Vol.",  "Remastered", "Édition",   "Deluxe",
    };
    // Taken from the array itself, so words can be added or removed freely; doing so changes all
    // the generated names.
    constexpr std::size_t wordCount = sizeof words / sizeof words[0];
    std::vector<std::string> names;
    names.reserve(nameCount);
    // A fixed seed gives the same names on every run, which keeps figures from different runs
    // comparable.
    uint64_t state = 0x9E3779B97F4A7C15ull;
    // A linear congruential generator that relies on unsigned overflow wrapping at 2^64. The
    // lowest bits of such a generator repeat after short cycles, and the small remainders taken
    // below would show it, so the top 31 bits are returned instead.
    const auto next = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state >> 33);
    };
    for (std::size_t i = 0; i < nameCount; ++i) {
        std::string name;
        // One to four words.
        const uint32_t length = 1 + next() % 4;
        for (uint32_t w = 0; w < length; ++w) {
            if (!name.empty())
                name += ' ';
            name += words[next() % wordCount];
        }
        // About one name in three ends in a number from 0 to 199, such as "Blue Night 42", so
        // digits reach the folding and the sort keys too.
        if (next() % 3 == 0) {
            name += ' ';
            name += std::to_string(next() % 200);
        }
        names.push_back(std::move(name));
    }
    return names;
}

const std::vector<std::string> &names()
{
    // Generated once and handed out by reference, so the four benchmarks work on the same list.
    static const std::vector<std::string> generated = generatedNames();
    return generated;
}

void foldNames(benchmark::State &state)
{
    for (auto _ : state) {
        for (const std::string &name : names())
            benchmark::DoNotOptimize(ostrel::fold(name));
    }
    // One iteration folds the whole list: the time shown is for 20 000 names, while the item rate
    // counts single names.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * names().size()));
}
BENCHMARK(foldNames)->Unit(benchmark::kMillisecond);

void sortKeyNames(benchmark::State &state)
{
    // Made outside the loop so that setting up the collator is not timed. The locale is fixed, so
    // the machine's own setting does not choose the order.
    const ostrel::LocalizedCollator collator("en_US");
    for (auto _ : state) {
        for (const std::string &name : names())
            benchmark::DoNotOptimize(collator.sortKey(name));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * names().size()));
}
BENCHMARK(sortKeyNames)->Unit(benchmark::kMillisecond);

// The intended way to sort a list: one key per name, then byte comparisons.
void sortNamesByKeys(benchmark::State &state)
{
    const ostrel::LocalizedCollator collator("en_US");
    for (auto _ : state) {
        // The keys are built anew in every iteration, because their cost is part of sorting this
        // way.
        std::vector<QByteArray> keys;
        keys.reserve(names().size());
        for (const std::string &name : names())
            keys.push_back(collator.sortKey(name));
        // Positions are sorted instead of the names, which are shared and constant. The lambda
        // looks up the key of each position, and keys stay where they are.
        std::vector<std::size_t> order(names().size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        // The stable sort leaves names with equal keys in their original order, so the result is
        // fully determined even when a name occurs twice.
        std::stable_sort(order.begin(), order.end(),
                         [&keys](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
        benchmark::DoNotOptimize(order.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * names().size()));
}
BENCHMARK(sortNamesByKeys)->Unit(benchmark::kMillisecond);

// For contrast: comparing the texts at every step of the sort.
void sortNamesByComparison(benchmark::State &state)
{
    const ostrel::LocalizedCollator collator("en_US");
    for (auto _ : state) {
        std::vector<std::size_t> order(names().size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        // The collator runs at every comparison, roughly n log2 n of them: near 290 000 for 20 000
        // names, against 20 000 key computations above.
        std::stable_sort(order.begin(), order.end(), [&collator](std::size_t a, std::size_t b) {
            // Strictly less than zero: equal names must give false, or the sort's ordering
            // requirement is broken.
            return collator.compare(names()[a], names()[b]) < 0;
        });
        benchmark::DoNotOptimize(order.data());
    }
    // Counts names, not comparisons, so the rate stands directly beside that of sortNamesByKeys.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * names().size()));
}
BENCHMARK(sortNamesByComparison)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
