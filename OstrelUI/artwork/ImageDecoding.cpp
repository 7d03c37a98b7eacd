/*
 * Turns encoded bytes into a scaled picture, on the calling thread or through a worker. The bytes
 * are read twice: once for the stored size, which sets the longest side allowed, then by
 * ImageCheck for the picture itself.
 */
#include "OstrelUI/artwork/ImageDecoding.h"

#include "OstrelPlatform/async/RunOnWorker.h"
#include "OstrelStore/artwork/ImageCheck.h"
#include "OstrelUI/controls/ControlRules.h"

#include <QBuffer>
#include <QImageReader>

namespace ostrel::ImageDecoding {

std::optional<QImage> decodeThumbnail(const QByteArray &bytes, int pixelSize)
{
    if (bytes.isEmpty() || bytes.size() > maxBytes)
        return std::nullopt;
    // The stored size, from the header alone; ImageCheck refuses what does not decode.
    QBuffer buffer;
    // Must come before open(): an open buffer takes no new data.
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImageReader header(&buffer);
    header.setDecideFormatFromContent(true);
    const QSize size = header.size();
    const int maxSide = ControlRules::thumbnailMaxSide(size.isValid() ? size.width() : 0,
                                                       size.isValid() ? size.height() : 0, pixelSize);
    return ImageCheck::decode(bytes, ImageCheck::Options{.autoTransform = true, .fitWithin = maxSide});
}

QCoro::Task<std::optional<QImage>> decoded(QByteArray bytes, int pixelSize, CancelToken token, Decoder decoder)
{
    // The closure owns the bytes and the decoder, since the worker may still be using them after a
    // cancelled caller has moved on.
    auto work = [bytes = std::move(bytes), pixelSize, decoder = std::move(decoder)] {
        return decoder(bytes, pixelSize);
    };
    std::optional<QImage> image = co_await runOnWorker(std::move(work), token);
    co_return image;
}

} // namespace ostrel::ImageDecoding
