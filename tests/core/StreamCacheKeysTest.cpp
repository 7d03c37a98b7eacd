// Stream-cache keys (the folded quality) and the prefetch window.
#include "OstrelCore/playback/CacheTarget.h"

#include "tests/core/CoreSamples.h"

#include <gtest/gtest.h>

#include <unordered_set>

using namespace ostrel;

namespace {

// Checks which quality a cached stream is filed under and which tracks of a queue are fetched
// ahead, in what order. The helpers build tracks whose title repeats the raw id, so results can be
// compared as short lists of ids. One test fixes the folding of qualities through cacheQuality and
// CacheKey::forTrack. The others run CacheTarget::prefetchTargets over small queues and check that
// its targets carry the folded quality into their keys.
Track track(const char *raw, std::optional<AudioFormat> format = std::nullopt)
{
    Track t{ItemID::jellyfin(raw), raw};
    t.setFormat(std::move(format));
    return t;
}

// Sets the codec directly because AudioFormat::make would turn it to lower case, and one row below
// needs "FLAC" to stay in capitals.
AudioFormat format(const char *codec, bool lossless)
{
    AudioFormat f;
    f.codec = codec;
    f.isLossless = lossless;
    return f;
}

std::vector<std::string> rawIDs(const std::vector<CacheTarget> &targets)
{
    return test::rawIDs(targets, [](const CacheTarget &target) { return target.track.id(); });
}

} // namespace

// A lossy file in a native codec is delivered as stored at every quality, so its requests fold to
// original and share one cache entry. Other files keep the requested quality, since each quality
// yields different audio.
TEST(CacheKeys, requestedQualityIsFoldedForNativeLossyFiles)
{
    struct Case {
        const char *what;
        std::optional<AudioFormat> format;
        Quality expected; // for a request in low
    };
    const std::vector<Case> cases{
        {"mp3 lossy", format("mp3", false), Quality::original},
        {"aac lossy", format("aac", false), Quality::original},
        {"pcm marked lossy", format("pcm_s16le", false), Quality::original},
        {"flac lossless", format("flac", true), Quality::low},
        {"codec outside the native list", format("opus", false), Quality::low},
        {"FLAC in capitals is not native", format("FLAC", false), Quality::low},
        {"no format", std::nullopt, Quality::low},
        {"format without codec", AudioFormat{}, Quality::low},
    };
    for (const auto &c : cases) {
        const auto t = track("t", c.format);
        EXPECT_EQ(cacheQuality(t, Quality::low), c.expected) << c.what;
        EXPECT_EQ(CacheKey::forTrack(t, Quality::low), (CacheKey{t.id(), c.expected})) << c.what;
    }
    const auto aac = track("t", format("aac", false));
    EXPECT_EQ(CacheKey::forTrack(aac, Quality::high), CacheKey::forTrack(aac, Quality::medium));
    // The set keeps one key only if equal keys also hash alike, which cache lookups in unordered
    // containers depend on.
    std::unordered_set<CacheKey> keys{CacheKey::forTrack(aac, Quality::high), CacheKey::forTrack(aac, Quality::low)};
    EXPECT_EQ(keys.size(), 1u);
}

// The window starts with the current track, goes on with up to `ahead` following ones and ends
// with the one before. At position 1 with three ahead that gives q1, then q2, q3, q4, then q0.
TEST(CacheTargets, prefetchWindowTable)
{
    std::vector<Track> five;
    for (const char *raw : {"q0", "q1", "q2", "q3", "q4"})
        five.push_back(track(raw));
    using Names = std::vector<std::string>;
    struct Case {
        const char *what;
        std::vector<Track> queue;
        // Signed and optional, so that the table can also pass -1 or no position. Both give an
        // empty window, as does a position equal to the queue's length.
        std::optional<int64_t> position;
        RepeatMode repeat;
        int64_t ahead;
        std::unordered_set<ItemID> leaveOut;
        Names expected;
    };
    // A left-out track still uses up its place. At position 1 with two ahead, q1 and q3 are
    // skipped and q4 is not taken instead, which leaves q2 and q0.
    const std::vector<Case> cases{
        {"empty queue", {}, 0, RepeatMode::off, 3, {}, {}},
        {"absent position", five, std::nullopt, RepeatMode::off, 3, {}, {}},
        {"position at the length", five, 5, RepeatMode::off, 3, {}, {}},
        {"negative position", five, -1, RepeatMode::off, 3, {}, {}},
        {"middle, repeat off", five, 1, RepeatMode::off, 3, {}, {"q1", "q2", "q3", "q4", "q0"}},
        {"last, repeat off", five, 4, RepeatMode::off, 3, {}, {"q4", "q3"}},
        {"last, repeat all wraps", five, 4, RepeatMode::all, 3, {}, {"q4", "q0", "q1", "q2", "q3"}},
        {"repeat one", five, 2, RepeatMode::one, 3, {}, {"q2", "q1"}},
        {"one track, repeat all", {track("solo")}, 0, RepeatMode::all, 3, {}, {"solo"}},
        {"downloaded tracks left out, the current one too",
         five,
         1,
         RepeatMode::off,
         2,
         {ItemID::jellyfin("q1"), ItemID::jellyfin("q3")},
         {"q2", "q0"}},
        {"a track queued twice is fetched once",
         {track("a"), track("b"), track("a")},
         0,
         RepeatMode::off,
         3,
         {},
         {"a", "b"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(
            rawIDs(CacheTarget::prefetchTargets(c.queue, c.position, c.repeat, c.ahead, Quality::medium, c.leaveOut)),
            c.expected)
            << c.what;
}

TEST(CacheTargets, targetsCarryTheFoldedQuality)
{
    // One request in low for both tracks: folding is decided per track, so the mp3 becomes
    // original and the flac stays low.
    const std::vector<Track> queue{track("lossy", format("mp3", false)), track("lossless", format("flac", true))};
    const auto targets = CacheTarget::prefetchTargets(queue, 0, RepeatMode::off, 3, Quality::low, {});
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[0].quality, Quality::original);
    EXPECT_EQ(targets[1].quality, Quality::low);
    EXPECT_EQ(targets[1].key(), (CacheKey{ItemID::jellyfin("lossless"), Quality::low}));
}
