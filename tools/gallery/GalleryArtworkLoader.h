#pragma once
// The gallery's artwork loader: answers every load at once with a picture made from the artwork's id
// (a diagonal gradient of the id's tile colours), so covers show something without a server.
#include "OstrelUI/artwork/ArtworkLoader.h"

namespace ostrel::gallery {

class GalleryArtworkLoader : public ArtworkLoader {
    Q_OBJECT
public:
    using ArtworkLoader::ArtworkLoader;
    QCoro::Task<std::optional<QImage>> load(Artwork artwork, int pixelSize, CancelToken token) override;
};

} // namespace ostrel::gallery
