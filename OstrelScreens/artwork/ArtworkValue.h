#pragma once
// artworkValue: an artwork as the cover views take it from QML, {item: the item's raw id, tag: the
// server's image tag}; undefined for none.
#include "OstrelCore/values/Artwork.h"

#include <QVariant>

#include <optional>

namespace ostrel {

QVariant artworkValue(const std::optional<Artwork> &artwork);

} // namespace ostrel
