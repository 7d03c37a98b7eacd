/*
 * Draws a picture or its placeholder into one scene graph texture and renews it only when
 * something visible changed. Property setters, resizes and window changes call redraw(), which
 * marks the frame stale and schedules an update; updatePaintNode() then gets a frame from
 * frameImage(), which tries a cache shared by the items before it calls paint(). Size takes a
 * second path: measure() gives the model the item's longer side and the display scale, and the
 * model's imageChanged leads back to redraw(). The model gets its loader and its size only once
 * the component is complete.
 */
#include "OstrelUI/artwork/LoadedArtworkItem.h"

#include "OstrelUI/environment/OstrelEnvironment.h"
#include "OstrelUI/environment/QmlValues.h"
#include "OstrelUI/tokens/DesktopSettings.h"
#include "OstrelUI/tokens/OstrelColor.h"
#include "OstrelUI/tokens/OstrelFont.h"
#include "OstrelUI/tokens/OstrelGlyph.h"

#include <QCache>
#include <QFontMetricsF>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QSGImageNode>

#include <algorithm>
#include <cmath>

namespace ostrel {

LoadedArtworkItem::LoadedArtworkItem(QQuickItem *parent) : QQuickItem(parent)
{
    // Without this flag the scene graph never calls updatePaintNode().
    setFlag(ItemHasContents);
    connect(&m_model, &LoadedArtworkModel::imageChanged, this, [this] {
        emit imageChanged();
        redraw();
    });
}

// update() alone is not enough: updatePaintNode() keeps a texture of the right size unless the
// flag is set.
void LoadedArtworkItem::redraw()
{
    m_frameChanged = true;
    update();
}

// The environment notifies while the item's base class is being torn down: stop listening first.
LoadedArtworkItem::~LoadedArtworkItem()
{
    if (m_environment)
        disconnect(m_environment, nullptr, this, nullptr);
}

std::optional<Artwork> LoadedArtworkItem::artworkFromVariant(const QVariant &value)
{
    // Two forms are accepted, an Artwork value as it is and a map with an item; any other type
    // gives none.
    const QVariant plain = plainValue(value);
    if (plain.metaType() == QMetaType::fromType<Artwork>())
        return plain.value<Artwork>();
    if (plain.metaType() != QMetaType::fromType<QVariantMap>())
        return std::nullopt;
    const QVariantMap map = plain.toMap();
    const QVariant item = map.value(QStringLiteral("item"));
    if (!item.isValid() || item.isNull())
        return std::nullopt;
    // Only the item is required: a missing tag becomes an empty string.
    return Artwork{ItemID::jellyfin(item.toString().toStdString()),
                   map.value(QStringLiteral("tag")).toString().toStdString()};
}

// Has no equality check, unlike the other setters: each assignment reaches the model, emits and
// redraws. The value is kept as given, so QML reads back what it wrote, even when it converts to
// none.
void LoadedArtworkItem::setArtwork(const QVariant &artwork)
{
    m_artworkValue = artwork;
    m_model.setArtwork(artworkFromVariant(artwork));
    emit artworkChanged();
    redraw();
}

void LoadedArtworkItem::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    emit titleChanged();
    redraw();
}

void LoadedArtworkItem::setPlaceholderSymbol(const QString &symbol)
{
    if (symbol == m_placeholderSymbol)
        return;
    m_placeholderSymbol = symbol;
    emit showsPlaceholderChanged();
    redraw();
}

void LoadedArtworkItem::setShowsPlaceholder(bool shows)
{
    if (shows == m_showsPlaceholder)
        return;
    m_showsPlaceholder = shows;
    emit showsPlaceholderChanged();
    redraw();
}

void LoadedArtworkItem::setRoundedCorners(int corners)
{
    // Keeps the four corner bits and drops the rest before comparing, so 31 counts as 15 and
    // causes no redraw when 15 is already set.
    corners &= 15;
    if (corners == m_roundedCorners)
        return;
    m_roundedCorners = corners;
    emit cornerRadiusChanged();
    redraw();
}

namespace {

// `area` with the corners named in `corners` (1 top left, 2 top right, 4 bottom left, 8 bottom right)
// rounded by `radius`, the others square.
QPainterPath roundedPath(const QRectF &area, double radius, int corners)
{
    // Half the shorter side is the limit, so arcs on one edge meet but never overlap: radius 30 in
    // a 100 by 40 area becomes 20.
    const double r = std::min({radius, area.width() / 2, area.height() / 2});
    const auto rounds = [corners](int corner) { return (corners & corner) != 0; };
    QPainterPath path;
    path.moveTo(area.left() + (rounds(1) ? r : 0), area.top());
    path.lineTo(area.right() - (rounds(2) ? r : 0), area.top());
    // The outline runs clockwise from the top left. Qt counts arc angles counterclockwise from
    // three o'clock, so this arc starts at 90 (the top) and sweeps -90 to the right edge; the
    // other corners follow the same pattern.
    if (rounds(2))
        path.arcTo(QRectF(area.right() - 2 * r, area.top(), 2 * r, 2 * r), 90, -90);
    path.lineTo(area.right(), area.bottom() - (rounds(8) ? r : 0));
    if (rounds(8))
        path.arcTo(QRectF(area.right() - 2 * r, area.bottom() - 2 * r, 2 * r, 2 * r), 0, -90);
    path.lineTo(area.left() + (rounds(4) ? r : 0), area.bottom());
    if (rounds(4))
        path.arcTo(QRectF(area.left(), area.bottom() - 2 * r, 2 * r, 2 * r), 270, -90);
    path.lineTo(area.left(), area.top() + (rounds(1) ? r : 0));
    if (rounds(1))
        path.arcTo(QRectF(area.left(), area.top(), 2 * r, 2 * r), 180, -90);
    path.closeSubpath();
    return path;
}

} // namespace

void LoadedArtworkItem::setCornerRadius(double radius)
{
    // NaN, infinite and negative radii become 0 before the comparison; a stored NaN would never
    // equal itself and would signal on every call.
    const double sane = std::isfinite(radius) && radius > 0 ? radius : 0;
    if (sane == m_cornerRadius)
        return;
    m_cornerRadius = sane;
    emit cornerRadiusChanged();
    redraw();
}

void LoadedArtworkItem::componentComplete()
{
    QQuickItem::componentComplete();
    followEnvironment();
    measure();
}

void LoadedArtworkItem::followEnvironment()
{
    // The environment is looked up and connected once; later calls, made by its signal, only pass
    // on the current loader.
    if (!m_environment) {
        m_environment = OstrelEnvironment::of(this);
        connect(m_environment, &OstrelEnvironment::artworkLoaderChanged, this, &LoadedArtworkItem::followEnvironment);
    }
    m_model.setLoader(m_environment->artworkLoader());
}

void LoadedArtworkItem::measure()
{
    // Without a window the scale is taken as 1; itemChange() measures again when the item enters
    // one.
    m_model.setDisplayScale(window() ? window()->effectiveDevicePixelRatio() : 1.0);
    m_model.setSide(std::max(width(), height()));
    // The last bucket is remembered so that bucketChanged is emitted only when the value differs,
    // not on each resize.
    if (m_model.bucket() != m_lastBucket) {
        m_lastBucket = m_model.bucket();
        emit bucketChanged();
    }
}

void LoadedArtworkItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A mere move keeps the frame, as its content depends on the size and not on the position.
    if (newGeometry.size() != oldGeometry.size())
        redraw();
    if (isComponentComplete())
        measure();
}

void LoadedArtworkItem::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    // A new window or pixel ratio can change how many device pixels the item covers, so both the
    // frame and the bucket are worked out again.
    if (change == ItemSceneChange || change == ItemDevicePixelRatioHasChanged) {
        redraw();
        if (isComponentComplete())
            measure();
    }
}

QColor LoadedArtworkItem::placeholderFill()
{
    // The shared fill (white at a low alpha) laid over the window's dark ground, made opaque.
    const QColor ground(0x1c, 0x1c, 0x1e);
    const QColor fill = OstrelColor::fill();
    const double alpha = fill.alphaF();
    // Blends one channel: white at alpha 0.1 over 28 gives 255 * 0.1 + 28 * 0.9 = 50.7, so 51. The
    // three-channel QColor made of the results is opaque.
    const auto mix = [&](double over, double under) { return int(std::lround(over * alpha + under * (1 - alpha))); };
    return QColor(mix(fill.red(), ground.red()), mix(fill.green(), ground.green()), mix(fill.blue(), ground.blue()));
}

// Works in logical units; frameImage() sets the device pixel ratio on the target image. Anything
// new that changes this drawing for a loaded picture must also enter FrameKey, or a stale frame is
// reused.
void LoadedArtworkItem::paint(QPainter *painter)
{
    const QRectF area = boundingRect();
    const bool rounded = m_cornerRadius > 0;
    const QPainterPath shape = rounded ? roundedPath(area, m_cornerRadius, m_roundedCorners) : QPainterPath();
    if (rounded)
        painter->setRenderHint(QPainter::Antialiasing);
    const auto fillPlaceholder = [&] {
        if (rounded)
            painter->fillPath(shape, placeholderFill());
        else
            painter->fillRect(area, placeholderFill());
    };
    if (const auto &image = m_model.image(); image && !image->isNull()) {
        // Fill the frame keeping the aspect ratio: scale to cover, crop what overflows. The picture is the
        // brush of one fill of the frame's shape (no clip to lay out); the placeholder shows under a
        // picture with transparent parts only.
        if (m_showsPlaceholder && image->hasAlphaChannel())
            fillPlaceholder();
        // A 600 by 400 picture in a 100 by 100 frame covers 150 by 100: the offset is -25 across
        // and 0 down, the scale 0.25 both ways, and 25 units are cropped on each side.
        const QSizeF covered = QSizeF(image->size()).scaled(area.size(), Qt::KeepAspectRatioByExpanding);
        QTransform placed;
        // Translating before scaling keeps the offset in item units; the other order would scale
        // it as well.
        placed.translate((area.width() - covered.width()) / 2, (area.height() - covered.height()) / 2);
        placed.scale(covered.width() / image->width(), covered.height() / image->height());
        QBrush picture(*image);
        picture.setTransform(placed);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        if (rounded)
            painter->fillPath(shape, picture);
        else
            painter->fillRect(area, picture);
        return;
    }
    if (m_showsPlaceholder)
        fillPlaceholder();
    const std::optional<char32_t> glyph = OstrelGlyph::codePoint(m_placeholderSymbol.toStdString());
    // An unknown symbol name or a side under the minimum leaves the plain fill.
    if (m_showsPlaceholder && glyph && std::min(area.width(), area.height()) >= symbolMinimumSide) {
        QFont font(OstrelGlyph::family());
        // The glyph grows with the shorter side: 100 gives 28 pixels. The lower bound keeps the
        // pixel size valid.
        font.setPixelSize(std::max(1, int(std::lround(std::min(area.width(), area.height()) * 0.28))));
        painter->setFont(font);
        QColor mark = OstrelColor::inkSecondary();
        mark.setAlphaF(mark.alphaF() * 0.55);
        painter->setPen(mark);
        const char32_t point = *glyph;
        painter->drawText(area, Qt::AlignCenter, QString::fromUcs4(&point, 1));
    }
}

namespace {

// A loaded picture drawn in its frame at one pixel size.
struct FrameKey {
    qint64 picture = 0;
    QSize pixels;
    int radius = 0; // in 1/64 device pixels
    int corners = 0;
    bool placeholderUnder = false;
    QRgb placeholder = 0;

    friend bool operator==(const FrameKey &a, const FrameKey &b) = default;
};

// A field added to FrameKey joins the comparison by itself; left out here, it would only cause
// more collisions.
size_t qHash(const FrameKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.picture, key.pixels.width(), key.pixels.height(), key.radius, key.corners,
                      key.placeholderUnder, key.placeholder);
}

// The framed pictures the items share, up to a total cost in bytes; items may draw on the render thread.
struct FrameCache {
    // About two screenfuls of grid covers.
    static constexpr qsizetype limitBytes = 12 * 1024 * 1024;
    // Lookups need the lock as well, because QCache::object() reorders the entries by recent use.
    QMutex mutex;
    QCache<FrameKey, QImage> images{limitBytes};
};

FrameCache &frameCache()
{
    static FrameCache cache;
    return cache;
}

} // namespace

QImage LoadedArtworkItem::frameImage(QSize pixels, double scale)
{
    // The image starts with undefined content, so it is cleared first; corners outside the rounded
    // shape stay transparent.
    const auto draw = [&] {
        QImage frame(pixels, QImage::Format_ARGB32_Premultiplied);
        frame.setDevicePixelRatio(scale);
        frame.fill(Qt::transparent);
        QPainter painter(&frame);
        paint(&painter);
        return frame;
    };
    // Placeholder frames are drawn anew each time, since the key is built on a picture.
    const auto &picture = m_model.image();
    if (!picture || picture->isNull())
        return draw();
    // Settings without a visible effect are set to 0 so that equal frames share an entry: corners
    // without a radius, and the fill colour when it cannot show through. The radius is an integer
    // for exact comparison: 8 at scale 1.5 gives 768.
    const FrameKey key{.picture = picture->cacheKey(),
                       .pixels = pixels,
                       .radius = int(std::lround(m_cornerRadius * scale * 64)),
                       .corners = m_cornerRadius > 0 ? m_roundedCorners : 0,
                       .placeholderUnder = m_showsPlaceholder && picture->hasAlphaChannel(),
                       .placeholder =
                           m_showsPlaceholder && picture->hasAlphaChannel() ? OstrelColor::fill().rgba() : 0};
    FrameCache &cache = frameCache();
    {
        const QMutexLocker lock(&cache.mutex);
        // The copy is made under the lock, because another thread's insert may evict the entry;
        // QImage shares its pixels, so it is cheap.
        if (const QImage *kept = cache.images.object(key))
            return *kept;
    }
    // Drawn without the lock so that others need not wait. Two threads may draw the same frame,
    // and the later insert then replaces the earlier one.
    QImage frame = draw();
    const QMutexLocker lock(&cache.mutex);
    // The cache owns the new object and may delete it at once if it exceeds the limit, so the
    // local frame is returned. At 4 bytes a pixel, a 200 by 200 frame costs 160,000 bytes, and 78
    // of them fit.
    cache.images.insert(key, new QImage(frame), frame.sizeInBytes());
    return frame;
}

QSGNode *LoadedArtworkItem::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    const double scale = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // Rounded up so that no part of the item is cut off: 100.5 wide at scale 1.5 is 150.75, so 151
    // pixels.
    const QSize pixels(int(std::ceil(width() * scale)), int(std::ceil(height() * scale)));
    // With nothing to show, the old node goes and the flag is set, so the next visible pass makes
    // a fresh texture.
    if (pixels.isEmpty() || !window()) {
        delete old;
        m_frameChanged = true;
        return nullptr;
    }
    auto *node = static_cast<QSGImageNode *>(old);
    if (!node) {
        node = window()->createImageNode();
        // The node then deletes its texture when it is replaced or the node goes; otherwise each
        // redraw would leak one.
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
        m_frameChanged = true;
    }
    // The size is compared too, so a frame of other pixel dimensions is never stretched into the
    // new rectangle.
    if (m_frameChanged || !node->texture() || node->texture()->textureSize() != pixels) {
        m_frameChanged = false;
        node->setTexture(window()->createTextureFromImage(frameImage(pixels, scale)));
    }
    // The image's whole pixels, one to one (what is drawn keeps to the item's own rectangle in it).
    node->setRect(QRectF(0, 0, pixels.width() / scale, pixels.height() / scale));
    return node;
}

} // namespace ostrel
