/*
 * Checks the buffer between the thread that decodes audio and the one that plays it. The writer
 * appends blocks and calls waitForSpace, which blocks while the buffer is at or above capacity;
 * take removes frames without waiting and moves the next frame on. The blocking tests run the
 * writer's wait on a second thread and free it by a take, a cancel or a stop request. The rest
 * check the status callback and the capacity formula.
 */
#include "OstrelAudio/decode/DeckBuffer.h"
#include "OutputTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

using namespace ostrel;
using namespace ostrel::test;
using namespace std::chrono_literals;

namespace {

// True when the future does not become ready within a short while.
template <typename T>
bool staysBlocked(std::future<T> &future)
{
    // The futures must come from launch::async, as a deferred one would report deferred instead of
    // timeout.
    return future.wait_for(100ms) == std::future_status::timeout;
}

} // namespace

TEST(DeckBuffer, takeAnswersWhatIsBufferedAndAdvancesTheNextFrame)
{
    DeckBuffer buffer(0, 100000);
    buffer.append(rampFrames(1000));
    // Only 1000 of the 4096 frames asked for are there, and take returns them at once. Two
    // channels make 2000 floats.
    const std::vector<float> taken = buffer.take(4096);
    EXPECT_EQ(taken.size(), 2000u);
    const DeckBuffer::Snapshot snapshot = buffer.snapshot();
    EXPECT_EQ(snapshot.buffered, 0);
    EXPECT_EQ(snapshot.nextFrame, 1000);
}

TEST(DeckBuffer, takeSpansBlocksInWriteOrderAndKeepsTheRest)
{
    DeckBuffer buffer(500, 100000);
    // Ten stereo frames use 20 values, so the starts 0, 20 and 40 make one ramp from 0 to 59
    // across the blocks.
    buffer.append(rampFrames(10, 0));
    buffer.append(rampFrames(10, 20));
    buffer.append(rampFrames(10, 40));
    // 25 frames end in the middle of the third block; its last five frames, values 50 to 59, must
    // remain for the next take.
    const std::vector<float> first = buffer.take(25);
    ASSERT_EQ(first.size(), 50u);
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(first[i], float(i)) << i;
    const std::vector<float> rest = buffer.take(100);
    ASSERT_EQ(rest.size(), 10u);
    EXPECT_EQ(rest.front(), 50.0f);
    EXPECT_EQ(rest.back(), 59.0f);
    EXPECT_EQ(buffer.snapshot().nextFrame, 530);
}

TEST(DeckBuffer, writerAtCapacityWaitsUntilATakeLeavesRoom)
{
    DeckBuffer buffer(0, 100);
    // append does not wait, so a block may go past the capacity; only waitForSpace holds the
    // writer back.
    buffer.append(rampFrames(120));
    auto writer = std::async(std::launch::async, [&] { buffer.waitForSpace(); });
    EXPECT_TRUE(staysBlocked(writer));

    buffer.take(10); // 110 left: still at or above capacity
    EXPECT_TRUE(staysBlocked(writer));

    buffer.take(11); // 99 left
    EXPECT_EQ(writer.wait_for(5s), std::future_status::ready);
}

TEST(DeckBuffer, writerAtExactlyCapacityIsResumedByTakingOneFrame)
{
    DeckBuffer buffer(0, 100);
    buffer.append(rampFrames(100));
    auto writer = std::async(std::launch::async, [&] { buffer.waitForSpace(); });
    EXPECT_TRUE(staysBlocked(writer));
    buffer.take(1);
    EXPECT_EQ(writer.wait_for(5s), std::future_status::ready);
}

TEST(DeckBuffer, cancelWakesTheWriterAndLaterWaitsReturnAtOnce)
{
    DeckBuffer buffer(0, 10);
    buffer.append(rampFrames(50));
    auto writer = std::async(std::launch::async, [&] { buffer.waitForSpace(); });
    EXPECT_TRUE(staysBlocked(writer));
    buffer.cancel();
    EXPECT_EQ(writer.wait_for(5s), std::future_status::ready);
    // This runs on the test thread and would hang if cancelling woke only those already waiting.
    buffer.waitForSpace(); // full and cancelled: returns at once
    EXPECT_EQ(buffer.snapshot().buffered, 50) << "cancelling keeps the buffered audio";
}

TEST(DeckBuffer, stopRequestWakesTheWriter)
{
    DeckBuffer buffer(0, 10);
    buffer.append(rampFrames(50));
    // Declared before the writer: the future's destructor waits for the thread, so the stop source
    // outlives its use there.
    std::stop_source stop;
    auto writer = std::async(std::launch::async, [&] { buffer.waitForSpace(stop.get_token()); });
    EXPECT_TRUE(staysBlocked(writer));
    stop.request_stop();
    EXPECT_EQ(writer.wait_for(5s), std::future_status::ready);
}

TEST(DeckBuffer, statusChangesNotifyButTakesAndDecodedFramesDoNot)
{
    // Declared before the buffer, whose callback refers to it.
    std::atomic<int> changes = 0;
    DeckBuffer buffer(0, 100, [&] { ++changes; });

    buffer.append({});
    EXPECT_EQ(changes, 0) << "an empty append changes nothing";

    buffer.setDecodedFrames(99);
    EXPECT_FALSE(buffer.snapshot().diagnostic.has_value()) << "decoded frames before a diagnostic are dropped";

    buffer.append(rampFrames(4));
    buffer.setDiagnostic(AudioItemDiagnostic{"flac", 44100, 2, 0, 0, 0});
    buffer.setTotalFrames(441000);
    // The three are the append of four frames, the diagnostic and the total; the empty append and
    // the early decoded count added none.
    EXPECT_EQ(changes, 3);

    buffer.setDecodedFrames(4096);
    buffer.take(2);
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(buffer.snapshot().diagnostic->decodedFrames, 4096);

    buffer.fail(std::make_exception_ptr(std::runtime_error("first")));
    buffer.fail(std::make_exception_ptr(std::runtime_error("second")));
    buffer.finish();
    // Both failures and the finish notify, which takes the count from 3 to 6.
    EXPECT_EQ(changes, 6);
    const DeckBuffer::Snapshot snapshot = buffer.snapshot();
    EXPECT_TRUE(snapshot.eof);
    EXPECT_EQ(snapshot.totalFrames, 441000);
    try {
        std::rethrow_exception(snapshot.failure);
    } catch (const std::runtime_error &error) {
        EXPECT_STREQ(error.what(), "second") << "a later failure replaces an earlier one";
    }
}

TEST(DeckBuffer, capacityIsTheFadePlusFourSecondsAndNeverBelowEight)
{
    // (10 + 4) × 48000 = 672000. The fades of 0 and 2 seconds below give 4 and 6 seconds, so the
    // minimum applies: 8 × 44100 = 352800.
    EXPECT_EQ(DeckBuffer::capacityFor(10, 48000), 672000);
    EXPECT_EQ(DeckBuffer::capacityFor(0, 44100), 352800);
    EXPECT_EQ(DeckBuffer::capacityFor(2, 44100), 352800);
    EXPECT_EQ(DeckBuffer::capacityFor(-3, 44100), 352800) << "a negative fade counts as none";
}
