#pragma once
// The MP4 box reader: the in-memory box walk that the movie and fragment parsers are built on, and the
// top-level box header read through a byte reader by the open walk and the fragment walk.
//
// Nothing is walked recursively on its own: each parser asks for exactly the path it needs by calling
// MP4Box::first or MP4Box::children on the range from a parent's payloadStart (plus the fixed fields of a
// full box or sample entry) to the parent's end. Every stop of the walk is silent: a truncated or damaged
// tail of a range simply holds no more boxes. The one exception bounds the work: a range of more than
// MP4Box::maxChildren boxes throws AudioReadError::malformed("too many boxes") when the walk reaches the
// box after them (no real moov holds a thousandth of that).
#include <QByteArray>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

class ByteReading;

// The unsigned 32-bit big-endian value at an offset of the array. A 64-bit field is read as two of these,
// the high half first. An offset whose four bytes are not all inside the array throws
// AudioReadError::malformed("read past the end of the data"); the parsers check their fields against
// their box's end before they read, so this is only the last guard.
uint32_t readUInt32BE(const QByteArray &bytes, int64_t offset);
// The same for 16 and 64 bits.
uint16_t readUInt16BE(const QByteArray &bytes, int64_t offset);
uint64_t readUInt64BE(const QByteArray &bytes, int64_t offset);

// One box found by the in-memory walk. Offsets are offsets into the walked array (the bytes of one moov
// or moof box), not file offsets.
struct MP4Box {
    std::string type;         // the four type bytes decoded as UTF-8, invalid sequences replaced
    int64_t start = 0;        // offset of the first header byte
    int64_t end = 0;          // offset just past the box
    int64_t payloadStart = 0; // start plus the header length, 8 or 16

    // The most boxes one walk of a range visits.
    static constexpr int64_t maxChildren = int64_t(1) << 16;

    int64_t payloadSize() const { return end - payloadStart; }

    // The boxes that lie in the range [from, to) of the array, in order.
    static std::vector<MP4Box> children(const QByteArray &bytes, int64_t from, int64_t to);
    // Visits those boxes in order, without collecting them, until `visit` answers false. The parsers
    // walk this way, so a range packed with millions of tiny boxes costs no memory.
    static void forEachChild(const QByteArray &bytes, int64_t from, int64_t to,
                             const std::function<bool(const MP4Box &)> &visit);
    // The first of children(bytes, from, to) whose type is `type`, or nothing.
    static std::optional<MP4Box> first(const QByteArray &bytes, int64_t from, int64_t to, std::string_view type);

    friend bool operator==(const MP4Box &, const MP4Box &) = default;
};

// A top-level box header read through a byte reader.
struct MP4BoxHeader {
    std::string type;
    int64_t size = 0;         // the whole box, header included
    int64_t headerLength = 0; // 8 or 16
};

// Which walk reads a top-level header; they differ in how they treat sizes.
enum class MP4Walk {
    open,     // size 0 runs to the end of the data; a size below the header throws "bad box size"
    fragment, // no size-0 rule; a size below the header is the end of the walk
};

// Reads the header of the top-level box at `position` (16 bytes at most). Nothing means the walk has
// reached the end. A size that cannot be added to the position without overflow is treated as a size
// below the header.
std::optional<MP4BoxHeader> readTopLevelBoxHeader(ByteReading &reader, int64_t position, MP4Walk walk);

} // namespace ostrel
