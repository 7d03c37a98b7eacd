/*
 * Packs the item id and tag as strings into a map, or returns an invalid variant without an
 * artwork.
 */
#include "OstrelScreens/artwork/ArtworkValue.h"

#include <QVariantMap>

namespace ostrel {

QVariant artworkValue(const std::optional<Artwork> &artwork)
{
    if (!artwork)
        return {};
    return QVariantMap{{QStringLiteral("item"), QString::fromStdString(artwork->item.rawValue)},
                       {QStringLiteral("tag"), QString::fromStdString(artwork->tag)}};
}

} // namespace ostrel
