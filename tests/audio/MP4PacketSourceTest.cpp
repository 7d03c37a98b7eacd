// The MP4 packet source: the open walk, batches, seek and the fragment walk, over hand-made files and
// over files made by ffmpeg.
#include "OstrelAudio/demux/MP4PacketSource.h"
#include "OstrelAudio/demux/MP4Box.h"
#include "OstrelAudio/io/AudioReadError.h"
#include "tests/audio/DemuxSupport.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using namespace test;

// buildFile and fragmentedFile both begin with this box, so the hostile cases can cut a file at
// ftyp.size() and put other boxes in between.
const QByteArray ftyp = box("ftyp", QByteArray("M4A ") + be32(0) + QByteArray("M4A isom"));

// A plain file: ftyp, moov, mdat. Sample i is filled with the byte i & 0xFF. Laid out either back to
// back in one chunk, or alternating between two distant halves of the mdat, one sample per chunk.
struct FileSpec {
    std::vector<uint32_t> sizes;
    bool alternate = false;
    // In units of mediaTimescale, which makes it a frame count only while that equals the sample
    // rate.
    uint32_t duration = 1024;
    // The text of an iTunSMPB item. If empty, the item is left out of the moov.
    std::string smpb;
    // Bytes cut off the end of the finished file. They come out of the mdat, whose header and
    // sample table go on claiming them.
    int truncateBy = 0;
    // Goes only into the default AAC entry and has no effect once sampleEntry is set. It does not
    // change mediaTimescale; a case that wants both has to set both.
    uint32_t rate = 44100;
    uint32_t mediaTimescale = 44100;
    QByteArray edts;
    QByteArray sampleEntry; // empty: stereo AAC
};

// Lays out the sample bytes first, noting where each sample starts, then builds the moov around
// those positions. The stamp of i & 0xFF lets a test tell from one byte which sample it was
// handed.
QByteArray buildFile(const FileSpec &spec)
{
    const auto n = spec.sizes.size();
    std::vector<int64_t> relative(n);
    QByteArray payload;
    if (!spec.alternate) {
        for (size_t i = 0; i < n; ++i) {
            relative[i] = payload.size();
            payload += QByteArray(qsizetype(spec.sizes[i]), char(i & 0xFF));
        }
    } else {
        QByteArray first;
        QByteArray second;
        std::vector<int64_t> inFirst(n, -1);
        for (size_t i = 0; i < n; ++i) {
            QByteArray &half = i % 2 == 0 ? first : second;
            relative[i] = half.size();
            inFirst[i] = i % 2 == 0;
            half += QByteArray(qsizetype(spec.sizes[i]), char(i & 0xFF));
        }
        // The second half begins after the first one and the gap, and the size of the first half
        // is known only once every sample has been placed. That is why these offsets are corrected
        // in a second pass.
        for (size_t i = 0; i < n; ++i) {
            if (!inFirst[i])
                relative[i] += first.size() + 100000;
        }
        // The gap keeps neighbouring samples far apart, so they cannot be joined into one read.
        // Its filler is a value that the small sample numbers in the tests do not reach.
        payload = first + QByteArray(100000, '\x77') + second;
    }
    // Takes the file position of the mdat's contents, since the chunk offsets in the moov depend
    // on it. It is called twice, once to measure and once for real.
    const auto makeMoov = [&](int64_t base) {
        TrackSpec track;
        track.sampleEntry = spec.sampleEntry.isEmpty() ? mp4aEntry(2, spec.rate, 0, esds(QByteArray::fromHex("0300")))
                                                       : spec.sampleEntry;
        track.mediaTimescale = spec.mediaTimescale;
        track.edts = spec.edts;
        track.stts = stts({{uint32_t(n), spec.duration}});
        track.stsz = stszTable(spec.sizes);
        std::vector<uint32_t> offsets;
        // One chunk for each sample lets the offsets jump between the halves. Otherwise a single
        // chunk holds them all and one offset is enough.
        if (spec.alternate) {
            track.stsc = stsc({{1, 1}});
            for (size_t i = 0; i < n; ++i)
                offsets.push_back(uint32_t(base + relative[i]));
        } else {
            track.stsc = stsc({{1, uint32_t(n)}});
            offsets.push_back(uint32_t(base));
        }
        track.stco = stco(offsets);
        QByteArray children = trak(track);
        if (!spec.smpb.empty())
            children += smpbItem(spec.smpb);
        // With a movie timescale of 44100, an edit's duration counts frames at the default rate.
        return moov(44100, {children});
    };
    // The moov's own size decides where the mdat lands, yet the moov has to name that place. A
    // trial run with base 0 settles it, because the offsets are 32-bit fields and the size is the
    // same for any base. The 8 is the mdat's header.
    const int64_t base = ftyp.size() + makeMoov(0).size() + 8;
    QByteArray file = ftyp + makeMoov(base) + box("mdat", payload);
    file.chop(spec.truncateBy);
    return file;
}

FileSpec uniform(size_t count, uint32_t size)
{
    FileSpec spec;
    spec.sizes.assign(count, size);
    return spec;
}

// uniform(10, 10) with a change.
template <typename Change>
FileSpec withSpec(Change change)
{
    // A change gets ten samples of 10 bytes to work on, so each hostile case only has to spell out
    // what is wrong with it.
    FileSpec spec = uniform(10, 10);
    change(spec);
    return spec;
}

// Gives back the error of a failed open as a value. A successful open returns a text that no
// hostile case expects, and the last check of refusesDamagedOrHostileFiles uses that text to
// assert success.
AudioReadError openError(const QByteArray &bytes, bool stream = false)
{
    try {
        MP4PacketSource::open(std::make_shared<MemoryByteReader>(bytes, stream));
    } catch (const AudioReadError &error) {
        return error;
    }
    return AudioReadError::malformed("<opened without error>");
}

TEST(MP4PacketSource, handsOutTouchingSamplesInOneReadPerBatch)
{
    const QByteArray file = buildFile(uniform(100, 2000));
    auto reader = std::make_shared<MemoryByteReader>(file);
    auto source = MP4PacketSource::open(reader);
    EXPECT_EQ(source->seek(0), (SeekResult{0, 0}));
    // Opening and seeking have done their reads by now, so the count that follows covers the batch
    // alone.
    const size_t readsBefore = reader->reads().size();
    const auto batch = source->nextBatch();
    ASSERT_TRUE(batch);
    EXPECT_EQ(reader->reads().size(), readsBefore + 1);
    // 64 packets of 1024 frames are 65536 frames. Their 128,000 bytes are well over the limit that
    // ends a batch of scattered runs, since touching samples form one run and a run is not split.
    EXPECT_EQ(batch->packetCount, 64);
    EXPECT_EQ(batch->frames, 65536);
    EXPECT_EQ(batch->data.size(), 64 * 2000);
    ASSERT_EQ(batch->descriptions.size(), 64u);
    // Start offsets count from the beginning of the batch's data, not from the beginning of the
    // file.
    EXPECT_EQ(batch->descriptions[63], (AudioStreamPacketDescription{63 * 2000, 0, 2000}));
    EXPECT_EQ(batch->data.at(63 * 2000), char(63));
    const auto rest = source->nextBatch();
    ASSERT_TRUE(rest);
    EXPECT_EQ(rest->packetCount, 36);
    EXPECT_EQ(rest->data.at(0), char(64));
    // The end of the samples is an empty result, not an error.
    EXPECT_FALSE(source->nextBatch());
}

// Samples that do not touch need a read each, and the byte count is checked after each read. Six
// runs make 60,000 bytes, still under the limit, and the seventh takes it over.
TEST(MP4PacketSource, stopsABatchOfScatteredRunsOnceTheirBytesReachTheLimit)
{
    FileSpec spec = uniform(20, 10000);
    spec.alternate = true;
    spec.duration = 1000; // AAC batches count full packets, whatever the table says
    auto source = MP4PacketSource::open(std::make_shared<MemoryByteReader>(buildFile(spec)));
    const auto batch = source->nextBatch();
    ASSERT_TRUE(batch);
    // Seven runs read make 70,000 bytes; the sample after the seventh was already taken.
    EXPECT_EQ(batch->packetCount, 8);
    EXPECT_EQ(batch->frames, 8 * 1024);
    EXPECT_EQ(batch->data.size(), 80000);
    for (int i = 0; i < 8; ++i) {
        // The samples alternate between two distant parts of the file but come out packed one
        // behind the other and in order.
        EXPECT_EQ(batch->descriptions[size_t(i)].mStartOffset, i * 10000);
        EXPECT_EQ(batch->data.at(i * 10000), char(i));
    }
    // The cursor is the index of the next sample to hand out, so the eighth sample, taken late, is
    // counted.
    EXPECT_EQ(source->cursor(), 8u);
}

TEST(MP4PacketSource, endsABatchOnceItsPacketsHoldTheFrameLimit)
{
    // ALAC packets of 4096 frames: sixteen of them reach the limit long before 64 packets or 64 KiB.
    FileSpec spec = uniform(40, 1000);
    // The media timescale equals the rate, so 4096 units are 4096 frames. Sixteen packets make
    // 65536 frames but only 16,000 bytes.
    spec.duration = 4096;
    spec.sampleEntry = alacEntry(16, 2, 44100);
    auto source = MP4PacketSource::open(std::make_shared<MemoryByteReader>(buildFile(spec)));
    int64_t packets = 0;
    int64_t frames = 0;
    std::vector<int64_t> batchPackets;
    while (const auto batch = source->nextBatch()) {
        EXPECT_LE(batch->frames, batchFrameLimit);
        ASSERT_EQ(batch->descriptions.size(), size_t(batch->packetCount));
        // Sample n is filled with the byte n, so the first byte of a batch shows whether a packet
        // was lost or repeated at the seam.
        EXPECT_EQ(batch->data.at(0), char(packets & 0xFF)) << "each batch goes on where the last one ended";
        batchPackets.push_back(batch->packetCount);
        packets += batch->packetCount;
        frames += batch->frames;
    }
    EXPECT_EQ(batchPackets, (std::vector<int64_t>{16, 16, 8}));
    EXPECT_EQ(frames, 40 * 4096);
}

TEST(MP4PacketSource, seeksOnePacketBeforeTheTarget)
{
    FileSpec spec = uniform(100, 10);
    // The hexadecimal counts are 2112 frames of priming, 458 of remainder and 96864 real ones.
    // They fit in the 102,400 frames of the hundred packets, so nothing is cut.
    spec.smpb = " 0 840 1CA 17A60";
    auto source = MP4PacketSource::open(std::make_shared<MemoryByteReader>(buildFile(spec)));
    EXPECT_EQ(source->info().primingFrames, 2112);
    EXPECT_EQ(source->info().realFrames, 0x17A60);
    EXPECT_EQ(source->info().remainderFrames, 458);

    struct Case {
        int64_t toFrame;
        // First the frames to drop after decoding from the cursor, then the frame reached. For
        // 10000 the position in the track is 10000 + 2112 = 12112, inside packet 11. Reading
        // starts at packet 10, which begins at 10240, so 1872 frames are dropped. The extra packet
        // is there because AAC packets overlap and the first one decoded after a jump is not yet
        // right.
        SeekResult answer;
        // Targets of 0 or less start at sample 0 with the whole priming to drop, instead of one
        // packet before the target, which would be sample 1.
        size_t cursor;
    };
    const Case cases[] = {
        {0, {2112, 0}, 0},
        {-5, {2112, 0}, 0},
        {10000, {1872, 10000}, 10},
        {500, {1588, 500}, 1},
        {1, {1089, 1}, 1},
        {100000000, {100000000 + 2112 - 98 * 1024, 100000000}, 98}, // past the end: the last-but-one sample
    };
    for (const auto &c : cases) {
        EXPECT_EQ(source->seek(c.toFrame), c.answer) << c.toFrame;
        EXPECT_EQ(source->cursor(), c.cursor) << c.toFrame;
    }
    // The loop left the cursor at 98, so this goes backwards, and the data read next has to follow
    // the cursor.
    source->seek(10000);
    EXPECT_EQ(source->nextBatch()->data.at(0), char(10));
}

TEST(MP4PacketSource, failsAShortRunAndStaysWhereItWas)
{
    FileSpec spec = uniform(10, 100);
    // Only the last byte of the tenth sample is missing. Since all ten touch, they are one read of
    // 1000 bytes, and the whole batch fails along with it.
    spec.truncateBy = 1;
    auto source = MP4PacketSource::open(std::make_shared<MemoryByteReader>(buildFile(spec)));
    try {
        source->nextBatch();
        FAIL() << "expected a short read";
    } catch (const AudioReadError &error) {
        EXPECT_EQ(error, AudioReadError::malformed("the data ended inside a packet"));
    }
    // The cursor moves only after the bytes have arrived. Had it moved first, a caller trying
    // again would skip ten packets without noticing.
    EXPECT_EQ(source->cursor(), 0u);
}

// A fragmented file: ftyp, a moov with mvex and empty tables, then moof+mdat pairs of `perFragment`
// samples of 50 bytes each.
QByteArray fragmentedFile(int fragments, uint32_t perFragment, uint32_t moofSizeClaim = 0)
{
    // The tables exist but have no entries, so every sample has to come from a fragment. The runs
    // carry no records either: 1024 frames and 50 bytes a sample come from the mvex.
    TrackSpec track;
    track.sampleEntry = mp4aEntry();
    track.stts = stts({});
    track.stsz = stszTable({});
    track.stsc = stsc({});
    track.stco = stco({});
    QByteArray file = ftyp + moov(44100, {trak(track), mvex(1, 1024, 50)});
    for (int f = 0; f < fragments; ++f) {
        // The data offset is written as 0 for now, because it depends on the size of the finished
        // moof. It is the last field of the last box, which is why the last four bytes can be
        // overwritten below without changing any size.
        QByteArray trun = fullBox("trun", 0, 0x000001, be32(perFragment) + be32(0));
        QByteArray moof = box("moof", fullBox("mfhd", 0, 0, be32(uint32_t(f + 1))) +
                                          box("traf", fullBox("tfhd", 0, 0x020000, be32(1)) + trun));
        // The data offset points past the moof and the mdat header.
        moof.replace(moof.size() - 4, 4, be32(uint32_t(moof.size() + 8)));
        // Only the last fragment lies about its size and the bytes stay as they are, so the
        // fragments before it remain good.
        if (moofSizeClaim != 0 && f == fragments - 1)
            moof.replace(0, 4, be32(moofSizeClaim));
        // The letter tells which fragment a batch came from: a for the first, b for the second.
        file += moof + box("mdat", QByteArray(qsizetype(perFragment * 50), char('a' + f)));
    }
    return file;
}

// Reads to the end and counts packets. If asked, it also collects the first byte of each batch, so
// the string has one letter for each batch, not for each packet.
int64_t drainPackets(PacketSource &source, QByteArray *firstBytes = nullptr)
{
    int64_t packets = 0;
    while (const auto batch = source.nextBatch()) {
        if (firstBytes)
            *firstBytes += batch->data.left(1);
        packets += batch->packetCount;
    }
    return packets;
}

// A reader that can position lets open visit each moof, so the length is complete from the start
// and any frame can be sought. Frame 2048 lies in packet 2; reading starts one earlier, and 29 of
// the 30 packets are left.
TEST(MP4PacketSource, indexesAFragmentedFileWholeWhileOpening)
{
    auto source = MP4PacketSource::open(std::make_shared<MemoryByteReader>(fragmentedFile(3, 10)));
    EXPECT_TRUE(source->isFragmented());
    EXPECT_EQ(source->samples().size(), 30u);
    EXPECT_EQ(source->info().realFrames, 30 * 1024);
    EXPECT_EQ(source->seek(2048), (SeekResult{1024, 2048}));
    EXPECT_EQ(drainPackets(*source), 29);
}

TEST(MP4PacketSource, walksAFragmentedStreamOneFragmentAtATime)
{
    const QByteArray file = fragmentedFile(3, 10);
    auto reader = std::make_shared<MemoryByteReader>(file, true);
    auto source = MP4PacketSource::open(reader);
    // Only the first fragment is known after opening, and the length in info covers just that
    // much.
    EXPECT_EQ(source->samples().size(), 10u);
    EXPECT_EQ(source->info().realFrames, 10 * 1024);
    // The box starts four bytes before its type name, where its size field is.
    const int64_t secondMoof = file.indexOf("moof", file.indexOf("mdat")) - 4;
    // Leaves 16 bytes for looking at the next box's header. Anything beyond that would mean the
    // stream had been read further than the first fragment needs, and a live listener would wait
    // for it.
    EXPECT_FALSE(reader->touched(secondMoof + 16, file.size()));
    // A stream cannot position: every seek starts over from the fragment it holds.
    EXPECT_EQ(source->seek(5000), (SeekResult{0, 0}));

    QByteArray firstBytes;
    EXPECT_EQ(drainPackets(*source, &firstBytes), 30);
    // Three letters for three batches: a batch ends with its fragment, although ten packets are
    // far from any limit.
    EXPECT_EQ(firstBytes, QByteArray("abc"));
    // The length has grown with each fragment walked, so a value of info kept from the time of
    // opening is out of date.
    EXPECT_EQ(source->info().realFrames, 30 * 1024);
    EXPECT_FALSE(source->nextBatch());
}

// Seventy packets take two batches. After the last one the source looks for more fragments, and
// finding the end of the stream has to end the packets quietly.
TEST(MP4PacketSource, endsAStreamWhoseMoovHeldEverySample)
{
    auto source = MP4PacketSource::open(std::make_shared<MemoryByteReader>(buildFile(uniform(70, 10)), true));
    EXPECT_EQ(drainPackets(*source), 70);
    EXPECT_FALSE(source->nextBatch());
}

// Sizes are refused on the claim alone: the moov of 256 MiB consists of nothing but its header. A
// size of 0 means that the box runs to the end of the file, which a stream does not know.
TEST(MP4PacketSource, refusesDamagedOrHostileFiles)
{
    const QByteArray plain = buildFile(uniform(10, 10));
    // The moov is cut out of the plain file and put behind an mdat. Its chunk offsets no longer
    // match, which does not matter because the file is only opened and no packet is read.
    const QByteArray mdatFirst =
        ftyp + box("mdat", QByteArray(100, 'x')) + plain.mid(ftyp.size(), plain.indexOf("mdat") - 4 - ftyp.size());
    const QByteArray moofFirst = ftyp + box("moof", QByteArray(8, '\0')) + plain.mid(ftyp.size());
    TrackSpec empty;
    empty.sampleEntry = mp4aEntry();
    empty.stsz = stszTable({});
    const QByteArray noSamples = ftyp + moov(1000, {trak(empty)});
    struct Case {
        const char *name;
        // The fragments past the sample limit really carry their 5,000,000 * 50 bytes each, so it
        // is the count that is refused and not a lack of data. This makes the case heavy on
        // memory.
        QByteArray bytes;
        bool stream;
        AudioReadError error;
    };
    const Case cases[] = {
        {"a box smaller than its header", be32(4) + QByteArray("ftyp"), false,
         AudioReadError::malformed("bad box size")},
        {"size 0 in a stream", be32(0) + QByteArray("ftyp"), true, AudioReadError::malformed("bad box size")},
        {"no moov at all", ftyp + box("free", "x"), false, AudioReadError::malformed("no moov")},
        {"an empty file", QByteArray(), false, AudioReadError::malformed("no moov")},
        {"a moov without samples or fragments", noSamples, false, AudioReadError::malformed("no samples")},
        {"a moof before the moov", moofFirst, false, AudioReadError::malformed("moof before moov")},
        {"a moov of 256 MiB", ftyp + be32(1u << 28) + QByteArray("moov"), false,
         AudioReadError::malformed("moov too large")},
        {"a moof of 64 MiB", fragmentedFile(2, 4, 1u << 26), false, AudioReadError::malformed("moof too large")},
        {"a stream with its media first", mdatFirst, true,
         AudioReadError::unsupported("a stream with its media before its header")},
        {"a truncated moov", plain.left(plain.indexOf("mdat") - 40), false, AudioReadError::malformed("no moov")},
        {"fragments past the sample limit", fragmentedFile(2, 5'000'000), false,
         AudioReadError::malformed("too many samples")},
        // Files that would decode "successfully" to nothing, or at a rate no output takes.
        {"a sample rate of 0", buildFile(withSpec([](FileSpec &f) { f.rate = 0; })), false,
         AudioReadError::malformed("sample rate 0 Hz is outside 8 kHz to 768 kHz")},
        {"a sample rate of 4 kHz", buildFile(withSpec([](FileSpec &f) { f.rate = f.mediaTimescale = 4000; })), false,
         AudioReadError::malformed("sample rate 4000 Hz is outside 8 kHz to 768 kHz")},
        {"an edit that starts past the samples", buildFile(withSpec([](FileSpec &f) {
             // The edit starts at frame 2^30 while the samples hold 10,240, so the priming
             // swallows everything and no real frame is left. The timescale case gets there by
             // rounding: 1024 * 44100 / 0x7FFFFFFF is about 0.02, or 0 frames a sample.
             f.edts = box("edts", elst(0, {{100, 1 << 30}}));
         })),
         false, AudioReadError::malformed("no playable frames")},
        {"a timescale that makes every sample 0 frames long",
         buildFile(withSpec([](FileSpec &f) { f.mediaTimescale = 0x7FFFFFFF; })), false,
         AudioReadError::malformed("no playable frames")},
        // Boxes nobody reads are stepped over only so far: the walk costs a read each.
        {"ten thousand free boxes before the moov", ftyp + box("free", "").repeated(10000) + plain.mid(ftyp.size()),
         false, AudioReadError::malformed("too many boxes")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(openError(c.bytes, c.stream), c.error) << c.name;
    }
    // The same file as a file opens: the mdat before the moov is stepped over by its header.
    EXPECT_EQ(openError(mdatFirst), AudioReadError::malformed("<opened without error>"));
}

// The same damage as in the table above, but a stream meets it later: opening and the first
// fragment's four packets succeed, and the error comes out of nextBatch, so callers have to expect
// it there too.
TEST(MP4PacketSource, failsAHugeMoofWhileWalkingAStream)
{
    auto source = MP4PacketSource::open(std::make_shared<MemoryByteReader>(fragmentedFile(2, 4, 1u << 26), true));
    EXPECT_EQ(source->nextBatch()->packetCount, 4);
    try {
        source->nextBatch();
        FAIL() << "expected moof too large";
    } catch (const AudioReadError &error) {
        EXPECT_EQ(error, AudioReadError::malformed("moof too large"));
    }
}

// Files made by ffmpeg: every packet ffprobe lists comes out of the source with the same bytes.
TEST(MP4PacketSource, readsFilesMadeByFfmpegPacketForPacket)
{
    FfmpegFixtures fixtures;
    ASSERT_TRUE(fixtures.available());
    const QString sine = sineSource(100000);
    struct Case {
        const char *name;
        QStringList arguments;
        const char *codec;
        int64_t priming;
        // Left unset where the length is not checked. The AAC files are made with a movie
        // timescale of 44100 so that the edit can state 100,000 frames exactly; in milliseconds it
        // would be 2268, which converts back to 100,019.
        std::optional<int64_t> realFrames;
        bool fragmented;
    };
    const Case cases[] = {
        {"aac-index-at-end.m4a", {"-c:a", "aac", "-movie_timescale", "44100"}, "aac", 1024, 100000, false},
        {"aac-faststart.m4a",
         {"-c:a", "aac", "-movie_timescale", "44100", "-movflags", "+faststart"},
         "aac",
         1024,
         100000,
         false},
        {"alac.m4a", {"-c:a", "alac"}, "alac", 0, 100000, false},
        {"aac-fragmented.mp4",
         {"-c:a", "aac", "-movflags", "frag_keyframe+empty_moov", "-frag_duration", "500000"},
         "aac",
         0,
         std::nullopt,
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray file = fixtures.make(c.name, sine, c.arguments);
        ASSERT_FALSE(file.isEmpty());
        const auto expected = ffprobePackets(fixtures.path(c.name));
        ASSERT_FALSE(expected.empty());

        auto reader = std::make_shared<MemoryByteReader>(file);
        auto source = MP4PacketSource::open(reader);
        const StreamInfo &info = source->info();
        EXPECT_EQ(info.codec, c.codec);
        EXPECT_EQ(info.config.sampleRate, 44100);
        EXPECT_EQ(info.config.channels, 2);
        EXPECT_FALSE(info.config.extradata.isEmpty());
        EXPECT_EQ(info.primingFrames, c.priming);
        if (c.realFrames) {
            EXPECT_EQ(info.realFrames, c.realFrames);
        }
        EXPECT_EQ(source->isFragmented(), c.fragmented);
        // The sample index has to agree with ffprobe's list before any packet is compared, and for
        // the fragmented file that means every fragment was found while opening.
        EXPECT_EQ(source->samples().size(), expected.size());
        if (!c.fragmented) {
            // The mdat's contents are not read while opening.
            const int64_t mdat = file.indexOf("mdat") - 4;
            EXPECT_FALSE(reader->touched(mdat + 16, mdat + readUInt32BE(file, mdat))) << "mdat read while opening";
        }

        EXPECT_EQ(source->seek(0).reached, 0);
        size_t packet = 0;
        while (const auto batch = source->nextBatch()) {
            for (const auto &description : batch->descriptions) {
                // Stops the test before the list is read past its end, should the source hand out
                // more packets than ffprobe saw.
                ASSERT_LT(packet, expected.size());
                // The position in the file and the size, as ffprobe gives them. The counter moves
                // on here, so the packet numbers in the messages below start at 1.
                const auto [pos, size] = expected[packet++];
                EXPECT_EQ(int64_t(description.mDataByteSize), size) << "packet " << packet;
                EXPECT_EQ(batch->data.mid(qsizetype(description.mStartOffset), qsizetype(description.mDataByteSize)),
                          file.mid(qsizetype(pos), qsizetype(size)))
                    << "packet " << packet;
            }
        }
        // The loop would also pass if packets were missing at the end; this count rules that out.
        EXPECT_EQ(packet, expected.size());

        // The same file as a stream: the fragmented one is walked fragment by fragment, the plain one
        // with its index at the end is refused.
        if (c.fragmented) {
            auto stream = MP4PacketSource::open(std::make_shared<MemoryByteReader>(file, true));
            // Fewer samples than in the whole file shows that opening the stream did not walk all
            // the fragments.
            EXPECT_LT(stream->samples().size(), expected.size());
            EXPECT_EQ(size_t(drainPackets(*stream)), expected.size());
            // Compared only after draining, when the stream's length has caught up with the one
            // that the positionable reader had from the start.
            EXPECT_EQ(stream->info().realFrames, info.realFrames);
        } else if (std::string(c.name) == "aac-index-at-end.m4a") {
            EXPECT_EQ(openError(file, true), AudioReadError::unsupported("a stream with its media before its header"));
        }
    }
}

} // namespace
} // namespace ostrel
