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
    madvise(pages, length, MADV_HUGEPAGE); // a hint: refused where large pages are off
#endif
#ifdef MADV_POPULATE_WRITE
    return madvise(pages, length, MADV_POPULATE_WRITE) == 0;
#else
    return false;
#endif
}

} // namespace ostrel
