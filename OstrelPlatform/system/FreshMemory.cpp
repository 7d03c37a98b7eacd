#include "OstrelPlatform/system/FreshMemory.h"

#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

namespace ostrel {

bool mapForWriting(void *begin, std::size_t bytes) noexcept
{
    if (!begin || bytes < freshMemoryMinimumBytes)
        return false;
    static const auto pageSize = std::uintptr_t(sysconf(_SC_PAGESIZE));
    // The whole pages inside the block: the pages at its ends may hold other values.
    const std::uintptr_t start = (std::uintptr_t(begin) + pageSize - 1) & ~(pageSize - 1);
    const std::uintptr_t end = (std::uintptr_t(begin) + bytes) & ~(pageSize - 1);
    if (end <= start)
        return false;
    void *const pages = reinterpret_cast<void *>(start);
    const std::size_t length = end - start;
#ifdef MADV_HUGEPAGE
    // A hint, and only for whole large pages: refused where they are off; a smaller block is left
    // as the heap has it (a hint on part of it would split the heap's mapping for nothing).
    constexpr std::uintptr_t largePage = largePageBytes;
    const std::uintptr_t largeStart = (start + largePage - 1) & ~(largePage - 1);
    const std::uintptr_t largeEnd = end & ~(largePage - 1);
    if (largeEnd > largeStart)
        madvise(reinterpret_cast<void *>(largeStart), largeEnd - largeStart, MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
    return madvise(pages, length, MADV_POPULATE_WRITE) == 0;
#else
    return false;
#endif
}

} // namespace ostrel
