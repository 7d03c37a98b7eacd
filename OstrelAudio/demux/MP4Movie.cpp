/*
 * Turns the bytes of a moov box into a description of its first sound track and a list of samples
 * with file offset, byte size and length in frames, and does the same for the runs of a moof box.
 * Parsing fills one movie object step by step, and later steps read what earlier ones stored: the
 * time scales, the sample rate and the track ID. Fragment parsing then relies on that finished
 * object for its defaults. The last methods derive the gapless range and the decoder configuration
 * from the stored values. Damaged fields mostly end in a thrown malformed error.
 */
#include "OstrelAudio/demux/MP4Movie.h"

#include "OstrelAudio/demux/MP4Box.h"
#include "OstrelAudio/io/AudioReadError.h"

#include <QByteArrayView>
#include <QString>
#include <algorithm>
#include <limits>

namespace ostrel {

namespace {

constexpr int64_t maxFrameValue = int64_t(1) << 53;
// Half of the int64_t range stays free above this bound, so sample sizes can be added to an
// accepted offset.
constexpr uint64_t maxFileOffset = uint64_t(1) << 62;

// value × mul ÷ div rounded to the nearest integer, halves away from zero, without overflow.
__int128 scaleRounded(int64_t value, uint64_t mul, uint64_t div)
{
    const __int128 num = __int128(value) * __int128(mul);
    // Division truncates toward zero and the rest takes the sign of num, which is why the
    // correction below follows that sign. For -3 × 1 ÷ 2 the quotient is -1 and the rest -1; twice
    // the rest reaches 2, so the result is -2. The divisor must not be 0, which the callers check
    // first.
    __int128 quotient = num / __int128(div);
    const __int128 rest = num % __int128(div);
    const __int128 twiceRest = rest < 0 ? -2 * rest : 2 * rest;
    if (twiceRest >= __int128(div))
        quotient += num < 0 ? -1 : 1;
    return quotient;
}

// Reads the fixed fields of one box, each checked against the box's end first.
class Fields {
public:
    Fields(const QByteArray &bytes, const MP4Box &box) : m_bytes(bytes), m_box(box) {}

    // Offsets are relative to the box's payload.
    uint8_t u8(int64_t at) const
    {
        require(at, 1);
        return uint8_t(m_bytes[qsizetype(m_box.payloadStart + at)]);
    }
    uint32_t u32(int64_t at) const
    {
        require(at, 4);
        return readUInt32BE(m_bytes, m_box.payloadStart + at);
    }
    uint64_t u64(int64_t at) const
    {
        require(at, 8);
        return readUInt64BE(m_bytes, m_box.payloadStart + at);
    }
    uint8_t version() const { return u8(0); }
    // The offset is subtracted from the payload size, so a large width cannot overflow a sum. A
    // 12-byte payload holds 4 bytes at 8 but not at 9.
    bool holds(int64_t at, int64_t width) const { return at >= 0 && width <= m_box.payloadSize() - at; }

private:
    void require(int64_t at, int64_t width) const
    {
        if (!holds(at, width))
            throw AudioReadError::malformed("short " + m_box.type);
    }

    // Only references are kept, so the array and the box must outlive this object.
    const QByteArray &m_bytes;
    const MP4Box &m_box;
};

// A table of `count` entries of `width` bytes starting `at` bytes into the payload must end inside the box.
void requireTable(const MP4Box &box, int64_t at, uint32_t count, int64_t width)
{
    const int64_t room = box.payloadSize() - at;
    // Dividing the room avoids multiplying an untested count. With a 20-byte payload, a table at
    // 12 and entries of 4 bytes, the room is 8 and a count of 2 is the largest that passes.
    if (room < 0 || int64_t(count) > room / width)
        throw AudioReadError::malformed("short " + box.type);
}

void requireSampleCount(int64_t count)
{
    if (count > MP4Movie::maxSampleCount)
        throw AudioReadError::malformed("too many samples");
}

std::optional<MP4Box> firstChild(const QByteArray &bytes, const MP4Box &parent, std::string_view type)
{
    return MP4Box::first(bytes, parent.payloadStart, parent.end, type);
}

// Duration in media units → frames at the sample rate, stored in 32 bits.
// One sample never claims more than maxPacketFrames ("sample duration too long").
uint32_t durationToFrames(uint32_t duration, uint32_t mediaTimescale, uint32_t rate)
{
    // A media time scale of 0 gives nothing to convert with, so the duration is then taken as
    // frames already. Otherwise 1024 units at 48000 become 512 frames at a rate of 24000.
    const __int128 frames = (mediaTimescale == 0 || mediaTimescale == rate)
                                ? __int128(duration)
                                : scaleRounded(int64_t(duration), rate, mediaTimescale);
    if (frames > maxPacketFrames)
        throw AudioReadError::malformed("sample duration too long");
    return uint32_t(frames);
}

// One sample never holds more than maxPacketBytes ("sample too large").
uint32_t checkedSampleSize(uint32_t size)
{
    if (size > maxPacketBytes)
        throw AudioReadError::malformed("sample too large");
    return size;
}

int64_t checkedFrames(__int128 frames)
{
    if (frames > maxFrameValue || frames < -maxFrameValue)
        throw AudioReadError::malformed("edit out of range");
    return int64_t(frames);
}

bool readsAsSoundHandler(const QByteArray &bytes, const MP4Box &hdlr)
{
    if (hdlr.payloadSize() < 12)
        return false;
    // The handler type follows four bytes of version and flags and four more bytes, hence offset 8
    // and the minimum payload of 12 above.
    return QByteArrayView(bytes.constData() + hdlr.payloadStart + 8, 4) == QByteArrayView("soun");
}

void parseSampleDescription(const QByteArray &bytes, const MP4Box &stsd, MP4Movie &movie)
{
    if (stsd.payloadSize() < 8)
        throw AudioReadError::malformed("short stsd");
    // Only the first entry describes the track. The walk starts after the version, flags and entry
    // count, and the count itself is not consulted.
    std::optional<MP4Box> firstEntry;
    MP4Box::forEachChild(bytes, stsd.payloadStart + 8, stsd.end, [&](const MP4Box &box) {
        firstEntry = box;
        return false;
    });
    if (!firstEntry || firstEntry->payloadSize() < 28)
        throw AudioReadError::malformed("empty stsd");
    const MP4Box &entry = *firstEntry;
    const int64_t p = entry.payloadStart;
    const uint16_t version = readUInt16BE(bytes, p + 8);
    uint32_t channels = readUInt16BE(bytes, p + 16);
    // The rate is a 16.16 fixed-point number, so the shift keeps the whole hertz: 0xBB800000 gives
    // 48000.
    uint32_t rate = readUInt32BE(bytes, p + 24) >> 16;
    // Sound entries of version 1 carry 16 more fixed bytes and those of version 2 carry 36 more,
    // and the child boxes start after them. If this lands past the entry's end, the search simply
    // finds no child.
    const int64_t childrenStart = p + (version == 1 ? 44 : version == 2 ? 64 : 28);

    movie.codec = entry.type;
    AudioStreamBasicDescription asbd;
    if (entry.type == "mp4a") {
        asbd.mFormatID = audioFormatMPEG4AAC;
        asbd.mFormatFlags = mpeg4ObjectAACLowComplexity;
        asbd.mFramesPerPacket = 1024;
        if (const auto esds = MP4Box::first(bytes, childrenStart, entry.end, "esds")) {
            // Skips the version and flags, so the cookie starts at the first descriptor tag, which
            // is where audioSpecificConfig begins to read.
            const int64_t from = esds->payloadStart + 4;
            if (from < esds->end)
                movie.cookie = bytes.mid(qsizetype(from), qsizetype(esds->end - from));
        }
    } else if (entry.type == "alac") {
        const auto alac = MP4Box::first(bytes, childrenStart, entry.end, "alac");
        if (!alac || alac->end - alac->start < 36)
            throw AudioReadError::malformed("alac without its cookie");
        // The cookie keeps the inner box whole, header included. The offsets from b below
        // therefore count the size, type and version fields as well, and the minimum of 36 bytes
        // covers the last read, four bytes at 32. Nonzero channels and rate found here replace
        // those of the sample entry.
        movie.cookie = bytes.mid(qsizetype(alac->start), qsizetype(alac->end - alac->start));
        const int64_t b = alac->start;
        asbd.mFormatID = audioFormatAppleLossless;
        asbd.mFramesPerPacket = readUInt32BE(bytes, b + 12);
        asbd.mFormatFlags = appleLosslessBitDepthFlags(uint8_t(bytes[qsizetype(b + 17)]));
        if (const auto configChannels = uint8_t(bytes[qsizetype(b + 21)]); configChannels != 0)
            channels = configChannels;
        if (const uint32_t configRate = readUInt32BE(bytes, b + 32); configRate != 0)
            rate = configRate;
    } else {
        throw AudioReadError::unsupported("mp4 codec " + entry.type);
    }
    asbd.mSampleRate = double(rate);
    asbd.mChannelsPerFrame = channels;
    movie.asbd = asbd;
}

void parseEditList(const QByteArray &bytes, const MP4Box &elst, uint32_t rate, MP4Movie &movie)
{
    const Fields fields(bytes, elst);
    const bool version1 = fields.version() == 1;
    const uint32_t entryCount = fields.u32(4);
    const int64_t entrySize = version1 ? 20 : 12;
    for (uint32_t i = 0; i < entryCount; ++i) {
        const int64_t at = 8 + int64_t(i) * entrySize;
        if (!fields.holds(at, entrySize))
            break; // the entries that lie wholly inside the box are all there is
        const uint64_t segmentDuration = version1 ? fields.u64(at) : fields.u32(at);
        // The 32-bit field is signed before it is widened, so 0xFFFFFFFF becomes -1 and is
        // recognised as an empty edit, not as a very late start.
        const int64_t mediaTime = version1 ? int64_t(fields.u64(at + 8)) : int64_t(int32_t(fields.u32(at + 4)));
        if (mediaTime < 0)
            continue; // an empty edit
        // The first edit that is not empty decides, and later ones are ignored. Its start is in
        // media units and its length in movie units, so they are scaled separately: a length of
        // 600 at a movie time scale of 600 is 44100 frames at a rate of 44100. With a length of 0,
        // editFrames is left untouched and playableRange can fall back to the sample sum.
        movie.editMediaTime = checkedFrames(movie.mediaToFrames(mediaTime));
        if (segmentDuration > 0 && movie.movieTimescale != 0) {
            if (segmentDuration > uint64_t(std::numeric_limits<int64_t>::max()))
                throw AudioReadError::malformed("edit out of range");
            movie.editFrames = checkedFrames(scaleRounded(int64_t(segmentDuration), rate, movie.movieTimescale));
        }
        return;
    }
}

std::vector<MP4Sample> sampleTable(const QByteArray &bytes, const MP4Box &stbl, uint32_t mediaTimescale, uint32_t rate,
                                   std::optional<int64_t> fileLength)
{
    // Sample sizes.
    const auto stsz = firstChild(bytes, stbl, "stsz");
    if (!stsz)
        return {};
    const Fields sizeFields(bytes, *stsz);
    const uint32_t constantSize = sizeFields.u32(4);
    const uint32_t count = sizeFields.u32(8);
    if (count == 0)
        return {};
    if (constantSize == 0)
        requireTable(*stsz, 12, count, 4);
    // With a constant size no table backs the count, so this limit, and the file length when it is
    // known, are what bound it before memory is reserved for the durations.
    requireSampleCount(count);
    // Samples of one constant size must fit in the file together.
    if (constantSize != 0 && fileLength && int64_t(count) > *fileLength / int64_t(constantSize))
        throw AudioReadError::malformed("samples beyond the data");
    auto sampleSize = [&](uint32_t j) {
        return constantSize != 0 ? constantSize : sizeFields.u32(12 + int64_t(j) * 4);
    };

    // Chunk offsets.
    std::vector<int64_t> chunkOffsets;
    if (const auto stco = firstChild(bytes, stbl, "stco")) {
        const Fields fields(bytes, *stco);
        const uint32_t entries = fields.u32(4);
        requireTable(*stco, 8, entries, 4);
        chunkOffsets.reserve(entries);
        for (uint32_t i = 0; i < entries; ++i)
            chunkOffsets.push_back(fields.u32(8 + int64_t(i) * 4));
    } else if (const auto co64 = firstChild(bytes, stbl, "co64")) {
        const Fields fields(bytes, *co64);
        const uint32_t entries = fields.u32(4);
        requireTable(*co64, 8, entries, 8);
        chunkOffsets.reserve(entries);
        for (uint32_t i = 0; i < entries; ++i) {
            const uint64_t offset = fields.u64(8 + int64_t(i) * 8);
            if (offset > maxFileOffset)
                throw AudioReadError::malformed("bad chunk offset");
            chunkOffsets.push_back(int64_t(offset));
        }
    }

    // Samples per chunk: for chunk n, the last entry in table order whose first_chunk is at most n.
    const auto stsc = firstChild(bytes, stbl, "stsc");
    if (!stsc)
        throw AudioReadError::malformed("no stsc");
    const Fields chunkFields(bytes, *stsc);
    const uint32_t stscCount = chunkFields.u32(4);
    requireTable(*stsc, 8, stscCount, 12);
    struct ChunkRule {
        uint32_t firstChunk;
        uint32_t tableIndex;
        uint32_t samplesPerChunk;
    };
    std::vector<ChunkRule> rules;
    rules.reserve(stscCount);
    for (uint32_t i = 0; i < stscCount; ++i) {
        const int64_t at = 8 + int64_t(i) * 12;
        rules.push_back({chunkFields.u32(at), i, chunkFields.u32(at + 4)});
    }
    // Sorted by first_chunk, a running "latest table index" answers each chunk in one pass.
    std::stable_sort(rules.begin(), rules.end(),
                     [](const ChunkRule &a, const ChunkRule &b) { return a.firstChunk < b.firstChunk; });

    // Durations, filled up to count with the last one (1024 when there is none).
    std::vector<uint32_t> durations;
    durations.reserve(count);
    if (const auto stts = firstChild(bytes, stbl, "stts")) {
        const Fields fields(bytes, *stts);
        const uint32_t entries = fields.u32(4);
        requireTable(*stts, 8, entries, 8);
        for (uint32_t i = 0; i < entries && durations.size() < count; ++i) {
            const uint32_t sampleCount = fields.u32(8 + int64_t(i) * 8);
            const uint32_t delta = fields.u32(12 + int64_t(i) * 8);
            // The entry's own count may be far larger than the samples that exist, so it is cut to
            // what is still missing.
            const size_t adding = std::min<size_t>(sampleCount, count - durations.size());
            durations.insert(durations.end(), adding, delta);
        }
    }
    // With 5 samples and a single entry of 3 × 1024, the last two samples get 1024 as well. After
    // the resize there is a duration for every sample index, which the loop below relies on.
    const uint32_t filler = durations.empty() ? 1024 : durations.back();
    durations.resize(count, filler);

    std::vector<MP4Sample> samples;
    // The chunk table may yield fewer samples than count, so a large count does not reserve its
    // full size up front.
    samples.reserve(std::min<size_t>(count, 1 << 16));
    uint32_t j = 0;
    size_t ruleCursor = 0;
    bool haveRule = false;
    uint32_t latestIndex = 0;
    uint32_t latestSamplesPerChunk = 0;
    for (size_t chunk = 0; chunk < chunkOffsets.size() && j < count; ++chunk) {
        const uint64_t n = chunk + 1;
        while (ruleCursor < rules.size() && rules[ruleCursor].firstChunk <= n) {
            // The cursor only moves forward, and a rule met later wins only if it also stands
            // later in the table. For the table (first chunk 5, 3 samples), (first chunk 1, 10
            // samples), chunk 1 picks the second entry; at chunk 5 the other entry has the lower
            // index, so 10 samples per chunk stay in force. In a table already in order, each new
            // rule replaces the one before.
            if (!haveRule || rules[ruleCursor].tableIndex >= latestIndex) {
                haveRule = true;
                latestIndex = rules[ruleCursor].tableIndex;
                latestSamplesPerChunk = rules[ruleCursor].samplesPerChunk;
            }
            ++ruleCursor;
        }
        const uint32_t samplesPerChunk = haveRule ? latestSamplesPerChunk : 1;
        // Samples lie end to end within a chunk: with a chunk offset of 1000 and sizes of 200 and
        // 300 they start at 1000 and 1200. The walk ends when either the chunks or the samples run
        // out.
        int64_t offset = chunkOffsets[chunk];
        for (uint32_t k = 0; k < samplesPerChunk && j < count; ++k, ++j) {
            const uint32_t size = checkedSampleSize(sampleSize(j));
            samples.push_back({offset, size, durationToFrames(durations[j], mediaTimescale, rate)});
            offset += size;
        }
    }
    return samples;
}

void parseTrack(const QByteArray &bytes, const MP4Box &trak, MP4Movie &movie, std::optional<int64_t> fileLength)
{
    if (const auto tkhd = firstChild(bytes, trak, "tkhd")) {
        const Fields fields(bytes, *tkhd);
        // Version 1 stores the two times before this field in 8 bytes each instead of 4, so after
        // the 4 bytes of version and flags it moves from 12 to 20. The time scales in mdhd and
        // mvhd sit behind the same fields and use the same offsets.
        movie.trackID = fields.u32(fields.version() == 1 ? 20 : 12);
    }
    const auto mdia = firstChild(bytes, trak, "mdia");
    const auto mdhd = mdia ? firstChild(bytes, *mdia, "mdhd") : std::nullopt;
    const auto minf = mdia ? firstChild(bytes, *mdia, "minf") : std::nullopt;
    const auto stbl = minf ? firstChild(bytes, *minf, "stbl") : std::nullopt;
    const auto stsd = stbl ? firstChild(bytes, *stbl, "stsd") : std::nullopt;
    if (!mdhd || !stsd)
        throw AudioReadError::malformed("no sample description");
    {
        const Fields fields(bytes, *mdhd);
        movie.mediaTimescale = fields.u32(fields.version() == 1 ? 20 : 12);
    }
    parseSampleDescription(bytes, *stsd, movie);
    // The rate is known only once the sample description is parsed. The edit list and the sample
    // table both convert to frames with it and with the media time scale, so neither can be read
    // earlier.
    const auto rate = uint32_t(movie.asbd.mSampleRate);

    if (const auto edts = firstChild(bytes, trak, "edts")) {
        if (const auto elst = firstChild(bytes, *edts, "elst"))
            parseEditList(bytes, *elst, rate, movie);
    }
    movie.samples = sampleTable(bytes, *stbl, movie.mediaTimescale, rate, fileLength);
    // This is still 0 only when an ALAC cookie gives a frame length of 0, since AAC is set to
    // 1024. The first sample's length then stands in for it.
    if (movie.asbd.mFramesPerPacket == 0)
        movie.asbd.mFramesPerPacket = movie.samples.empty() ? 1024 : movie.samples.front().frames;
}

// Reads an expandable descriptor length (1 to 4 bytes, 7 bits each).
bool readDescriptorLength(const QByteArray &bytes, qsizetype &at, qsizetype &length)
{
    length = 0;
    for (int i = 0; i < 4; ++i) {
        if (at >= bytes.size())
            return false;
        const uint8_t byte = uint8_t(bytes[at++]);
        // The high bit of each byte says that another follows, and the low seven bits are
        // appended: 0x81 0x00 gives 1, then 1 × 128 + 0 = 128. Reading stops after four bytes even
        // if the high bit is still set.
        length = (length << 7) | (byte & 0x7F);
        if (!(byte & 0x80))
            return true;
    }
    return true;
}

// Looks for tag 5 inside the descriptors of [from, to), descending into tags 3 and 4.
std::optional<QByteArray> findSpecificInfo(const QByteArray &bytes, qsizetype from, qsizetype to, int depth)
{
    qsizetype at = from;
    // The depth limit bounds the recursion however deeply descriptors are nested. In 03 16 00 01
    // 00 04 11, 13 fixed bytes, 05 02 and two more bytes, tag 3 is entered past its three fixed
    // bytes, tag 4 past its 13, and the two bytes under tag 5 are returned.
    while (at + 2 <= to && depth < 4) {
        const uint8_t tag = uint8_t(bytes[at++]);
        qsizetype length = 0;
        if (!readDescriptorLength(bytes, at, length))
            return std::nullopt;
        const qsizetype end = std::min<qsizetype>(at + length, to);
        if (tag == 0x05)
            return bytes.mid(at, end - at);
        if (tag == 0x03) {
            // ES_Descriptor: ES_ID (2), flags (1), then optional fields chosen by the flags.
            qsizetype body = at + 3;
            if (body > end)
                return std::nullopt;
            const uint8_t flags = uint8_t(bytes[at + 2]);
            if (flags & 0x80)
                body += 2; // dependsOn_ES_ID
            if (flags & 0x40) {
                if (body >= end)
                    return std::nullopt;
                body += 1 + uint8_t(bytes[body]); // URL
            }
            if (flags & 0x20)
                body += 2; // OCR_ES_Id
            if (auto found = findSpecificInfo(bytes, body, end, depth + 1))
                return found;
        } else if (tag == 0x04) {
            // DecoderConfigDescriptor: 13 fixed bytes, then its descriptors.
            if (auto found = findSpecificInfo(bytes, at + 13, end, depth + 1))
                return found;
        }
        at = end;
    }
    return std::nullopt;
}

// A hexadecimal integer with an optional sign, the whole piece; nothing when it does not read or fit.
std::optional<int64_t> readHex(std::string_view piece)
{
    bool negative = false;
    if (!piece.empty() && (piece.front() == '+' || piece.front() == '-')) {
        negative = piece.front() == '-';
        piece.remove_prefix(1);
    }
    if (piece.empty())
        return std::nullopt;
    uint64_t value = 0;
    for (const char c : piece) {
        int digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        // Tested before the shift, because a value with any of its top four bits set would lose
        // them. Leading zeros cost nothing, so 00000840 reads as 2112 like 840.
        if (value > (std::numeric_limits<uint64_t>::max() >> 4))
            return std::nullopt;
        value = (value << 4) | uint64_t(digit);
    }
    if (value > uint64_t(std::numeric_limits<int64_t>::max()))
        return std::nullopt;
    // The magnitude is at most the largest int64_t here, so negating it cannot overflow.
    return negative ? -int64_t(value) : int64_t(value);
}

} // namespace

std::optional<ITunSMPB> ITunSMPB::find(const QByteArray &bytes, int64_t from, int64_t to)
{
    from = std::max<int64_t>(from, 0);
    to = std::min<int64_t>(to, bytes.size());
    if (to - from <= 8)
        return std::nullopt;
    const QByteArrayView range(bytes.constData() + from, to - from);
    // The tag is found by searching the raw bytes, not by walking boxes, so its nesting within the
    // range does not matter.
    const qsizetype name = range.indexOf(QByteArrayView("iTunSMPB"));
    if (name < 0)
        return std::nullopt;
    const qsizetype data = range.indexOf(QByteArrayView("data"), name + 8);
    if (data < 0)
        return std::nullopt;
    // This is the position of the box type, so the size field lies four bytes before it. That
    // field is inside the array, because the search for the type began behind the eight characters
    // of the name. After the type come two 4-byte fields, which puts the text at 12.
    const int64_t i = from + data;
    const int64_t boxSize = readUInt32BE(bytes, i - 4);
    const int64_t textStart = i + 12;
    // A box size that runs past the range is cut to the range's end.
    const int64_t textEnd = std::min(i - 4 + boxSize, to);
    if (textStart >= textEnd)
        return std::nullopt;
    const std::string text = QString::fromUtf8(bytes.constData() + textStart, textEnd - textStart).toStdString();
    std::vector<int64_t> numbers;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t space = text.find(' ', pos);
        const size_t end = space == std::string::npos ? text.size() : space;
        // Leading or repeated spaces give empty pieces, which are passed over; pieces that are not
        // hexadecimal add no number either.
        if (end > pos) {
            if (const auto number = readHex(std::string_view(text).substr(pos, end - pos)))
                numbers.push_back(*number);
        }
        pos = end + 1;
    }
    if (numbers.size() < 4)
        return std::nullopt;
    // The first number is not used. A record with a negative or oversized value is dropped as a
    // whole, and playableRange then falls back to the edit list.
    const ITunSMPB record{numbers[1], numbers[2], numbers[3]};
    const auto sane = [](int64_t value) { return value >= 0 && value <= maxFrameValue; };
    if (!sane(record.priming) || !sane(record.remainder) || !sane(record.validFrames))
        return std::nullopt;
    return record;
}

std::optional<QByteArray> audioSpecificConfig(const QByteArray &esDescriptor)
{
    return findSpecificInfo(esDescriptor, 0, esDescriptor.size(), 0);
}

MP4Movie MP4Movie::parse(const QByteArray &moovBytes, std::optional<int64_t> fileLength)
{
    const auto moov = MP4Box::first(moovBytes, 0, moovBytes.size(), "moov");
    if (!moov)
        throw AudioReadError::malformed("no moov");
    MP4Movie movie;
    if (const auto mvhd = firstChild(moovBytes, *moov, "mvhd")) {
        const Fields fields(moovBytes, *mvhd);
        // This has to be stored before parseTrack runs, because the edit list scales its length
        // with it. Without an mvhd, or with a time scale of 0, the edit's length is not applied.
        movie.movieTimescale = fields.u32(fields.version() == 1 ? 20 : 12);
    }

    std::optional<MP4Box> chosen;
    // The first track with a sound handler is taken and the walk stops there; tracks without a
    // handler box are passed over.
    MP4Box::forEachChild(moovBytes, moov->payloadStart, moov->end, [&](const MP4Box &trak) {
        if (trak.type != "trak")
            return true;
        const auto mdia = firstChild(moovBytes, trak, "mdia");
        const auto hdlr = mdia ? firstChild(moovBytes, *mdia, "hdlr") : std::nullopt;
        if (hdlr && readsAsSoundHandler(moovBytes, *hdlr)) {
            chosen = trak;
            return false;
        }
        return true;
    });
    if (!chosen)
        throw AudioReadError::malformed("no audio track");
    parseTrack(moovBytes, *chosen, movie, fileLength);

    if (const auto mvex = firstChild(moovBytes, *moov, "mvex")) {
        movie.hasMovieExtends = true;
        MP4Box::forEachChild(moovBytes, mvex->payloadStart, mvex->end, [&](const MP4Box &trex) {
            if (trex.type != "trex" || trex.payloadSize() < 24)
                return true;
            const Fields fields(moovBytes, trex);
            // The comparison needs the track ID, so mvex is read after the track. The walk goes on
            // after a match, so of several entries for one track the last one counts.
            if (fields.u32(4) == movie.trackID) {
                movie.defaultSampleFrames = fields.u32(12);
                movie.defaultSampleSize = fields.u32(16);
            }
            return true;
        });
    }
    movie.smpb = ITunSMPB::find(moovBytes, moov->payloadStart, moov->end);
    return movie;
}

std::vector<MP4Sample> MP4Movie::fragmentSamples(const QByteArray &moofBytes, int64_t base, int64_t sampleBudget,
                                                 std::optional<int64_t> dataEnd) const
{
    const auto moof = MP4Box::first(moofBytes, 0, moofBytes.size(), "moof");
    if (!moof)
        throw AudioReadError::malformed("no moof");
    if (base < 0 || uint64_t(base) > maxFileOffset)
        throw AudioReadError::malformed("bad data offset");
    const auto rate = uint32_t(asbd.mSampleRate);
    std::vector<MP4Sample> samples;
    MP4Box::forEachChild(moofBytes, moof->payloadStart, moof->end, [&](const MP4Box &traf) {
        if (traf.type != "traf")
            return true;
        const auto tfhd = firstChild(moofBytes, traf, "tfhd");
        if (!tfhd)
            return true;
        const Fields header(moofBytes, *tfhd);
        const uint32_t tfFlags = header.u32(0);
        if (header.u32(4) != trackID)
            return true;
        int64_t at = 8;
        // The caller's base holds unless the fragment header gives its own, and the defaults from
        // trex hold unless the header replaces them. The optional fields are packed without gaps
        // in flag order, so the position must move past each one present, even the unused one for
        // 0x000002.
        int64_t dataBase = base;
        uint32_t defaultFrames = defaultSampleFrames;
        uint32_t defaultSize = defaultSampleSize;
        if (tfFlags & 0x000001) {
            const uint64_t baseDataOffset = header.u64(at);
            if (baseDataOffset > maxFileOffset)
                throw AudioReadError::malformed("bad data offset");
            dataBase = int64_t(baseDataOffset);
            at += 8;
        }
        if (tfFlags & 0x000002)
            at += 4;
        if (tfFlags & 0x000008) {
            defaultFrames = header.u32(at);
            at += 4;
        }
        if (tfFlags & 0x000010)
            defaultSize = header.u32(at);

        int64_t dataPosition = dataBase;
        MP4Box::forEachChild(moofBytes, traf.payloadStart, traf.end, [&](const MP4Box &trun) {
            if (trun.type != "trun")
                return true;
            const Fields run(moofBytes, trun);
            const uint32_t trFlags = run.u32(0) & 0xFFFFFF;
            const uint32_t sampleCount = run.u32(4);
            int64_t point = 8;
            if (trFlags & 0x000001) {
                // The offset is signed and counts from the base, not from the preceding run. A run
                // without one continues where the run before it in the same traf ended.
                dataPosition = dataBase + int64_t(int32_t(run.u32(point)));
                point += 4;
            }
            if (trFlags & 0x000004) {
                // The value is not needed, but reading it makes a box too short to hold it throw.
                run.u32(point);
                point += 4;
            }
            const bool hasDuration = trFlags & 0x000100;
            const bool hasSize = trFlags & 0x000200;
            // Each of the four flags adds one 4-byte field to every record, in flag order. With
            // flags 0x000301 the data offset sits at 8, records start at 12 and take 8 bytes each,
            // with the duration first and the size at 4.
            const int64_t recordSize = 4 * (int64_t(hasDuration) + int64_t(hasSize) +
                                            int64_t((trFlags & 0x000400) != 0) + int64_t((trFlags & 0x000800) != 0));
            if (recordSize > 0 && !run.holds(point, int64_t(sampleCount) * recordSize))
                throw AudioReadError::malformed("short trun");
            // When the records are empty, the box's length says nothing about sampleCount, so the
            // limit must be checked before the loop appends anything. It covers the samples of all
            // runs collected in this call.
            if (int64_t(samples.size()) + int64_t(sampleCount) > std::min(sampleBudget, maxSampleCount))
                throw AudioReadError::malformed("too many samples");
            // Each sample takes at least one byte of the data that carries the run.
            if (dataEnd && sampleCount > 0 &&
                (dataPosition < 0 || dataPosition >= *dataEnd || sampleCount > *dataEnd - dataPosition))
                throw AudioReadError::malformed("samples beyond the data");
            for (uint32_t k = 0; k < sampleCount; ++k) {
                const int64_t record = point + int64_t(k) * recordSize;
                const uint32_t duration = hasDuration ? run.u32(record) : defaultFrames;
                const uint32_t size =
                    checkedSampleSize(hasSize ? run.u32(record + (hasDuration ? 4 : 0)) : defaultSize);
                if (dataEnd && int64_t(size) > *dataEnd - dataPosition)
                    throw AudioReadError::malformed("samples beyond the data");
                samples.push_back({dataPosition, size, durationToFrames(duration, mediaTimescale, rate)});
                dataPosition += size;
            }
            return true;
        });
        return true;
    });
    return samples;
}

StreamInfo MP4Movie::playableRange(const std::vector<MP4Sample> &sampleList, bool fragmented) const
{
    int64_t sumFrames = 0;
    for (const auto &sample : sampleList)
        sumFrames += sample.frames;
    const auto count = int64_t(sampleList.size());

    int64_t priming = 0;
    int64_t limit = 0;
    int64_t remainder = 0;
    // The iTunSMPB record takes precedence over the edit list as a whole; the two are never mixed.
    if (smpb) {
        priming = smpb->priming;
        limit = smpb->validFrames;
        remainder = smpb->remainder;
    } else {
        priming = editMediaTime.value_or(0);
        // For fragmented files the edit's length is ignored, and everything after the priming
        // counts as playable.
        limit = (fragmented || editFrames < 1) ? std::max<int64_t>(sumFrames - priming, 0) : editFrames;
    }
    const int64_t realFrames = std::min(std::max<int64_t>(sumFrames - priming, 0), limit);
    // AAC packets decode to full length even if the last sample's stated duration is shorter. Take
    // ten packets of 1024, the last listed as 896, with a priming of 2112 and no edit length: the
    // sum is 10112 and realFrames 8000, but the total is 10240, so the remainder is 10240 - 2112 -
    // 8000 = 128.
    const int64_t total = asbd.mFormatID == audioFormatMPEG4AAC ? count * int64_t(asbd.mFramesPerPacket) : sumFrames;
    if (!smpb)
        remainder = std::max<int64_t>(total - priming - realFrames, 0);

    StreamInfo info;
    info.codec = codec == "alac" ? "alac" : "aac";
    info.config = codecConfig();
    info.primingFrames = priming;
    info.realFrames = realFrames;
    info.remainderFrames = remainder;
    return info;
}

CodecConfig MP4Movie::codecConfig() const
{
    CodecConfig config;
    // The values are limited before the casts, since a rate or frame size from the file can exceed
    // what an int holds.
    config.sampleRate = int(std::min<double>(asbd.mSampleRate, std::numeric_limits<int>::max()));
    config.channels = int(std::min<uint32_t>(asbd.mChannelsPerFrame, 255));
    config.frameSize = int(std::min<uint32_t>(asbd.mFramesPerPacket, std::numeric_limits<int>::max()));
    if (asbd.mFormatID == audioFormatAppleLossless) {
        config.codecID = AV_CODEC_ID_ALAC;
        config.extradata = cookie.value_or(QByteArray());
        static constexpr int depths[] = {0, 16, 20, 24, 32};
        // The format flags serve as an index here, so 1 to 4 give 16, 20, 24 and 32 bits; 0 and
        // values outside the table give 0.
        config.bitsPerSample = asbd.mFormatFlags < 5 ? depths[asbd.mFormatFlags] : 0;
    } else if (asbd.mFormatID == audioFormatMPEG4AAC) {
        config.codecID = AV_CODEC_ID_AAC;
        // The decoder gets just the bytes under tag 5 of the descriptor. If that tag is not found,
        // the whole cookie is passed on.
        if (cookie)
            config.extradata = audioSpecificConfig(*cookie).value_or(*cookie);
    }
    return config;
}

int64_t MP4Movie::mediaToFrames(int64_t value) const
{
    const auto rate = uint32_t(asbd.mSampleRate);
    // Equal scales need no conversion, and a scale of 0 would be a division by zero. Otherwise a
    // media time of 2112 at 44100 becomes 2298.78 at a rate of 48000 and is rounded to 2299.
    if (mediaTimescale == 0 || mediaTimescale == rate)
        return value;
    const __int128 frames = scaleRounded(value, rate, mediaTimescale);
    if (frames > std::numeric_limits<int64_t>::max() || frames < std::numeric_limits<int64_t>::min())
        throw AudioReadError::malformed("edit out of range");
    return int64_t(frames);
}

} // namespace ostrel
