// Movie, sample table, fragment and playable-range parsing over hand-made boxes.
#include "OstrelAudio/demux/MP4Movie.h"
#include "OstrelAudio/demux/MP4Box.h"
#include "OstrelAudio/io/AudioReadError.h"
#include "tests/audio/DemuxSupport.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using namespace test;

// The same bytes go into the esds box and into the expected cookie, so the tests prove that the
// cookie is the contents of the box without its header, byte for byte.
const QByteArray esdsContents = QByteArray::fromHex("03190000000411400000000000000000000000051212100601");

// The valid track that the tests start from and then change one field at a time, so it has to keep
// parsing by itself. It holds ten samples of 100 bytes and 1024 frames, five to a chunk: samples 0
// to 4 lie at 1000 to 1400, samples 5 to 9 at 2000 to 2400.
TrackSpec aacTrack()
{
    TrackSpec spec;
    spec.sampleEntry = mp4aEntry(2, 44100, 0, esds(esdsContents));
    spec.stts = stts({{10, 1024}});
    spec.stsz = stszTable(std::vector<uint32_t>(10, 100));
    spec.stsc = stsc({{1, 5}});
    spec.stco = stco({1000, 2000});
    return spec;
}

// The movie timescale is 1000 here while the media timescale is the track's own, 44100 by default.
// Expected edit lengths depend on that difference. Boxes passed in more become children of the
// moov after the trak.
QByteArray movieWith(const TrackSpec &spec, std::initializer_list<QByteArray> more = {})
{
    return moov(1000, {trak(spec), join(more)});
}

// Turns the exception into a value that a table of cases can compare. If the parse succeeds it
// returns an error whose text no case expects, so a missing throw shows up as a mismatch instead
// of passing unnoticed.
AudioReadError parseError(const QByteArray &bytes)
{
    try {
        MP4Movie::parse(bytes);
    } catch (const AudioReadError &error) {
        return error;
    }
    return AudioReadError::malformed("<parsed without error>");
}

TEST(MP4MovieParse, readsAnAACTrack)
{
    const MP4Movie movie = MP4Movie::parse(movieWith(aacTrack()));
    EXPECT_EQ(movie.movieTimescale, 1000u);
    EXPECT_EQ(movie.mediaTimescale, 44100u);
    EXPECT_EQ(movie.trackID, 1u);
    EXPECT_EQ(movie.codec, "mp4a");
    EXPECT_EQ(movie.asbd.mFormatID, audioFormatMPEG4AAC);
    EXPECT_EQ(movie.asbd.mFormatFlags, 2u);
    EXPECT_EQ(movie.asbd.mFramesPerPacket, 1024u);
    EXPECT_EQ(movie.asbd.mChannelsPerFrame, 2u);
    EXPECT_EQ(movie.asbd.mSampleRate, 44100.0);
    EXPECT_EQ(movie.cookie, esdsContents);
    ASSERT_EQ(movie.samples.size(), 10u);
    // Offsets add up inside a chunk and start afresh at the next one: sample 4 is at 1000 + 4 *
    // 100 = 1400, and sample 5 opens the second chunk at 2000.
    EXPECT_EQ(movie.samples[0], (MP4Sample{1000, 100, 1024}));
    EXPECT_EQ(movie.samples[4], (MP4Sample{1400, 100, 1024}));
    EXPECT_EQ(movie.samples[5], (MP4Sample{2000, 100, 1024}));
    EXPECT_FALSE(movie.editMediaTime);
    EXPECT_FALSE(movie.smpb);
    EXPECT_FALSE(movie.hasMovieExtends);
}

// The sound track to be chosen is neither first in the moov nor the last of its kind, so taking
// the first trak or letting a later sound track overwrite an earlier one would both give the wrong
// ID.
TEST(MP4MovieParse, choosesTheFirstSoundTrack)
{
    TrackSpec video = aacTrack();
    video.handler = "vide";
    video.trackID = 1;
    TrackSpec first = aacTrack();
    first.trackID = 2;
    TrackSpec second = aacTrack();
    second.trackID = 3;
    // Built with box instead of moov, which leaves out the mvhd. A missing mvhd is no error; the
    // movie timescale just stays 0.
    const QByteArray bytes = box("moov", trak(video) + trak(first) + trak(second));
    const MP4Movie movie = MP4Movie::parse(bytes);
    EXPECT_EQ(movie.trackID, 2u);
    EXPECT_EQ(movie.movieTimescale, 0u); // no mvhd
}

// The ALAC configuration inside the sample entry overrules the entry's own channels and rate,
// except where it holds 0. The flags follow the bit depth: 16 gives 1, 20 gives 2, 24 gives 3, and
// other depths such as 28 give 0.
TEST(MP4MovieParse, readsAlacConfigurations)
{
    struct Case {
        uint8_t bitDepth;
        uint8_t channels;
        uint32_t configRate;
        uint32_t flags;
        uint32_t expectedChannels;
        double expectedRate;
    };
    const Case cases[] = {
        {16, 2, 48000, 1, 2, 48000},
        {24, 1, 96000, 3, 1, 96000},
        {20, 0, 0, 2, 2, 44100},     // channel 0 and rate 0 keep the sample entry's
        {28, 2, 44100, 0, 2, 44100}, // an unknown bit depth gives flags 0
    };
    for (const auto &c : cases) {
        TrackSpec spec = aacTrack();
        spec.sampleEntry = alacEntry(c.bitDepth, c.channels, c.configRate);
        const MP4Movie movie = MP4Movie::parse(movieWith(spec));
        EXPECT_EQ(movie.codec, "alac");
        EXPECT_EQ(movie.asbd.mFormatID, audioFormatAppleLossless);
        EXPECT_EQ(movie.asbd.mFormatFlags, c.flags) << int(c.bitDepth);
        EXPECT_EQ(movie.asbd.mChannelsPerFrame, c.expectedChannels);
        EXPECT_EQ(movie.asbd.mSampleRate, c.expectedRate);
        // The track's stts still says 1024 frames per sample, so 4096 can only have come from the
        // sample entry.
        EXPECT_EQ(movie.asbd.mFramesPerPacket, 4096u);
        ASSERT_TRUE(movie.cookie);
        // The cookie is the whole inner box with its 8-byte header, hence the type name at byte 4.
        // The decoder gets it in this form as extradata, which followsTheGaplessRules checks, so
        // stripping the header would break that too.
        EXPECT_EQ(movie.cookie->size(), 36);
        EXPECT_EQ(movie.cookie->mid(4, 4), QByteArray("alac"));
    }
}

// Versions 1 and 2 of a sound sample entry carry more fixed fields before the child boxes than
// version 0. A parser that looked for children at the version 0 position would read field bytes as
// a box header and miss the esds.
TEST(MP4MovieParse, findsSampleEntryChildrenAfterEachVersionsFields)
{
    for (const uint16_t version : {0, 1, 2}) {
        TrackSpec spec = aacTrack();
        spec.sampleEntry = mp4aEntry(2, 44100, version, esds(esdsContents));
        EXPECT_EQ(MP4Movie::parse(movieWith(spec)).cookie, esdsContents) << version;
    }
    TrackSpec noEsds = aacTrack();
    noEsds.sampleEntry = mp4aEntry();
    // An mp4a entry without an esds still parses. The cookie is left unset, and whoever uses it
    // has to allow for that.
    EXPECT_FALSE(MP4Movie::parse(movieWith(noEsds)).cookie);
}

// An stsc entry names a first chunk and a sample count, and holds until another entry takes over.
// With {3, 2} chunks 1 and 2 fall back to one sample each and chunk 3 holds two. With {1, 1} and
// {1, 2} both entries cover chunk 1 and the later one wins, so every chunk holds two.
TEST(MP4MovieParse, buildsTheSampleTable)
{
    struct Case {
        const char *name;
        QByteArray sttsBox;
        QByteArray stscBox;
        QByteArray stcoBox;
        // The stts counts in this unit while a sample's frames are counted at the audio rate, so
        // durations are converted. One unit of 1/600 s is 44100 / 600 = 73.5 frames, which rounds
        // to 74.
        uint32_t mediaTimescale;
        // Each sample's offset, size and frames. With all four in a chunk at 100, the sizes 10, 20
        // and 30 put the samples at 100, 110, 130 and 160. When the chunks run out first, the list
        // is shorter than the stsz and that is no error.
        std::vector<MP4Sample> expected;
    };
    // 4 samples of 10, 20, 30, 40 bytes.
    const Case cases[] = {
        {"stts shorter than the samples repeats its last duration",
         stts({{2, 1024}, {1, 1000}}),
         stsc({{1, 4}}),
         stco({100}),
         44100,
         {{100, 10, 1024}, {110, 20, 1024}, {130, 30, 1000}, {160, 40, 1000}}},
        {"no stts gives 1024 frames each",
         {},
         stsc({{1, 4}}),
         stco({100}),
         44100,
         {{100, 10, 1024}, {110, 20, 1024}, {130, 30, 1024}, {160, 40, 1024}}},
        {"an stsc starting at chunk 3 gives chunks 1 and 2 one sample each",
         stts({{4, 1}}),
         stsc({{3, 2}}),
         stco({100, 200, 300}),
         44100,
         {{100, 10, 1}, {200, 20, 1}, {300, 30, 1}, {330, 40, 1}}},
        {"media timescale 600 at 44.1 kHz rounds halves away from zero",
         stts({{4, 1}}),
         stsc({{1, 4}}),
         stco({100}),
         600,
         {{100, 10, 74}, {110, 20, 74}, {130, 30, 74}, {160, 40, 74}}},
        {"too few chunks leave samples out",
         stts({{4, 1024}}),
         stsc({{1, 1}}),
         stco({100, 200}),
         44100,
         {{100, 10, 1024}, {200, 20, 1024}}},
        {"a chunk of 0 samples is skipped",
         stts({{4, 1024}}),
         stsc({{1, 0}, {2, 4}}),
         stco({100, 200}),
         44100,
         {{200, 10, 1024}, {210, 20, 1024}, {230, 30, 1024}, {260, 40, 1024}}},
        {"the last entry in table order wins",
         stts({{4, 1024}}),
         stsc({{1, 1}, {1, 2}}),
         stco({100, 200}),
         44100,
         {{100, 10, 1024}, {110, 20, 1024}, {200, 30, 1024}, {230, 40, 1024}}},
        {"no chunk offsets give no samples", stts({{4, 1024}}), stsc({{1, 4}}), {}, 44100, {}},
    };
    for (const auto &c : cases) {
        TrackSpec spec = aacTrack();
        // A case that gives an empty byte array here leaves the box out of the track altogether,
        // which is not the same as a box with no entries.
        spec.stts = c.sttsBox;
        spec.stsz = stszTable({10, 20, 30, 40});
        spec.stsc = c.stscBox;
        spec.stco = c.stcoBox;
        spec.mediaTimescale = c.mediaTimescale;
        EXPECT_EQ(MP4Movie::parse(movieWith(spec)).samples, c.expected) << c.name;
    }
    TrackSpec wide = aacTrack();
    wide.stsz = stszConstant(16, 3);
    wide.stsc = stsc({{1, 3}});
    // 2^33 does not fit in 32 bits, so an offset cut down anywhere on the way would fail here. The
    // third sample lies two samples of 16 bytes further on, which is the 32 added below.
    wide.stco = co64({uint64_t(1) << 33});
    const auto samples = MP4Movie::parse(movieWith(wide)).samples;
    ASSERT_EQ(samples.size(), 3u);
    EXPECT_EQ(samples[2].offset, (int64_t(1) << 33) + 32);
}

// A media time of -1 marks an empty edit. Such edits are passed over without adding anything for
// their length, and the first real edit supplies both values.
TEST(MP4MovieParse, takesTheFirstNonEmptyEdit)
{
    struct Case {
        const char *name;
        QByteArray edts;
        uint32_t mediaTimescale;
        // Converted from the media timescale to frames: 1200 units at 48000 are 1200 * 44100 /
        // 48000 = 1102.5 frames, rounded to 1103. It stays unset when no real edit is found, which
        // keeps that apart from an edit starting at 0.
        std::optional<int64_t> mediaTime;
        // Converted from the movie timescale, not the media one: 10000 units of 1/1000 s are 10 s,
        // or 441000 frames. A 0 means that no length is known.
        int64_t frames;
    };
    const Case cases[] = {
        {"an empty edit is passed over", box("edts", elst(0, {{500, -1}, {10000, 2112}})), 44100, 2112, 441000},
        {"version 1 entries", box("edts", elst(1, {{10000, 2112}})), 44100, 2112, 441000},
        {"a segment duration of 0 sets no limit", box("edts", elst(0, {{0, 1024}})), 44100, 1024, 0},
        {"media time converts at the media timescale", box("edts", elst(0, {{1000, 1200}})), 48000, 1103, 44100},
        {"only empty edits", box("edts", elst(0, {{1000, -1}})), 44100, std::nullopt, 0},
        {"entries past the box are not read", box("edts", fullBox("elst", 0, 0, be32(5) + be32(1000) + be32(2112))),
         44100, std::nullopt, 0},
    };
    // The last row claims five entries but carries 8 bytes, less than one version 0 entry of 12.
    // The list is cut to what is there and no error is raised, unlike an elst without its count,
    // which is refused as short.
    for (const auto &c : cases) {
        TrackSpec spec = aacTrack();
        spec.edts = c.edts;
        spec.mediaTimescale = c.mediaTimescale;
        const MP4Movie movie = MP4Movie::parse(movieWith(spec));
        EXPECT_EQ(movie.editMediaTime, c.mediaTime) << c.name;
        EXPECT_EQ(movie.editFrames, c.frames) << c.name;
    }
}

// The record is text holding hexadecimal numbers. The first is skipped and the next three are
// priming, remainder and real frames, in that order: 840 is 2112, 1CA is 458 and B2B76 is 732022.
TEST(MP4MovieParse, readsTheITunSMPBRecord)
{
    const QByteArray udta = smpbItem(" 00000000 00000840 000001CA 00000000000B2B76 00000000 00000000 00000000");
    const MP4Movie movie = MP4Movie::parse(movieWith(aacTrack(), {udta}));
    ASSERT_TRUE(movie.smpb);
    EXPECT_EQ(*movie.smpb, (ITunSMPB{2112, 458, 732022}));

    struct Case {
        const char *name;
        std::string text;
        // Four readable numbers are needed. In " 0 zz 840 +1CA 10" the piece zz is dropped, the
        // plus sign is accepted, and 0, 840, 1CA and 10 remain. The 17-digit piece in the last row
        // is 2^64, too big for 64 bits, so it is dropped as well and the 10 after it moves up.
        std::optional<ITunSMPB> expected;
    };
    const Case cases[] = {
        {"fewer than four numbers", " 0 840 1CA", std::nullopt},
        {"pieces that do not read are dropped", " 0 zz 840 +1CA 10", ITunSMPB{0x840, 0x1CA, 0x10}},
        {"a negative count is not taken", " 0 -840 1CA 10", std::nullopt},
        {"a count beyond 2^53 is not taken", " 0 840 1CA 7FFFFFFFFFFFFFFF", std::nullopt},
        {"an overflowing piece does not read", " 0 840 1CA 10000000000000000 10", ITunSMPB{0x840, 0x1CA, 0x10}},
    };
    for (const auto &c : cases) {
        const QByteArray item = smpbItem(c.text);
        EXPECT_EQ(ITunSMPB::find(item, 0, item.size()), c.expected) << c.name;
    }
    const QByteArray noData = QByteArray("....iTunSMPB....");
    // The name is present but no data box follows it, so the search has to end with no record
    // instead of reading on past the end.
    EXPECT_FALSE(ITunSMPB::find(noData, 0, noData.size()));
    // A data box whose size runs past the range reads up to the range's end.
    const QByteArray cut =
        QByteArray("iTunSMPB") + be32(1000) + QByteArray("data") + be32(1) + be32(0) + " 0 840 1CA B2B76";
    // The size field claims 1000 bytes, far more than the array holds. All four numbers lie inside
    // the range, so the record is still taken.
    EXPECT_EQ(ITunSMPB::find(cut, 0, cut.size()), (ITunSMPB{0x840, 0x1CA, 0xB2B76}));
}

// The trex is matched by track ID: the one for track 3 comes first and has to be passed over. The
// last one does name track 7 but ends after its ID; it neither raises an error nor wipes out the
// defaults already read.
TEST(MP4MovieParse, readsTheMovieExtendsOfItsTrack)
{
    TrackSpec spec = aacTrack();
    spec.trackID = 7;
    const MP4Movie movie = MP4Movie::parse(
        movieWith(spec, {box("mvex", fullBox("trex", 0, 0, be32(3) + be32(1) + be32(2048) + be32(11) + be32(0)) +
                                         fullBox("trex", 0, 0, be32(7) + be32(1) + be32(1024) + be32(300) + be32(0)) +
                                         fullBox("trex", 0, 0, be32(7)))}));
    EXPECT_TRUE(movie.hasMovieExtends);
    EXPECT_EQ(movie.defaultSampleFrames, 1024u);
    EXPECT_EQ(movie.defaultSampleSize, 300u);
}

// Each case damages one thing and expects one exact message, which shows that the parse stopped at
// that check and not at some other one further along.
TEST(MP4MovieParse, rejectsDamagedMoviesWithTheirMessage)
{
    // Applies one change to a fresh copy of the good track and wraps it in a complete movie, so
    // whatever error comes out is due to that change alone.
    const auto spec = [](auto change) {
        TrackSpec s = aacTrack();
        change(s);
        return movieWith(s);
    };
    const QByteArray noSoundTrack = [] {
        TrackSpec s = aacTrack();
        s.handler = "vide";
        return box("moov", trak(s));
    }();
    struct Case {
        QByteArray bytes;
        AudioReadError error;
    };
    const Case cases[] = {
        {box("free", ""), AudioReadError::malformed("no moov")},
        {noSoundTrack, AudioReadError::malformed("no audio track")},
        {box("moov",
             box("trak", box("mdia", fullBox("hdlr", 0, 0, be32(0) + QByteArray("soun") + QByteArray(12, '\0'))))),
         AudioReadError::malformed("no sample description")},
        {spec([](TrackSpec &s) { s.sampleEntry = {}; }), AudioReadError::malformed("empty stsd")},
        {spec([](TrackSpec &s) { s.sampleEntry = box("mp4a", QByteArray(27, '\0')); }),
         AudioReadError::malformed("empty stsd")},
        {spec([](TrackSpec &s) {
             // The 28 bytes in front are the sample entry's fixed fields. The inner box then has
             // 20 bytes of contents where a full one has 28 (36 with its header), so it counts as
             // missing.
             s.sampleEntry = box("alac", QByteArray(28, '\0') + box("alac", QByteArray(20, '\0')));
         }),
         AudioReadError::malformed("alac without its cookie")},
        {spec([](TrackSpec &s) { s.sampleEntry = box("Opus", QByteArray(28, '\0')); }),
         AudioReadError::unsupported("mp4 codec Opus")},
        {spec([](TrackSpec &s) { s.stsz = fullBox("stsz", 0, 0, be32(0) + be32(10) + be32(1)); }),
         AudioReadError::malformed("short stsz")},
        {spec([](TrackSpec &s) { s.stco = fullBox("stco", 0, 0, be32(3) + be32(1)); }),
         AudioReadError::malformed("short stco")},
        {spec([](TrackSpec &s) { s.stco = fullBox("co64", 0, 0, be32(2) + be64(1)); }),
         AudioReadError::malformed("short co64")},
        {spec([](TrackSpec &s) { s.stsc = {}; }), AudioReadError::malformed("no stsc")},
        {spec([](TrackSpec &s) { s.stsc = fullBox("stsc", 0, 0, be32(2) + be32(1) + be32(1) + be32(1)); }),
         AudioReadError::malformed("short stsc")},
        {spec([](TrackSpec &s) { s.stts = fullBox("stts", 0, 0, be32(2) + be32(1) + be32(1)); }),
         AudioReadError::malformed("short stts")},
        // Boxes too short for their fixed fields.
        {box("moov", box("mvhd", "") + trak(aacTrack())), AudioReadError::malformed("short mvhd")},
        {box("moov", fullBox("mvhd", 1, 0, QByteArray(12, '\0')) + trak(aacTrack())),
         AudioReadError::malformed("short mvhd")},
        {spec([](TrackSpec &s) { s.edts = box("edts", fullBox("elst", 0, 0, "")); }),
         AudioReadError::malformed("short elst")},
        {spec([](TrackSpec &s) { s.stsz = fullBox("stsz", 0, 0, be32(0)); }), AudioReadError::malformed("short stsz")},
        {spec([](TrackSpec &s) { s.stco = fullBox("stco", 0, 0, ""); }), AudioReadError::malformed("short stco")},
        {box("moov",
             box("trak", box("mdia", box("mdhd", "") +
                                         fullBox("hdlr", 0, 0, be32(0) + QByteArray("soun") + QByteArray(12, '\0')) +
                                         box("minf", box("stbl", fullBox("stsd", 0, 0, be32(1) + mp4aEntry())))))),
         AudioReadError::malformed("short mdhd")},
        {box("moov", box("trak", box("tkhd", "abc") + box("mdia", ""))), AudioReadError::malformed("no audio track")},
        {spec([](TrackSpec &s) { s.stsd = fullBox("stsd", 0, 0, ""); }), AudioReadError::malformed("short stsd")},
        // Counts without bytes to bound them, and values that do not fit.
        {spec([](TrackSpec &s) { s.stsz = stszConstant(100, 0xFFFFFFFF); }),
         AudioReadError::malformed("too many samples")},
        {spec([](TrackSpec &s) {
             // 4,294,967,295 units at one per second would be about 1.9 * 10^14 frames, far beyond
             // 32 bits. The conversion has to be refused, as a wrapped result could look like an
             // ordinary duration.
             s.stts = stts({{10, 0xFFFFFFFF}});
             s.mediaTimescale = 1;
         }),
         AudioReadError::malformed("sample duration too long")},
        {spec([](TrackSpec &s) { s.stco = co64({~uint64_t(0)}); }), AudioReadError::malformed("bad chunk offset")},
        // What one sample may claim: a few megabytes, a few seconds.
        {spec([](TrackSpec &s) { s.stsz = stszConstant(9u << 20, 10); }),
         AudioReadError::malformed("sample too large")},
        {spec([](TrackSpec &s) {
             // The first two sizes are fine and only the third is too large, so the limit has to
             // be checked for each table entry and not just for the constant size of the case
             // above.
             s.stsz = stszTable({100, 100, 0x7FFFFFFF});
         }),
         AudioReadError::malformed("sample too large")},
        {spec([](TrackSpec &s) {
             // Nine ordinary samples and then one of 1,048,576 frames, about 24 s at 44.1 kHz. The
             // limit has to hold for later stts entries as well as for the first.
             s.stts = stts({{9, 1024}, {1, 1u << 20}});
         }),
         AudioReadError::malformed("sample duration too long")},
        {spec([](TrackSpec &s) {
             // The raw duration of 1,024 is harmless. It is only too long once converted, so the
             // limit has to be applied to frames and not to the units in the table.
             s.stts = stts({{10, 1024}});
             s.mediaTimescale = 100; // 1,024 units of 1/100 s: 451,584 frames each
         }),
         AudioReadError::malformed("sample duration too long")},
        // Boxes nobody reads are walked only so far.
        {moov(1000, {box("free", "").repeated(70000), trak(aacTrack())}), AudioReadError::malformed("too many boxes")},
        {spec([](TrackSpec &s) {
             // 2^62 still fits in a signed 64-bit number, but multiplied by the sample rate it
             // does not. The range has to be checked before or during the conversion.
             s.edts = box("edts", elst(1, {{1000, int64_t(1) << 62}}));
             s.mediaTimescale = 1;
         }),
         AudioReadError::malformed("edit out of range")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(parseError(c.bytes), c.error) << c.error.what();
    }
}

// Without an stsz there are no samples to place, so a missing stsc does no harm. With an stsz
// present the same gap is the "no stsc" error above.
TEST(MP4MovieParse, toleratesMissingOptionalBoxes)
{
    TrackSpec spec = aacTrack();
    spec.stsz = {};
    spec.stsc = {};
    const MP4Movie movie = MP4Movie::parse(box("moov", trak(spec)));
    EXPECT_TRUE(movie.samples.empty());
    // There is no first sample to take a packet length from, and AAC still reports 1024.
    EXPECT_EQ(movie.asbd.mFramesPerPacket, 1024u);
    // A tkhd-less track has ID 0; a sample entry with frames per packet 0 takes the first sample's.
    TrackSpec alac = aacTrack();
    alac.sampleEntry = alacEntry(16, 2, 44100, 44100, 0);
    // 4000 differs from the 4096 that the other ALAC tests see, so the check can tell a value
    // taken from the first sample from a built-in default.
    alac.stts = stts({{10, 4000}});
    EXPECT_EQ(MP4Movie::parse(movieWith(alac)).asbd.mFramesPerPacket, 4000u);
}

// A moof with one traf for the given track, its tfhd flags and fields, and one trun.
QByteArray moofWith(uint32_t trackID, uint32_t tfFlags, const QByteArray &tfhdFields, const QByteArray &truns)
{
    // The tfhd flags announce which optional fields follow the track ID, so the caller has to pass
    // exactly those fields in the order the format gives them. Passing fewer is how the damaged
    // cases are made. The truns argument may hold several boxes in a row, or none.
    return box("moof", fullBox("mfhd", 0, 0, be32(1)) +
                           box("traf", fullBox("tfhd", 0, tfFlags, be32(trackID) + tfhdFields) + truns));
}

// A sample's size and duration come from the first place that has them: its own record in the
// trun, then the tfhd, then the track's trex.
TEST(MP4FragmentSamples, readsTrackRuns)
{
    MP4Movie movie = MP4Movie::parse(movieWith(aacTrack(), {mvex(1, 1024, 200)}));
    // Defaults from the trex, a data offset from the moof's base, and a second run that continues.
    const QByteArray moof =
        moofWith(1, 0x020000, {},
                 fullBox("trun", 0, 0x000001, be32(2) + be32(100)) +
                     fullBox("trun", 0, 0x000300, be32(2) + be32(512) + be32(10) + be32(2048) + be32(20)));
    // The first run starts at 5000 + 100 and takes 200 bytes and 1024 frames a sample from the
    // trex, which gives 5100 and 5300. The second has no data offset, so it goes on at 5500, and
    // its own records set duration and size.
    EXPECT_EQ(movie.fragmentSamples(moof, 5000),
              (std::vector<MP4Sample>{{5100, 200, 1024}, {5300, 200, 1024}, {5500, 10, 512}, {5510, 20, 2048}}));

    // tfhd fields: base data offset, sample description index, default duration and size.
    const QByteArray withDefaults = moofWith(1, 0x00001B, be64(90000) + be32(1) + be32(960) + be32(33),
                                             fullBox("trun", 0, 0x000005, be32(1) + be32(uint32_t(-40)) + be32(0)));
    // The base offset in the tfhd replaces the moof position of 5000, and the run's offset is
    // signed: 90000 - 40 = 89960. The tfhd defaults of 960 frames and 33 bytes win over the trex.
    // The trailing zero word is the first sample's flags, which are stepped over.
    EXPECT_EQ(movie.fragmentSamples(withDefaults, 5000), (std::vector<MP4Sample>{{89960, 33, 960}}));

    // Another track's traf is passed over; a traf without tfhd too.
    const QByteArray other = moofWith(2, 0, {}, fullBox("trun", 0, 0x000200, be32(1) + be32(5)));
    EXPECT_TRUE(movie.fragmentSamples(other, 0).empty());
    EXPECT_TRUE(movie.fragmentSamples(box("moof", box("traf", "")), 0).empty());
    // A trun with sample_count 0 adds nothing.
    EXPECT_TRUE(movie.fragmentSamples(moofWith(1, 0, {}, fullBox("trun", 0, 0x000300, be32(0))), 0).empty());
}

// The counts in these boxes come from the file and are checked against the bytes that should back
// them. Three records of duration and size need 24 bytes where only 8 are present. A count without
// records has no bytes to check, so the limit on samples has to catch it.
TEST(MP4FragmentSamples, rejectsDamagedFragments)
{
    const MP4Movie movie = MP4Movie::parse(movieWith(aacTrack(), {mvex(1, 1024, 200)}));
    struct Case {
        const char *name;
        QByteArray bytes;
        AudioReadError error;
    };
    const Case cases[] = {
        {"no moof", box("moov", ""), AudioReadError::malformed("no moof")},
        {"records past the trun", moofWith(1, 0, {}, fullBox("trun", 0, 0x000300, be32(3) + be32(1) + be32(2))),
         AudioReadError::malformed("short trun")},
        {"a huge count of records", moofWith(1, 0, {}, fullBox("trun", 0, 0x000100, be32(0xFFFFFFFF))),
         AudioReadError::malformed("short trun")},
        {"a huge count without records", moofWith(1, 0, {}, fullBox("trun", 0, 0, be32(0xFFFFFFFF))),
         AudioReadError::malformed("too many samples")},
        {"a trun without its count", moofWith(1, 0, {}, fullBox("trun", 0, 0, "")),
         AudioReadError::malformed("short trun")},
        {"a data offset cut off", moofWith(1, 0, {}, fullBox("trun", 0, 0x000001, be32(1))),
         AudioReadError::malformed("short trun")},
        {"a tfhd without its track", box("moof", box("traf", fullBox("tfhd", 0, 0, ""))),
         AudioReadError::malformed("short tfhd")},
        {"a tfhd without its defaults", moofWith(1, 0x000018, be32(1), {}), AudioReadError::malformed("short tfhd")},
        {"a base data offset beyond 2^62", moofWith(1, 0x000001, be64(~uint64_t(0)), {}),
         AudioReadError::malformed("bad data offset")},
        {"a sample of 16 MiB", moofWith(1, 0, {}, fullBox("trun", 0, 0x000200, be32(1) + be32(16u << 20))),
         AudioReadError::malformed("sample too large")},
        {"a sample of 2^31 frames", moofWith(1, 0, {}, fullBox("trun", 0, 0x000100, be32(1) + be32(1u << 31))),
         AudioReadError::malformed("sample duration too long")},
    };
    for (const auto &c : cases) {
        try {
            // Called without an end of the data, so these cases are judged by the box contents and
            // the fixed limits only. The check against the data has its own test below.
            movie.fragmentSamples(c.bytes, 0);
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << c.name << ": no error";
        } catch (const AudioReadError &error) {
            EXPECT_EQ(error, c.error) << c.name << ": " << error.what();
        }
    }
}

// Samples must fit in the bytes that carry them, each taking at least one byte: a run of millions of
// samples sized by the defaults, or a constant-size table, cannot come from a small file.
TEST(MP4FragmentSamples, mustFitInTheirData)
{
    const MP4Movie movie = MP4Movie::parse(movieWith(aacTrack(), {mvex(1, 1024, 200)}));
    // No data offset and no records: the samples start at the moof's position, 5000 below, and
    // each takes the 200 bytes of the trex default.
    const auto run = [](uint32_t count) { return moofWith(1, 0, {}, fullBox("trun", 0, 0, be32(count))); };
    // Gives every sample its own size record, behind the count that a trun has to start with. This
    // is the way to get samples of size 0.
    const auto sized = [](std::vector<uint32_t> sizes) {
        QByteArray records = be32(uint32_t(sizes.size()));
        for (const uint32_t size : sizes)
            records += be32(size);
        return moofWith(1, 0, {}, fullBox("trun", 0, 0x000200, records));
    };
    struct Case {
        const char *name;
        QByteArray moof;
        // The offset just past the last usable byte. Five samples of 200 bytes from 5000 end at
        // 6000, so 6000 is enough and 5999 is not. A sample of size 0 still counts as one byte, so
        // 5003 has room for three of them and not for four.
        int64_t dataEnd;
        size_t samples; // 0: refused with "samples beyond the data"
    };
    const Case cases[] = {
        {"defaults that fit exactly", run(5), 5000 + 5 * 200, 5},
        {"defaults one byte short", run(5), 5000 + 5 * 200 - 1, 0},
        {"millions in a small file", run(4'000'000), 7000, 0},
        {"data that ends before the run", run(1), 4000, 0},
        {"zero-size samples, one byte each", sized({0, 0, 0}), 5003, 3},
        {"zero-size samples past the data", sized({0, 0, 0, 0}), 5003, 0},
    };
    for (const auto &c : cases) {
        try {
            // The sample limit is passed only because the end of the data comes after it in the
            // argument list.
            EXPECT_EQ(movie.fragmentSamples(c.moof, 5000, MP4Movie::maxSampleCount, c.dataEnd).size(), c.samples)
                << c.name;
        } catch (const AudioReadError &error) {
            // Reached only on a throw, so a row that expects samples fails here, with the message
            // to show why.
            EXPECT_EQ(c.samples, 0u) << c.name << ": " << error.what();
            EXPECT_EQ(error, AudioReadError::malformed("samples beyond the data")) << c.name;
        }
    }

    // A constant-size sample table whose samples cannot all fit in the file.
    TrackSpec constant = aacTrack();
    // Ten samples of 100 bytes need 1000 bytes. The second argument of parse is the size of the
    // file: 1000 is just enough and 999 is refused. It is the sum of the sizes that is compared,
    // as the chunk offsets of 1000 and 2000 are accepted either way.
    constant.stsz = stszConstant(100, 10);
    EXPECT_EQ(MP4Movie::parse(movieWith(constant), 1000).samples.size(), 10u);
    try {
        MP4Movie::parse(movieWith(constant), 999);
        ADD_FAILURE() << "a table of 1000 bytes parsed from a 999-byte file";
    } catch (const AudioReadError &error) {
        EXPECT_EQ(error, AudioReadError::malformed("samples beyond the data"));
    }
}

// Priming and length come from the iTunSMPB record if there is one, else from the edit list, else
// the whole track is played. The real length is cut to the frames left after the priming and does
// not go below 0.
TEST(MP4PlayableRange, followsTheGaplessRules)
{
    // Ten packets of 1024 frames make 10240 in all, the total that the expected values below are
    // worked out from.
    const std::vector<MP4Sample> tenPackets(10, MP4Sample{0, 100, 1024});
    std::vector<MP4Sample> shortLast = tenPackets;
    shortLast.back().frames = 1000;
    struct Case {
        const char *name;
        std::optional<ITunSMPB> smpb;
        std::optional<int64_t> editMediaTime;
        int64_t editFrames;
        // In a fragmented file the edit's duration is not used as the length: priming of 2112
        // leaves 10240 - 2112 = 8128 real frames, although the edit says 5000.
        bool fragmented;
        // Points at one of the vectors above, so those have to outlive the table.
        const std::vector<MP4Sample> *samples;
        int64_t priming;
        int64_t real;
        // Taken from the iTunSMPB record as it stands, even when the real length had to be cut.
        // With an edit list it is what is left over: 10240 - 2112 - 5000 = 3128. For the short
        // last packet it is 128, since AAC counts that packet as 1024 frames, not 1000.
        int64_t remainder;
    };
    const Case cases[] = {
        {"iTunSMPB wins over the edit list", ITunSMPB{2112, 100, 5000}, 1024, 3000, false, &tenPackets, 2112, 5000,
         100},
        {"iTunSMPB longer than the samples",
         ITunSMPB{2112, 100, 50000},
         {},
         0,
         false,
         &tenPackets,
         2112,
         10240 - 2112,
         100},
        {"edit list", {}, 2112, 5000, false, &tenPackets, 2112, 5000, 10240 - 2112 - 5000},
        {"edit without a duration", {}, 2112, 0, false, &tenPackets, 2112, 10240 - 2112, 0},
        {"a fragmented file ignores the edit duration", {}, 2112, 5000, true, &tenPackets, 2112, 10240 - 2112, 0},
        {"nothing known", {}, {}, 0, false, &tenPackets, 0, 10240, 0},
        {"an AAC last packet of 1000 frames adds 24 to the remainder",
         {},
         2112,
         8000,
         false,
         &shortLast,
         2112,
         8000,
         10240 - 2112 - 8000},
        {"priming beyond the samples", {}, 20000, 0, false, &tenPackets, 20000, 0, 0},
    };
    for (const auto &c : cases) {
        // Starts from a parsed movie so that codec and format are properly filled in, then
        // overwrites the gapless fields, which leaves the rules as the only thing that differs
        // between cases.
        MP4Movie movie = MP4Movie::parse(movieWith(aacTrack()));
        movie.smpb = c.smpb;
        movie.editMediaTime = c.editMediaTime;
        movie.editFrames = c.editFrames;
        const StreamInfo info = movie.playableRange(*c.samples, c.fragmented);
        EXPECT_EQ(info.primingFrames, c.priming) << c.name;
        EXPECT_EQ(info.realFrames, c.real) << c.name;
        EXPECT_EQ(info.remainderFrames, c.remainder) << c.name;
        EXPECT_EQ(info.codec, "aac");
    }
    // ALAC counts the table's durations, not full packets.
    TrackSpec alac = aacTrack();
    alac.sampleEntry = alacEntry(16, 2, 44100);
    alac.stts = stts({{9, 4096}, {1, 100}});
    const MP4Movie movie = MP4Movie::parse(movieWith(alac));
    const StreamInfo info = movie.playableRange(movie.samples, false);
    EXPECT_EQ(info.codec, "alac");
    // The last packet counts as the 100 frames that the table gives it: 9 * 4096 + 100 = 36964.
    // Counting it as a full 4096 would add silence or padding to the end of the track.
    EXPECT_EQ(info.realFrames, 9 * 4096 + 100);
    EXPECT_EQ(info.remainderFrames, 0);
    EXPECT_EQ(info.config.codecID, AV_CODEC_ID_ALAC);
    EXPECT_EQ(info.config.extradata, movie.cookie) << "the whole alac box";
    EXPECT_EQ(info.config.frameSize, 4096);
    EXPECT_EQ(info.config.bitsPerSample, 16);
}

TEST(AudioSpecificConfig, isDugOutOfTheESDescriptor)
{
    // ES_Descriptor(ES_ID 1, no flags){ DecoderConfigDescriptor(AAC, audio){ DecoderSpecificInfo(12 10) } SLConfig }
    const QByteArray esds =
        bytes({0x03, 0x19, 0x00, 0x01, 0x00,                                                             //
               0x04, 0x11, 0x40, 0x15, 0x00, 0x00, 0x00, 0x00, 0x01, 0xF4, 0x00, 0x00, 0x01, 0xF4, 0x00, //
               0x05, 0x02, 0x12, 0x10,                                                                   //
               0x06, 0x01, 0x02});
    // The lengths nest. The outer 0x19 is 25 bytes: 3 fixed bytes, 19 for the decoder descriptor
    // with its header, and 3 for the last one. The 0x11 inside is 13 fixed bytes and the 4 of the
    // innermost descriptor, whose two bytes of contents are the result.
    EXPECT_EQ(audioSpecificConfig(esds), bytes({0x12, 0x10}));

    // Lengths in the four-byte expandable form (0x80 0x80 0x80 n), as some muxers write them.
    const QByteArray longForm = bytes({0x03, 0x80, 0x80, 0x80, 0x22, 0x00, 0x02, 0x00,                               //
                                       0x04, 0x80, 0x80, 0x80, 0x14, 0x40, 0x15, 0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, //
                                       0x05, 0x80, 0x80, 0x80, 0x02, 0x11, 0x90,                                     //
                                       0x06, 0x80, 0x80, 0x80, 0x01, 0x02});
    // Each length byte gives seven bits, and a set top bit means that another one follows, so 80
    // 80 80 22 is 34. Taking a length to be a single byte would put every later field in the wrong
    // place.
    EXPECT_EQ(audioSpecificConfig(longForm), bytes({0x11, 0x90}));

    // The outer length agrees with the bytes, but the inner descriptor ends right after its tag,
    // length and first byte. The answer is no value, not an empty configuration.
    EXPECT_FALSE(audioSpecificConfig(bytes({0x03, 0x05, 0x00, 0x01, 0x00, 0x04, 0x40})).has_value());
    // 0xFF has its top bit set and promises another length byte that is not there.
    EXPECT_FALSE(audioSpecificConfig(bytes({0x03, 0xFF})).has_value()) << "a cut descriptor is no config";
}

} // namespace
} // namespace ostrel
