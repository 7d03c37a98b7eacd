// The file-stream packet source over files made by ffmpeg: stream information, packets, the gapless
// range, seeks (parsed, estimated and raw linear PCM) and errors.
#include "OstrelAudio/demux/FileStreamPacketSource.h"
#include "OstrelAudio/decode/TrackDecoder.h"
#include "OstrelAudio/io/AudioReadError.h"
#include "tests/audio/DemuxSupport.h"

#include <QFile>
#include <cmath>
#include <gtest/gtest.h>

namespace ostrel {
namespace {

using namespace test;

// Serves as the length of most fixtures and as the expected realFrames. At 44.1 kHz it is about
// 2.3 seconds.
constexpr int64_t sineFrames = 100000;
// A tone long enough that 64 KiB of its FLAC holds several batches' frames.
constexpr int64_t longSineFrames = 300000;

// Gives at most `limit` bytes per read, like a source that answers in small pieces.
class PiecemealReader final : public ByteReading {
public:
    PiecemealReader(QByteArray bytes, int64_t limit) : m_inner(std::move(bytes)), m_limit(limit) {}
    std::optional<int64_t> length() const override { return m_inner.length(); }
    // Only the count is capped, so a short answer here does not mean the end of the data; the
    // source has to ask again from where it got to.
    QByteArray read(int64_t offset, int64_t count) override { return m_inner.read(offset, std::min(count, m_limit)); }
    void close() override {}

private:
    MemoryByteReader m_inner;
    int64_t m_limit;
};

// Fails every read after the first `good` ones.
class FailingReader final : public ByteReading {
public:
    FailingReader(QByteArray bytes, int good) : m_inner(std::move(bytes)), m_good(good) {}
    std::optional<int64_t> length() const override { return m_inner.length(); }
    QByteArray read(int64_t offset, int64_t count) override
    {
        // The count drops on every call: with 3, three reads answer and the fourth throws, as does
        // any later one. The type is a plain runtime_error so that a test can tell it from an
        // AudioReadError made by the packet source.
        if (m_good-- <= 0)
            throw std::runtime_error("the disk went away");
        return m_inner.read(offset, count);
    }
    void close() override {}

private:
    MemoryByteReader m_inner;
    int m_good;
};

// Reads only forward, like a reader over a stream: a read before the last read's offset fails.
class ForwardOnlyReader final : public ByteReading {
public:
    explicit ForwardOnlyReader(QByteArray bytes) : m_inner(std::move(bytes), true) {}
    // No length is given, as for a stream whose end is not known beforehand.
    std::optional<int64_t> length() const override { return std::nullopt; }
    QByteArray read(int64_t offset, int64_t count) override
    {
        // Starting offsets are compared, so reading again from the same offset is allowed: 100,
        // 100 passes, and 50 after that fails.
        if (offset < m_lastOffset)
            throw AudioReadError::notSeekable();
        m_lastOffset = offset;
        return m_inner.read(offset, count);
    }
    void close() override {}

private:
    MemoryByteReader m_inner;
    int64_t m_lastOffset = 0;
};

// Encodes the files once for the whole suite, and the tests share them. Each test works on bytes
// loaded into memory, so no test can disturb the files for another.
class FileStreamFixtures : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        fixtures = new FfmpegFixtures();
        const QString sine = sineSource(sineFrames);
        fixtures->make("sine.flac", sine, {"-c:a", "flac"});
        fixtures->make("long-sine.flac", sineSource(longSineFrames), {"-c:a", "flac"});
        fixtures->make("sine-cbr.mp3", sine, {"-c:a", "libmp3lame", "-b:a", "128k"});
        fixtures->make("sine-vbr.mp3", sine, {"-c:a", "libmp3lame", "-q:a", "4"});
        // Without noise substitution, whose noise differs from decode to decode.
        fixtures->make("sine.aac", sine, {"-c:a", "aac", "-aac_pns", "0", "-f", "adts"});
        fixtures->make("sine.wav", sine, {"-c:a", "pcm_s16le"});
        fixtures->make("sine.aiff", sine, {"-c:a", "pcm_s16be"});
        fixtures->make("sine-24.wav", sine, {"-c:a", "pcm_s24le"});
        // Artwork larger than the first 65,536 bytes, in front of the audio.
        fixtures->make("cover.png", "nullsrc=s=320x320,geq=random(1)*255:random(2)*255:random(3)*255",
                       {"-frames:v", "1"});
        // The options begin with a second input, the cover, which is why the picture is mapped as
        // 1:v and the tone as 0:a. Random pixels hardly compress, so the 320 x 320 picture of
        // three bytes per pixel, 307,200 bytes raw, stays well above 65,536.
        const QStringList withCover{
            "-i",          fixtures->path("cover.png"), "-map", "0:a", "-map", "1:v", "-c:v", "copy", "-disposition:v",
            "attached_pic"};
        fixtures->make("cover.mp3", sine, withCover + QStringList{"-c:a", "libmp3lame", "-b:a", "128k"});
        fixtures->make("cover.flac", sine, withCover + QStringList{"-c:a", "flac"});
    }
    static void TearDownTestSuite()
    {
        delete fixtures;
        fixtures = nullptr;
    }
    static QByteArray bytesOf(const QString &name)
    {
        QFile file(fixtures->path(name));
        // An ASSERT cannot be used in a function that returns a value. If the file does not open,
        // the test is marked as failed and goes on with empty data.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        return file.readAll();
    }
    static std::unique_ptr<FileStreamPacketSource> openFixture(const QString &name, AudioContainer container)
    {
        // Each call makes its own reader and source, so a seek in one does not move another.
        return FileStreamPacketSource::open(std::make_shared<MemoryByteReader>(bytesOf(name)), container);
    }

    static FfmpegFixtures *fixtures;
};

FfmpegFixtures *FileStreamFixtures::fixtures = nullptr;

// `frames` is what the batches state and `decodedFrames` what the decoder really produced; the
// latter stays 0 when drain is told not to decode.
struct Drained {
    int64_t packets = 0;
    int64_t frames = 0;
    int64_t decodedFrames = 0;
    std::vector<QByteArray> packetBytes;
};

// Reads from where the source stands to its end, so a seek or batch taken earlier shortens the
// result. Raw PCM batches carry no packet descriptions and so add nothing to packetBytes.
Drained drain(PacketSource &source, bool decode)
{
    Drained result;
    std::unique_ptr<TrackDecoder> decoder;
    if (decode)
        decoder = std::make_unique<TrackDecoder>(source.info());
    while (const auto batch = source.nextBatch()) {
        result.packets += batch->packetCount;
        result.frames += batch->frames;
        // A description's offset counts from the start of its own batch's data, not from the start
        // of the file.
        for (const auto &description : batch->descriptions)
            result.packetBytes.push_back(
                batch->data.mid(qsizetype(description.mStartOffset), qsizetype(description.mDataByteSize)));
        if (decoder)
            decoder->decode(*batch);
    }
    if (decoder)
        result.decodedFrames = decoder->decodedFrames();
    return result;
}

TEST_F(FileStreamFixtures, describesEachFormat)
{
    // An empty realFrames or remainder means that the source is expected not to know it, which is
    // different from a known 0.
    struct Case {
        const char *file;
        AudioContainer container;
        const char *codec;
        AVCodecID codecID;
        int bitsPerSample; // -1: not looked at
        int frameSize;
        int blockAlign;
        int64_t priming;
        std::optional<int64_t> realFrames;
        std::optional<int64_t> remainder;
        QByteArray extradata; // its first bytes (a prefix of the whole)
        int extradataSize;
    };
    const QByteArray aacLC44100Stereo = bytes({0x12, 0x10});            // AAC LC, 44.1 kHz, two channels
    const QByteArray streamInfoStart = bytes({0x12, 0x00, 0x12, 0x00}); // block sizes 4608
    // Both MP3s: LAME's 576 frames of delay, the decoder's 529, and 800 frames of padding.
    const auto mp3Row = [](const char *file) {
        // The numbers add up to whole MP3 frames: 1105 of priming, 100000 real and 271 of
        // remainder make 101376, which is 88 x 1152.
        return Case{file, AudioContainer::mp3, "mp3",      AV_CODEC_ID_MP3, -1, 1152,
                    0,    576 + 529,           sineFrames, 800 - 529,       {}, 0};
    };
    // For linear PCM, blockAlign is channels times bytes per sample: 2 x 2 = 4 at 16 bits and 2 x
    // 3 = 6 at 24. A packet is then a single frame, hence the frameSize of 1. ADTS states no
    // length, so its real and remaining frames are unknown.
    const Case cases[] = {
        {"sine.flac", AudioContainer::flac, "flac", AV_CODEC_ID_FLAC, 16, 4608, 0, 0, sineFrames, 0, streamInfoStart,
         34},
        mp3Row("sine-cbr.mp3"),
        mp3Row("cover.mp3"),
        {"cover.flac", AudioContainer::flac, "flac", AV_CODEC_ID_FLAC, 16, 4608, 0, 0, sineFrames, 0, streamInfoStart,
         34},
        {"sine.aac", AudioContainer::adts, "aac", AV_CODEC_ID_AAC, -1, 1024, 0, 0, std::nullopt, std::nullopt,
         aacLC44100Stereo, 2},
        {"sine.wav", AudioContainer::wav, "wav", AV_CODEC_ID_PCM_S16LE, 16, 1, 4, 0, sineFrames, std::nullopt, {}, 0},
        {"sine.aiff",
         AudioContainer::aiff,
         "aiff",
         AV_CODEC_ID_PCM_S16BE,
         16,
         1,
         4,
         0,
         sineFrames,
         std::nullopt,
         {},
         0},
        {"sine-24.wav",
         AudioContainer::wav,
         "wav",
         AV_CODEC_ID_PCM_S24LE,
         24,
         1,
         6,
         0,
         sineFrames,
         std::nullopt,
         {},
         0},
        // Data the sniffing did not recognise is probed without a hint.
        {"sine.wav",
         AudioContainer::unknown,
         "wav",
         AV_CODEC_ID_PCM_S16LE,
         16,
         1,
         4,
         0,
         sineFrames,
         std::nullopt,
         {},
         0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const auto source = openFixture(c.file, c.container);
        const StreamInfo &info = source->info();
        EXPECT_EQ(info.codec, c.codec);
        EXPECT_EQ(info.config.codecID, c.codecID);
        if (c.bitsPerSample >= 0)
            EXPECT_EQ(info.config.bitsPerSample, c.bitsPerSample);
        EXPECT_EQ(info.config.sampleRate, 44100);
        EXPECT_EQ(info.config.channels, 2);
        EXPECT_EQ(info.config.frameSize, c.frameSize);
        EXPECT_EQ(info.config.blockAlign, c.blockAlign);
        EXPECT_EQ(info.primingFrames, c.priming);
        EXPECT_EQ(info.realFrames, c.realFrames);
        EXPECT_EQ(info.remainderFrames, c.remainder);
        // The size is checked apart because the next line compares only the first bytes.
        EXPECT_EQ(info.config.extradata.size(), c.extradataSize);
        EXPECT_TRUE(info.config.extradata.startsWith(c.extradata)) << info.config.extradata.toHex().toStdString();
    }
}

// Every packet ffprobe lists comes out with its bytes (ADTS frames without their header), and the
// decoder, built from the stream information alone, decodes the whole gapless range.
TEST_F(FileStreamFixtures, handsOutEveryPacketInOrderAndDecodes)
{
    struct Case {
        const char *file;
        AudioContainer container;
        int headerBytes;
    };
    // ffprobe counts the 7-byte ADTS header as part of the packet, while the source hands out the
    // payload alone. The comparison therefore starts 7 bytes later and is 7 bytes shorter for that
    // file.
    const Case cases[] = {
        {"sine.flac", AudioContainer::flac, 0},   {"sine-cbr.mp3", AudioContainer::mp3, 0},
        {"sine-vbr.mp3", AudioContainer::mp3, 0}, {"sine.aac", AudioContainer::adts, 7},
        {"cover.mp3", AudioContainer::mp3, 0},    {"cover.flac", AudioContainer::flac, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const QByteArray file = bytesOf(c.file);
        const auto expected = ffprobePackets(fixtures->path(c.file));
        // Reads of at most 4000 bytes let packets be split between two reads, so this also covers
        // the joining of their parts.
        auto source = FileStreamPacketSource::open(std::make_shared<PiecemealReader>(file, 4000), c.container);
        // Frame 0 is the first real frame. For MP3 the decoder's output begins with the priming,
        // so the seek reports those 1105 frames as the skip.
        EXPECT_EQ(source->seek(0), (SeekResult{source->info().primingFrames, 0}));
        const StreamInfo info = source->info();
        const Drained drained = drain(*source, true);
        // The sizes must agree before the loop indexes both lists.
        ASSERT_EQ(drained.packetBytes.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            const auto [pos, size] = expected[i];
            ASSERT_EQ(drained.packetBytes[i], file.mid(qsizetype(pos + c.headerBytes), qsizetype(size - c.headerBytes)))
                << "packet " << i;
        }
        // With a known length, priming, real frames and remainder must account for every frame
        // handed out, and the decoder must lose none. ADTS gives no length, so there the decoded
        // frames are only known to be no fewer than the tone's.
        if (info.realFrames) {
            EXPECT_EQ(info.primingFrames + *info.realFrames + info.remainderFrames.value_or(0), drained.frames);
            EXPECT_EQ(drained.decodedFrames, drained.frames);
        } else {
            EXPECT_GE(drained.decodedFrames, sineFrames);
        }
    }
}

TEST_F(FileStreamFixtures, endsABatchAtTheFrameLimitAndKeepsEverySample)
{
    // A plain tone compresses so well that 64 KiB of FLAC holds about five seconds: the frame limit, not
    // the bytes, ends its batches.
    auto source = openFixture("long-sine.flac", AudioContainer::flac);
    source->seek(0);
    const StreamInfo info = source->info();
    TrackDecoder decoder(info);
    std::vector<float> batched; // each batch decoded in turn, appended
    // Decoding this single batch shows what the samples are without any batch boundary, for
    // comparison with `batched`.
    PacketBatch whole;          // every packet of every batch, in one batch
    int batchesEndedByFrames = 0;
    while (const auto batch = source->nextBatch()) {
        ASSERT_FALSE(batch->descriptions.empty());
        const int64_t lastPacketFrames = batch->descriptions.back().mVariableFramesInPacket;
        // Without its last packet the batch was still below the limit, so a batch exceeds the
        // limit by less than one packet.
        EXPECT_LT(batch->frames - lastPacketFrames, batchFrameLimit) << "no packet is added once the limit is reached";
        // A batch that reached the frame limit with less data than one full read was ended by its
        // frames, not by its bytes.
        if (batch->frames >= batchFrameLimit && batch->data.size() < FileStreamPacketSource::readSize)
            ++batchesEndedByFrames;
        // The offsets are moved by the size of the data gathered so far, so this loop has to run
        // before the batch's data is appended below.
        for (const AudioStreamPacketDescription &packet : batch->descriptions)
            whole.descriptions.push_back(
                {whole.data.size() + packet.mStartOffset, packet.mVariableFramesInPacket, packet.mDataByteSize});
        whole.data += batch->data;
        whole.frames += batch->frames;
        whole.packetCount += batch->packetCount;
        decoder.decode(*batch, batched);
    }
    EXPECT_GE(batchesEndedByFrames, 3);
    EXPECT_EQ(whole.frames, longSineFrames);
    // The samples are interleaved stereo, two floats to a frame.
    EXPECT_EQ(int64_t(batched.size() / 2), longSineFrames);
    EXPECT_EQ(decoder.decodedFrames(), longSineFrames);
    // A fresh decoder is needed, since the first one carries state from the batches it has
    // decoded.
    TrackDecoder once(info);
    EXPECT_TRUE(once.decode(whole) == batched) << "the samples on both sides of every batch boundary are kept";
}

TEST_F(FileStreamFixtures, readsAStreamForwardOnly)
{
    // The gapless range of MP3 comes from the bytes the parser already read, not from reading back.
    for (const char *name : {"sine-cbr.mp3", "sine.flac", "sine.aac", "sine.wav"}) {
        SCOPED_TRACE(name);
        // The container is found from the first 16 bytes, as no hint is given, and both sources
        // are opened with the same answer.
        const auto container = sniffContainer(bytesOf(name).left(16), std::nullopt);
        auto fromFile = openFixture(name, container);
        auto fromStream = FileStreamPacketSource::open(std::make_shared<ForwardOnlyReader>(bytesOf(name)), container);
        EXPECT_EQ(fromStream->info().config, fromFile->info().config);
        EXPECT_EQ(fromStream->info().primingFrames, fromFile->info().primingFrames);
        if (container != AudioContainer::wav) { // libavformat states a WAV's length only when it can seek
            EXPECT_EQ(fromStream->info().realFrames, fromFile->info().realFrames);
            EXPECT_EQ(fromStream->info().remainderFrames, fromFile->info().remainderFrames);
        }
        // The WAV row skips the length checks above, but the frames really read must still agree.
        EXPECT_EQ(drain(*fromStream, false).frames, drain(*fromFile, false).frames);
    }
}

TEST_F(FileStreamFixtures, readsLinearPCMWholeFramesOnBothPaths)
{
    const QByteArray file = bytesOf("sine.wav");
    auto source = openFixture("sine.wav", AudioContainer::wav);
    const int64_t dataOffset = source->dataOffset();
    // A RIFF chunk starts with a 4-byte name and a 4-byte size, so the name stands 8 bytes before
    // the first sample.
    EXPECT_EQ(file.mid(dataOffset - 8, 4), QByteArray("data"));
    // From frame 0 the parser reads the samples.
    const Drained parsed = drain(*source, false);
    EXPECT_EQ(parsed.frames, sineFrames);
    // Without a seek the samples keep coming through the parser; the direct path is taken after
    // the seek below.
    EXPECT_FALSE(source->readsRawPCM());

    // From frame 44,100 the sample bytes are read directly from the data offset + 176,400.
    auto reader = std::make_shared<MemoryByteReader>(file);
    auto raw = FileStreamPacketSource::open(reader, AudioContainer::wav);
    // Any PCM frame can be reached directly, so there is nothing to skip. Frame 44100 at 4 bytes
    // per frame lies 176,400 bytes into the samples.
    EXPECT_EQ(raw->seek(44100), (SeekResult{0, 44100}));
    EXPECT_TRUE(raw->readsRawPCM());
    // Opening and seeking may have read already. Counting those reads first makes the index below
    // point at the first read made for the batch.
    const size_t readsBefore = reader->reads().size();
    const auto batch = raw->nextBatch();
    ASSERT_TRUE(batch);
    EXPECT_EQ(reader->reads()[readsBefore].offset, dataOffset + 176400);
    EXPECT_TRUE(batch->descriptions.empty());
    EXPECT_EQ(batch->frames, batch->packetCount);
    EXPECT_EQ(batch->data, file.mid(qsizetype(dataOffset + 176400), qsizetype(batch->data.size())));
    // The batch already taken and the rest together must give 100000 - 44100 = 55900 frames, none
    // lost or repeated where the reads meet.
    EXPECT_EQ(batch->frames + drain(*raw, false).frames, sineFrames - 44100);
}

TEST_F(FileStreamFixtures, carriesAPartialFrameBetweenRawReads)
{
    const QByteArray file = bytesOf("sine.wav");
    // Ten bytes are two and a half frames of 4 bytes, so the first raw read must end in the middle
    // of a frame.
    auto source = FileStreamPacketSource::open(std::make_shared<PiecemealReader>(file, 10), AudioContainer::wav);
    source->seek(1);
    const auto first = source->nextBatch();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->frames, 2); // 10 bytes: two frames of 4 bytes, two bytes kept
    const auto second = source->nextBatch();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->frames, 3); // the 2 kept bytes and 10 more
    // The 8 and 12 bytes join into the 20 bytes from frame 1 on. Losing the two kept bytes would
    // shift every later sample.
    EXPECT_EQ(first->data + second->data, file.mid(qsizetype(source->dataOffset() + 4), 20));
}

TEST_F(FileStreamFixtures, seeksExactlyInFlac)
{
    const auto times = ffprobePacketTimes(fixtures->path("sine.flac"));
    const QByteArray file = bytesOf("sine.flac");
    const auto packets = ffprobePackets(fixtures->path("sine.flac"));
    // The first frame after the start, one in the middle, and the very last of the 100000.
    for (const int64_t frame : {int64_t(1), int64_t(44100), int64_t(99999)}) {
        auto source = openFixture("sine.flac", AudioContainer::flac);
        const SeekResult result = source->seek(frame);
        EXPECT_EQ(result.reached, frame);
        EXPECT_EQ(source->info().realFrames, sineFrames); // exact: the length stays known
        const auto batch = source->nextBatch();
        ASSERT_TRUE(batch);
        // The first packet handed out starts `skip` frames before the target.
        const int64_t landing = frame - result.skip;
        size_t index = 0;
        // ffprobe gives times in seconds, so they are rounded back to frames before comparing. The
        // index found also serves for `packets`, which lists the same packets in the same order.
        while (index < times.size() && std::llround(times[index] * 44100) != landing)
            ++index;
        ASSERT_LT(index, times.size()) << "no packet starts at " << landing;
        EXPECT_EQ(batch->data.left(int(batch->descriptions[0].mDataByteSize)),
                  file.mid(qsizetype(packets[index].first), qsizetype(packets[index].second)));
        // The landing may be up to two blocks of 4608 frames before the target, so a seek that
        // fell back to the start of the file would fail here for the later frames.
        EXPECT_LE(result.skip, 2 * 4608);
    }
}

// The rest of a source decoded from where it stands: interleaved stereo.
std::vector<float> decodeRest(PacketSource &source)
{
    // The decoder starts empty at the source's current position, as a player's would after a seek.
    // The frames to skip are not removed, so the caller has to account for them.
    TrackDecoder decoder(source.info());
    std::vector<float> out;
    while (const auto batch = source.nextBatch()) {
        const std::vector<float> samples = decoder.decode(*batch);
        out.insert(out.end(), samples.begin(), samples.end());
    }
    return out;
}

TEST_F(FileStreamFixtures, seeksExactlyInMP3AndADTSByCountingFrames)
{
    struct Case {
        const char *name;
        AudioContainer container;
    };
    const Case cases[] = {
        {"sine-cbr.mp3", AudioContainer::mp3},
        {"sine-vbr.mp3", AudioContainer::mp3},
        {"cover.mp3", AudioContainer::mp3},
        {"sine.aac", AudioContainer::adts},
    };
    for (const Case &c : cases) {
        auto whole = openFixture(c.name, c.container);
        const StreamInfo before = whole->info();
        // Decoding from the start keeps the priming at the front of `all`, so real frame f is
        // found at priming + f.
        whole->seek(0);
        const std::vector<float> all = decodeRest(*whole);
        const int64_t allFrames = int64_t(all.size() / 2);
        const int64_t fpp = before.config.frameSize;
        for (const int64_t frame : {int64_t(1), int64_t(10000), int64_t(44100), int64_t(95000)}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(frame));
            auto source = openFixture(c.name, c.container);
            const SeekResult result = source->seek(frame);
            EXPECT_EQ(result.reached, frame);
            EXPECT_EQ(source->info().realFrames, before.realFrames) << "an exact landing keeps the length";
            EXPECT_EQ(source->info().remainderFrames, before.remainderFrames);
            // An MP3 frame may use bytes stored in earlier frames, so the decoder needs a longer
            // run-up: up to 13 x 1152 = 14976 frames, against 2 x 1024 = 2048 for ADTS.
            EXPECT_LE(result.skip, (c.container == AudioContainer::mp3 ? 13 : 2) * fpp);
            const std::vector<float> rest = decodeRest(*source);
            // After the skip comes stream frame priming + frame, exactly.
            const int64_t at = before.primingFrames + frame;
            ASSERT_EQ(int64_t(rest.size() / 2) - result.skip, allFrames - at);
            // From the target on, the samples are those of the whole decode.
            float worst = 0;
            // Both sides are indexed by frame, then by channel: the seeked decode from its skip
            // on, the whole decode from `at` on. The largest difference is kept, so a single wrong
            // sample is enough to fail.
            for (int64_t i = 0; i < allFrames - at; ++i) {
                for (int channel = 0; channel < 2; ++channel)
                    worst = std::max(worst, std::abs(rest[size_t((result.skip + i) * 2 + channel)] -
                                                     all[size_t((at + i) * 2 + channel)]));
            }
            // A small tolerance allows for float rounding. A landing one frame off would compare
            // different points of the tone.
            EXPECT_LT(worst, 1e-6f);
        }
    }
}

TEST_F(FileStreamFixtures, failsWithClearErrors)
{
    const QByteArray wav = bytesOf("sine.wav");
    struct Case {
        const char *name;
        QByteArray bytes;
        AudioContainer container;
        AudioReadError error;
    };
    // The empty and the cut file must give the same message, whether or not the container was
    // known.
    const Case cases[] = {
        {"no data", QByteArray(), AudioContainer::wav,
         AudioReadError::malformed("the data ended before the header did")},
        {"a header cut short", wav.left(20), AudioContainer::wav,
         AudioReadError::malformed("the data ended before the header did")},
        {"no data, unknown container", QByteArray(), AudioContainer::unknown,
         AudioReadError::malformed("the data ended before the header did")},
    };
    for (const auto &c : cases) {
        try {
            FileStreamPacketSource::open(std::make_shared<MemoryByteReader>(c.bytes), c.container);
            // Reached only if the open did not throw. It records the failure and lets the
            // remaining cases run.
            ADD_FAILURE() << c.name << ": opened";
        } catch (const AudioReadError &error) {
            EXPECT_EQ(error, c.error) << c.name << ": " << error.what();
        }
    }
    // A rate no output takes, from a damaged WAV header (the one the WAV demuxer reads as its rate).
    QByteArray wildRate = wav;
    const uint32_t rate = 1375775812;
    // WAV stores the rate at byte 24, lowest byte first. The value is 44100 with its top byte set
    // to 82, so the bytes written are 0x44, 0xAC, 0x00 and 0x52.
    for (int i = 0; i < 4; ++i)
        wildRate[24 + i] = char((rate >> (8 * i)) & 0xFF);
    try {
        FileStreamPacketSource::open(std::make_shared<MemoryByteReader>(wildRate), AudioContainer::wav);
        ADD_FAILURE() << "a rate of 1.4 GHz opened";
    } catch (const AudioReadError &error) {
        EXPECT_EQ(error, AudioReadError::malformed("sample rate 1375775812 Hz is outside 8 kHz to 768 kHz"))
            << error.what();
    }
    // Data nothing recognises.
    QByteArray noise(200000, '\0');
    // The formula gives the same bytes on every run, so a failure can be repeated. The largest
    // product, 199999 x 7919, is about 1.58 billion and still fits an int.
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919) >> 3);
    try {
        FileStreamPacketSource::open(std::make_shared<MemoryByteReader>(noise), AudioContainer::unknown);
        ADD_FAILURE() << "noise opened";
    } catch (const AudioReadError &error) {
        EXPECT_EQ(error.kind(), AudioReadError::Kind::unsupported) << error.what();
        // Searching backwards from position 0 can match only at the start, so this checks the
        // prefix and leaves the rest of the message open.
        EXPECT_EQ(error.message().rfind("AudioFileStream open ", 0), 0u) << error.what();
    }
    // The reader's own errors pass through unchanged, while opening and while reading packets.
    EXPECT_THROW(FileStreamPacketSource::open(std::make_shared<FailingReader>(wav, 0), AudioContainer::wav),
                 std::runtime_error);
    // The open stands outside the try block, so three good reads have to be enough for it; the
    // failure is then met while packets are read.
    auto source =
        FileStreamPacketSource::open(std::make_shared<FailingReader>(bytesOf("sine.flac"), 3), AudioContainer::flac);
    // AudioReadError is caught first, so an error the source put in place of the reader's own is
    // reported as such. The loop ending without an exception is a failure too: the reader's error
    // must not pass for the end of the data.
    try {
        while (source->nextBatch()) {
        }
        ADD_FAILURE() << "the failing reader was never noticed";
    } catch (const AudioReadError &error) {
        ADD_FAILURE() << "the reader's error was replaced: " << error.what();
    } catch (const std::runtime_error &error) {
        EXPECT_STREQ(error.what(), "the disk went away");
    }
}

} // namespace
} // namespace ostrel
