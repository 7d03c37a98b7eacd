#pragma once
// Decoding of image bytes that come from a server, with bounds: the artwork cache and the kept covers
// decode through here.
//
// An image is taken only when QImageReader recognises its format, its declared size is at most maxPixels
// (a 20,000 by 20,000 header is refused before any pixel memory is allocated), it decodes whole, and a
// JPEG ends with its end-of-image marker (libjpeg fills a truncated JPEG with grey and reports success)
// and has at most maxJpegScans scans (a progressive JPEG is decoded once per scan: a few thousand scans
// keep a decoder busy for minutes).
// Pure; safe on any thread. Callers run it on the worker pool.
#include <QByteArray>
#include <QImage>
#include <QSize>

#include <cstdint>
#include <optional>

namespace ostrel::ImageCheck {

// 40 megapixels: more than any cover art a server sends; at most 160 MB while decoding.
constexpr int64_t maxPixels = 40'000'000;
// Progressive encoders write about ten scans.
constexpr int maxJpegScans = 100;

struct Options {
    bool autoTransform = false;   // apply the image's orientation (EXIF)
    std::optional<int> fitWithin; // decode scaled so that the longer side is at most this, never enlarged
};

// The decoded image, or none when the bytes are not a whole image of an acceptable size.
std::optional<QImage> decode(const QByteArray &bytes, Options options = {});

// Whether decode(bytes) would give an image.
inline bool isImage(const QByteArray &bytes)
{
    return decode(bytes).has_value();
}

} // namespace ostrel::ImageCheck
