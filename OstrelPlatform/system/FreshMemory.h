#pragma once
// Fresh memory about to be written whole (a list given room for every value a large answer holds):
// mapped in one step instead of one small page at a time as the writes first touch it. On a virtual
// machine each first touch of a 4 KiB page stops the program; a list of a hundred megabytes took half a
// second that way, and a decoded block of half a megabyte a few milliseconds. Where the system grants
// them, the stretches of 2 MiB that lie whole inside the block are backed by large pages first.
//
//     std::vector<Track> tracks;
//     reserveMapped(tracks, count); // then filled with push_back, no page stop on the way
//
// Only blocks of at least freshMemoryMinimumBytes are prepared; a refusal of the system leaves the
// block as it was (its pages are then mapped as they are written). Any thread.
#include <cstddef>

namespace ostrel {

inline constexpr std::size_t freshMemoryMinimumBytes = std::size_t(256) << 10;
// The large page of the system (x86-64, 2 MiB): blocks aligned to it can be backed by one.
inline constexpr std::size_t largePageBytes = std::size_t(2) << 20;

// Maps the whole pages inside [begin, begin + bytes) for writing, in large pages where granted.
// Returns whether they were mapped (false for a block under the minimum or a refusal).
bool mapForWriting(void *begin, std::size_t bytes) noexcept;

// list.reserve(count), then the room past its values mapped for writing.
template <typename List>
void reserveMapped(List &list, std::size_t count)
{
    list.reserve(count);
    if (list.capacity() > list.size())
        mapForWriting(list.data() + list.size(), (list.capacity() - list.size()) * sizeof(*list.data()));
}

} // namespace ostrel
