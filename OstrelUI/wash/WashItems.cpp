/*
 * Paints a palette's wash and runs the cross-fade from one palette to the next. Both items turn
 * their palette into colours and draw them with paintWashLayer(). In the fading item a new palette
 * goes through the fade state, which hands out a generation; the animation's ticks feed the
 * opacity back, its end completes that generation, and painting puts the incoming layer over the
 * shown one. The environment is looked up once the component is complete; until then the scheme is
 * dark and the wash unmuted unless set otherwise.
 */
#include "OstrelUI/wash/WashItems.h"

#include "OstrelUI/environment/OstrelEnvironment.h"
#include "OstrelUI/tokens/DesktopSettings.h"
#include "OstrelUI/tokens/OstrelMotion.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace ostrel {

void paintWashLayer(QPainter &painter, const QRectF &area, const WashColours &colours)
{
    painter.fillRect(area, colours.base);
    const double larger = std::max(area.width(), area.height());
    const auto &places = glowPlaces();
    for (std::size_t i = 0; i < colours.glows.size() && i < places.size(); ++i) {
        const QPointF centre(area.left() + places[i].centre.x() * area.width(),
                             area.top() + places[i].centre.y() * area.height());
        // In a 1000 × 600 area a factor of 0.5 gives 1000 × 0.5 × 0.7 = 350.
        const double radius = larger * places[i].radiusFactor * 0.7;
        // Written as a negation so that NaN is skipped along with zero and negative radii.
        if (!(radius > 0))
            continue;
        QRadialGradient gradient(centre, radius);
        QColor clear = colours.glows[i];
        clear.setAlphaF(0);
        gradient.setColorAt(0, colours.glows[i]);
        gradient.setColorAt(1, clear);
        // Past the radius the gradient continues its last, fully clear colour, so filling the
        // whole area adds nothing there.
        painter.fillRect(area, gradient);
    }
}

QSize washTextureSize(const QSizeF &size, bool fullSize)
{
    if (fullSize)
        return {};
    // 801 × 0 gives 401 × 1: without the minimum, a zero side would make the size empty, which
    // stands for full size.
    return {std::max(1, int(std::ceil(size.width() / 2))), std::max(1, int(std::ceil(size.height() / 2)))};
}

WashLayerItem::WashLayerItem(QQuickItem *parent) : QQuickPaintedItem(parent) {}

void WashLayerItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    setTextureSize(washTextureSize(newGeometry.size(), false));
}

QVariant WashLayerItem::palette() const
{
    return m_palette ? QVariant::fromValue(*m_palette) : QVariant();
}

void WashLayerItem::setPalette(const QVariant &palette)
{
    auto parsed = paletteFromVariant(palette);
    if (parsed == m_palette)
        return;
    m_palette = std::move(parsed);
    emit paletteChanged();
    update();
}

void WashLayerItem::setDark(bool dark)
{
    if (dark == m_dark)
        return;
    m_dark = dark;
    emit darkChanged();
    update();
}

void WashLayerItem::setMuted(bool muted)
{
    if (muted == m_muted)
        return;
    m_muted = muted;
    emit mutedChanged();
    update();
}

void WashLayerItem::paint(QPainter *painter)
{
    paintWashLayer(*painter, boundingRect(),
                   washColours(m_palette, m_dark ? ColourScheme::dark : ColourScheme::light, m_muted));
}

OstrelWashItem::OstrelWashItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_fade.setIncomingOpacity(value.toDouble());
        emit fadeChanged();
        update();
    });
    // Stopping a fade midway does not emit finished, so this runs only for one that reached its
    // end.
    connect(&m_animation, &QVariantAnimation::finished, this, [this] {
        m_fade.complete(m_animatedGeneration);
        emit fadeChanged();
        update();
    });
}

// The environment notifies while the item's base class is being torn down (it leaves its parent):
// stop listening before that.
OstrelWashItem::~OstrelWashItem()
{
    if (m_environment)
        disconnect(m_environment, nullptr, this, nullptr);
}

QVariant OstrelWashItem::palette() const
{
    return m_palette ? QVariant::fromValue(*m_palette) : QVariant();
}

void OstrelWashItem::setPalette(const QVariant &palette)
{
    auto parsed = paletteFromVariant(palette);
    if (parsed == m_palette)
        return;
    m_palette = std::move(parsed);
    emit paletteChanged();
    // The first value is the starting state, not a change.
    if (!isComponentComplete()) {
        // Replaces the whole state, so the palette is shown at once, with generation 0 and no
        // animation.
        m_fade = WashFade(m_palette);
        return;
    }
    startFade(m_fade.change(m_palette));
}

void OstrelWashItem::startFade(int64_t generation)
{
    // Stop before storing the new generation: a completion arriving here would still carry the old
    // one and be ignored.
    m_animation.stop();
    m_animatedGeneration = generation;
    const OstrelAnimation fade =
        DesktopSettings::instance()->reduceMotion() ? OstrelMotion::washFade().immediate() : OstrelMotion::washFade();
    emit fadeChanged();
    update();
    // Without a duration the fade completes within this call: complete() moves the palette to the
    // bottom layer and puts the opacity back to 0.
    if (fade.durationMs() <= 0) {
        m_fade.setIncomingOpacity(1);
        m_fade.complete(generation);
        emit fadeChanged();
        update();
        return;
    }
    m_animation.setDuration(fade.durationMs());
    m_animation.setEasingCurve(fade.curve());
    m_animation.start();
}

// Moves the running animation to its end, so the usual handlers set the opacity and complete the
// fade.
void OstrelWashItem::finishFade()
{
    if (m_animation.state() != QAbstractAnimation::Running)
        return;
    m_animation.setCurrentTime(m_animation.duration()); // emits finished
}

void OstrelWashItem::setMuted(const QVariant &muted)
{
    // No value means following the shell, which differs from an explicit false.
    std::optional<bool> value;
    if (muted.isValid() && !muted.isNull())
        value = muted.toBool();
    if (value == m_muted)
        return;
    m_muted = value;
    emit mutedChanged();
    // In the tabs shell, going from undefined to false changes the property but not the effective
    // value, so only mutedChanged is emitted.
    if (effectiveMuted() != m_lastMuted) {
        m_lastMuted = effectiveMuted();
        emit effectiveMutedChanged();
    }
    update();
}

bool OstrelWashItem::effectiveMuted() const
{
    if (m_muted)
        return *m_muted;
    return m_environment && m_environment->shell() != OstrelShell::tabs;
}

ColourScheme OstrelWashItem::scheme() const
{
    return m_environment && m_environment->scheme() == OstrelScheme::light ? ColourScheme::light : ColourScheme::dark;
}

void OstrelWashItem::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    m_environment = OstrelEnvironment::of(this);
    // Shared by both signals: a shell change can alter the effective muting, and a scheme change
    // needs at least a repaint.
    const auto refresh = [this] {
        if (effectiveMuted() != m_lastMuted) {
            m_lastMuted = effectiveMuted();
            emit effectiveMutedChanged();
        }
        update();
    };
    connect(m_environment, &OstrelEnvironment::shellChanged, this, refresh);
    connect(m_environment, &OstrelEnvironment::schemeChanged, this, refresh);
    m_lastMuted = effectiveMuted();
}

void OstrelWashItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    setTextureSize(washTextureSize(newGeometry.size(), m_cornerRadius > 0));
}

void OstrelWashItem::setCornerRadius(double radius)
{
    // NaN and infinities become 0, as does a negative radius such as -4.
    radius = std::isfinite(radius) ? std::max(radius, 0.0) : 0.0;
    if (radius == m_cornerRadius)
        return;
    m_cornerRadius = radius;
    setAntialiasing(radius > 0);
    // Crossing 0 switches between half and full size without any geometry change, so the texture
    // size is also set here.
    setTextureSize(washTextureSize(size(), radius > 0));
    emit cornerRadiusChanged();
    update();
}

void OstrelWashItem::paint(QPainter *painter)
{
    const QRectF area = boundingRect();
    const bool muted = effectiveMuted();
    if (m_cornerRadius > 0) {
        QPainterPath rounded;
        rounded.addRoundedRect(area, m_cornerRadius, m_cornerRadius);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setClipPath(rounded);
    }
    paintWashLayer(*painter, area, washColours(m_fade.shown(), scheme(), muted));
    // While fading to no palette incoming() is empty, but the top layer is still drawn because the
    // wanted palette differs from the shown one.
    if (!m_fade.hasTopLayer(m_palette))
        return;
    painter->setOpacity(m_fade.incomingOpacity());
    paintWashLayer(*painter, area, washColours(m_fade.incoming(), scheme(), muted));
    painter->setOpacity(1);
}

} // namespace ostrel
