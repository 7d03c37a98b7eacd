/*
 * Splits MP4 bytes into boxes, either by walking an array already in memory or by reading one
 * top-level header at a time through a byte reader. The integer readers check their own range, and
 * both ways of reading take the size and type from the same 8 or 16 header bytes. The array walk
 * hands each box to a callback; collecting the boxes and finding the first of a type are thin
 * layers over it. No state is kept between calls.
 */
#include "OstrelAudio/demux/MP4Box.h"

#include "OstrelAudio/io/AudioReadError.h"
#include "OstrelAudio/io/ByteReading.h"

#include <QString>
#include <algorithm>
#include <limits>

namespace ostrel {

namespace {

// The width is subtracted from the size, not added to the offset, so a huge offset cannot
// overflow. In a 10-byte array a 4-byte read may start at 6 but not at 7.
void requireInside(const QByteArray &bytes, int64_t offset, int64_t width)
{
    if (offset < 0 || offset > int64_t(bytes.size()) - width)
        throw AudioReadError::malformed("read past the end of the data");
}

std::string boxType(const QByteArray &bytes, int64_t offset)
{
    // The range is not checked here, so callers first make sure that the eight header bytes are
    // present.
    return QString::fromUtf8(bytes.constData() + offset, 4).toStdString();
}

} // namespace

uint32_t readUInt32BE(const QByteArray &bytes, int64_t offset)
{
    requireInside(bytes, offset, 4);
    const auto *p = reinterpret_cast<const uint8_t *>(bytes.constData() + offset);
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

uint16_t readUInt16BE(const QByteArray &bytes, int64_t offset)
{
    requireInside(bytes, offset, 2);
    const auto *p = reinterpret_cast<const uint8_t *>(bytes.constData() + offset);
    return uint16_t((uint32_t(p[0]) << 8) | uint32_t(p[1]));
}

uint64_t readUInt64BE(const QByteArray &bytes, int64_t offset)
{
    return (uint64_t(readUInt32BE(bytes, offset)) << 32) | readUInt32BE(bytes, offset + 4);
}

void MP4Box::forEachChild(const QByteArray &bytes, int64_t from, int64_t to,
                          const std::function<bool(const MP4Box &)> &visit)
{
    const int64_t arrayLength = bytes.size();
    to = std::min<int64_t>(to, arrayLength);
    int64_t off = std::max<int64_t>(from, 0);
    int64_t visited = 0;
    while (off + 8 <= to && off + 8 <= arrayLength) {
        if (++visited > maxChildren)
            throw AudioReadError::malformed("too many boxes");
        const uint32_t size32 = readUInt32BE(bytes, off);
        int64_t end = 0;
        int64_t header = 8;
        if (size32 == 0) {
            end = to;
        } else if (size32 == 1) {
            if (arrayLength < off + 16)
                break;
            header = 16;
            const uint64_t size64 = readUInt64BE(bytes, off + 8);
            if (size64 == 0) {
                end = to;
            } else {
                // A size beyond the range ends the walk; comparing before adding avoids overflow.
                if (size64 > uint64_t(to - off))
                    break;
                end = off + int64_t(size64);
            }
        } else {
            if (int64_t(size32) > to - off)
                break;
            end = off + int64_t(size32);
        }
        // A box must cover at least its own header, so each turn moves forward by 8 bytes or more
        // and a visited box never has a negative payload size.
        if (end < off + header)
            break;
        if (!visit(MP4Box{boxType(bytes, off + 4), off, end, off + header}))
            break;
        off = end;
    }
}

std::vector<MP4Box> MP4Box::children(const QByteArray &bytes, int64_t from, int64_t to)
{
    std::vector<MP4Box> boxes;
    forEachChild(bytes, from, to, [&](const MP4Box &box) {
        boxes.push_back(box);
        return true;
    });
    return boxes;
}

std::optional<MP4Box> MP4Box::first(const QByteArray &bytes, int64_t from, int64_t to, std::string_view type)
{
    std::optional<MP4Box> found;
    forEachChild(bytes, from, to, [&](const MP4Box &box) {
        if (box.type != type)
            return true;
        found = box;
        return false;
    });
    return found;
}

std::optional<MP4BoxHeader> readTopLevelBoxHeader(ByteReading &reader, int64_t position, MP4Walk walk)
{
    const QByteArray head = reader.read(position, 16);
    if (head.size() < 8)
        return std::nullopt;
    const uint32_t size32 = readUInt32BE(head, 0);
    MP4BoxHeader header{boxType(head, 4), 0, 8};
    constexpr uint64_t maxSize = uint64_t(std::numeric_limits<int64_t>::max());
    uint64_t size = size32;
    if (size32 == 1) {
        if (head.size() < 16)
            return std::nullopt;
        size = readUInt64BE(head, 8);
        header.headerLength = 16;
    }
    // The first test has to come before the cast, because a size above the int64_t range would
    // turn negative; the second keeps position + size within range.
    bool fits = size <= maxSize && int64_t(size) <= std::numeric_limits<int64_t>::max() - position;
    if (walk == MP4Walk::open && size == 0) {
        // A 32-bit and a 64-bit size of 0 both arrive here, and the box then takes what is left
        // from position to the reader's length.
        size = uint64_t(std::max<int64_t>(reader.length().value_or(0) - position, 0));
        fits = true;
    }
    if (!fits || int64_t(size) < header.headerLength) {
        if (walk == MP4Walk::open)
            throw AudioReadError::malformed("bad box size");
        return std::nullopt;
    }
    header.size = int64_t(size);
    return header;
}

} // namespace ostrel
