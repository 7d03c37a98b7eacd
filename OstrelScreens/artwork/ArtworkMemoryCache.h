#pragma once
// ArtworkMemoryCache: decoded pictures in memory, bounded by their total cost and by their number.
//
// The cost of an entry is what its pixels take: width × height × 4 bytes (ControlRules::imageByteCost).
// Inserting past either limit evicts the least recently used entries until both hold again; a look-up
// that finds an entry makes it the most recently used. An entry that alone costs more than the total
// limit is not kept (keeping it would mean dropping everything else for it). Nothing else removes
// entries.
//
// Main thread only (it is not locked): the session's artwork images own one and touch it between their
// awaits only.
#include <QImage>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <list>
#include <optional>
#include <unordered_map>

namespace ostrel {

class ArtworkMemoryCache {
public:
    struct Limits {
        int64_t totalCostBytes = 0;
        std::size_t maxEntries = 0;
    };
    // What a signed-in session keeps: 192 MiB of pixels in at most 600 pictures.
    static constexpr Limits sessionLimits{.totalCostBytes = int64_t(192) << 20, .maxEntries = 600};

    explicit ArtworkMemoryCache(Limits limits = sessionLimits) : m_limits(limits) {}

    // The picture under key, now the most recently used; none when it is not kept.
    std::optional<QImage> find(const QString &key);
    // Keeps image under key (replacing what was there), then evicts down to the limits.
    void insert(const QString &key, QImage image);

    const Limits &limits() const { return m_limits; }
    std::size_t count() const { return m_entries.size(); }
    int64_t totalCost() const { return m_totalCost; }

private:
    struct Entry {
        QString key;
        QImage image;
        int64_t cost = 0;
    };
    using Order = std::list<Entry>; // most recently used first

    void remove(Order::iterator entry);

    Limits m_limits;
    Order m_order;
    std::unordered_map<QString, Order::iterator> m_entries;
    int64_t m_totalCost = 0;
};

} // namespace ostrel
