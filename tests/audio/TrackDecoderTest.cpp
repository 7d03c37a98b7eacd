/*
 * Checks the way from coded or raw bytes to interleaved stereo floats. RawPCM::from decides
 * whether a format can be read directly; if so TrackDecoder converts the bytes itself, otherwise
 * it sends them through an FFmpeg codec, and both routes must end in the same two-channel layout
 * and frame count. The helpers build stream descriptions, and most tests run tables of cases with
 * small hand-computed samples. The last tests cover the binding of the FFmpeg functions and the
 * output rate read from an AAC configuration.
 */
#include "OstrelAudio/decode/TrackDecoder.h"

#include "OstrelAudio/decode/FFmpegLibrary.h"
#include "OstrelAudio/io/AudioReadError.h"
#include "tests/audio/DemuxSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ostrel;
using namespace ostrel::test;

namespace {

// Linear PCM of a libavcodec PCM codec, its frames `width` bytes per channel.
CodecConfig pcm(AVCodecID codec, int width, int channels, int rate = 44100)
{
    // For PCM one codec frame is one sample per channel, and blockAlign is the size of that frame
    // over the channels: 3 bytes and 2 channels give 6. RawPCM::from rejects a config where these
    // disagree, so tests that want a mismatch change blockAlign afterwards.
    CodecConfig config;
    config.codecID = codec;
    config.sampleRate = rate;
    config.channels = channels;
    config.frameSize = 1;
    config.bitsPerSample = width * 8;
    config.blockAlign = width * channels;
    return config;
}

// The stream information of a coded stereo format.
StreamInfo coded(AVCodecID codec, int frameSize, int rate = 44100)
{
    // No extradata is set; a test whose codec needs some adds it to the result.
    StreamInfo info;
    info.config.codecID = codec;
    info.config.sampleRate = rate;
    info.config.channels = 2;
    info.config.frameSize = frameSize;
    return info;
}

} // namespace

TEST(RawPCM, acceptsInterleavedSignedIntegerAndFloatOnly)
{
    struct Case {
        const char *name;
        CodecConfig config;
        bool raw;
    };
    CodecConfig mismatchedFrame = pcm(AV_CODEC_ID_PCM_S16LE, 2, 2);
    // Two channels of 2 bytes need 4 bytes per frame, so 6 contradicts the other fields.
    mismatchedFrame.blockAlign = 6;
    const Case cases[] = {
        {"16-bit signed", pcm(AV_CODEC_ID_PCM_S16LE, 2, 2), true},
        {"24-bit signed big-endian", pcm(AV_CODEC_ID_PCM_S24BE, 3, 2), true},
        {"32-bit signed", pcm(AV_CODEC_ID_PCM_S32LE, 4, 1), true},
        {"32-bit float", pcm(AV_CODEC_ID_PCM_F32LE, 4, 2), true},
        {"64-bit float big-endian", pcm(AV_CODEC_ID_PCM_F64BE, 8, 2), true},
        {"8-bit signed", pcm(AV_CODEC_ID_PCM_S8, 1, 2), false},
        {"16-bit unsigned", pcm(AV_CODEC_ID_PCM_U16LE, 2, 2), false},
        {"16-bit float", pcm(AV_CODEC_ID_PCM_F16LE, 2, 2), false},
        {"planar", pcm(AV_CODEC_ID_PCM_S16LE_PLANAR, 2, 2), false},
        {"no channels", pcm(AV_CODEC_ID_PCM_S16LE, 2, 0), false},
        {"bytes per frame do not match", mismatchedFrame, false},
        {"not linear PCM", coded(AV_CODEC_ID_FLAC, 4096).config, false},
    };
    // A rejected format is not necessarily undecodable: 8-bit and planar PCM are refused here and
    // decoded by the codec in later tests.
    for (const Case &c : cases)
        EXPECT_EQ(RawPCM::from(c.config).has_value(), c.raw) << c.name;
}

TEST(RawPCM, convertsEachSampleKindInItsByteOrder)
{
    // The format initialisers give bytes per sample, channels, whether samples are float, and
    // whether they are big-endian. Integers are divided by the magnitude of their most negative
    // value, so 0x8000 becomes exactly -1, while the largest 24-bit value, 8388607, stays just
    // below 1.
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
        // One mono frame is requested, so exactly one sample must come back.
        const std::vector<float> samples = c.format.decode(c.data, 1);
        ASSERT_EQ(samples.size(), 1u) << c.name;
        EXPECT_FLOAT_EQ(samples[0], c.expected) << c.name;
    }
}

TEST(RawPCM, shortDataGivesOnlyTheSamplesPresent)
{
    // The limit here is whole samples, not whole frames: 7 bytes give three samples, which is one
    // and a half stereo frames. Dropping the incomplete frame is left to later steps, such as
    // stereoFold.
    const RawPCM format{2, 2, false, false};
    EXPECT_EQ(format.decode(QByteArray(7, 0), 4).size(), 3u) << "7 bytes hold three 16-bit samples";
    EXPECT_EQ(format.decode(QByteArray(100, 0), 4).size(), 8u) << "never more than frames × channels";
}

TEST(StereoFold, monoIsDoubledStereoKeptAndMoreChannelsCut)
{
    EXPECT_EQ(stereoFold({1, 2, 3}, 1), (std::vector<float>{1, 1, 2, 2, 3, 3}));
    EXPECT_EQ(stereoFold({1, 2, 3, 4}, 2), (std::vector<float>{1, 2, 3, 4}));
    // Thirteen samples of six channels are two whole frames and one sample over. The frames start
    // at 1 and 7, so the pairs 1, 2 and 7, 8 remain and 13 is dropped.
    EXPECT_EQ(stereoFold({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, 6), (std::vector<float>{1, 2, 7, 8}))
        << "only whole frames, channels 0 and 1";
}

TEST(TrackDecoder, anUnknownFormatHasNoDecoder)
{
    const StreamInfo info = coded(AV_CODEC_ID_OPUS, 960);
    // The refusal must come from the constructor, before any packet is decoded. The exact message
    // is compared, so changing the list of supported codecs means changing this text too.
    try {
        TrackDecoder decoder(info);
        FAIL() << "a decoder was made";
    } catch (const AudioReadError &error) {
        EXPECT_EQ(error.kind(), AudioReadError::Kind::unsupported);
        EXPECT_EQ(error.message(),
                  "the Opus codec is not supported (AAC, ALAC, FLAC, MPEG audio layers 1 to 3 and PCM are)");
    }
}

TEST(TrackDecoder, rawPCMIsReadDirectlyAndFolded)
{
    StreamInfo info;
    info.config = pcm(AV_CODEC_ID_PCM_S16LE, 2, 1, 8000);
    // Raw PCM needs no codec setup, so arbitrary extradata must not disturb it.
    info.config.extradata = QByteArray("ignored");
    TrackDecoder decoder(info);
    EXPECT_TRUE(decoder.usesRawPCM());
    // Little-endian 0x4000 is 16384 / 32768 = 0.5 and 0xC000 is -0.5; each mono sample then
    // appears twice. The packet list stays empty, as the frame count and the data are enough.
    PacketBatch batch{bytes({0x00, 0x40, 0x00, 0xC0}), {}, 2, 2};
    EXPECT_EQ(decoder.decode(batch), (std::vector<float>{0.5f, 0.5f, -0.5f, -0.5f}));
    // The count is in frames, not in the four floats returned.
    EXPECT_EQ(decoder.decodedFrames(), 2);
    EXPECT_EQ(decoder.sampleRate(), 8000);
}

TEST(TrackDecoder, appendsWholeFramesOfRawPCMAfterWhatTheCallerHolds)
{
    struct Case {
        const char *name;
        int channels;
        QByteArray data;
        int64_t frames;
        std::vector<float> added;
    };
    // 16-bit little-endian samples: 0x4000 is 0.5, 0xC000 is -0.5, 0x2000 is 0.25.
    const Case cases[] = {
        {"mono doubled", 1, bytes({0x00, 0x40, 0x00, 0xC0}), 2, {0.5f, 0.5f, -0.5f, -0.5f}},
        {"stereo as it is", 2, bytes({0x00, 0x40, 0x00, 0xC0, 0x00, 0x20, 0x00, 0x00}), 2, {0.5f, -0.5f, 0.25f, 0.0f}},
        {"three channels cut to the first two", 3, bytes({0x00, 0x40, 0x00, 0xC0, 0x00, 0x20}), 1, {0.5f, -0.5f}},
        {"an incomplete last frame left out", 2, bytes({0x00, 0x40, 0x00, 0xC0, 0x00, 0x20}), 2, {0.5f, -0.5f}},
        {"no more than the batch states", 1, bytes({0x00, 0x40, 0x00, 0xC0}), 1, {0.5f, 0.5f}},
    };
    // The smaller of the data and the stated frame count wins. Six bytes of 16-bit stereo hold one
    // whole frame although two are stated, and four bytes of mono give one frame when the batch
    // states one.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StreamInfo info;
        info.config = pcm(AV_CODEC_ID_PCM_S16LE, 2, c.channels);
        TrackDecoder decoder(info);
        ASSERT_TRUE(decoder.usesRawPCM());
        // Two samples already in the vector show that this overload of decode appends: they must
        // survive in front of the new ones.
        std::vector<float> out{1.0f, -1.0f};
        decoder.decode(PacketBatch{c.data, {}, c.frames, c.frames}, out);
        std::vector<float> expected{1.0f, -1.0f};
        expected.insert(expected.end(), c.added.begin(), c.added.end());
        EXPECT_EQ(out, expected);
        // Only newly decoded frames count, not the one the caller already held. The added samples
        // are stereo by now, hence the division by two whatever the source's channels.
        EXPECT_EQ(decoder.decodedFrames(), int64_t(c.added.size() / 2));
    }
}

TEST(TrackDecoder, eightBitPCMGoesThroughTheCodec)
{
    StreamInfo info;
    info.config = pcm(AV_CODEC_ID_PCM_U8, 1, 2, 8000);
    TrackDecoder decoder(info);
    EXPECT_FALSE(decoder.usesRawPCM());
    // Unsigned 8-bit audio has its zero at 128: 0xC0 is (192 - 128) / 128 = 0.5 and 0x00 is -1.
    // Reading the bytes as signed would turn the silent 0x80 into -1.
    PacketBatch batch{bytes({0x80, 0xC0, 0x00, 0x80}), {}, 2, 2};
    EXPECT_EQ(decoder.decode(batch), (std::vector<float>{0.0f, 0.5f, -1.0f, 0.0f}));
    EXPECT_EQ(decoder.decodedFrames(), 2);
}

TEST(TrackDecoder, codecFramesOfEveryLayoutComeOutAsInterleavedStereo)
{
    // More frames than the decoder converts at a time, so its blocks meet inside the packet. The sample
    // of channel c in frame f is value(f, c), different for neighbouring frames and channels.
    constexpr int frames = 1300;
    // The remainder stays within 0 to 250, so a value fits in one byte. Neighbouring frames differ
    // by 7 and neighbouring channels by 61 modulo 251, so a slip by one frame or a swapped channel
    // shows up as a wrong sample.
    const auto value = [](int f, int c) { return (f * 7 + c * 61) % 251; };
    struct Case {
        const char *name;
        AVCodecID codec;
        int width;
        int channels;
        bool planar;
    };
    const Case cases[] = {
        {"interleaved mono, doubled", AV_CODEC_ID_PCM_U8, 1, 1, false},
        {"interleaved stereo", AV_CODEC_ID_PCM_U8, 1, 2, false},
        {"interleaved three channels, the first two kept", AV_CODEC_ID_PCM_U8, 1, 3, false},
        {"planar mono, doubled", AV_CODEC_ID_PCM_S16LE_PLANAR, 2, 1, true},
        {"planar stereo", AV_CODEC_ID_PCM_S16LE_PLANAR, 2, 2, true},
        {"planar three channels, the first two kept", AV_CODEC_ID_PCM_S16LE_PLANAR, 2, 3, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray data;
        // Appends one sample in the width of the case; the loops below decide the order, and with
        // it the layout.
        const auto put = [&](int f, int channel) {
            const int v = value(f, channel);
            if (c.width == 1) {
                data.append(char(v)); // unsigned 8-bit: (v - 128) / 128
            } else {
                data.append(char(v)); // signed 16-bit: both bytes v, low first
                data.append(char(v));
            }
        };
        // Planar data holds the whole run of one channel before the next begins, while interleaved
        // data holds all channels of a frame together.
        if (c.planar) {
            for (int channel = 0; channel < c.channels; ++channel)
                for (int f = 0; f < frames; ++f)
                    put(f, channel);
        } else {
            for (int f = 0; f < frames; ++f)
                for (int channel = 0; channel < c.channels; ++channel)
                    put(f, channel);
        }
        // Repeats the conversion independently of the decoder. Mono reads channel 0 for both
        // outputs. For 16 bits, v = 200 gives 0xC8C8, which as a signed number is -14136, or about
        // -0.431 after division by 32768.
        const auto expected = [&](int f, int channel) {
            const int v = value(f, c.channels == 1 ? 0 : channel);
            return c.width == 1 ? float(v - 128) / 128.0f : float(int16_t(v | v << 8)) / 32768.0f;
        };
        StreamInfo info;
        info.config = pcm(c.codec, c.width, c.channels);
        TrackDecoder decoder(info);
        // If one of these formats became readable as raw PCM, the test would no longer reach the
        // codec path it is meant for.
        ASSERT_FALSE(decoder.usesRawPCM());
        const std::vector<float> out = decoder.decode(PacketBatch{data, {}, 1, frames});
        ASSERT_EQ(out.size(), size_t(2 * frames));
        // Counts each mismatch but prints the first three, so a shifted block does not flood the
        // log with thousands of lines. Exact comparison is sound because these small integers
        // divided by a power of two have exact float values.
        int wrong = 0;
        for (int f = 0; f < frames; ++f)
            for (int channel = 0; channel < 2; ++channel)
                if (out[size_t(2 * f + channel)] != expected(f, channel) && wrong++ < 3)
                    ADD_FAILURE() << "frame " << f << " channel " << channel << ": " << out[size_t(2 * f + channel)]
                                  << " instead of " << expected(f, channel);
        EXPECT_EQ(wrong, 0);
    }
}

TEST(TrackDecoder, aBatchWithoutPacketsGivesNothing)
{
    // The decoder opens without extradata, and a default-constructed batch must neither fail nor
    // advance the frame count.
    const StreamInfo info = coded(AV_CODEC_ID_MP3, 1152);
    TrackDecoder decoder(info);
    EXPECT_TRUE(decoder.decode(PacketBatch{}).empty());
    EXPECT_EQ(decoder.decodedFrames(), 0);
}

TEST(TrackDecoder, aDamagedPacketFailsToDecode)
{
    const StreamInfo info = coded(AV_CODEC_ID_FLAC, 4096);
    TrackDecoder decoder(info);
    // One packet entry spans all 64 bytes of a repeated filler, and the batch claims 4096 frames,
    // so a decoder that trusted the stated count would return samples here.
    PacketBatch batch{QByteArray(64, '\x5A'), {{0, 0, 64}}, 1, 4096};
    try {
        // Both outcomes pass: an empty result, or an AudioReadError of kind malformed. Returning
        // audio does not.
        const std::vector<float> out = decoder.decode(batch);
        EXPECT_TRUE(out.empty()) << "a packet that is no FLAC frame decodes to nothing or fails";
    } catch (const AudioReadError &error) {
        EXPECT_EQ(error.kind(), AudioReadError::Kind::malformed);
        // rfind with position 0 tests for a prefix; the words after the bracket are left open, so
        // they may vary.
        EXPECT_EQ(error.message().rfind("decode failed (", 0), 0u) << error.message();
    }
}

TEST(TrackDecoder, explicitHEAACDecodesAtItsExtensionRate)
{
    // AudioSpecificConfig: object type 5 (SBR), 22,050 Hz core, stereo, 44,100 Hz extension, then AAC LC.
    StreamInfo info = coded(AV_CODEC_ID_AAC, 1024, 22050);
    info.config.extradata = bytes({0x2B, 0x92, 0x08, 0x00});
    // The stream states the core rate of 22,050 Hz, yet the decoder must report 44,100 right after
    // construction, before a packet arrives. Anything set up from sampleRate, such as a resampler,
    // would otherwise run at half the true rate.
    TrackDecoder decoder(info);
    EXPECT_EQ(decoder.sampleRate(), 44100);
}

// The engine opens FFmpeg at its first use: every function it calls is bound from the libraries of the
// headers' versions; a library that cannot be opened, or one without a function, is refused in words
// and leaves nothing half bound.
TEST(FFmpegLibrary, bindsEveryFunctionOrSaysWhatIsMissing)
{
    // A local table is bound here, apart from the one ffmpeg::lib() hands out.
    ffmpeg::Functions bound;
    EXPECT_EQ(ffmpeg::bindFunctions(bound, ffmpeg::libraryFiles()), "");
// The function list applies this macro to each of its names, so a function added to the list is
// checked without a change here. The macro brings its own semicolon because the list is expanded
// as a bare line.
#define OSTREL_EXPECT_BOUND(function) EXPECT_NE(bound.function, nullptr) << #function;
    OSTREL_FFMPEG_FUNCTIONS(OSTREL_EXPECT_BOUND)
#undef OSTREL_EXPECT_BOUND
    EXPECT_EQ(bound.avcodec_get_name(AV_CODEC_ID_FLAC), std::string("flac"));
    // Both calls must return the same object, so callers share one table instead of binding again.
    EXPECT_EQ(&ffmpeg::lib(), &ffmpeg::lib());
    EXPECT_NE(ffmpeg::lib().avformat_open_input, nullptr);

    struct Case {
        const char *name;
        std::vector<std::string> files;
        const char *failure;
    };
    // The second case takes the first two files and relies on libavformat not being among them;
    // reordering libraryFiles would change which function is reported missing.
    const std::vector<std::string> files = ffmpeg::libraryFiles();
    const Case cases[] = {
        {"a library missing", {files[0], "libostrel-absent.so.1"}, "libostrel-absent.so.1"},
        // av_find_best_stream is libavformat's: the first function the two others lack.
        {"a function missing", {files[0], files[1]}, "no function av_find_best_stream in the libraries opened"},
    };
    for (const Case &c : cases) {
        // Each case starts with a fresh table, so a pointer left from an earlier binding cannot
        // hide or fake a result.
        ffmpeg::Functions functions;
        const std::string failure = ffmpeg::bindFunctions(functions, c.files);
        // The expected text may stand anywhere in the message, which leaves room for further
        // detail around it.
        EXPECT_NE(failure.find(c.failure), std::string::npos) << c.name << ": " << failure;
        // One pointer is sampled for the whole table: after a failed binding it must still be
        // null.
        EXPECT_EQ(functions.av_frame_alloc, nullptr) << c.name;
    }
}

// The rate wanted is the one after any SBR extension, whether it is declared up front or in a
// trailing sync extension. A configuration too short to hold its rate gives no value instead of a
// guess, so callers must handle the empty optional.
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
