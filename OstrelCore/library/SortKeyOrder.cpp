/*
 * Builds one record per key and sorts the records instead of the keys. add appends the key's bytes
 * to the shared buffer and notes where they lie; order sorts a copy of the records, so it changes
 * nothing and keys may still be added afterwards.
 */
#include "OstrelCore/library/SortKeyOrder.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace ostrel {

void SortKeyOrder::reserve(std::size_t count)
{
    m_entries.reserve(count);
}

void SortKeyOrder::add(std::initializer_list<QByteArrayView> parts)
{
    const std::size_t offset = m_bytes.size();
    bool first = true;
    for (QByteArrayView part : parts) {
        if (!std::exchange(first, false))
            m_bytes += '\0';
        m_bytes.append(part.data(), static_cast<std::size_t>(part.size()));
    }
    const std::size_t length = m_bytes.size() - offset;
    // Records hold 32-bit offsets and lengths, so the buffer's total size must fit before the
    // casts below.
    if (m_bytes.size() > UINT32_MAX)
        throw std::length_error("sort keys past 4 GiB");
    uint64_t prefix = 0;
    // The first byte lands highest, so integer order equals byte order; the two-byte key "AB"
    // gives 0x4142000000000000.
    for (std::size_t i = 0; i < 8; ++i)
        prefix = (prefix << 8) | (i < length ? static_cast<unsigned char>(m_bytes[offset + i]) : 0u);
    m_entries.push_back(Entry{prefix, static_cast<uint32_t>(offset), static_cast<uint32_t>(length), m_entries.size()});
}

std::vector<std::size_t> SortKeyOrder::order() const
{
    std::vector<Entry> sorted = m_entries;
    const char *bytes = m_bytes.data();
    std::stable_sort(sorted.begin(), sorted.end(), [bytes](const Entry &a, const Entry &b) {
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix;
        // Equal prefixes do not prove equal keys, since zero filling can match real 0 bytes, so
        // the lengths still decide.
        const int compared = std::memcmp(bytes + a.offset, bytes + b.offset, std::min(a.length, b.length));
        return compared != 0 ? compared < 0 : a.length < b.length;
    });
    std::vector<std::size_t> positions;
    positions.reserve(sorted.size());
    for (const Entry &entry : sorted)
        positions.push_back(entry.position);
    return positions;
}

} // namespace ostrel
