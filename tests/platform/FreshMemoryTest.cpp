// Fresh memory mapped for writing in one step: the whole pages of a large block are in memory before
// the first write, the pages it shares at its ends and small blocks are left alone, and a list given
// room that way keeps its values.
#include "OstrelPlatform/system/FreshMemory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

using namespace ostrel;

namespace {

const std::size_t pageSize = std::size_t(sysconf(_SC_PAGESIZE));

// Pages of the system's own, none of them in memory yet.
struct FreshPages {
    explicit FreshPages(std::size_t count) : bytes(count * pageSize)
    {
        void *mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        begin = mapped == MAP_FAILED ? nullptr : static_cast<char *>(mapped);
    }
    ~FreshPages()
    {
        if (begin)
            munmap(begin, bytes);
    }
    std::vector<bool> resident() const
    {
        std::vector<unsigned char> pages(bytes / pageSize);
        mincore(begin, bytes, pages.data());
        std::vector<bool> in;
        for (unsigned char page : pages)
            in.push_back((page & 1) != 0);
        return in;
    }
    char *begin = nullptr;
    std::size_t bytes;
};

TEST(FreshMemoryTest, mapsTheWholePagesOfALargeBlockAndLeavesItsEndsAndSmallBlocksAlone)
{
    const std::size_t pages = (freshMemoryMinimumBytes / pageSize) * 2;
    FreshPages block(pages);
    ASSERT_NE(block.begin, nullptr);
    EXPECT_EQ(block.resident(), std::vector<bool>(pages, false));

    // A block starting and ending inside pages: those two pages may hold other values.
    EXPECT_TRUE(mapForWriting(block.begin + 100, block.bytes - 200));
    std::vector<bool> expected(pages, true);
    expected.front() = false;
    expected.back() = false;
    EXPECT_EQ(block.resident(), expected);

    FreshPages small(freshMemoryMinimumBytes / pageSize - 1);
    ASSERT_NE(small.begin, nullptr);
    EXPECT_FALSE(mapForWriting(small.begin, small.bytes));
    EXPECT_EQ(small.resident(), std::vector<bool>(small.bytes / pageSize, false));
    EXPECT_FALSE(mapForWriting(nullptr, block.bytes));
}

TEST(FreshMemoryTest, aListGivenMappedRoomKeepsItsValues)
{
    std::vector<std::string> list{"Low Tide", "Night Drive", std::string(100, 'x')};
    reserveMapped(list, 200000);
    EXPECT_GE(list.capacity(), 200000u);
    EXPECT_EQ(list, (std::vector<std::string>{"Low Tide", "Night Drive", std::string(100, 'x')}));
    list.emplace_back("After");
    EXPECT_EQ(list.back(), "After");
}

} // namespace
