// The in-memory box walk and the top-level header read.
#include "OstrelAudio/demux/MP4Box.h"
#include "OstrelAudio/io/AudioReadError.h"
#include "tests/audio/DemuxSupport.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using test::be32;
using test::be64;
using test::box;

// Keeps the walk's order and repeats, so comparing the result with a list checks the number and
// sequence of boxes as well as their names.
std::vector<std::string> typesOf(const std::vector<MP4Box> &boxes)
{
    std::vector<std::string> types;
    for (const auto &b : boxes)
        types.push_back(b.type);
    return types;
}

// A bad size is no error for the in-memory walk: it stops there and returns the boxes gathered so
// far, which is why the broken cases expect a shorter list and not an exception.
TEST(MP4BoxWalk, followsTheSizeRulesOfEachCase)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        std::vector<std::string> types;
    };
    // Twenty bytes in all, with a size field of 0, so the box has no end of its own and takes in
    // whatever is appended after it.
    const QByteArray sizeZero = be32(0) + QByteArray("free") + QByteArray(12, 'x');
    const QByteArray largeZero = be32(1) + QByteArray("wide") + be64(0) + QByteArray(8, 'x');
    // A size field of 1 moves the real size into the 8 bytes after the type. That size counts the
    // 16-byte header too: 16 + 4 payload bytes = 20, so the next box starts at offset 20.
    const QByteArray largeSized = be32(1) + QByteArray("larg") + be64(20) + QByteArray(4, 'x');
    const QByteArray invalidType = be32(8) + QByteArray("\xff\xfe\xfd\xfc", 4);
    const Case cases[] = {
        {"plain boxes in order", box("ftyp", "abcd") + box("free", ""), {"ftyp", "free"}},
        {"size 0 runs to the end and hides what follows",
         box("ftyp", "") + sizeZero + box("moov", ""),
         {"ftyp", "free"}},
        {"a box past the end is dropped with what follows",
         box("ftyp", "") + be32(100) + QByteArray("moov") + box("free", ""),
         {"ftyp"}},
        {"a 64-bit size of 0 runs to the end", largeZero, {"wide"}},
        {"a 64-bit size is honoured", largeSized + box("free", ""), {"larg", "free"}},
        {"sizes 2 to 7 end the walk", box("ftyp", "") + be32(7) + QByteArray("bad!") + box("free", ""), {"ftyp"}},
        {"a 64-bit size under 16 ends the walk", be32(1) + QByteArray("tiny") + be64(15) + box("free", ""), {}},
        {"a range shorter than 8 bytes has no children", QByteArray(7, '\0'), {}},
        {"a 64-bit header cut short ends the walk", be32(1) + QByteArray("larg") + be32(0), {}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(typesOf(MP4Box::children(c.bytes, 0, c.bytes.size())), c.types) << c.name;
    }
    // Four bytes that are no readable type still make a box, since its size of 8 is valid. Looking
    // it up by the same raw bytes finds nothing, so such a box can't be matched by type.
    const auto invalid = MP4Box::children(invalidType, 0, invalidType.size());
    ASSERT_EQ(invalid.size(), 1u);
    EXPECT_NE(invalid[0].type, "moov");
    EXPECT_FALSE(MP4Box::first(invalidType, 0, invalidType.size(), "\xff\xfe\xfd\xfc").has_value());
}

TEST(MP4BoxWalk, recordsOffsetsAndPayloadStarts)
{
    const QByteArray bytes = box("ftyp", "abcd") + be32(1) + QByteArray("larg") + be64(20) + QByteArray(4, 'x');
    const auto boxes = MP4Box::children(bytes, 0, bytes.size());
    ASSERT_EQ(boxes.size(), 2u);
    // The numbers are start, end and payload start, all counted from the beginning of the array.
    // The second box starts at 12, ends at 12 + 20 = 32, and its payload starts at 12 + 16 = 28
    // because of the long header.
    EXPECT_EQ(boxes[0], (MP4Box{"ftyp", 0, 12, 8}));
    EXPECT_EQ(boxes[1], (MP4Box{"larg", 12, 32, 28}));
    // A range inside a parent: the child of size 0 stops at the range's end, not the array's.
    const QByteArray parent = box("moov", be32(0) + QByteArray("trak") + QByteArray(4, 'y')) + box("free", "");
    // The moov box is 8 header bytes plus a 12-byte child, so its payload is 8 to 20, while the
    // array runs on to 28 with the free box.
    const auto inner = MP4Box::children(parent, 8, 20);
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_EQ(inner[0].end, 20);
    // A range beyond the array is cut to the array.
    EXPECT_EQ(MP4Box::children(parent, 8, 1000).back().end, parent.size());
}

TEST(MP4BoxWalk, readUInt32BEChecksTheArray)
{
    const QByteArray bytes = be32(0x01020304);
    EXPECT_EQ(readUInt32BE(bytes, 0), 0x01020304u);
    // Four bytes from offset 1 would need a fifth byte, so offset 0 is the one valid position in
    // this array.
    EXPECT_THROW(readUInt32BE(bytes, 1), AudioReadError);
    EXPECT_THROW(readUInt32BE(bytes, -1), AudioReadError);
}

TEST(MP4TopLevelHeader, readsSizesAndEndsAsEachWalkWants)
{
    {
        test::MemoryByteReader reader(box("ftyp", "abcd"));
        const auto header = readTopLevelBoxHeader(reader, 0, MP4Walk::open);
        ASSERT_TRUE(header);
        EXPECT_EQ(header->type, "ftyp");
        EXPECT_EQ(header->size, 12);
        EXPECT_EQ(header->headerLength, 8);
        // Too few bytes for a header is the normal end of the file, so even the open walk returns
        // nothing here instead of throwing.
        EXPECT_FALSE(readTopLevelBoxHeader(reader, 12, MP4Walk::open));
        EXPECT_FALSE(readTopLevelBoxHeader(reader, 8, MP4Walk::open)); // 4 bytes left
    }
    {
        // Size 0 runs to the end of a file in the open walk.
        test::MemoryByteReader reader(box("ftyp", "") + be32(0) + QByteArray("mdat") + QByteArray(20, 'x'));
        // The file holds 8 + 8 + 20 = 36 bytes, and 36 - 8 = 28 remain from the box's start,
        // header included.
        EXPECT_EQ(readTopLevelBoxHeader(reader, 8, MP4Walk::open)->size, 28);
        // The fragment walk has no size-0 rule: the size is below the header, which ends it.
        EXPECT_FALSE(readTopLevelBoxHeader(reader, 8, MP4Walk::fragment));
    }
    {
        // A stream without a length: size 0 becomes 0 minus the position.
        test::MemoryByteReader reader(box("ftyp", "") + be32(0) + QByteArray("mdat"), true);
        // At position 8 the size comes to -8, less than any header. The catch compares the whole
        // error, where EXPECT_THROW would check its type alone.
        try {
            readTopLevelBoxHeader(reader, 8, MP4Walk::open);
            FAIL() << "expected bad box size";
        } catch (const AudioReadError &error) {
            EXPECT_EQ(error, AudioReadError::malformed("bad box size"));
        }
    }
    {
        // Sizes too small for the header, and 64-bit sizes that would overflow the position.
        test::MemoryByteReader small(be32(4) + QByteArray("free"));
        // The same bad size of 4, below the 8-byte header, is an error in the open walk but a
        // quiet end in the fragment walk.
        EXPECT_THROW(readTopLevelBoxHeader(small, 0, MP4Walk::open), AudioReadError);
        EXPECT_FALSE(readTopLevelBoxHeader(small, 0, MP4Walk::fragment));
        test::MemoryByteReader huge(be32(1) + QByteArray("mdat") + be64(~uint64_t(0)));
        EXPECT_THROW(readTopLevelBoxHeader(huge, 0, MP4Walk::open), AudioReadError);
        EXPECT_FALSE(readTopLevelBoxHeader(huge, 0, MP4Walk::fragment));
        // The reader holds 16 bytes, yet the claimed 1000 is returned unchanged, so a caller can't
        // take the size as proof that the payload is there.
        test::MemoryByteReader large(be32(1) + QByteArray("mdat") + be64(1000));
        const auto header = readTopLevelBoxHeader(large, 0, MP4Walk::open);
        ASSERT_TRUE(header);
        EXPECT_EQ(header->size, 1000);
        EXPECT_EQ(header->headerLength, 16);
    }
}

} // namespace
} // namespace ostrel
