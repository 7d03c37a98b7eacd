#include "OstrelAudio/decode/TrackDecoder.h"

#include "OstrelAudio/io/AudioReadError.h"
#include "tests/audio/DemuxSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ostrel;
using namespace ostrel::test;

namespace {

AudioStreamBasicDescription pcm(uint32_t flags, uint32_t bits, uint32_t channels, double rate = 44100)
{
    AudioStreamBasicDescription d;
    d.mSampleRate = rate;
    d.mFormatID = audioFormatLinearPCM;
    d.mFormatFlags = flags;
    d.mBitsPerChannel = bits;
    d.mChannelsPerFrame = channels;
    d.mBytesPerFrame = channels * bits / 8;
    d.mBytesPerPacket = d.mBytesPerFrame;
    d.mFramesPerPacket = 1;
    return d;
}

constexpr uint32_t signedInt = linearPCMIsSignedInteger | linearPCMIsPacked;

// The stream information of a coded stereo format.
StreamInfo coded(uint32_t formatID, uint32_t framesPerPacket, double rate = 44100)
{
    StreamInfo info;
    info.asbd.mSampleRate = rate;
    info.asbd.mFormatID = formatID;
    info.asbd.mChannelsPerFrame = 2;
    info.asbd.mFramesPerPacket = framesPerPacket;
    return info;
}

} // namespace

TEST(RawPCM, acceptsInterleavedSignedIntegerAndFloatOnly)
{
    struct Case {
        const char *name;
        AudioStreamBasicDescription description;
        bool raw;
    };
    AudioStreamBasicDescription mismatchedFrame = pcm(signedInt, 16, 2);
    mismatchedFrame.mBytesPerFrame = 6;
    AudioStreamBasicDescription notPCM = pcm(signedInt, 16, 2);
    notPCM.mFormatID = audioFormatFLAC;
    const Case cases[] = {
        {"16-bit signed", pcm(signedInt, 16, 2), true},
        {"24-bit signed big-endian", pcm(signedInt | linearPCMIsBigEndian, 24, 2), true},
        {"32-bit signed", pcm(signedInt, 32, 1), true},
        {"32-bit float", pcm(linearPCMIsFloat, 32, 2), true},
        {"64-bit float", pcm(linearPCMIsFloat, 64, 2), true},
        {"8-bit signed", pcm(signedInt, 8, 2), false},
        {"16-bit unsigned", pcm(linearPCMIsPacked, 16, 2), false},
        {"16-bit float", pcm(linearPCMIsFloat, 16, 2), false},
        {"non-interleaved", pcm(signedInt | linearPCMIsNonInterleaved, 16, 2), false},
        {"no channels", pcm(signedInt, 16, 0), false},
        {"bytes per frame do not match", mismatchedFrame, false},
        {"not linear PCM", notPCM, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RawPCM::from(c.description).has_value(), c.raw) << c.name;
}

TEST(RawPCM, convertsEachSampleKindInItsByteOrder)
{
    struct Case {
        const char *name;
        RawPCM format;
        QByteArray data;
        float expected;
    };
    const float onePlusHalf = 1.5f; // 0x3FC00000
    const Case cases[] = {
        {"16-bit LE 0x8000", {2, 1, false, false}, bytes({0x00, 0x80}), -1.0f},
        {"16-bit BE 0x8000", {2, 1, false, true}, bytes({0x80, 0x00}), -1.0f},
        {"16-bit LE 0x4000", {2, 1, false, false}, bytes({0x00, 0x40}), 0.5f},
        {"24-bit LE max", {3, 1, false, false}, bytes({0xFF, 0xFF, 0x7F}), float((8388608.0 - 1) / 8388608.0)},
        {"24-bit BE max", {3, 1, false, true}, bytes({0x7F, 0xFF, 0xFF}), float((8388608.0 - 1) / 8388608.0)},
        {"24-bit LE sign-extended", {3, 1, false, false}, bytes({0x00, 0x00, 0x80}), -1.0f},
        {"32-bit LE min", {4, 1, false, false}, bytes({0, 0, 0, 0x80}), -1.0f},
        {"32-bit float LE", {4, 1, true, false}, bytes({0, 0, 0xC0, 0x3F}), onePlusHalf},
        {"32-bit float BE", {4, 1, true, true}, bytes({0x3F, 0xC0, 0, 0}), onePlusHalf},
        {"64-bit float LE", {8, 1, true, false}, bytes({0, 0, 0, 0, 0, 0, 0xF8, 0x3F}), onePlusHalf},
    };
    for (const Case &c : cases) {
        const std::vector<float> samples = c.format.decode(c.data, 1);
        ASSERT_EQ(samples.size(), 1u) << c.name;
        EXPECT_FLOAT_EQ(samples[0], c.expected) << c.name;
    }
}

TEST(RawPCM, shortDataGivesOnlyTheSamplesPresent)
{
    const RawPCM format{2, 2, false, false};
    EXPECT_EQ(format.decode(QByteArray(7, 0), 4).size(), 3u) << "7 bytes hold three 16-bit samples";
    EXPECT_EQ(format.decode(QByteArray(100, 0), 4).size(), 8u) << "never more than frames × channels";
}

TEST(StereoFold, monoIsDoubledStereoKeptAndMoreChannelsCut)
{
    EXPECT_EQ(stereoFold({1, 2, 3}, 1), (std::vector<float>{1, 1, 2, 2, 3, 3}));
    EXPECT_EQ(stereoFold({1, 2, 3, 4}, 2), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(stereoFold({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, 6), (std::vector<float>{1, 2, 7, 8}))
        << "only whole frames, channels 0 and 1";
}

TEST(AudioSpecificConfig, isDugOutOfTheESDescriptor)
{
    // ES_Descriptor(ES_ID 1, no flags){ DecoderConfigDescriptor(AAC, audio){ DecoderSpecificInfo(12 10) } SLConfig }
    const QByteArray esds =
        bytes({0x03, 0x19, 0x00, 0x01, 0x00,                                                             //
               0x04, 0x11, 0x40, 0x15, 0x00, 0x00, 0x00, 0x00, 0x01, 0xF4, 0x00, 0x00, 0x01, 0xF4, 0x00, //
               0x05, 0x02, 0x12, 0x10,                                                                   //
               0x06, 0x01, 0x02});
    EXPECT_EQ(audioSpecificConfig(esds), bytes({0x12, 0x10}));

    // Lengths in the four-byte expandable form (0x80 0x80 0x80 n), as some muxers write them.
    const QByteArray longForm = bytes({0x03, 0x80, 0x80, 0x80, 0x22, 0x00, 0x02, 0x00,                               //
                                       0x04, 0x80, 0x80, 0x80, 0x14, 0x40, 0x15, 0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, //
                                       0x05, 0x80, 0x80, 0x80, 0x02, 0x11, 0x90,                                     //
                                       0x06, 0x80, 0x80, 0x80, 0x01, 0x02});
    EXPECT_EQ(audioSpecificConfig(longForm), bytes({0x11, 0x90}));

    EXPECT_FALSE(audioSpecificConfig(bytes({0x03, 0x05, 0x00, 0x01, 0x00, 0x04, 0x40})).has_value());
    EXPECT_FALSE(audioSpecificConfig(bytes({0x03, 0xFF})).has_value()) << "a cut descriptor is no config";
}

TEST(TrackDecoder, anUnknownFormatHasNoDecoder)
{
    const StreamInfo info = coded(fourCC("zzzz"), 0);
    try {
        TrackDecoder decoder(info);
        FAIL() << "a decoder was made";
    } catch (const AudioReadError &error) {
        EXPECT_EQ(error.kind(), AudioReadError::Kind::unsupported);
        EXPECT_EQ(error.message().rfind("no decoder for this codec (", 0), 0u) << error.message();
        EXPECT_EQ(error.message().back(), ')');
    }
}

TEST(TrackDecoder, rawPCMIsReadDirectlyAndFolded)
{
    StreamInfo info;
    info.asbd = pcm(signedInt, 16, 1, 8000);
    info.cookie = QByteArray("ignored");
    TrackDecoder decoder(info);
    EXPECT_TRUE(decoder.usesRawPCM());
    PacketBatch batch{bytes({0x00, 0x40, 0x00, 0xC0}), {}, 2, 2};
    EXPECT_EQ(decoder.decode(batch), (std::vector<float>{0.5f, 0.5f, -0.5f, -0.5f}));
    EXPECT_EQ(decoder.decodedFrames(), 2);
    EXPECT_EQ(decoder.sampleRate(), 8000);
}

TEST(TrackDecoder, eightBitPCMGoesThroughTheCodec)
{
    StreamInfo info;
    info.asbd = pcm(linearPCMIsPacked, 8, 2, 8000); // unsigned 8-bit
    TrackDecoder decoder(info);
    EXPECT_FALSE(decoder.usesRawPCM());
    PacketBatch batch{bytes({0x80, 0xC0, 0x00, 0x80}), {}, 2, 2};
    EXPECT_EQ(decoder.decode(batch), (std::vector<float>{0.0f, 0.5f, -1.0f, 0.0f}));
    EXPECT_EQ(decoder.decodedFrames(), 2);
}

TEST(TrackDecoder, aBatchWithoutPacketsGivesNothing)
{
    const StreamInfo info = coded(audioFormatMPEGLayer3, 1152);
    TrackDecoder decoder(info);
    EXPECT_TRUE(decoder.decode(PacketBatch{}).empty());
    EXPECT_EQ(decoder.decodedFrames(), 0);
}

TEST(TrackDecoder, aDamagedPacketFailsToDecode)
{
    const StreamInfo info = coded(audioFormatFLAC, 4096);
    TrackDecoder decoder(info);
    PacketBatch batch{QByteArray(64, '\x5A'), {{0, 0, 64}}, 1, 4096};
    try {
        const std::vector<float> out = decoder.decode(batch);
        EXPECT_TRUE(out.empty()) << "a packet that is no FLAC frame decodes to nothing or fails";
    } catch (const AudioReadError &error) {
        EXPECT_EQ(error.kind(), AudioReadError::Kind::malformed);
        EXPECT_EQ(error.message().rfind("decode failed (", 0), 0u) << error.message();
    }
}

TEST(TrackDecoder, explicitHEAACDecodesAtItsExtensionRate)
{
    // AudioSpecificConfig: object type 5 (SBR), 22,050 Hz core, stereo, 44,100 Hz extension, then AAC LC.
    StreamInfo info = coded(audioFormatMPEG4AAC, 1024, 22050);
    info.cookie = bytes({0x03, 0x18, 0x00, 0x01, 0x00,                                                             //
                         0x04, 0x13, 0x40, 0x15, 0x00, 0x00, 0x00, 0x00, 0x01, 0xF4, 0x00, 0x00, 0x01, 0xF4, 0x00, //
                         0x05, 0x04, 0x2B, 0x92, 0x08, 0x00});
    TrackDecoder decoder(info);
    EXPECT_EQ(decoder.sampleRate(), 44100);
}

TEST(AudioSpecificConfig, namesTheOutputRate)
{
    struct Case {
        const char *name;
        QByteArray config;
        std::optional<int> rate;
    };
    const Case cases[] = {
        {"AAC LC 44.1 kHz stereo", bytes({0x12, 0x10}), 44100},
        {"AAC LC 48 kHz mono", bytes({0x11, 0x88}), 48000},
        {"explicit SBR 22.05 -> 44.1 kHz", bytes({0x2B, 0x92, 0x08, 0x00}), 44100},
        {"LC 22.05 kHz with a sync extension naming SBR at 44.1 kHz", bytes({0x13, 0x90, 0x56, 0xE5, 0xA0}), 44100},
        {"cut short", bytes({0x12}), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(aacOutputRate(c.config), c.rate) << c.name;
}
