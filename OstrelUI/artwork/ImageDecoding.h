#pragma once
// Image decoding for the views that show pictures: decoded at the size they need, never on the main
// thread.
//
// decodeThumbnail() decodes image bytes scaled so that the shorter side becomes the asked pixel size
// (ControlRules::thumbnailMaxSide: never enlarged beyond the image's own longer side, at least 1),
// turned by its orientation tag. It reads the header first and lets the decoder scale while it decodes
// (QImageReader::setScaledSize), through ImageCheck, which refuses what is not a whole image of a sane
// size. More than maxBytes of input is refused before anything is read: with ImageCheck's pixel bound
// and scan bound this bounds the memory and the time one decode may take.
//
// decoded() runs decodeThumbnail on the worker pool and resumes its caller on the caller's thread.
// The decode is not tied to the caller: cancelling the token resumes the caller at once with
// CancellationError, the decode runs to its end and its image is dropped.
#include "OstrelPlatform/async/Cancellation.h"
#include "OstrelStore/artwork/ArtworkDiskCache.h"

#include <QCoro/QCoroTask>

#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <functional>
#include <optional>

namespace ostrel::ImageDecoding {

// As much as the artwork cache downloads for one cover.
constexpr int64_t maxBytes = ArtworkDiskCache::maxImageBytes;

using Decoder = std::function<std::optional<QImage>(const QByteArray &bytes, int pixelSize)>;

// The picture, or none when the bytes are not a whole image of an acceptable size. Any thread.
std::optional<QImage> decodeThumbnail(const QByteArray &bytes, int pixelSize);

// decodeThumbnail (or `decoder`) on the worker pool.
QCoro::Task<std::optional<QImage>> decoded(QByteArray bytes, int pixelSize, CancelToken token = {},
                                           Decoder decoder = decodeThumbnail);

} // namespace ostrel::ImageDecoding
