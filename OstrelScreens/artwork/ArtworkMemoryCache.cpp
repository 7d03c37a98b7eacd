/*
 * Holds pictures in a list ordered by use, with a hash map from key to list node, so look-up,
 * promotion and eviction need no scan. The map, the list and the running cost change together.
 */
#include "OstrelScreens/artwork/ArtworkMemoryCache.h"

#include "OstrelUI/controls/ControlRules.h"

namespace ostrel {

std::optional<QImage> ArtworkMemoryCache::find(const QString &key)
{
    const auto found = m_entries.find(key);
    if (found == m_entries.end())
        return std::nullopt;
    // Splicing relinks the node in place, so the iterator stored in the map stays valid.
    m_order.splice(m_order.begin(), m_order, found->second);
    return found->second->image;
}

void ArtworkMemoryCache::insert(const QString &key, QImage image)
{
    // The old entry goes even if the new picture then proves too large to keep.
    if (const auto found = m_entries.find(key); found != m_entries.end())
        remove(found->second);
    const int64_t cost = ControlRules::imageByteCost(image);
    const bool fitsAtAll = cost <= m_limits.totalCostBytes && m_limits.maxEntries > 0;
    if (!fitsAtAll)
        return;
    m_order.push_front(Entry{key, std::move(image), cost});
    m_entries.emplace(key, m_order.begin());
    m_totalCost += cost;
    while (m_totalCost > m_limits.totalCostBytes || m_entries.size() > m_limits.maxEntries)
        remove(std::prev(m_order.end()));
}

void ArtworkMemoryCache::remove(Order::iterator entry)
{
    // The list node goes last, because the key that the map erases by lives in it.
    m_totalCost -= entry->cost;
    m_entries.erase(entry->key);
    m_order.erase(entry);
}

} // namespace ostrel
