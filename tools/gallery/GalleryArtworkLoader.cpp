/*
 * Paints the two colours that tileGradient() picks for the raw id across a square of pixelSize a
 * side, without suspending.
 */
#include "GalleryArtworkLoader.h"

#include "OstrelUI/tokens/OstrelColor.h"

#include <QLinearGradient>
#include <QPainter>

namespace ostrel::gallery {

QCoro::Task<std::optional<QImage>> GalleryArtworkLoader::load(Artwork artwork, int pixelSize, CancelToken)
{
    QImage image(pixelSize, pixelSize, QImage::Format_ARGB32_Premultiplied);
    const auto [first, second] = OstrelColor::tileGradient(artwork.item.rawValue);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, pixelSize, pixelSize);
    gradient.setColorAt(0, first);
    gradient.setColorAt(1, second);
    painter.fillRect(image.rect(), gradient);
    // Ends painting before the image is returned, as the painter still holds it.
    painter.end();
    co_return image;
}

} // namespace ostrel::gallery
