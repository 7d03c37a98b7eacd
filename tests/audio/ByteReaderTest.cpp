/*
 * Checks how audio bytes are read by blocking calls while the fetches run on a network thread.
 * ReadAheadCache is tested with fixed-size chunks that readers share, that are fetched ahead and
 * that are dropped by age; SequentialReader is tested on a single stream that only moves forward.
 * A test gets its fake source from the fixture, sets hooks on it to hold, fail or shorten the
 * transfer, then compares the answered bytes with patterned data and the source's log with the
 * expected ranges. Because the log fills from another thread, it is mostly polled with eventually
 * rather than read once.
 */
#include "Eventually.h"
#include "FakeAudioSource.h"

#include "OstrelAudio/io/AudioNetworkThread.h"
#include "OstrelAudio/io/AudioReadError.h"
#include "OstrelAudio/io/ReadAbandoned.h"
#include "OstrelAudio/io/ReadAheadCache.h"
#include "OstrelAudio/io/SequentialReader.h"
#include "OstrelCore/values/ServerError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>

using namespace ostrel;
using namespace ostrel::test;
using namespace std::chrono_literals;

namespace {

constexpr int64_t chunk = ReadAheadCache::chunkSize;

// Bytes whose value tells their offset apart (a 251-cycle, so chunk borders do not line up with it).
QByteArray patterned(int64_t size)
{
    QByteArray bytes(size, 0);
    for (int64_t i = 0; i < size; ++i)
        bytes.data()[i] = char(i % 251);
    return bytes;
}

// The numbers are sorted because the tests care which chunks were fetched, not in which order.
// Duplicates stay, so a chunk fetched twice appears twice.
std::vector<int64_t> fetchedChunks(const FakeAudioSource &source)
{
    std::vector<int64_t> indexes;
    for (const auto &call : source.reads())
        indexes.push_back(call.lower / chunk);
    std::sort(indexes.begin(), indexes.end());
    return indexes;
}

// A call counts only when both of its bounds match, so {0, chunk} does not count a read of {0,
// total}.
int64_t countReads(const FakeAudioSource &source, FakeAudioSource::ReadCall call)
{
    // The log is held in one local so that both iterators belong to the same container.
    const auto reads = source.reads();
    return std::count(reads.begin(), reads.end(), call);
}

// Both ends are included: range(17, 19) gives 17, 18, 19. When from is above to, the result is
// empty.
std::vector<int64_t> range(int64_t from, int64_t to)
{
    std::vector<int64_t> out;
    for (int64_t i = from; i <= to; ++i)
        out.push_back(i);
    return out;
}

// Runs the network thread; before it stops, waits until every source made here has no read or
// stream left in flight, so no fetch is cut off with the thread.
class NetworkFixture : public ::testing::Test {
protected:
    // A length lets a source claim a size other than that of its data. The source is also recorded
    // here, because TearDown waits only for sources it knows about.
    std::shared_ptr<FakeAudioSource> makeSource(QByteArray data, std::optional<int64_t> length = std::nullopt)
    {
        auto source = std::make_shared<FakeAudioSource>(std::move(data), length);
        sources.push_back(source);
        return source;
    }
    // This runs after the test body, so caches and readers local to the test are already gone,
    // while the vector still keeps the sources alive to be asked.
    void TearDown() override
    {
        for (const auto &source : sources)
            EXPECT_TRUE(eventually([&] { return source->inFlight() == 0; }));
    }

    // Declared before the sources, so it is destroyed after them.
    AudioNetworkThread network;
    std::vector<std::shared_ptr<FakeAudioSource>> sources;
};

using ReadAheadCacheTest = NetworkFixture;

} // namespace

TEST_F(ReadAheadCacheTest, readsOutsideTheDataAnswerNothingAndFetchNothing)
{
    auto source = makeSource(patterned(1000));
    ReadAheadCache cache(source, 1000, network.context());
    EXPECT_TRUE(cache.read(-1, 10).isEmpty());
    EXPECT_TRUE(cache.read(0, 0).isEmpty());
    EXPECT_TRUE(cache.read(1000, 10).isEmpty());
    EXPECT_TRUE(cache.read(5000, 10).isEmpty());
    // A fetch would be logged from another thread, so an unwanted one gets time to show up before
    // the log is checked.
    std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(source->reads().empty());
    EXPECT_TRUE(cache.chunkIndexes().empty());

    // The read asks for bytes 996 to 1005 of 1000, so four bytes come back.
    EXPECT_EQ(cache.read(996, 10), patterned(1000).mid(996)) << "a read past the end is cut at the end";
}

TEST_F(ReadAheadCacheTest, aReadAcrossAChunkBorderAwaitsBothThenFetchesEightAhead)
{
    const int64_t total = 20 * chunk;
    const QByteArray data = patterned(total);
    auto source = makeSource(data);
    ReadAheadCache cache(source, total, network.context());
    // Bytes 262000 to 262399 lie on both sides of the first chunk border, so chunks 0 and 1 are
    // awaited. Chunks 2 to 9 follow ahead, which makes the ten reads expected below.
    EXPECT_EQ(cache.read(262000, 400), data.mid(262000, 400));
    ASSERT_TRUE(eventually([&] { return source->reads().size() == 10; }));
    EXPECT_EQ(fetchedChunks(*source), range(0, 9));
    EXPECT_EQ(source->reads().front(), (FakeAudioSource::ReadCall{0, chunk}));

    // Near the end only the chunks that start before the end are fetched ahead.
    ReadAheadCache tail(source, total, network.context());
    // Eight ahead of chunk 17 would reach chunk 25, but the data ends with chunk 19. The check
    // uses this cache's own table because the source's log also holds the reads of the first
    // cache.
    tail.read(17 * chunk, 10);
    EXPECT_TRUE(eventually([&] { return tail.chunkIndexes() == range(17, 19); }));
}

TEST_F(ReadAheadCacheTest, readsOfAChunkBeingFetchedShareOneFetch)
{
    const QByteArray data = patterned(3 * chunk);
    auto source = makeSource(data);
    // Holding chunk 0 keeps its fetch in flight long enough for both readers to be waiting on it.
    source->holdRead = [](int64_t lower) { return lower == 0; };
    ReadAheadCache cache(source, data.size(), network.context());
    // The reads block until the chunk arrives, so each needs its own thread; the test thread must
    // stay free to release the fetch.
    auto first = std::async(std::launch::async, [&] { return cache.read(10, 100); });
    auto second = std::async(std::launch::async, [&] { return cache.read(5000, 100); });
    ASSERT_TRUE(eventually([&] { return source->reads().size() == 1; }));
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(source->reads().size(), 1u) << "the second read joins the fetch in flight";
    source->releaseHeldReads();
    EXPECT_EQ(first.get(), data.mid(10, 100));
    EXPECT_EQ(second.get(), data.mid(5000, 100));
    // Only chunk 0 is counted, since chunks 1 and 2 may by now have been fetched ahead.
    EXPECT_EQ(countReads(*source, {0, chunk}), 1);
}

TEST_F(ReadAheadCacheTest, theLeastRecentlyUsedChunkIsDroppedAndItsFetchCancelled)
{
    const int64_t total = 60 * chunk;
    auto source = makeSource(patterned(total));
    // Chunks fetched only ahead never arrive, so dropping one cancels a running fetch.
    source->holdRead = [](int64_t lower) { return lower % (20 * chunk) != 0; };
    ReadAheadCache cache(source, total, network.context());
    cache.read(0, 1);          // chunk 0, ahead 1-8
    cache.read(20 * chunk, 1); // chunk 20, ahead 21-28: 18 chunks
    cache.read(0, 1);          // chunks 0 to 8 become the most recent again
    cache.read(40 * chunk, 1); // chunk 40, ahead 41-48: 27 made, the 3 least recent dropped
    // Before the drop the use order is 20 to 28, 0 to 8, 40 to 48. Removing the first three of 27
    // leaves 23 to 28, 0 to 8 and 40 to 48, which is 6 + 9 + 9 = 24.
    const std::vector<int64_t> indexes = cache.chunkIndexes();
    EXPECT_EQ(indexes.size(), 24u);
    for (int64_t dropped : {20, 21, 22})
        EXPECT_EQ(std::count(indexes.begin(), indexes.end(), dropped), 0) << dropped;
    EXPECT_EQ(std::count(indexes.begin(), indexes.end(), 0), 1) << "re-reading kept chunk 0";
    // The use order runs from the least recent at the front to the most recent at the back.
    EXPECT_EQ(cache.recentIndexes().front(), 23);
    EXPECT_EQ(cache.recentIndexes().back(), 48);
    // Chunk 20 had arrived; the fetches of 21 and 22 were still running and are cancelled.
    EXPECT_TRUE(eventually([&] { return source->cancelledReads().size() == 2; }));
    const auto cancelled = source->cancelledReads();
    // The two cancellations can be logged in either order, so their sum is compared.
    EXPECT_EQ(cancelled[0].lower / chunk + cancelled[1].lower / chunk, 21 + 22);
    // Nothing releases the held fetches in this test. Closing cancels them, so that TearDown sees
    // none in flight.
    cache.close();
}

TEST_F(ReadAheadCacheTest, aSourceShorterThanItsLengthGivesShortReads)
{
    const QByteArray data = patterned(100000);
    // The source claims 1,000,000 bytes but holds 100,000. The read of 300,000 is within the
    // claimed length, so it is the missing data, not the cut at the end, that shortens the answer.
    auto source = makeSource(data, 1000000);
    ReadAheadCache cache(source, 1000000, network.context());
    EXPECT_EQ(cache.read(0, 300000), data);
}

TEST_F(ReadAheadCacheTest, failedChunksAreFetchedAgainByTheNextRead)
{
    const int64_t total = 12 * chunk;
    const QByteArray data = patterned(total);
    auto source = makeSource(data);
    // The first fetch of chunk 0 (awaited) and the first fetch of chunk 3 (ahead) fail.
    source->failRead = [seen0 = std::make_shared<std::atomic<int>>(0),
                        seen3 = std::make_shared<std::atomic<int>>(0)](const FakeAudioSource::ReadCall &call, int) {
        // Each counter moves only on reads of its own chunk, so the first fetch of that chunk
        // fails and later ones succeed.
        if ((call.lower == 0 && (*seen0)++ == 0) || (call.lower == 3 * chunk && (*seen3)++ == 0))
            return std::make_exception_ptr(ServerError::unreachable());
        return std::exception_ptr();
    };
    ReadAheadCache cache(source, total, network.context());
    EXPECT_THROW(cache.read(0, 10), ServerError);
    EXPECT_TRUE(cache.chunkIndexes().empty()) << "the failed chunk left the table; nothing was fetched ahead";

    EXPECT_EQ(cache.read(0, 10), data.left(10));
    // Ten reads are the failed and the repeated fetch of chunk 0 plus chunks 1 to 8 ahead. Waiting
    // for all ten means chunk 3 is missing because its fetch failed, not because it had yet to
    // start.
    ASSERT_TRUE(eventually([&] {
        const auto indexes = cache.chunkIndexes();
        return std::count(indexes.begin(), indexes.end(), 3) == 0 && source->reads().size() == 10;
    })) << "the failed read-ahead chunk removes itself";
    const std::vector<int64_t> recent = cache.recentIndexes();
    EXPECT_EQ(std::count(recent.begin(), recent.end(), 0), 1) << "the failed chunk left the use order too";
    EXPECT_EQ(recent.size(), cache.chunkIndexes().size());
    EXPECT_EQ(cache.read(3 * chunk, 10), data.mid(3 * chunk, 10));
    // One is the failed fetch ahead, the other the fetch this read had to start.
    EXPECT_EQ(countReads(*source, {3 * chunk, 4 * chunk}), 2);
}

TEST_F(ReadAheadCacheTest, closingUnderAWaitingReadIsNotACancellationOfTheDeck)
{
    auto source = makeSource(patterned(chunk));
    source->holdRead = [](int64_t) { return true; };
    ReadAheadCache cache(source, chunk, network.context());
    auto reading = std::async(std::launch::async, [&] { return cache.read(0, 10); });
    // The fetch must be in flight before the close; otherwise the read might start on a closed
    // cache, which is the separate case checked at the end.
    ASSERT_TRUE(eventually([&] { return source->reads().size() == 1; }));
    cache.close();
    EXPECT_THROW(reading.get(), ReadAbandoned);
    EXPECT_TRUE(eventually([&] { return source->cancelledReads().size() == 1; }));
    EXPECT_THROW(cache.read(0, 10), ReadAbandoned) << "a closed cache reads nothing more";
}

TEST_F(ReadAheadCacheTest, aStopRequestWhileWaitingIsTheDeckBeingDropped)
{
    auto source = makeSource(patterned(chunk));
    source->holdRead = [](int64_t) { return true; };
    std::stop_source stop;
    ReadAheadCache cache(source, chunk, network.context(), stop.get_token());
    auto reading = std::async(std::launch::async, [&] { return cache.read(0, 10); });
    ASSERT_TRUE(eventually([&] { return source->reads().size() == 1; }));
    // The same wait ended by the stop token gives CancellationError, where close() gives
    // ReadAbandoned, so a caller can tell the two apart.
    stop.request_stop();
    EXPECT_THROW(reading.get(), CancellationError);
    cache.close();
}

TEST_F(ReadAheadCacheTest, aChunkEvictedWhileAReadWaitsForItIsFetchedAgain)
{
    const int64_t total = 80 * chunk;
    const QByteArray data = patterned(total);
    auto source = makeSource(data);
    source->holdRead = [](int64_t lower) { return lower == 0; };
    ReadAheadCache cache(source, total, network.context());
    auto waiting = std::async(std::launch::async, [&] { return cache.read(0, 10); });
    ASSERT_TRUE(eventually([&] { return source->reads().size() == 1; }));
    // Another reader makes 27 newer chunks: chunk 0 is dropped and its fetch cancelled.
    cache.read(20 * chunk, 1);
    cache.read(40 * chunk, 1);
    cache.read(60 * chunk, 1);
    // More than one may be cancelled, since chunks 21 and 22 are dropped as well and may still be
    // in flight.
    ASSERT_TRUE(eventually([&] { return source->cancelledReads().size() >= 1; }));
    source->releaseHeldReads();
    EXPECT_EQ(waiting.get(), data.left(10)) << "the waiting read fetched its chunk again";
}

TEST_F(ReadAheadCacheTest, aServerThatSendsWholeFilesIsReadOnceStartToEnd)
{
    const int64_t total = 40 * chunk;
    const QByteArray data = patterned(total);
    auto source = makeSource(data);
    // The source now answers a range request with the whole file, and the cache has to notice this
    // and change to a single read of everything.
    source->ignoresRanges = true;
    ReadAheadCache cache(source, total, network.context());
    EXPECT_EQ(cache.read(0, 100), data.left(100));
    // The packet source reads on through the file, as a decoder does.
    QByteArray all;
    for (int64_t at = 0; at < total; at += 65536)
        all += cache.read(at, 65536);
    EXPECT_EQ(all, data);
    EXPECT_TRUE(cache.readsWholeFile());
    std::this_thread::sleep_for(20ms);
    const auto reads = source->reads();
    EXPECT_EQ(std::count(reads.begin(), reads.end(), FakeAudioSource::ReadCall{0, total}), 1);
    // The bound is one awaited chunk, eight ahead and the one whole-file read: 1 + 8 + 1 = 10.
    EXPECT_LE(reads.size(), 10u) << "only the first read and what it fetched ahead went range by range";
}

// --- SequentialReader ---

using SequentialReaderTest = NetworkFixture;

TEST_F(SequentialReaderTest, keepsBytesFromTheLastOffsetAndNeverGoesBack)
{
    const QByteArray data = patterned(50000);
    auto source = makeSource(data);
    source->streamOnly = true;
    // 12.5 is the start time handed to the stream; it comes back in streamStarts() below.
    SequentialReader reader(source, 12.5, network.context());
    EXPECT_FALSE(reader.length().has_value());
    EXPECT_EQ(reader.read(0, 16), data.left(16));
    EXPECT_EQ(reader.read(0, 4096), data.left(4096)) << "the same offset can be read again";
    // Moving to 10000 gives up everything before it. 10005 still works because it lies further on,
    // while 9000 cannot be answered without a second stream.
    EXPECT_EQ(reader.read(10000, 10), data.mid(10000, 10));
    EXPECT_EQ(reader.read(10005, 10), data.mid(10005, 10));
    try {
        reader.read(9000, 10);
        FAIL() << "a read before the buffer succeeded";
    } catch (const AudioReadError &error) {
        EXPECT_EQ(error, AudioReadError::notSeekable());
    }
    // A single entry shows that repeated and skipping reads were all served from one stream.
    EXPECT_EQ(source->streamStarts(), std::vector<double>{12.5});

    // Only ten bytes remain from 49990, and five from 49995. An offset past the end gives an empty
    // answer, not an error.
    EXPECT_EQ(reader.read(49990, 100), data.mid(49990)) << "after the end only what is buffered";
    EXPECT_EQ(reader.read(49995, 100), data.mid(49995));
    EXPECT_TRUE(reader.read(60000, 10).isEmpty());
}

TEST_F(SequentialReaderTest, aStreamErrorPassesThroughAndCloseEndsTheTransfer)
{
    auto source = makeSource(patterned(50000));
    source->streamOnly = true;
    source->streamFailsAfter = 8192;
    source->streamError = std::make_exception_ptr(ServerError::unreachable());
    SequentialReader reader(source, 0, network.context());
    EXPECT_EQ(reader.read(0, 100).size(), 100);
    try {
        // The first read was met before the failure point at 8192; 20000 bytes lie beyond it, so
        // this read runs into the error.
        reader.read(0, 20000);
        FAIL() << "the stream's failure was not passed on";
    } catch (const ServerError &error) {
        EXPECT_EQ(error.kind(), ServerError::Kind::unreachable);
    }

    auto second = makeSource(patterned(50000));
    second->streamOnly = true;
    SequentialReader closing(second, 0, network.context());
    EXPECT_EQ(closing.read(0, 100).size(), 100);
    closing.close();
    // The first read brought in one piece of 4096 bytes. After the close no more arrives, and the
    // long read returns that piece instead of waiting or throwing.
    EXPECT_EQ(closing.read(0, 100000).size(), 4096) << "after close only what is buffered";
}
