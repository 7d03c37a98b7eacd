/*
 * Turns a fragmented one-track MP4 into a plain one with a single sample table, without touching
 * the sample bytes. A first walk over the top-level boxes finds the one moov and makes sure there
 * is a moof; a second walk gathers sizes, durations and file ranges from the fragments into
 * Samples. The moov is then rebuilt from the inside out, three times, because the chunk offsets it
 * holds depend on its own size. The head goes to a partial file next to the target, the ranges are
 * copied behind it in sample order, and a rename puts the result in place. Refused input ends in
 * an MP4RemuxError and failed system calls mostly in a std::system_error.
 */
#include "OstrelStore/remux/MP4Remuxer.h"

#include "OstrelAudio/demux/MP4Movie.h"
#include "OstrelPlatform/system/FileDescriptor.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace ostrel::MP4Remuxer {
namespace {

using Bytes = QByteArrayView;

[[noreturn]] void malformed(std::string message)
{
    throw MP4RemuxError::malformed(std::move(message));
}
[[noreturn]] void unsupported(std::string message)
{
    throw MP4RemuxError::unsupported(std::move(message));
}
[[noreturn]] void systemError(const std::string &what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

// --- Reading fields ------------------------------------------------------------------------------------

uint64_t readBE(Bytes bytes, int64_t offset, int width)
{
    // The u8, u32 and u64 readers all pass through this check, so callers may read an optional or
    // late field without testing the size first: a field beyond the end ends as a malformed error,
    // not as a read outside the buffer.
    if (offset < 0 || offset + width > bytes.size())
        malformed("a box is cut short");
    uint64_t value = 0;
    // The cast to uint8_t matters where char is signed: a byte such as 0xF0 would otherwise be
    // sign-extended and overwrite the bytes already gathered above it.
    for (int i = 0; i < width; ++i)
        value = (value << 8) | uint8_t(bytes[offset + i]);
    return value;
}
uint32_t u32(Bytes bytes, int64_t offset)
{
    return uint32_t(readBE(bytes, offset, 4));
}
uint64_t u64(Bytes bytes, int64_t offset)
{
    return readBE(bytes, offset, 8);
}
uint8_t u8(Bytes bytes, int64_t offset)
{
    return uint8_t(readBE(bytes, offset, 1));
}

std::string typeText(Bytes fourBytes)
{
    return QString::fromUtf8(fourBytes.data(), fourBytes.size()).toStdString();
}

// --- Writing fields ------------------------------------------------------------------------------------

void putBE(QByteArray &out, uint64_t value, int width)
{
    for (int i = width - 1; i >= 0; --i)
        out.append(char((value >> (8 * i)) & 0xFF));
}
// Keeps only the low 32 bits of value. The offsets and box sizes that could be larger are kept in
// range by needsWideOffsets; only the first measuring build in remux may write cut-off offsets,
// and just the size of that build is used.
void put32(QByteArray &out, uint64_t value)
{
    putBE(out, value, 4);
}
void put64(QByteArray &out, uint64_t value)
{
    putBE(out, value, 8);
}
// Neither grows the array nor checks the bounds, so the caller must know that offset + width fits.
// withDuration and updatedEditList test the size before they call it.
void overwriteBE(QByteArray &bytes, int64_t offset, uint64_t value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes.data()[offset + i] = char((value >> (8 * (width - 1 - i))) & 0xFF);
}

// A box with a 32-bit size header, whatever header it had in the source.
QByteArray makeBox(const std::string &type, Bytes body)
{
    QByteArray out;
    out.reserve(8 + body.size());
    put32(out, uint64_t(8 + body.size()));
    out.append(type.data(), 4);
    out.append(body.data(), body.size());
    return out;
}

// --- Children of a body held in memory -----------------------------------------------------------------

struct Child {
    std::string type;
    // A view into the parent's buffer and not a copy: the array that holds the parent must outlive
    // the child and stay unchanged while it is in use.
    Bytes body;
};

// Visits the children of body in order until visit answers false.
void forEachChild(Bytes body, const std::function<bool(const Child &)> &visit)
{
    // Each round moves on by at least the header's 8 bytes, since a size below the header is
    // refused, so damaged sizes cannot keep the walk in place.
    int64_t position = 0;
    while (position < body.size()) {
        const int64_t remaining = body.size() - position;
        if (remaining < 8)
            malformed("a box is cut short");
        const uint32_t size32 = u32(body, position);
        std::string type = typeText(body.sliced(position + 4, 4));
        uint64_t size = size32;
        int64_t header = 8;
        // A 32-bit size of 1 says that the real size follows the type as 64 bits; 0 says that the
        // box reaches to the end of its parent.
        if (size32 == 1) {
            size = u64(body, position + 8);
            header = 16;
        } else if (size32 == 0) {
            size = uint64_t(remaining);
        }
        // Compared as unsigned 64-bit values before any cast to a signed one, so a huge 64-bit
        // size is refused here and cannot turn into a negative length below.
        if (size < uint64_t(header) || size > uint64_t(remaining))
            malformed(type + " runs past its parent");
        if (!visit(Child{std::move(type), body.sliced(position + header, int64_t(size) - header)}))
            return;
        position += int64_t(size);
    }
}

// Later boxes of the same type are ignored, and the walk stops at the match, so damage behind it
// goes unseen by this call.
std::optional<Child> firstChild(Bytes body, const char *type)
{
    std::optional<Child> found;
    forEachChild(body, [&](const Child &child) {
        if (child.type == type)
            found = child;
        return !found;
    });
    return found;
}

// --- Durations in header boxes ---------------------------------------------------------------------------

// Writes value into the duration field of an mvhd, mdhd or tkhd body (version 0 offset, version 1 offset).
QByteArray withDuration(Bytes body, int64_t offsetV0, int64_t offsetV1, uint64_t value)
{
    // Only versions 0 and 1 have the layouts that the two offsets describe; with another version
    // the duration would land in some other field.
    if (body.isEmpty() || uint8_t(body[0]) > 1)
        unsupported("a box version");
    const bool wide = body[0] == 1;
    const int64_t offset = wide ? offsetV1 : offsetV0;
    const int width = wide ? 8 : 4;
    if (body.size() < offset + width)
        malformed("a header box is cut short");
    // The box keeps its version, so a version 0 box has just 4 bytes for the value. A longer
    // duration is refused because its upper bits would be lost without a sign.
    if (!wide && value > 0xFFFFFFFFu)
        unsupported("a duration over 32 bits");
    QByteArray out = body.toByteArray();
    overwriteBE(out, offset, value, width);
    return out;
}

// For mvhd and mdhd bodies. Version 1 stores the two times before the timescale as 64 bits each,
// which moves it from 4 + 4 + 4 = 12 to 4 + 8 + 8 = 20.
uint32_t timescaleOf(Bytes headerBody)
{
    return u32(headerBody, u8(headerBody, 0) == 1 ? 20 : 12);
}

// --- What the fragments hold ---------------------------------------------------------------------------

struct Range {
    // Bytes of the source file, counted from its start.
    uint64_t offset = 0;
    uint64_t length = 0;
};

// The samples of all fragments in playing order, gathered by readTrackFragment. The sample table
// is built from sizes and durationRuns, the data is copied from ranges, and the sum of the range
// lengths equals payloadBytes, which remux relies on for the mdat size.
struct Samples {
    std::vector<uint32_t> sizes;
    std::vector<std::pair<uint32_t, uint32_t>> durationRuns; // (count, duration), the stts entries
    std::vector<Range> ranges;                               // in sample order, adjacent ranges merged
    uint64_t totalDuration = 0;
    uint64_t payloadBytes = 0;

    void append(uint64_t start, uint32_t size, uint32_t duration)
    {
        // Durations 1024, 1024 and 960 give the runs (2, 1024) and (1, 960).
        sizes.push_back(size);
        if (!durationRuns.empty() && durationRuns.back().second == duration)
            ++durationRuns.back().first;
        else
            durationRuns.emplace_back(1, duration);
        // A sample that starts where the last range ends makes it longer: 100 bytes at 500
        // followed by 50 bytes at 600 become one range of 150 bytes at 500. This keeps the copy in
        // remux to few, long reads.
        if (!ranges.empty() && ranges.back().offset + ranges.back().length == start)
            ranges.back().length += size;
        else
            ranges.push_back(Range{start, size});
        totalDuration += duration;
        payloadBytes += size;
    }
};

// Values for samples whose trun does not state its own. They come from trex, and a tfhd may
// replace them for its own traf; an unset one is an error only when a sample needs it.
struct TrackDefaults {
    std::optional<uint32_t> duration;
    std::optional<uint32_t> size;
};

struct TrackInfo {
    uint32_t trackID = 0;
    TrackDefaults defaults;
};

// Also guarantees that the moov has exactly one trak, on which rebuildMovie depends when it uses
// the trak without a test.
TrackInfo readTrackInfo(Bytes moovBody)
{
    int64_t trackCount = 0;
    std::optional<Child> trak;
    forEachChild(moovBody, [&](const Child &child) {
        if (child.type == "trak") {
            ++trackCount;
            if (!trak)
                trak = child;
        }
        return true;
    });
    if (trackCount != 1)
        unsupported(std::to_string(trackCount) + " tracks");

    const std::optional<Child> tkhd = firstChild(trak->body, "tkhd");
    if (!tkhd)
        malformed("no tkhd");
    TrackInfo info;
    // The track ID lies behind two times, which are 32 bits wide in version 0 and 64 bits in
    // version 1, hence 12 or 20.
    info.trackID = u32(tkhd->body, u8(tkhd->body, 0) == 1 ? 20 : 12);

    if (const std::optional<Child> mvex = firstChild(moovBody, "mvex")) {
        forEachChild(mvex->body, [&](const Child &child) {
            if (child.type != "trex")
                return true;
            if (child.body.size() < 8)
                malformed("a box is cut short");
            if (u32(child.body, 4) != info.trackID)
                return true;
            // The stsc written later names description 1 for each chunk, so samples that use
            // another one could not be expressed.
            if (u32(child.body, 8) != 1)
                unsupported("a second sample description");
            info.defaults.duration = u32(child.body, 12);
            info.defaults.size = u32(child.body, 16);
            return true;
        });
    }
    return info;
}

// Appends the samples of one traf to samples. The defaults and the base offset are local copies,
// so what a tfhd changes does not reach the next traf.
void readTrackFragment(Bytes traf, uint64_t moofOffset, const TrackInfo &track, uint64_t fileLength, Samples &samples)
{
    // Data offsets count from the start of the moof unless the tfhd gives a base of its own.
    uint64_t baseOffset = moofOffset;
    TrackDefaults defaults = track.defaults;
    bool sawHeader = false;
    std::optional<uint64_t> nextRunStart; // where the previous run of this traf ended

    forEachChild(traf, [&](const Child &child) {
        const Bytes body = child.body;
        if (child.type == "tfhd") {
            if (body.size() < 8)
                malformed("a box is cut short");
            if (u32(body, 4) != track.trackID)
                unsupported("a fragment of another track");
            const uint32_t flags = u32(body, 0) & 0xFFFFFF;
            // The optional tfhd fields follow each other in this fixed order and each is present
            // only when its flag is set, so at must step over a field even when just its value is
            // checked.
            int64_t at = 8;
            if (flags & 0x000001) {
                baseOffset = u64(body, at);
                at += 8;
            }
            if (flags & 0x000002) {
                if (u32(body, at) != 1)
                    unsupported("a second sample description");
                at += 4;
            }
            if (flags & 0x000008) {
                defaults.duration = u32(body, at);
                at += 4;
            }
            if (flags & 0x000010) {
                defaults.size = u32(body, at);
                at += 4;
            }
            sawHeader = true;
        } else if (child.type == "tfdt") {
            // The output timeline is the plain sum of the sample durations.
        } else if (child.type == "trun") {
            // The tfhd decides the base offset and the defaults, so a run read before it would get
            // the wrong place and the wrong sizes.
            if (!sawHeader)
                malformed("trun before tfhd");
            if (body.size() < 8)
                malformed("a box is cut short");
            const uint32_t flags = u32(body, 0) & 0xFFFFFF;
            const uint64_t count = u32(body, 4);
            int64_t at = 8;
            // A run without a data offset goes on where the previous run of the traf ended; the
            // first one starts at the base.
            uint64_t start = nextRunStart.value_or(baseOffset);
            if (flags & 0x000001) {
                const auto dataOffset = int32_t(u32(body, at));
                at += 4;
                // The offset is signed and may lead before the start of the file or past 64 bits.
                // With a base of 1000, an offset of -1200 is refused because 1200 > 1000, while
                // 108 gives a start of 1108.
                const bool outside = dataOffset < 0 ? uint64_t(-int64_t(dataOffset)) > baseOffset
                                                    : baseOffset > UINT64_MAX - uint64_t(dataOffset);
                if (outside)
                    malformed("data offset");
                start = uint64_t(int64_t(baseOffset) + dataOffset);
            }
            // The flags of the first sample are skipped, as are the flags of each sample below:
            // the rebuilt table does not carry them.
            if (flags & 0x000004)
                at += 4;
            const bool hasDuration = flags & 0x000100;
            const bool hasSize = flags & 0x000200;
            const bool hasFlags = flags & 0x000400;
            const bool hasCompositionOffset = flags & 0x000800;
            // At most 16 bytes per sample, so the product with a 32-bit count fits in 64 bits.
            // When the fields are all left to the defaults this is 0 and the body sets no bound on
            // count; the sample limit and the file length below then do.
            const int64_t fieldBytes = 4 * (int64_t(hasDuration) + hasSize + hasFlags + hasCompositionOffset);
            // Refuse a count the body cannot hold, or beyond the demuxer's limit, before growing any list.
            if (at > body.size() || uint64_t(fieldBytes) * count > uint64_t(body.size() - at))
                malformed("a box is cut short");
            if (samples.sizes.size() + count > uint64_t(MP4Movie::maxSampleCount))
                unsupported("too many samples");
            // Each sample takes at least one byte of the file after the run's start.
            if (count > 0 && (start >= fileLength || count > fileLength - start))
                malformed("a sample past the end of the file");
            samples.sizes.reserve(samples.sizes.size() + count);
            for (uint64_t i = 0; i < count; ++i) {
                std::optional<uint32_t> duration = defaults.duration;
                std::optional<uint32_t> size = defaults.size;
                if (hasDuration) {
                    duration = u32(body, at);
                    at += 4;
                }
                if (hasSize) {
                    size = u32(body, at);
                    at += 4;
                }
                if (hasFlags)
                    at += 4;
                if (hasCompositionOffset) {
                    if (u32(body, at) != 0)
                        unsupported("composition offsets");
                    at += 4;
                }
                // A size of 0 is accepted, a duration of 0 is not. The trex defaults may well be
                // 0, so this can refuse a file whose runs leave the duration out.
                if (!duration || *duration == 0 || !size)
                    malformed("a sample without a size or a duration");
                // Written as a subtraction after the test of start, so that start + size cannot
                // overflow. The copy in remux can thus count on ranges that lie within the length
                // measured at opening.
                if (start > fileLength || *size > fileLength - start)
                    malformed("a sample past the end of the file");
                samples.append(start, *size, *duration);
                start += *size;
            }
            nextRunStart = start;
        } else {
            // An unknown child may change how the samples are to be read, so it is refused instead
            // of being dropped unnoticed.
            unsupported("traf child " + child.type);
        }
        return true;
    });
}

// --- The file ----------------------------------------------------------------------------------------

struct SourceFile {
    FileDescriptor fd;
    uint64_t length = 0;
    QString path;
};

SourceFile openSource(const QString &path)
{
    SourceFile file;
    file.path = path;
    file.fd = FileDescriptor(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    if (!file.fd.isValid())
        systemError("cannot open " + path.toStdString());
    // Moving the file position does no harm, because readAt uses pread with its own offsets. The
    // length taken here is the bound for the later checks, even if the file changes meanwhile.
    const off_t end = ::lseek(file.fd.get(), 0, SEEK_END);
    if (end < 0)
        systemError("cannot seek " + path.toStdString());
    file.length = uint64_t(end);
    return file;
}

// Reads up to count bytes at offset; short only at the end of the file.
int64_t readAt(const SourceFile &file, char *into, int64_t count, uint64_t offset)
{
    int64_t done = 0;
    // pread may return fewer bytes than asked for before the end of the file, so the loop goes on
    // until the count is full or a read gives 0.
    while (done < count) {
        const ssize_t got = ::pread(file.fd.get(), into + done, size_t(count - done), off_t(offset + done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            systemError("cannot read " + file.path.toStdString());
        }
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

// The strict walk refuses a box that runs past the file; the lenient one still returns it, so that
// its type can be looked at.
enum class HeaderWalk { strict, lenient };

// Reads the top-level header at offset. Strict: errors as the remuxer reports them. Lenient (isFragmented):
// nothing when the header cannot be read or its size is below the header.
std::optional<TopBox> readTopBox(const SourceFile &file, uint64_t offset, HeaderWalk walk)
{
    char header[16];
    const bool strict = walk == HeaderWalk::strict;
    const int64_t got = readAt(file, header, 16, offset);
    if (got < 8 || file.length - offset < 8) {
        if (strict)
            malformed("box header at " + std::to_string(offset));
        return std::nullopt;
    }
    const Bytes bytes(header, got);
    TopBox box;
    box.type = typeText(bytes.sliced(4, 4));
    const uint32_t size32 = u32(bytes, 0);
    box.offset = offset;
    box.headerSize = 8;
    box.size = size32;
    if (size32 == 1) {
        // The header read takes 16 bytes at once, and fewer are fine for a small last box. Only a
        // box with a 64-bit size needs the second half.
        if (got < 16) {
            if (strict)
                malformed("box header at " + std::to_string(offset));
            return std::nullopt;
        }
        box.size = u64(bytes, 8);
        box.headerSize = 16;
    } else if (size32 == 0) {
        box.size = file.length - offset;
    }
    if (box.size < box.headerSize) {
        if (strict)
            malformed(box.type + " runs past the file");
        return std::nullopt;
    }
    if (strict && box.size > file.length - offset)
        malformed(box.type + " runs past the file");
    return box;
}

bool isAcceptedTopLevel(const std::string &type)
{
    // Of these only the moov is carried over, rebuilt. The ftyp is written anew, the mdat is
    // filled from the sample ranges, and sidx and mfra describe fragments that the output no
    // longer has.
    for (const char *accepted : {"ftyp", "styp", "moov", "moof", "mdat", "mfra", "sidx", "free", "skip"}) {
        if (type == accepted)
            return true;
    }
    return false;
}

// Visits every top-level box in file order, with the checks of the strict scan.
void forEachTopBox(const SourceFile &file, const std::function<void(const TopBox &)> &visit)
{
    uint64_t offset = 0;
    while (offset < file.length) {
        // The strict walk throws where the lenient one answers nothing, so there is a value to
        // take here.
        const TopBox box = *readTopBox(file, offset, HeaderWalk::strict);
        if (!isAcceptedTopLevel(box.type))
            unsupported("top-level " + box.type);
        visit(box);
        offset += box.size;
    }
}

QByteArray readBody(const SourceFile &file, const TopBox &box)
{
    const uint64_t length = box.size - box.headerSize;
    // Tested before the array is allocated, so a false size in a damaged file cannot ask for a
    // huge amount of memory.
    if (length > uint64_t(maxBodyBytes))
        unsupported(box.type + " of " + std::to_string(length) + " bytes");
    QByteArray body(qsizetype(length), Qt::Uninitialized);
    if (readAt(file, body.data(), int64_t(length), box.offset + box.headerSize) < int64_t(length))
        malformed(box.type + " is cut short");
    return body;
}

// --- Building the output -------------------------------------------------------------------------------

struct Layout {
    bool wide = false;          // co64 and a 16-byte mdat header
    uint64_t firstSampleAt = 0; // D: where the first sample byte lies in the output
};

QByteArray fileTypeBox()
{
    // The whole box is 8 + 4 + 4 + 12 = 28 bytes. That number is written out in needsWideOffsets
    // and in remux, so a changed brand list needs a change there too.
    QByteArray body;
    body.append("M4A ", 4);
    put32(body, 0);
    body.append("M4A mp42isom", 12);
    return makeBox("ftyp", body);
}

QByteArray fullBoxBody(const std::function<void(QByteArray &)> &fill)
{
    QByteArray body;
    put32(body, 0); // version 0, flags 0
    fill(body);
    return body;
}

// Builds the children of the stbl: the stsd is taken over as it was and the other tables are
// written from samples. The number of bytes depends on the samples and on layout.wide, not on
// firstSampleAt, which lets remux measure first and fill in the offset later.
QByteArray sampleTable(Bytes stblBody, const Samples &samples, const Layout &layout)
{
    std::optional<Bytes> stsd;
    forEachChild(stblBody, [&](const Child &child) {
        if (child.type == "stsd") {
            stsd = child.body;
        } else if (child.type == "stts" || child.type == "stsc" || child.type == "stco" || child.type == "co64") {
            // The tables of the source must be empty. Samples listed in the moov itself are not
            // gathered by the fragment walk and would be missing from the output.
            if (child.body.size() < 8)
                malformed("a box is cut short");
            if (u32(child.body, 4) != 0)
                unsupported(child.type + " is not empty");
        } else if (child.type == "stsz") {
            if (child.body.size() < 12)
                malformed("a box is cut short");
            if (u32(child.body, 8) != 0)
                unsupported("stsz is not empty");
        } else {
            unsupported("stbl child " + child.type);
        }
        return true;
    });
    if (!stsd)
        malformed("no stsd");

    const uint64_t count = samples.sizes.size();
    // Rounded up: with 10 samples per chunk, 23 samples would need 3 chunks.
    const uint64_t chunks = (count + samplesPerChunk - 1) / samplesPerChunk;
    QByteArray out = makeBox("stsd", *stsd);
    out += makeBox("stts", fullBoxBody([&](QByteArray &body) {
                       put32(body, samples.durationRuns.size());
                       for (const auto &[runLength, duration] : samples.durationRuns) {
                           put32(body, runLength);
                           put32(body, duration);
                       }
                   }));
    out += makeBox("stsc", fullBoxBody([&](QByteArray &body) {
                       // Fewer samples than one full chunk: a single entry says that chunk 1 holds
                       // all of them.
                       if (count < uint64_t(samplesPerChunk)) {
                           put32(body, 1);
                           put32(body, 1);
                           put32(body, count);
                           put32(body, 1);
                           return;
                       }
                       // What the last chunk holds. Were a chunk 10 samples, 23 samples would
                       // leave 23 - 20 = 3, giving the entries (1, 10, 1) and (3, 3, 1): full
                       // chunks from the first on, then a short one from chunk 3. An exact
                       // multiple needs the first entry only.
                       const uint64_t last = count - samplesPerChunk * (chunks - 1);
                       put32(body, last == uint64_t(samplesPerChunk) ? 1 : 2);
                       put32(body, 1);
                       put32(body, samplesPerChunk);
                       put32(body, 1);
                       if (last != uint64_t(samplesPerChunk)) {
                           put32(body, chunks);
                           put32(body, last);
                           put32(body, 1);
                       }
                   }));
    out += makeBox("stsz", fullBoxBody([&](QByteArray &body) {
                       // A common size of 0 says that a list with one size per sample follows.
                       put32(body, 0);
                       put32(body, count);
                       for (const uint32_t size : samples.sizes)
                           put32(body, size);
                   }));
    out += makeBox(layout.wide ? "co64" : "stco", fullBoxBody([&](QByteArray &body) {
                       put32(body, chunks);
                       // The samples lie in the output without gaps, so an offset is the first one
                       // plus the sizes before it. With 2 samples per chunk, sizes 5, 6 and 7 and
                       // a first sample at 1000, the chunks start at 1000 and 1011.
                       uint64_t at = layout.firstSampleAt;
                       for (uint64_t i = 0; i < count; ++i) {
                           if (i % samplesPerChunk == 0)
                               layout.wide ? put64(body, at) : put32(body, at);
                           at += samples.sizes[i];
                       }
                   }));
    return out;
}

// Copies every child of body in order, each through replace (which answers the new bytes of a child, or
// nothing to keep it as it was, or an empty array to drop it).
QByteArray rebuildChildren(Bytes body, const std::function<std::optional<QByteArray>(const Child &)> &replace)
{
    QByteArray out;
    forEachChild(body, [&](const Child &child) {
        if (std::optional<QByteArray> replaced = replace(child))
            out += *replaced;
        else
            out += makeBox(child.type, child.body);
        return true;
    });
    return out;
}

// Children are replaced by identity of their first byte: the first box of a type is the one that matters.
bool isSame(const Child &child, const std::optional<Child> &first)
{
    // Works only when both children are views into the same buffer: the callers search and walk
    // one body, with no copy made in between.
    return first && child.body.data() == first->body.data() && child.type == first->type;
}

// What a rebuild hands to the box around it; which fields are set depends on the function that
// filled it.
struct Rebuilt {
    QByteArray box;
    uint32_t timescale = 0; // of the media from a rebuilt mdia; of the movie from a rebuilt trak
    uint64_t duration = 0;  // in movie units, from a rebuilt trak
};

Rebuilt rebuildMedia(Bytes mdiaBody, const Samples &samples, const Layout &layout)
{
    const std::optional<Child> mdhd = firstChild(mdiaBody, "mdhd");
    const std::optional<Child> minf = firstChild(mdiaBody, "minf");
    if (!mdhd || !minf)
        malformed("no mdhd or minf");
    Rebuilt result;
    result.timescale = timescaleOf(mdhd->body);
    // In media units and over all samples, including those that the edit list skips at the start;
    // only the track and movie durations are shortened.
    const QByteArray newHeader = makeBox("mdhd", withDuration(mdhd->body, 16, 24, samples.totalDuration));

    const std::optional<Child> stbl = firstChild(minf->body, "stbl");
    if (!stbl)
        malformed("no stbl");
    const QByteArray newTable = makeBox("stbl", sampleTable(stbl->body, samples, layout));
    const QByteArray newInfo = makeBox("minf", rebuildChildren(minf->body, [&](const Child &child) {
                                           return isSame(child, stbl) ? std::optional(newTable) : std::nullopt;
                                       }));
    result.box = makeBox("mdia", rebuildChildren(mdiaBody, [&](const Child &child) -> std::optional<QByteArray> {
                             if (isSame(child, mdhd))
                                 return newHeader;
                             if (isSame(child, minf))
                                 return newInfo;
                             return std::nullopt;
                         }));
    return result;
}

// The one-entry edit list's segment duration set to the movie duration when it was zero.
QByteArray updatedEditList(Bytes body, uint64_t movieDuration)
{
    if (body.isEmpty() || uint8_t(body[0]) > 1)
        unsupported("a box version");
    if (body.size() < 4)
        malformed("a box is cut short");
    // With several edits, or none, no single segment stands for the whole movie, so the list stays
    // as it was.
    if (u32(body, 4) != 1)
        return body.toByteArray();
    const bool wide = body[0] == 1;
    if (body.size() < (wide ? 16 : 12))
        malformed("elst is cut short");
    const uint64_t segment = wide ? u64(body, 8) : u32(body, 8);
    if (segment != 0)
        return body.toByteArray();
    // The segment keeps the width that the box version gives it, so a version 0 list cannot take a
    // longer duration.
    if (!wide && movieDuration > 0xFFFFFFFFu)
        unsupported("a duration over 32 bits");
    QByteArray out = body.toByteArray();
    overwriteBE(out, 8, movieDuration, wide ? 8 : 4);
    return out;
}

// The media comes first, since its timescale decides the unit of the movie; the durations in the
// edit list and the tkhd follow in that unit. The caller must put the returned timescale into the
// mvhd, or these durations would be read in the wrong unit.
Rebuilt rebuildTrack(Bytes trakBody, uint32_t movieTimescale, const Samples &samples, const Layout &layout)
{
    const std::optional<Child> mdia = firstChild(trakBody, "mdia");
    if (!mdia)
        malformed("no mdia");
    const Rebuilt media = rebuildMedia(mdia->body, samples, layout);

    // The presentation is shortened by the media time of a one-entry edit list (the encoder delay).
    uint64_t presentation = samples.totalDuration;
    const std::optional<Child> edts = firstChild(trakBody, "edts");
    const std::optional<Child> elst = edts ? firstChild(edts->body, "elst") : std::nullopt;
    if (elst && u32(elst->body, 4) == 1) {
        const bool wide = u8(elst->body, 0) == 1;
        // Signed, because a media time of -1 marks an empty edit; it then fails the test below and
        // takes nothing away.
        const int64_t mediaTime = wide ? int64_t(u64(elst->body, 16)) : int32_t(u32(elst->body, 12));
        if (mediaTime > 0)
            presentation = uint64_t(mediaTime) > presentation ? 0 : presentation - uint64_t(mediaTime);
    }
    // A timescale of 0 counts as 1, which keeps the divisions below defined. The 128 bits are
    // there because a 64-bit duration times a 32-bit timescale can exceed 64 bits.
    const unsigned __int128 mediaTimescale = media.timescale == 0 ? 1 : media.timescale;
    // A movie timescale that cannot express the presentation exactly (milliseconds for 44.1 kHz audio)
    // would cut or pad the last frames of every file and break gapless joins: the movie then takes the
    // media's timescale.
    const bool exact = ((unsigned __int128)presentation * movieTimescale) % mediaTimescale == 0;
    if (!exact)
        movieTimescale = uint32_t(mediaTimescale);
    const unsigned __int128 movieDuration =
        ((unsigned __int128)presentation * movieTimescale + mediaTimescale / 2) / mediaTimescale;
    if (movieDuration > UINT64_MAX)
        unsupported("a duration over 64 bits");
    const auto duration = uint64_t(movieDuration);

    std::optional<QByteArray> newEdits;
    if (edts) {
        newEdits = makeBox("edts", rebuildChildren(edts->body, [&](const Child &child) -> std::optional<QByteArray> {
                               if (isSame(child, elst))
                                   return makeBox("elst", updatedEditList(child.body, duration));
                               return std::nullopt;
                           }));
    }
    const std::optional<Child> tkhd = firstChild(trakBody, "tkhd");
    if (!tkhd)
        malformed("no tkhd");
    // The tkhd counts in movie units, unlike the mdhd. Its duration lies behind the track ID and a
    // reserved field, hence offsets other than those of the mdhd and mvhd.
    const QByteArray newHeader = makeBox("tkhd", withDuration(tkhd->body, 20, 28, duration));

    Rebuilt result;
    result.duration = duration;
    result.timescale = movieTimescale;
    result.box = makeBox("trak", rebuildChildren(trakBody, [&](const Child &child) -> std::optional<QByteArray> {
                             if (isSame(child, mdia))
                                 return media.box;
                             if (isSame(child, edts))
                                 return newEdits;
                             if (isSame(child, tkhd))
                                 return newHeader;
                             return std::nullopt;
                         }));
    return result;
}

// Expects a moov that readTrackInfo has accepted. It reads the source body without changing it, so
// remux can call it again with another layout.
QByteArray rebuildMovie(Bytes moovBody, const Samples &samples, const Layout &layout)
{
    const std::optional<Child> mvhd = firstChild(moovBody, "mvhd");
    if (!mvhd)
        malformed("no mvhd");
    const uint32_t movieTimescale = timescaleOf(mvhd->body);
    const std::optional<Child> trak = firstChild(moovBody, "trak");
    const Rebuilt track = rebuildTrack(trak->body, movieTimescale, samples, layout);
    QByteArray newBody = withDuration(mvhd->body, 16, 24, track.duration);
    // rebuildTrack may have moved to the media's timescale, and the mvhd must then name the same
    // one. The field lies before the duration, whose bounds withDuration has just checked, so the
    // write fits.
    if (track.timescale != movieTimescale)
        overwriteBE(newBody, u8(newBody, 0) == 1 ? 20 : 12, track.timescale, 4);
    const QByteArray newHeader = makeBox("mvhd", newBody);
    return makeBox("moov", rebuildChildren(moovBody, [&](const Child &child) -> std::optional<QByteArray> {
                       // The mvex announces fragments, and the output has none. The empty array
                       // drops it, while nullopt would keep it.
                       if (child.type == "mvex")
                           return QByteArray();
                       if (isSame(child, mvhd))
                           return newHeader;
                       if (isSame(child, trak))
                           return track.box;
                       return std::nullopt;
                   }));
}

} // namespace

bool needsWideOffsets(uint64_t moovBytes, uint64_t payloadBytes)
{
    // The file size with the narrow layout: 28 bytes of ftyp, the moov, 8 bytes of mdat header and
    // the samples. While it fits in 32 bits, so do the chunk offsets and the mdat size, which are
    // smaller.
    const uint64_t narrowFileBytes = 28 + moovBytes + 8 + payloadBytes;
    return narrowFileBytes > 0xFFFFFFFFu;
}

// Reads top-level headers only, up to the first moof. A file that cannot be opened or read, or
// whose headers make no sense, answers false and does not throw.
bool isFragmented(const QString &path)
{
    try {
        const SourceFile file = openSource(path);
        uint64_t offset = 0;
        while (offset < file.length) {
            const std::optional<TopBox> box = readTopBox(file, offset, HeaderWalk::lenient);
            if (!box)
                return false;
            // Asked before the size is compared with the file, so a moof cut off by the end of the
            // file still counts as fragmented.
            if (box->type == "moof")
                return true;
            if (box->size > file.length - offset)
                return false;
            offset += box->size;
        }
    } catch (const std::exception &) {
    }
    return false;
}

namespace {

// The output file under construction: closed and removed on every path unless it was moved into place.
class PartialFile {
public:
    // The encoded name is kept for the system calls, so the destructor can remove the file without
    // converting the path again.
    explicit PartialFile(QString path) : m_path(std::move(path)), m_name(QFile::encodeName(m_path)) {}
    PartialFile(const PartialFile &) = delete;
    PartialFile &operator=(const PartialFile &) = delete;
    ~PartialFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (m_created && !m_moved)
            ::unlink(m_name.constData());
    }

    void create()
    {
        ::unlink(m_name.constData());
        // O_EXCL makes sure that the file is a new one made here, which is why a leftover of an
        // earlier run is unlinked first; with the leftover in place the open would fail.
        m_fd = ::open(m_name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (m_fd < 0)
            malformed("cannot create the output");
        m_created = true;
    }

    void write(const char *data, int64_t count)
    {
        while (count > 0) {
            // write may take fewer bytes than it was given, so the rest is offered again until
            // none is left.
            const ssize_t written = ::write(m_fd, data, size_t(count));
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                systemError("cannot write " + m_path.toStdString());
            }
            data += written;
            count -= written;
        }
    }

    // Flushes the file to disk, closes it and renames it over target.
    void moveTo(const QString &target)
    {
        // The data must be on the disk before the rename: otherwise a power loss could leave the
        // target's name on an incomplete file.
        if (::fsync(m_fd) != 0)
            systemError("cannot write " + m_path.toStdString());
        // m_fd is cleared before the result is looked at, so the destructor does not close the
        // same number again, which might by then belong to another file.
        const int closed = ::close(std::exchange(m_fd, -1));
        if (closed != 0)
            systemError("cannot write " + m_path.toStdString());
        if (::rename(m_name.constData(), QFile::encodeName(target).constData()) != 0)
            systemError("cannot move the output to " + target.toStdString());
        m_moved = true;
    }

private:
    QString m_path;
    QByteArray m_name;
    int m_fd = -1;
    // Kept apart from m_fd because the file is closed before the rename: when the rename fails
    // there is no descriptor left, but the file must still be removed.
    bool m_created = false;
    bool m_moved = false;
};

} // namespace

void remux(const QString &source, const QString &target)
{
    const SourceFile file = openSource(source);

    int64_t movieCount = 0;
    bool fragmented = false;
    std::optional<TopBox> movieBox;
    // Only headers are read here. The check for a moof comes before the count of moov boxes, so an
    // ordinary MP4 is reported as not fragmented.
    forEachTopBox(file, [&](const TopBox &box) {
        if (box.type == "moov") {
            ++movieCount;
            movieBox = box;
        }
        fragmented = fragmented || box.type == "moof";
    });
    if (!fragmented)
        throw MP4RemuxError::notFragmented();
    if (movieCount != 1)
        malformed("expected one moov");

    const QByteArray moovBody = readBody(file, *movieBox);
    const TrackInfo track = readTrackInfo(moovBody);

    Samples samples;
    // A second walk, since the track ID and the defaults from the moov must be known before any
    // fragment can be read.
    forEachTopBox(file, [&](const TopBox &box) {
        if (box.type != "moof")
            return;
        if (box.offset < movieBox->offset)
            unsupported("moof before moov");
        // Must live until the walk over its children is done, as they are views into it. What is
        // kept in samples are numbers and not views.
        const QByteArray moofBody = readBody(file, box);
        forEachChild(moofBody, [&](const Child &child) {
            if (child.type == "traf")
                readTrackFragment(child.body, box.offset, track, file.length, samples);
            else if (child.type != "mfhd")
                unsupported("moof child " + child.type);
            return true;
        });
    });
    if (samples.sizes.empty())
        malformed("no samples");

    // The moov's size does not depend on where the samples lie, only on the width of the chunk offsets.
    Layout layout;
    // This first build uses narrow offsets and a first sample at 0; only its size counts, to
    // choose the width.
    layout.wide = needsWideOffsets(uint64_t(rebuildMovie(moovBody, samples, layout).size()), samples.payloadBytes);
    const uint64_t mdatHeaderBytes = layout.wide ? 16 : 8;
    // The second build has the final width and thus the final size. A narrow moov of 1000 bytes
    // puts the first sample at 28 + 1000 + 8 = 1036; the third build below writes the offsets from
    // that.
    layout.firstSampleAt = 28 + uint64_t(rebuildMovie(moovBody, samples, layout).size()) + mdatHeaderBytes;
    QByteArray head = fileTypeBox();
    head += rebuildMovie(moovBody, samples, layout);
    if (layout.wide) {
        // A size field of 1 sends readers to the 64-bit size behind the type, which counts the 16
        // header bytes too.
        put32(head, 1);
        head.append("mdat", 4);
        put64(head, samples.payloadBytes + 16);
    } else {
        put32(head, samples.payloadBytes + 8);
        head.append("mdat", 4);
    }

    const QFileInfo targetInfo(target);
    // In the target's own folder, so that the rename stays within one file system: for song.m4a it
    // is song.m4a.partial. An exception from here on removes it through the destructor.
    PartialFile output(targetInfo.absolutePath() + "/" + targetInfo.fileName() + ".partial");
    output.create();
    output.write(head.constData(), head.size());
    QByteArray piece(qsizetype(copyPieceBytes), Qt::Uninitialized);
    // The ranges are in sample order, the order in which sampleTable added up the chunk offsets.
    // Copying them in another order would leave the table pointing at the wrong bytes.
    for (const Range &range : samples.ranges) {
        uint64_t copied = 0;
        while (copied < range.length) {
            const int64_t want = int64_t(std::min<uint64_t>(uint64_t(copyPieceBytes), range.length - copied));
            const int64_t got = readAt(file, piece.data(), want, range.offset + copied);
            // The ranges were checked against the length at opening, so a read of 0 means that the
            // file has become shorter since; without this test the loop would not end.
            if (got == 0)
                malformed("the file ends inside the samples");
            output.write(piece.constData(), got);
            copied += uint64_t(got);
        }
    }
    output.moveTo(target);
}

} // namespace ostrel::MP4Remuxer
