// Small files whose size fields claim far more than they hold, opened as the deck loader opens them and
// read for a few batches: each is refused (or plays what it really holds) without one allocation
// anywhere near what the file claims. The largest single block asked of the allocator while a file is
// open is taken from AddressSanitizer's allocation hook, so the bound covers FFmpeg's own allocations
// as well as ours.
#include "OstrelAudio/decode/TrackDecoder.h"
#include "OstrelAudio/demux/OpenedPacketSource.h"
#include "OstrelAudio/io/AudioReadError.h"
#include "tests/audio/DemuxSupport.h"
#include "tests/support/Fixtures.h"

#include <atomic>
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void *, size_t),
                                                         void (*freeHook)(const volatile void *));
#endif

namespace ostrel {
namespace {

using namespace test;

std::atomic<bool> watching{false};
std::atomic<size_t> largestBlock{0};

[[maybe_unused]] void noteAllocation(const volatile void *, size_t size)
{
    if (!watching.load(std::memory_order_relaxed))
        return;
    size_t seen = largestBlock.load(std::memory_order_relaxed);
    while (size > seen && !largestBlock.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
    }
}

[[maybe_unused]] void noteFree(const volatile void *) {}

bool installHooks()
{
#if defined(__SANITIZE_ADDRESS__)
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(&noteAllocation, &noteFree) != 0;
    return installed;
#else
    return false;
#endif
}

// Opens the bytes as the deck loader does and decodes a few batches; returns the failure's text, or
// "" when the file opened and played what it held.
std::string openAndRead(const QByteArray &bytes, bool stream, const std::optional<std::string> &hint)
{
    try {
        OpenedPacketSource opened = openPacketSource(std::make_shared<MemoryByteReader>(bytes, stream), hint);
        TrackDecoder decoder(opened.packets->info());
        for (int i = 0; i < 16; ++i) {
            const auto batch = opened.packets->nextBatch();
            if (!batch)
                break;
            decoder.decode(*batch);
        }
        return "";
    } catch (const AudioReadError &error) {
        return error.what();
    }
}

TEST(HostileInput, allocatesNothingNearWhatAFileClaims)
{
    if (!installHooks())
        GTEST_SKIP() << "needs AddressSanitizer's allocation hook (the test build has it)";
    // Well under a size field's claims (gigabytes), above what a real file needs (FFmpeg's 64 MiB cap).
    constexpr size_t bound = size_t(80) << 20;
    struct Case {
        const char *file;
        std::optional<std::string> hint;
    };
    const Case cases[] = {
        // A WAV whose LIST chunk claims about 3 GB (FFmpeg allocated the whole claim for one tag).
        {"wav-list-chunk-240b.wav", "wav"},
        {"wav-list-chunk-240b.wav", std::nullopt},
        // Fragments whose trun boxes claim millions of samples sized by the defaults.
        {"mp4-fragment-default-samples-2k.mp4", "m4a"},
        {"mp4-fragment-default-samples-2k.mp4", std::nullopt},
    };
    for (const Case &c : cases) {
        const QByteArray bytes = readFile(fixturesDir() + "/../audio/fuzz/seeds/" + c.file);
        ASSERT_FALSE(bytes.isEmpty()) << c.file;
        for (const bool stream : {false, true}) {
            largestBlock = 0;
            watching = true;
            const std::string outcome = openAndRead(bytes, stream, c.hint);
            watching = false;
            EXPECT_LT(largestBlock.load(), bound)
                << c.file << " hint " << c.hint.value_or("none") << (stream ? " as a stream" : " as a file")
                << " ended with \"" << outcome << "\"";
        }
    }
}

} // namespace
} // namespace ostrel
