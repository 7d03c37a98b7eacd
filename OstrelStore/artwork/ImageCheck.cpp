#include "OstrelStore/artwork/ImageCheck.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace ostrel::ImageCheck {

std::optional<QImage> decode(const QByteArray &bytes, Options options)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(options.autoTransform);
    const QByteArray format = reader.format();
    const QSize size = reader.size();
    if (format.isEmpty() || !size.isValid() || size.isEmpty())
        return std::nullopt;
    if (int64_t(size.width()) * int64_t(size.height()) > maxPixels)
        return std::nullopt;
    if (format == "jpeg" || format == "jpg") {
        // The end-of-image marker, allowing a little padding after it.
        const qsizetype end = bytes.lastIndexOf(QByteArray("\xFF\xD9", 2));
        if (end < 0 || bytes.size() - end > 64)
            return std::nullopt;
        // Each scan starts with a start-of-scan marker; inside entropy-coded data 0xFF is always
        // followed by 0x00 or a restart marker, so every FF DA found is a scan (or one of a thumbnail's).
        if (bytes.count(QByteArray("\xFF\xDA", 2)) > maxJpegScans)
            return std::nullopt;
    }
    if (options.fitWithin) {
        const int limit = std::max(1, *options.fitWithin);
        const int longer = std::max(size.width(), size.height());
        if (longer > limit) {
            const double scale = double(limit) / double(longer);
            reader.setScaledSize(QSize(std::max(1, int(std::lround(size.width() * scale))),
                                       std::max(1, int(std::lround(size.height() * scale)))));
        }
    }
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return std::nullopt;
    return image;
}

} // namespace ostrel::ImageCheck
