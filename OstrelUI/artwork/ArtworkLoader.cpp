/*
 * Rounds a view's size up to a shared pixel bucket and gives loaders without a memory cache a
 * default answer of none.
 */
#include "OstrelUI/artwork/ArtworkLoader.h"

#include <cmath>

namespace ostrel {

int ArtworkLoader::bucketFor(double side, double displayScale)
{
    const double pixels = std::ceil(side * displayScale);
    // Negated so that NaN gives 0 too.
    if (!(pixels >= 1))
        return 0;
    for (const int bucket : buckets) {
        if (pixels <= bucket)
            return bucket;
    }
    return buckets.back();
}

QCoro::Task<std::optional<QImage>> ArtworkLoader::cached(Artwork, CancelToken)
{
    co_return std::nullopt;
}

} // namespace ostrel
