#pragma once
// ArtworkColorSampler: turns a decoded cover into an ArtworkPalette: three or four characteristic colours,
// most characteristic first, and a dark base colour. It prefers colours that are both frequent and
// saturated, keeps the picked colours visibly apart, and takes the base from the darkest quarter of the
// cover's opaque pixels.
//
// The work is bounded by a thumbnail of at most 48 by 48 pixels (2,304 pixels, 4,096 colour bins) whatever
// the cover's size. Pure and stateless: safe on any thread (the artwork cache runs it on the worker pool).
// Every case in which the image yields nothing usable gives ArtworkPalette::fallback().
#include "OstrelCore/library/ArtworkPalette.h"

#include <QImage>
#include <QSize>

namespace ostrel::ArtworkColorSampler {

constexpr int thumbnailSide = 48;

// The size the image is sampled at: shrunk to fit thumbnailSide by thumbnailSide, never enlarged.
QSize thumbnailSize(QSize imageSize);

ArtworkPalette palette(const QImage &image);

} // namespace ostrel::ArtworkColorSampler
