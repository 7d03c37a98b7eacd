#pragma once
// The artwork wash as painted items (they render with the software renderer too).
//
// WashLayer draws one palette: the base colour over the whole area and, for each glow, a radial
// gradient from the glow colour to transparent, centred at its unit point, radius L × factor × 0.7
// (L the larger side).
//
// Both paint into a texture of half the item's size each way, drawn scaled up: the glows are soft, so
// it looks the same at a quarter of the memory (the image and its texture) and of the painting (a
// window's wash is repainted each frame of a fade). A wash with rounded corners paints at full size,
// so that its edge stays sharp.
//
// OstrelWash is the window's background: the bottom layer shows the last completed palette, the top
// layer fades the new one in over 0.6 s (at once with reduced motion). `muted` left undefined follows
// the shell: muted in the sidebar and rail shells, not in tabs. Scheme and shell come from
// OstrelEnvironment. A `cornerRadius` above 0 rounds its corners (a sheet's wash), 0 keeps them square.
// moc cannot parse the JSON headers (C++20 concepts); it needs nothing from them.
#ifndef Q_MOC_RUN
#include "OstrelUI/wash/WashColours.h"
#include "OstrelUI/wash/WashFade.h"
#endif

#include <QQuickPaintedItem>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>

namespace ostrel {

class OstrelEnvironment;

void paintWashLayer(QPainter &painter, const QRectF &area, const WashColours &colours);

// The texture size a wash of `size` is painted into: half each way, at least 1 × 1; empty (the item's
// own size) when `fullSize`.
QSize washTextureSize(const QSizeF &size, bool fullSize);

class WashLayerItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(WashLayer)
    Q_PROPERTY(QVariant palette READ palette WRITE setPalette NOTIFY paletteChanged)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
    Q_PROPERTY(bool muted READ muted WRITE setMuted NOTIFY mutedChanged)

public:
    explicit WashLayerItem(QQuickItem *parent = nullptr);
    QVariant palette() const;
    void setPalette(const QVariant &palette);
    bool dark() const { return m_dark; }
    void setDark(bool dark);
    bool muted() const { return m_muted; }
    void setMuted(bool muted);
    void paint(QPainter *painter) override;

signals:
    void paletteChanged();
    void darkChanged();
    void mutedChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    std::optional<ArtworkPalette> m_palette;
    bool m_dark = true;
    bool m_muted = false;
};

class OstrelWashItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(OstrelWash)
    Q_PROPERTY(QVariant palette READ palette WRITE setPalette NOTIFY paletteChanged)
    Q_PROPERTY(QVariant muted READ muted WRITE setMuted NOTIFY mutedChanged)
    Q_PROPERTY(bool effectiveMuted READ effectiveMuted NOTIFY effectiveMutedChanged)
    Q_PROPERTY(int generation READ generation NOTIFY fadeChanged)
    Q_PROPERTY(double incomingOpacity READ incomingOpacity NOTIFY fadeChanged)
    Q_PROPERTY(bool hasTopLayer READ hasTopLayer NOTIFY fadeChanged)
    Q_PROPERTY(bool fading READ fading NOTIFY fadeChanged)
    Q_PROPERTY(double cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY cornerRadiusChanged)

public:
    explicit OstrelWashItem(QQuickItem *parent = nullptr);
    ~OstrelWashItem() override;

    QVariant palette() const;
    void setPalette(const QVariant &palette);
    QVariant muted() const { return m_muted ? QVariant(*m_muted) : QVariant(); }
    void setMuted(const QVariant &muted);
    bool effectiveMuted() const;
    int generation() const { return int(m_fade.generation()); }
    double incomingOpacity() const { return m_fade.incomingOpacity(); }
    bool hasTopLayer() const { return m_fade.hasTopLayer(m_palette); }
    bool fading() const { return m_animation.state() == QAbstractAnimation::Running; }
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);

    // Ends a running fade at its target at once (tests and the gallery use it for still pictures).
    Q_INVOKABLE void finishFade();

    void paint(QPainter *painter) override;

signals:
    void paletteChanged();
    void mutedChanged();
    void effectiveMutedChanged();
    void fadeChanged();
    void cornerRadiusChanged();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    ColourScheme scheme() const;
    void startFade(int64_t generation);

    std::optional<ArtworkPalette> m_palette;
    std::optional<bool> m_muted;
    WashFade m_fade;
    int64_t m_animatedGeneration = 0;
    QVariantAnimation m_animation;
    OstrelEnvironment *m_environment = nullptr;
    bool m_lastMuted = false;
    double m_cornerRadius = 0;
};

} // namespace ostrel
