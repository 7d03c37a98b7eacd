#include "OstrelUI/artwork/LoadedArtworkItem.h"

#include "OstrelUI/environment/OstrelEnvironment.h"
#include "OstrelUI/environment/QmlValues.h"
#include "OstrelUI/tokens/OstrelColor.h"
#include "OstrelUI/tokens/OstrelFont.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <cmath>

namespace ostrel {

LoadedArtworkItem::LoadedArtworkItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    connect(&m_model, &LoadedArtworkModel::imageChanged, this, [this] {
        emit imageChanged();
        update();
    });
}

// The environment notifies while the item's base class is being torn down: stop listening first.
LoadedArtworkItem::~LoadedArtworkItem()
{
    if (m_environment)
        disconnect(m_environment, nullptr, this, nullptr);
}

std::optional<Artwork> LoadedArtworkItem::artworkFromVariant(const QVariant &value)
{
    const QVariant plain = plainValue(value);
    if (plain.metaType() == QMetaType::fromType<Artwork>())
        return plain.value<Artwork>();
    if (plain.metaType() != QMetaType::fromType<QVariantMap>())
        return std::nullopt;
    const QVariantMap map = plain.toMap();
    const QVariant item = map.value(QStringLiteral("item"));
    if (!item.isValid() || item.isNull())
        return std::nullopt;
    return Artwork{ItemID::jellyfin(item.toString().toStdString()),
                   map.value(QStringLiteral("tag")).toString().toStdString()};
}

void LoadedArtworkItem::setArtwork(const QVariant &artwork)
{
    m_artworkValue = artwork;
    m_model.setArtwork(artworkFromVariant(artwork));
    emit artworkChanged();
    update();
}

void LoadedArtworkItem::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    emit titleChanged();
    update();
}

void LoadedArtworkItem::setShowsPlaceholder(bool shows)
{
    if (shows == m_showsPlaceholder)
        return;
    m_showsPlaceholder = shows;
    emit showsPlaceholderChanged();
    update();
}

void LoadedArtworkItem::setCornerRadius(double radius)
{
    const double sane = std::isfinite(radius) && radius > 0 ? radius : 0;
    if (sane == m_cornerRadius)
        return;
    m_cornerRadius = sane;
    emit cornerRadiusChanged();
    update();
}

void LoadedArtworkItem::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    followEnvironment();
    measure();
}

void LoadedArtworkItem::followEnvironment()
{
    if (!m_environment) {
        m_environment = OstrelEnvironment::of(this);
        connect(m_environment, &OstrelEnvironment::artworkLoaderChanged, this, &LoadedArtworkItem::followEnvironment);
    }
    m_model.setLoader(m_environment->artworkLoader());
}

void LoadedArtworkItem::measure()
{
    m_model.setDisplayScale(window() ? window()->effectiveDevicePixelRatio() : 1.0);
    m_model.setSide(std::max(width(), height()));
    if (m_model.bucket() != m_lastBucket) {
        m_lastBucket = m_model.bucket();
        emit bucketChanged();
    }
}

void LoadedArtworkItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (isComponentComplete())
        measure();
}

void LoadedArtworkItem::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemSceneChange || change == ItemDevicePixelRatioHasChanged) {
        if (isComponentComplete())
            measure();
    }
}

void LoadedArtworkItem::paint(QPainter *painter)
{
    const QRectF area = boundingRect();
    if (m_cornerRadius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(area, m_cornerRadius, m_cornerRadius);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setClipPath(clip);
    }
    if (m_showsPlaceholder)
        painter->fillRect(area, OstrelColor::fill());
    if (const auto &image = m_model.image()) {
        // Fill the frame keeping the aspect ratio: scale to cover, crop what overflows.
        const QSizeF covered = QSizeF(image->size()).scaled(area.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target((area.width() - covered.width()) / 2, (area.height() - covered.height()) / 2,
                            covered.width(), covered.height());
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->setClipRect(area, Qt::IntersectClip);
        painter->drawImage(target, *image);
        return;
    }
    if (m_showsPlaceholder && !m_title.isEmpty() && m_model.side() >= titleMinimumSide) {
        QFont font = OstrelFont::styled(OstrelFont::TextStyle::subheadline, 1, QFont::DemiBold);
        painter->setFont(font);
        painter->setPen(OstrelColor::ink());
        const QRectF textArea = area.adjusted(8, 8, -8, -8);
        painter->drawText(textArea, Qt::AlignCenter | Qt::TextWordWrap, m_title);
    }
}

} // namespace ostrel
