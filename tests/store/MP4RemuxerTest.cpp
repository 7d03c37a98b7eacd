// The MP4 remuxer over hand-made fragmented files: the rebuilt sample tables and durations, the refusals
// with their messages, the bounds on hostile counts, and how the output file is written.
#include "OstrelStore/remux/MP4Remuxer.h"
#include "OstrelAudio/demux/MP4Box.h"
#include "OstrelAudio/demux/MP4Movie.h"
#include "tests/audio/DemuxSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace ostrel {
// Builds small fragmented MP4 files box by box, remuxes them and inspects the result. tfhd() and
// trun() make a track fragment's children, fragment() wraps them with their sample data, and
// fragmentedFile() puts a movie in front. remuxed() and remuxError() then run the remuxer in a
// temporary folder and hand back the output bytes or the refusal. Sample i is filled with the byte
// i, so the tests can tell whether an offset points at the right sample. GoogleTest finds this
// printer by the error's namespace, so a failed comparison shows the message.
void PrintTo(const MP4RemuxError &error, std::ostream *out)
{
    *out << error.what();
}
} // namespace ostrel

namespace ostrel::test {
namespace {

// trun() writes this marker and fragment() overwrites each place in the moof that holds it, so no
// other field of a fragment may have the same value.
constexpr uint32_t dataOffsetPlaceholder = 0xDEADBEEF;

// A track fragment's children: a tfhd of track 1 (with the given flags and fields) and the runs.
QByteArray tfhd(uint32_t flags = 0, const QByteArray &fields = {}, uint32_t trackID = 1)
{
    // The caller lays out the fields in flag order after the track ID: 0x1 an eight-byte base
    // offset, then 0x2 the description index, 0x8 the default duration and 0x10 the default size.
    return fullBox("tfhd", 0, flags, be32(trackID) + fields);
}

// An empty field is left out of the run, and its value then comes from the defaults. All samples
// of one run must set the same fields.
struct RunSample {
    std::optional<uint32_t> duration;
    std::optional<uint32_t> size;
    std::optional<uint32_t> compositionOffset;
};

// A trun whose data offset points at the mdat that follows its moof (patched by fragment()).
QByteArray trun(const std::vector<RunSample> &samples, uint32_t extraFlags = 0, bool withDataOffset = true)
{
    uint32_t flags = extraFlags | (withDataOffset ? 0x000001 : 0);
    // The flags hold for the whole run, so the first sample decides them. A later sample with
    // other fields would write words that the flags do not announce.
    if (!samples.empty() && samples.front().duration)
        flags |= 0x000100;
    if (!samples.empty() && samples.front().size)
        flags |= 0x000200;
    if (!samples.empty() && samples.front().compositionOffset)
        flags |= 0x000800;
    QByteArray fields = be32(uint32_t(samples.size()));
    // The order is fixed by the format: the count, the data offset, the first sample's flags, then
    // the samples. Two samples with duration and size and a data offset give 4 + 4 + 16 = 24
    // bytes.
    if (withDataOffset)
        fields += be32(dataOffsetPlaceholder);
    if (extraFlags & 0x000004)
        fields += be32(0);
    for (const RunSample &sample : samples) {
        if (sample.duration)
            fields += be32(*sample.duration);
        if (sample.size)
            fields += be32(*sample.size);
        if (sample.compositionOffset)
            fields += be32(*sample.compositionOffset);
    }
    return fullBox("trun", 0, flags, fields);
}

std::vector<RunSample> uniformSamples(int count, uint32_t duration = 1024, uint32_t size = 10)
{
    return std::vector<RunSample>(size_t(count), RunSample{duration, size, std::nullopt});
}

// One moof (mfhd and a traf of the given children) followed by an mdat of payload.
QByteArray fragment(const QByteArray &trafChildren, const QByteArray &payload)
{
    // The data offset depends on the size of the moof that contains it, so the moof is built first
    // with the marker in place. Replacing four bytes by four leaves that size unchanged.
    QByteArray moof = box("moof", fullBox("mfhd", 0, 0, be32(1)) + box("traf", trafChildren));
    const QByteArray placeholder = be32(dataOffsetPlaceholder);
    // Counted from the start of the moof, with 8 more for the header of the mdat: a moof of 100
    // bytes gives 108, the first payload byte.
    const QByteArray offset = be32(uint32_t(moof.size() + 8));
    // Each marked run gets the same offset, the start of the payload. A second run that should
    // carry on after the first must therefore be made without a data offset.
    for (qsizetype at = moof.indexOf(placeholder); at >= 0; at = moof.indexOf(placeholder, at + 4))
        moof.replace(at, 4, offset);
    return moof + box("mdat", payload);
}

// The payload of count samples of the given size: sample i is filled with the byte i.
QByteArray payloadOf(int count, int size = 10)
{
    QByteArray bytes;
    // The byte wraps after 255, so sample 300 is filled with 44; tests that tell samples apart by
    // their content use fewer than 256.
    for (int i = 0; i < count; ++i)
        bytes += QByteArray(size, char(i));
    return bytes;
}

struct MovieSpec {
    uint32_t movieTimescale = 1000;
    uint32_t mediaTimescale = 44100;
    QByteArray edts;
    // Track 1 with a default duration and size of zero, so unless a test replaces this box the
    // runs or the fragment header must bring both.
    QByteArray mvexBox = mvex(1, 0, 0);
    QByteArray stblChildren; // in place of the empty tables
    // A flag of its own, since empty children could also be what a test wants.
    bool useStblChildren = false;
    QByteArray extraMoovChildren;
};

QByteArray movie(const MovieSpec &spec)
{
    TrackSpec track;
    track.sampleEntry = mp4aEntry();
    track.mediaTimescale = spec.mediaTimescale;
    track.edts = spec.edts;
    // The given bytes take the place of all four tables. They travel in the stts field, and the
    // other three stay empty.
    if (spec.useStblChildren) {
        track.stts = spec.stblChildren;
    } else {
        track.stts = stts({});
        track.stsz = stszTable({});
        track.stsc = stsc({});
        track.stco = stco({});
    }
    return moov(spec.movieTimescale, {trak(track), spec.mvexBox, spec.extraMoovChildren});
}

QByteArray ftypBox()
{
    return box("ftyp", QByteArray("iso6") + be32(0) + QByteArray("iso6mp41"));
}

QByteArray fragmentedFile(const MovieSpec &spec, std::initializer_list<QByteArray> fragments)
{
    QByteArray bytes = ftypBox() + movie(spec);
    for (const QByteArray &part : fragments)
        bytes += part;
    return bytes;
}

QByteArray fileWithSamples(int count, const MovieSpec &spec = {})
{
    return fragmentedFile(spec, {fragment(tfhd() + trun(uniformSamples(count)), payloadOf(count))});
}

// One temporary folder per object, deleted together with it, so a test that needs several files or
// looks for leftovers must keep the object alive.
class Files {
public:
    QString write(const QString &name, const QByteArray &bytes)
    {
        // Opening for writing cuts an existing file to nothing, so a name can be used again. The
        // file is closed on return, before the caller hands the path to the remuxer.
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path(name);
    }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QByteArray read(const QString &name) const
    {
        QFile file(path(name));
        // A missing file reads as empty, so a check on its content fails instead of the test
        // crashing.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QStringList names() const { return QDir(m_dir.path()).entryList(QDir::Files, QDir::Name); }

private:
    QTemporaryDir m_dir;
};

// Remuxes bytes and answers the output, failing the test on an error.
QByteArray remuxed(const QByteArray &source)
{
    Files files;
    try {
        MP4Remuxer::remux(files.write("in.mp4", source), files.path("out.m4a"));
    } catch (const std::exception &error) {
        // Records the failure and carries on with empty bytes, in which payloadAt() finds nothing,
        // so the caller's own checks fail as well.
        ADD_FAILURE() << "remux failed: " << error.what();
        return {};
    }
    return files.read("out.m4a");
}

std::optional<MP4RemuxError> remuxError(const QByteArray &source)
{
    Files files;
    try {
        // Only the remuxer's own error is caught. An error of the file system would escape and
        // fail the test, and an empty answer means that the remux succeeded.
        MP4Remuxer::remux(files.write("in.mp4", source), files.path("out.m4a"));
    } catch (const MP4RemuxError &error) {
        return error;
    }
    return std::nullopt;
}

// The payload of the box at the path of types from the top of bytes, e.g. {"moov", "trak", "tkhd"}.
QByteArray payloadAt(const QByteArray &bytes, std::initializer_list<const char *> path)
{
    QByteArray current = bytes;
    for (const char *type : path) {
        // Each step searches only the payload of the box found before it and takes the first
        // match. A missing box gives the same empty answer as an empty one.
        const std::optional<MP4Box> found = MP4Box::first(current, 0, current.size(), type);
        if (!found)
            return {};
        current = current.mid(found->payloadStart, found->payloadSize());
    }
    return current;
}

// The whole top-level box of this type, header included.
QByteArray wholeBox(const QByteArray &bytes, const char *type)
{
    const std::optional<MP4Box> found = MP4Box::first(bytes, 0, bytes.size(), type);
    return found ? bytes.mid(found->start, found->end - found->start) : QByteArray();
}

std::vector<uint32_t> words(const QByteArray &payload, int64_t from)
{
    std::vector<uint32_t> values;
    // Up to three bytes at the end that do not fill a word are dropped. Callers pass 4 to skip the
    // version and flags of a full box.
    for (int64_t at = from; at + 4 <= payload.size(); at += 4)
        values.push_back(readUInt32BE(payload, at));
    return values;
}

TEST(MP4RemuxerLayout, groupsSamplesIntoChunksOfThirtyTwo)
{
    struct Case {
        int samples;
        std::vector<uint32_t> stsc; // entry count, then the entries
        size_t chunks;
    };
    // An stsc entry is the first chunk, the samples per chunk and the description index, written
    // only where the number of samples changes. 40 samples give 32 and 8, so two entries; 64 give
    // two equal chunks and one entry; 65 add an entry for chunk 3 with one sample.
    const std::vector<Case> cases = {
        {5, {1, 1, 5, 1}, 1},   {32, {1, 1, 32, 1}, 1},          {40, {2, 1, 32, 1, 2, 8, 1}, 2},
        {64, {1, 1, 32, 1}, 2}, {65, {2, 1, 32, 1, 3, 1, 1}, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.samples);
        const QByteArray out = remuxed(fileWithSamples(c.samples));
        const QByteArray stbl = payloadAt(out, {"moov", "trak", "mdia", "minf", "stbl"});
        EXPECT_EQ(words(payloadAt(stbl, {"stsc"}), 4), c.stsc);
        const std::vector<uint32_t> stco = words(payloadAt(stbl, {"stco"}), 4);
        // The first word is the entry count, hence one word more than there are chunks. The size
        // must hold before the offsets are read below.
        ASSERT_EQ(stco.size(), c.chunks + 1);
        EXPECT_EQ(stco[0], c.chunks);

        // Each chunk offset points at the first byte of its first sample, and the samples are all there.
        const MP4Movie parsed = MP4Movie::parse(wholeBox(out, "moov"));
        ASSERT_EQ(parsed.samples.size(), size_t(c.samples));
        // Chunk n, counted from zero, starts with sample 32n: with 65 samples the third chunk
        // begins with the byte 64.
        for (size_t chunk = 0; chunk < c.chunks; ++chunk)
            EXPECT_EQ(out.at(stco[chunk + 1]), char(chunk * 32));
        for (size_t i = 0; i < parsed.samples.size(); ++i) {
            EXPECT_EQ(parsed.samples[i].size, 10u);
            EXPECT_EQ(out.mid(parsed.samples[i].offset, 10), QByteArray(10, char(i)));
        }
        // The remuxer writes its own ftyp instead of copying iso6: 8 header bytes, 4 for the
        // brand, 4 for the version and 12 for three compatible brands make 28.
        EXPECT_EQ(out.left(28), box("ftyp", QByteArray("M4A ") + be32(0) + QByteArray("M4A mp42isom")));
    }
}

TEST(MP4RemuxerLayout, widensChunkOffsetsOnlyWhenTheFileWouldPassFourGigabytes)
{
    struct Case {
        uint64_t moovBytes;
        uint64_t payloadBytes;
        bool wide;
    };
    const uint64_t limit = 0xFFFFFFFFu;
    // 36 bytes stand before and between the parts: the 28-byte ftyp and the 8-byte mdat header.
    // With a moov of 1000, a payload of limit - 1036 ends exactly at the limit and stays narrow;
    // one byte more makes it wide.
    const std::vector<Case> cases = {
        {1000, 0xF0000000u, false},
        {1000, 0xF0000001u, false},
        {1000, limit - 36 - 1000, false},
        {1000, limit - 36 - 999, true},
        // A large sample table moves the samples past 4 GiB although the payload alone would fit.
        {0x20000000u, 0xF0000000u, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MP4Remuxer::needsWideOffsets(c.moovBytes, c.payloadBytes), c.wide)
            << c.moovBytes << " + " << c.payloadBytes;
}

// The field of a full box's payload (version and flags included) at offset.
uint32_t fieldAt(const QByteArray &out, std::initializer_list<const char *> path, int64_t offset)
{
    const QByteArray payload = payloadAt(out, path);
    // A missing or short box gives 0xFFFFFFFF, a value no test expects, so the comparison fails
    // instead of reading past the end.
    return offset + 4 <= payload.size() ? readUInt32BE(payload, offset) : 0xFFFFFFFF;
}

TEST(MP4RemuxerDurations, setsTheMediaDurationAndShortensTheMovieByTheEncoderDelay)
{
    struct Case {
        const char *name;
        QByteArray edts;
        uint32_t movieDuration;
        std::optional<std::vector<uint32_t>> elst; // the elst payload after the rewrite, from its entry count
        uint32_t movieTimescale = 1000;
    };
    const QByteArray twoEntries = elst(0, {{0, 2112}, {5, 0}});
    // The last word of an edit is its rate, 1.0 as a 16.16 number. Version 1 stores the segment
    // and the media time in 64 bits, so each takes two words, the high one first: 0, 9950 and 0,
    // 2205. Two entries are kept as they are and do not shorten the movie. The mid(12) skips the
    // box header, version and flags to reach the entry count.
    const std::vector<Case> cases = {
        {"no edit list", {}, 10000, std::nullopt},
        // A media time of 2205 units (50 ms) leaves 438,795 units: exactly 9950 ms.
        {"one entry, empty segment", box("edts", elst(0, {{0, 2205}})), 9950, {{1, 9950, 2205, 0x00010000}}},
        {"one entry of version 1", box("edts", elst(1, {{0, 2205}})), 9950, {{1, 0, 9950, 0, 2205, 0x00010000}}},
        // A non-zero segment is left alone, but its media time still shortens the presentation.
        {"one entry with a segment", box("edts", elst(0, {{7777, 2205}})), 9950, {{1, 7777, 2205, 0x00010000}}},
        {"two entries", box("edts", twoEntries), 10000, words(twoEntries.mid(12), 0)},
        // 438,888 units are 9952.1 ms: the movie takes the media's timescale so that no frame is lost.
        {"a length milliseconds cannot express",
         box("edts", elst(0, {{0, 2112}})),
         438888,
         {{1, 438888, 2112, 0x00010000}},
         44100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MovieSpec spec;
        spec.edts = c.edts;
        // 441 samples of 1000 units: 441,000 units at 44,100 per second.
        const QByteArray out =
            remuxed(fragmentedFile(spec, {fragment(tfhd() + trun(uniformSamples(441, 1000, 2)), payloadOf(441, 2))}));
        // The media duration keeps the encoder delay: 441 × 1000 units, whatever the edit list
        // says. Only the track and the movie, checked next, are shortened.
        EXPECT_EQ(fieldAt(out, {"moov", "trak", "mdia", "mdhd"}, 16), 441000u);
        // The track's duration is counted in the movie's timescale, so it must change together
        // with the mvhd timescale: 9950 at 1000 per second, but 438,888 at 44,100.
        EXPECT_EQ(fieldAt(out, {"moov", "trak", "tkhd"}, 20), c.movieDuration);
        EXPECT_EQ(fieldAt(out, {"moov", "mvhd"}, 16), c.movieDuration);
        EXPECT_EQ(fieldAt(out, {"moov", "mvhd"}, 12), c.movieTimescale);
        if (c.elst) {
            EXPECT_EQ(words(payloadAt(out, {"moov", "trak", "edts", "elst"}), 4), *c.elst);
        }
        EXPECT_EQ(words(payloadAt(out, {"moov", "trak", "mdia", "minf", "stbl", "stts"}), 4),
                  (std::vector<uint32_t>{1, 441, 1000}));
        EXPECT_TRUE(payloadAt(out, {"moov", "mvex"}).isEmpty()) << "the movie extends box is dropped";
    }
}

TEST(MP4RemuxerDurations, runsOfEqualDurationsBecomeOneTimeToSampleEntry)
{
    // Only neighbours are joined: the last 1024 stands after the 512 and so gets an entry of its
    // own. The media lasts 3 × 1024 + 512 = 3584 units.
    const std::vector<RunSample> samples = {{1024, 4, {}}, {1024, 4, {}}, {512, 4, {}}, {1024, 4, {}}};
    const QByteArray out = remuxed(fragmentedFile({}, {fragment(tfhd() + trun(samples), payloadOf(4, 4))}));
    EXPECT_EQ(words(payloadAt(out, {"moov", "trak", "mdia", "minf", "stbl", "stts"}), 4),
              (std::vector<uint32_t>{3, 2, 1024, 1, 512, 1, 1024}));
    EXPECT_EQ(fieldAt(out, {"moov", "trak", "mdia", "mdhd"}, 16), 3584u);
}

TEST(MP4RemuxerFragments, samplesTakeTheFragmentDefaultsThenTheTrackDefaults)
{
    struct Case {
        const char *name;
        QByteArray mvexBox;
        QByteArray header;
        uint32_t expectedSize;
    };
    // The header's flags choose its fields: 0x10 is the size, 0x18 adds the duration, and 0x1A
    // adds the description index in front. In the first case both defaults exist, 5 in the
    // fragment and 7 in the track, and the fragment's 5 wins.
    const std::vector<Case> cases = {
        {"fragment default size", mvex(1, 1024, 7), tfhd(0x10, be32(5)), 5},
        {"track default size", mvex(1, 1024, 7), tfhd(), 7},
        {"fragment default duration and size", mvex(1, 0, 0), tfhd(0x18, be32(1024) + be32(6)), 6},
        // The sample description index 1 and an explicit base offset are accepted.
        {"all header fields", mvex(1, 0, 0), tfhd(0x1A, be32(1) + be32(1024) + be32(3)), 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MovieSpec spec;
        spec.mvexBox = c.mvexBox;
        // The three samples carry no fields, so the run holds little more than their count, and
        // every size and duration must come from a default.
        const QByteArray out = remuxed(fragmentedFile(
            spec, {fragment(c.header + trun(std::vector<RunSample>(3)), payloadOf(3, int(c.expectedSize)))}));
        const MP4Movie parsed = MP4Movie::parse(wholeBox(out, "moov"));
        ASSERT_EQ(parsed.samples.size(), 3u);
        // A wrong default would show from the second sample on: with size 5 it starts at byte 5 of
        // the payload, with 7 it would start among other bytes.
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(out.mid(parsed.samples[i].offset, c.expectedSize), QByteArray(int(c.expectedSize), char(i)));
    }
}

TEST(MP4RemuxerFragments, joinsRunsAndFragmentsInFileOrder)
{
    // Two runs in one traf (the second continues where the first ended) and a second fragment.
    const QByteArray first = fragment(tfhd() + trun(uniformSamples(2, 1024, 3)) +
                                          trun(uniformSamples(2, 1024, 3), 0, /*withDataOffset=*/false),
                                      payloadOf(4, 3));
    QByteArray secondPayload;
    // Carries on with the bytes 4 and 5, so the six samples stay distinct across both fragments.
    for (int i = 4; i < 6; ++i)
        secondPayload += QByteArray(3, char(i));
    // The decode time 4096 is where the first fragment ends, four samples of 1024. The flag
    // 0x000004 puts a word for the first sample's flags before the samples, which the reader has
    // to step over.
    const QByteArray second = fragment(
        fullBox("tfdt", 0, 0, be32(4096)) + tfhd() + trun(uniformSamples(2, 1024, 3), 0x000004), secondPayload);
    const QByteArray out = remuxed(fragmentedFile({}, {first, second}));
    const MP4Movie parsed = MP4Movie::parse(wholeBox(out, "moov"));
    ASSERT_EQ(parsed.samples.size(), 6u);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(out.mid(parsed.samples[i].offset, 3), QByteArray(3, char(i))) << i;
    // A zero composition offset is no offset at all.
    const std::vector<RunSample> zeroOffsets(2, RunSample{1024, 3, 0});
    EXPECT_FALSE(remuxed(fragmentedFile({}, {fragment(tfhd() + trun(zeroOffsets), payloadOf(2, 3))})).isEmpty());
}

// bytes with the first occurrence of a four-character type renamed, so that the box is no longer found.
QByteArray renamed(QByteArray bytes, const char *type, const char *newType)
{
    // Searches the raw bytes, so the type must occur and its first occurrence must be the box
    // meant. The new type has four characters too, which keeps all box sizes valid.
    bytes.replace(bytes.indexOf(type), 4, QByteArray(newType, 4));
    return bytes;
}

// bytes with the byte at offset after the first occurrence of a type (0 is the version byte) set.
QByteArray patched(QByteArray bytes, const char *type, int offset, char value)
{
    // The 4 steps over the type itself, so for a full box offset 0 is the version and 1 to 3 are
    // the flags.
    bytes[bytes.indexOf(type) + 4 + offset] = value;
    return bytes;
}

TEST(MP4RemuxerErrors, refusesDamagedOrUnsupportedFilesWithTheirMessage)
{
    using E = MP4RemuxError;
    const QByteArray good = fileWithSamples(3);
    const QByteArray plainMovie = ftypBox() + movie({});
    MovieSpec withDefaults;
    withDefaults.mvexBox = mvex(1, 1024, 10);
    MovieSpec secondDescription;
    // The fields are the track, the default description index, duration, size and flags. Only the
    // index 2 is out of the ordinary, so the refusal can come from nothing else.
    secondDescription.mvexBox = box("mvex", fullBox("trex", 0, 0, be32(1) + be32(2) + be32(1024) + be32(10) + be32(0)));
    MovieSpec filledTable;
    filledTable.useStblChildren = true;
    filledTable.stblChildren = stts({{1, 1}});
    MovieSpec twoTracks;
    TrackSpec secondTrack;
    secondTrack.sampleEntry = mp4aEntry();
    twoTracks.extraMoovChildren = trak(secondTrack);
    MovieSpec hugeMovie;
    // The content of the free box alone is as large as the limit, so with the headers and the
    // other boxes the movie goes over it.
    hugeMovie.extraMoovChildren = box("free", QByteArray(int(MP4Remuxer::maxBodyBytes), '\0'));
    MovieSpec noDefaults;
    noDefaults.mvexBox = {};
    MovieSpec cutEdit;
    // Announces one edit but ends right after the count.
    cutEdit.edts = box("edts", fullBox("elst", 0, 0, be32(1)));

    struct Case {
        const char *name;
        QByteArray bytes;
        E expected;
    };
    // Each case spoils one thing and expects the exact message. For the truncated data, three
    // samples of 10 bytes need 30 but 20 follow. For the last base offset, UINT64_MAX - 4 plus a
    // size of 10 would wrap round to 5, a position inside the file, so a plain comparison of the
    // sum would let it through.
    const std::vector<Case> cases = {
        {"an empty file", {}, E::notFragmented()},
        {"a plain movie", plainMovie, E::notFragmented()},
        {"an unknown top-level box", good + box("junk", {}), E::unsupported("top-level junk")},
        {"a header cut short", good + QByteArray(4, '\0'),
         E::malformed("box header at " + std::to_string(good.size()))},
        {"a box past the end", good + be32(100) + QByteArray("free") + QByteArray(10, '\0'),
         E::malformed("free runs past the file")},
        {"two movies", good + movie({}), E::malformed("expected one moov")},
        {"a fragment before the movie",
         ftypBox() + fragment(tfhd() + trun(uniformSamples(1)), payloadOf(1)) + movie({}),
         E::unsupported("moof before moov")},
        {"two tracks", fragmentedFile(twoTracks, {fragment(tfhd() + trun(uniformSamples(1)), payloadOf(1))}),
         E::unsupported("2 tracks")},
        {"no track header", renamed(good, "tkhd", "tkhx"), E::malformed("no tkhd")},
        {"a second sample description in trex",
         fragmentedFile(secondDescription, {fragment(tfhd() + trun(uniformSamples(1)), payloadOf(1))}),
         E::unsupported("a second sample description")},
        {"a second sample description in tfhd",
         fragmentedFile({}, {fragment(tfhd(0x2, be32(2)) + trun(uniformSamples(1)), payloadOf(1))}),
         E::unsupported("a second sample description")},
        {"another moof child", good + box("moof", box("junk", {})), E::unsupported("moof child junk")},
        {"another traf child",
         fragmentedFile({}, {fragment(tfhd() + box("junk", {}) + trun(uniformSamples(1)), payloadOf(1))}),
         E::unsupported("traf child junk")},
        {"a fragment of another track",
         fragmentedFile({}, {fragment(tfhd(0, {}, 2) + trun(uniformSamples(1)), payloadOf(1))}),
         E::unsupported("a fragment of another track")},
        {"a run before its header", fragmentedFile({}, {fragment(trun(uniformSamples(1)) + tfhd(), payloadOf(1))}),
         E::malformed("trun before tfhd")},
        {"a data offset before the file",
         fragmentedFile(withDefaults,
                        {fragment(tfhd() + fullBox("trun", 0, 1, be32(1) + be32(uint32_t(-100000))), payloadOf(1))}),
         E::malformed("data offset")},
        // Offsets near 2^64 must not wrap around into the file.
        {"a base offset that wraps with the data offset",
         fragmentedFile({}, {fragment(tfhd(0x1, be64(UINT64_MAX - 4)) + trun(uniformSamples(1)), payloadOf(1))}),
         E::malformed("data offset")},
        {"a base offset that wraps with the sample size",
         fragmentedFile({},
                        {fragment(tfhd(0x1, be64(UINT64_MAX - 4)) + trun(uniformSamples(1), 0, false), payloadOf(1))}),
         E::malformed("a sample past the end of the file")},
        {"composition offsets", fragmentedFile({}, {fragment(tfhd() + trun({{1024, 10, 5}}), payloadOf(1))}),
         E::unsupported("composition offsets")},
        {"a sample without a size",
         fragmentedFile(noDefaults, {fragment(tfhd() + trun(std::vector<RunSample>(1, {1024, {}, {}})), payloadOf(1))}),
         E::malformed("a sample without a size or a duration")},
        {"a sample of zero duration", fragmentedFile({}, {fragment(tfhd() + trun(uniformSamples(1, 0)), payloadOf(1))}),
         E::malformed("a sample without a size or a duration")},
        {"a truncated media data box", fragmentedFile({}, {fragment(tfhd() + trun(uniformSamples(3)), payloadOf(2))}),
         E::malformed("a sample past the end of the file")},
        {"no samples", fragmentedFile({}, {fragment(tfhd() + trun({}), {})}), E::malformed("no samples")},
        {"a child past its parent",
         fragmentedFile({}, {fragment(tfhd() + be32(100) + QByteArray("free"), payloadOf(1))}),
         E::malformed("free runs past its parent")},
        {"a header field cut short", fragmentedFile({}, {fragment(fullBox("tfhd", 0, 0x10, be32(1)), {})}),
         E::malformed("a box is cut short")},
        {"a filled sample table",
         fragmentedFile(filledTable, {fragment(tfhd() + trun(uniformSamples(1)), payloadOf(1))}),
         E::unsupported("stts is not empty")},
        {"no sample description", renamed(good, "stsd", "stsx"), E::unsupported("stbl child stsx")},
        {"no media header", renamed(good, "mdhd", "mdhx"), E::malformed("no mdhd or minf")},
        {"no sample table", renamed(good, "stbl", "stbx"), E::malformed("no stbl")},
        {"no movie header", renamed(good, "mvhd", "mvhx"), E::malformed("no mvhd")},
        {"a media header of version 2", patched(good, "mdhd", 0, 2), E::unsupported("a box version")},
        {"a one-entry edit list cut short",
         fragmentedFile(cutEdit, {fragment(tfhd() + trun(uniformSamples(1)), payloadOf(1))}),
         E::malformed("a box is cut short")},
        {"a movie over 32 MiB", fragmentedFile(hugeMovie, {fragment(tfhd() + trun(uniformSamples(1)), payloadOf(1))}),
         E::unsupported("moov of " + std::to_string(movie(hugeMovie).size() - 8) + " bytes")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<MP4RemuxError> error = remuxError(c.bytes);
        // Stops if the remux went through, because the comparison below reads the error.
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(*error, c.expected) << error->what();
    }
}

TEST(MP4RemuxerErrors, hugeSampleCountsFailBeforeAnythingIsAllocated)
{
    MovieSpec withDefaults;
    // The track's default duration lets a run leave out its samples' fields, so a huge count fits
    // in a few bytes.
    withDefaults.mvexBox = mvex(1, 1024, 0);
    struct Case {
        const char *name;
        QByteArray run;
        MP4RemuxError expected;
    };
    // The runs are written by hand, since trun() would need a real vector of that many samples. In
    // the last case 0x201 adds a size for each sample: about 16 GiB would have to follow, but
    // there is one word, so the length check refuses it before the cap matters.
    const std::vector<Case> cases = {
        // Every sample takes the defaults, so the body holds nothing per sample: only the cap stops it.
        {"a count of 2^32 - 1 with default sizes", fullBox("trun", 0, 1, be32(0xFFFFFFFF) + be32(0)),
         MP4RemuxError::unsupported("too many samples")},
        {"one more than the cap", fullBox("trun", 0, 1, be32(uint32_t(MP4Movie::maxSampleCount + 1)) + be32(0)),
         MP4RemuxError::unsupported("too many samples")},
        {"a count the body cannot hold", fullBox("trun", 0, 0x201, be32(0xFFFFFFFF) + be32(0) + be32(1)),
         MP4RemuxError::malformed("a box is cut short")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<MP4RemuxError> error =
            remuxError(fragmentedFile(withDefaults, {fragment(tfhd() + c.run, payloadOf(1))}));
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(*error, c.expected);
    }
}

TEST(MP4RemuxerFiles, isFragmentedFindsATopLevelMoofOnly)
{
    Files files;
    struct Case {
        const char *name;
        QByteArray bytes;
        bool fragmented;
    };
    const QByteArray good = fileWithSamples(2);
    // Only the top level is searched, so a moof inside a free box does not count. A box cannot be
    // 3 bytes long, shorter than its own header; the search ends there and answers false without
    // an error.
    const std::vector<Case> cases = {
        {"fragmented", good, true},
        {"plain", ftypBox() + movie({}), false},
        {"empty", {}, false},
        {"a moof inside another box", ftypBox() + box("free", box("moof", {})), false},
        {"a header that stops making sense", ftypBox() + be32(3) + QByteArray("moof"), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MP4Remuxer::isFragmented(files.write("f.mp4", c.bytes)), c.fragmented) << c.name;
    // A file that cannot be opened is answered with false, so a caller cannot tell it from a plain
    // one.
    EXPECT_FALSE(MP4Remuxer::isFragmented(files.path("missing.mp4")));
}

TEST(MP4RemuxerFiles, replacesTheTargetOnlyWithACompleteFile)
{
    Files files;
    const QByteArray source = fileWithSamples(3);
    const QString in = files.write("in.mp4", source);
    const QString out = files.write("out.m4a", "old contents");

    MP4Remuxer::remux(in, out);
    // The 28-byte ftyp at the start shows that the old contents are gone and not just written over
    // in part.
    EXPECT_EQ(files.read("out.m4a").left(8), be32(28) + QByteArray("ftyp"));
    EXPECT_EQ(files.read("in.mp4"), source) << "the source is only read";
    // The listing would also show a working file left beside the target.
    EXPECT_EQ(files.names(), (QStringList{"in.mp4", "out.m4a"}));

    // A failure leaves the target as it was and no partial file behind.
    files.write("out.m4a", "old contents");
    // The added box comes after a complete, valid file, so the source is refused for its last 8
    // bytes alone.
    files.write("bad.mp4", source + box("junk", {}));
    EXPECT_THROW(MP4Remuxer::remux(files.path("bad.mp4"), out), MP4RemuxError);
    EXPECT_EQ(files.read("out.m4a"), "old contents");
    EXPECT_EQ(files.names(), (QStringList{"bad.mp4", "in.mp4", "out.m4a"}));

    // File-system failures are the system's errors.
    EXPECT_THROW(MP4Remuxer::remux(files.path("missing.mp4"), out), std::system_error);
    // A target whose folder does not exist is reported as an MP4RemuxError, while a missing source
    // is a std::system_error, so a caller must expect both types.
    EXPECT_THROW(MP4Remuxer::remux(in, files.path("no-such-folder/out.m4a")), MP4RemuxError);
}

TEST(MP4RemuxerFiles, writesEveryKeptBoxWithAThirtyTwoBitHeader)
{
    MovieSpec spec;
    // A size of 1 means that the real size follows the type in 64 bits: 16 header bytes and 4 of
    // content make 20. The output drops the long form, so the same box becomes 8 + 4 = 12 bytes.
    spec.extraMoovChildren = be32(1) + QByteArray("udta") + be64(20) + QByteArray("abcd");
    const QByteArray out = remuxed(fragmentedFile(spec, {fragment(tfhd() + trun(uniformSamples(1)), payloadOf(1))}));
    EXPECT_TRUE(wholeBox(out, "moov").contains(be32(12) + QByteArray("udta") + QByteArray("abcd")));
}

} // namespace
} // namespace ostrel::test
