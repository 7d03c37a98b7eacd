#pragma once
// SortKeyOrder: the stable ascending order of many values by byte keys made once per value (collation
// sort keys, LocalizedCollator::sortKey), compared as memcmp does (a key that is a prefix of another
// orders first). The keys are packed into one buffer and each sort step compares their first eight
// bytes as one integer, reading the rest only when those are equal, so sorting 20 000 names touches
// little memory beyond a small record per value.
//
//     SortKeyOrder keys;
//     keys.reserve(albums.size());
//     for (const Album &album : albums)
//         keys.add({collator.sortKey(artistOf(album)), collator.sortKey(nameOf(album))});
//     for (std::size_t position : keys.order()) ...
//
// A key of several parts is the parts joined by a 0 byte: it orders as the tuple of its parts when no
// part holds a 0 byte (a collation sort key holds none). Any thread; one object is not for concurrent use.
#include <QByteArrayView>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace ostrel {

class SortKeyOrder {
public:
    void reserve(std::size_t count);
    // Adds the key of the next value (position size()).
    void add(std::initializer_list<QByteArrayView> parts);
    std::size_t size() const { return m_entries.size(); }
    // The positions 0 ..< size() in ascending key order; equal keys keep the order they were added in.
    std::vector<std::size_t> order() const;

private:
    struct Entry {
        uint64_t prefix; // the key's first eight bytes, big-endian, zero-filled
        uint32_t offset; // of the key in m_bytes
        uint32_t length;
        std::size_t position;
    };
    std::vector<Entry> m_entries;
    std::string m_bytes;
};

} // namespace ostrel
