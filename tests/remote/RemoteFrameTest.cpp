// Frames and the wire envelope: cutting frames out of any chunking, the 16 MiB bound on both sides, and
// the JSON form of RemoteMessage with its malformed inputs.
#include "OstrelRemote/RemoteFrame.h"
#include "OstrelRemote/RemoteMessage.h"

#include <gtest/gtest.h>

#include <limits>

namespace ostrel {
namespace {

// Builds only the four length bytes, highest byte first, so a test can announce a length without
// sending that much payload: 300 gives 00 00 01 2c. Each char() keeps just the low eight bits of
// its shift.
QByteArray header(uint32_t length)
{
    QByteArray bytes(4, '\0');
    bytes[0] = char(length >> 24);
    bytes[1] = char(length >> 16);
    bytes[2] = char(length >> 8);
    bytes[3] = char(length);
    return bytes;
}

// Returns the payloads in the order the reader gave them out, whichever feed completed them. The
// last chunk may be shorter, because mid() stops at the end of the bytes. chunkSize must be above
// zero, or the loop would not advance.
std::vector<QByteArray> feedAll(FrameReader &reader, const QByteArray &bytes, qsizetype chunkSize)
{
    std::vector<QByteArray> payloads;
    for (qsizetype at = 0; at < bytes.size(); at += chunkSize)
        for (auto &payload : reader.feed(bytes.mid(at, chunkSize)))
            payloads.push_back(std::move(payload));
    return payloads;
}

TEST(RemoteFrameTest, makeFrameWritesTheBigEndianLength)
{
    // 300 is 0x012c, so the two low header bytes differ and a swapped byte order would show.
    const QByteArray frame = makeFrame(QByteArray(300, 'x'));
    ASSERT_EQ(frame.size(), 304);
    EXPECT_EQ(frame.left(4), QByteArray::fromHex("0000012c"));
    // An empty payload still makes a frame: a header of zeros with nothing after it.
    EXPECT_EQ(makeFrame(QByteArray()), QByteArray::fromHex("00000000"));
}

TEST(RemoteFrameTest, senderKeepsToTheReadersBound)
{
    const QByteArray atBound(remoteFrameMaxPayloadBytes, 'a');
    EXPECT_EQ(makeFrame(atBound).size(), qsizetype(remoteFrameMaxPayloadBytes) + 4);
    // One byte over the bound has to fail on the sending side, since the reader refuses such a
    // header.
    EXPECT_THROW(makeFrame(QByteArray(remoteFrameMaxPayloadBytes + 1, 'a')), RemoteFrameError);
}

TEST(RemoteFrameTest, framesSurviveEveryChunking)
{
    // The four frames take 9, 4, 70004 and 8 bytes, 70025 in all. Chunks of 1 to 3 bytes split the
    // headers themselves, 65536 still cuts the third frame in two, and stream.size() hands over
    // everything in one feed.
    const QByteArray stream =
        makeFrame("first") + makeFrame("") + makeFrame(QByteArray(70000, 'z')) + makeFrame("last");
    for (const qsizetype chunk :
         {qsizetype(1), qsizetype(2), qsizetype(3), qsizetype(7), qsizetype(65536), stream.size()}) {
        SCOPED_TRACE(chunk);
        FrameReader reader;
        const auto payloads = feedAll(reader, stream, chunk);
        ASSERT_EQ(payloads.size(), 4u);
        EXPECT_EQ(payloads[0], "first");
        EXPECT_TRUE(payloads[1].isEmpty());
        EXPECT_EQ(payloads[2], QByteArray(70000, 'z'));
        EXPECT_EQ(payloads[3], "last");
        // Finished frames must leave the buffer; anything left here would be read as the next
        // header.
        EXPECT_EQ(reader.bufferedBytes(), 0);
    }
}

TEST(RemoteFrameTest, twoFramesAndAPartialThird)
{
    FrameReader reader;
    const QByteArray third = makeFrame("three");
    // Three of the four header bytes: the third frame's length cannot be known yet.
    auto payloads = reader.feed(makeFrame("one") + makeFrame("two") + third.left(3));
    ASSERT_EQ(payloads.size(), 2u);
    EXPECT_EQ(payloads[1], "two");
    // The frame has 9 bytes. This feeds bytes 3 to 7 singly, the end of the header and "thre", and
    // none of them may yield a payload.
    for (qsizetype at = 3; at < third.size() - 1; ++at)
        EXPECT_TRUE(reader.feed(third.mid(at, 1)).empty());
    payloads = reader.feed(third.right(1));
    ASSERT_EQ(payloads.size(), 1u);
    EXPECT_EQ(payloads[0], "three");
}

TEST(RemoteFrameTest, headerAtTheBoundWaitsAndOneMoreFails)
{
    FrameReader atBound;
    EXPECT_TRUE(atBound.feed(header(remoteFrameMaxPayloadBytes) + "abc").empty());
    // Four header bytes and "abc" are kept while the rest is awaited.
    EXPECT_EQ(atBound.bufferedBytes(), 7);

    // The frame before the oversized header in the same chunk is not returned.
    FrameReader over;
    EXPECT_THROW(over.feed(makeFrame("fine") + header(remoteFrameMaxPayloadBytes + 1)), RemoteFrameError);
    // The 8 bytes of "fine" were already consumed when the header failed, so just the refused
    // header remains.
    EXPECT_EQ(over.bufferedBytes(), 4);
    FrameReader largest;
    // Taken as a signed 32-bit number this length would be -1 and pass an upper bound.
    EXPECT_THROW(largest.feed(header(std::numeric_limits<uint32_t>::max())), RemoteFrameError);
}

TEST(RemoteFrameTest, payloadsAreIndependentCopies)
{
    FrameReader reader;
    // The reader already holds two header bytes of the next frame when it returns "kept". The
    // second feed changes its buffer, which must not alter a payload handed out before.
    auto first = reader.feed(makeFrame("kept") + makeFrame("x").left(2));
    reader.feed(makeFrame("x").mid(2) + makeFrame("more"));
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0], "kept");
}

// ---- messages -----------------------------------------------------------------------------------

PlayerState sampleState()
{
    PlayerState state;
    state.version = 1;
    state.deviceID = QUuid("{6f1c1a52-0c4b-4f7e-9a54-3d1f0f6a2b11}");
    state.playerName = "Kitchen";
    // Half a second is exact in binary, so the round trips can compare for equality.
    state.sentAt = Date{787104200.5};
    return state;
}

TEST(RemoteMessageTest, everyCaseRoundTrips)
{
    const PlayerCommand ask{1, {PlayerCommand::Action::AskForState{}}, Date{787104200.25}};
    // The command carries the largest 64-bit id. A double cannot hold it, so an id passing through
    // floating point would come back changed.
    const std::vector<RemoteMessage> messages{
        RemoteMessage::command(std::numeric_limits<uint64_t>::max(), ask),
        RemoteMessage::reply(7, sampleState()),
        RemoteMessage::state(sampleState()),
        RemoteMessage::rejected(5),
    };
    for (const auto &message : messages)
        EXPECT_EQ(decodeRemoteMessage(encodeRemoteMessage(message)), message);
}

TEST(RemoteMessageTest, wireForm)
{
    const Json json = Json::parse(encodeRemoteMessage(RemoteMessage::rejected(18446744073709551615ULL)).toStdString());
    EXPECT_EQ(json, Json::parse(R"({"rejected":{"id":18446744073709551615}})"));
    const Json state = Json::parse(encodeRemoteMessage(RemoteMessage::state(sampleState())).toStdString());
    // The state sits under "_0" when it is the case's only value, and under "_1" when the id comes
    // before it.
    EXPECT_TRUE(state.at("state").contains("_0"));
    const Json reply = Json::parse(encodeRemoteMessage(RemoteMessage::reply(3, sampleState())).toStdString());
    EXPECT_EQ(reply.at("reply").at("id"), 3);
    EXPECT_TRUE(reply.at("reply").contains("_1"));
}

TEST(RemoteMessageTest, extraMembersAreIgnored)
{
    // One stranger is inside the case and one beside it; "note" does not count as a second case.
    const auto message = decodeRemoteMessage(R"({"rejected":{"id":9,"why":"x"},"note":1})");
    EXPECT_EQ(message, RemoteMessage::rejected(9));
}

TEST(RemoteMessageTest, malformedPayloadsFail)
{
    struct Case {
        const char *name;
        QByteArray payload;
        const char *message; // the whole reason, when it is fixed
    };
    const std::vector<Case> cases{
        {"empty payload", "", nullptr},
        {"not JSON", "{\"rejected\"", nullptr},
        {"not an object", "[1]", nullptr},
        {"no case", "{}", "Invalid number of keys found, expected one."},
        {"two cases", R"({"rejected":{"id":1},"state":{"_0":{}}})", "Invalid number of keys found, expected one."},
        {"missing id", R"({"rejected":{}})", nullptr},
        {"negative id", R"({"rejected":{"id":-1}})", nullptr},
        {"id beyond 64 bits", R"({"rejected":{"id":18446744073709551616}})", nullptr},
        {"fractional id", R"({"rejected":{"id":1.5}})", nullptr},
        {"state without payload", R"({"state":{}})", nullptr},
        {"nested too deeply", QByteArray(100, '[') + QByteArray(100, ']'), nullptr},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        try {
            // Decoding without an exception reaches ADD_FAILURE, which lets the remaining cases
            // run. Where no message is given, only the exception's type is checked.
            decodeRemoteMessage(test.payload);
            ADD_FAILURE() << "decoded";
        } catch (const JsonError &error) {
            if (test.message) {
                EXPECT_STREQ(error.what(), test.message);
            }
        }
    }
}

TEST(RemoteMessageTest, nonFiniteNumbersAreNotEncoded)
{
    PlayerState state = sampleState();
    // JSON has no notation for infinity, so encoding has to throw instead of sending some other
    // value.
    state.elapsed = std::numeric_limits<double>::infinity();
    EXPECT_THROW(encodeRemoteMessage(RemoteMessage::state(state)), JsonError);
}

} // namespace
} // namespace ostrel
