#pragma once
// Small images made in memory for the artwork and cover tests.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QtEndian>

#include <cstdint>

namespace ostrel::test {

inline QByteArray encodedImage(const QImage &image, const char *format,
                               QImageIOHandler::Transformations transformation = QImageIOHandler::TransformationNone)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setTransformation(transformation);
    writer.write(image);
    return bytes;
}

inline QImage filled(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

inline QByteArray pngImage(int width, int height, QColor colour)
{
    return encodedImage(filled(width, height, colour), "png");
}

inline QByteArray jpegImage(int width, int height, QColor colour)
{
    return encodedImage(filled(width, height, colour), "jpeg");
}

inline uint32_t crc32(const QByteArray &bytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= uint8_t(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG whose header (with a valid checksum) declares width by height, followed by a tiny 1 by 1 image's
// data: a decoder that trusted the header would allocate width × height pixels.
inline QByteArray hugePngHeader(uint32_t width, uint32_t height)
{
    QByteArray png = pngImage(1, 1, Qt::black);
    const qsizetype ihdr = png.indexOf("IHDR");
    QByteArray fields = png.mid(ihdr, 4 + 13);
    qToBigEndian(width, fields.data() + 4);
    qToBigEndian(height, fields.data() + 8);
    png.replace(ihdr, fields.size(), fields);
    QByteArray crc(4, '\0');
    qToBigEndian(crc32(fields), crc.data());
    png.replace(ihdr + fields.size(), 4, crc);
    return png;
}

} // namespace ostrel::test
