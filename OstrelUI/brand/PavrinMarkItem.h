#pragma once
// PavrinMark (QML): the brand mark painted for a pose and a palette, in the largest centred square of
// the item less `bleed` on every side: a pose that reaches out of its square (lying down, flying)
// paints into the bleed instead of being cut at the item's edge. Pavrin (QML singleton): the mark's poses, spins and palettes for QML.
//
//     PavrinMark { width: 124; height: 124; pose: Pavrin.stillPose; palette: "dark" }
//
// Main thread (painting on the render thread through QQuickPaintedItem's copy).
#include "OstrelUI/brand/PavrinLaunch.h"

#include <QQuickPaintedItem>

namespace ostrel {

class PavrinMarkItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(PavrinMark)
    Q_PROPERTY(ostrel::PavrinPose pose READ pose WRITE setPose NOTIFY poseChanged)
    // "light", "dark" or "silhouette".
    Q_PROPERTY(QString palette READ paletteName WRITE setPaletteName NOTIFY paletteChanged)
    Q_PROPERTY(double bleed READ bleed WRITE setBleed NOTIFY bleedChanged)

public:
    explicit PavrinMarkItem(QQuickItem *parent = nullptr);

    const PavrinPose &pose() const { return m_pose; }
    void setPose(const PavrinPose &pose);
    QString paletteName() const { return m_paletteName; }
    void setPaletteName(const QString &name);
    double bleed() const { return m_bleed; }
    void setBleed(double bleed);

    void paint(QPainter *painter) override;

signals:
    void poseChanged();
    void paletteChanged();
    void bleedChanged();

private:
    PavrinPose m_pose;
    QString m_paletteName = QStringLiteral("light");
    double m_bleed = 0;
};

class PavrinFunctions : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Pavrin)
    QML_SINGLETON
    Q_PROPERTY(ostrel::PavrinPose stillPose READ stillPose CONSTANT)
    Q_PROPERTY(ostrel::PavrinSpin steadySpin READ steadySpin CONSTANT)
    Q_PROPERTY(double launchSize READ launchSize CONSTANT)
    Q_PROPERTY(double brandSize READ brandSize CONSTANT)
    Q_PROPERTY(double compactBrandSize READ compactBrandSize CONSTANT)
    Q_PROPERTY(double brandSpacing READ brandSpacing CONSTANT)
    Q_PROPERTY(double wordmarkRatio READ wordmarkRatio CONSTANT)

public:
    PavrinPose stillPose() const { return PavrinPose::still(); }
    PavrinSpin steadySpin() const { return PavrinSpin::steady(); }
    double launchSize() const { return PavrinMetrics::launchSize; }
    double brandSize() const { return PavrinMetrics::brandSize; }
    double compactBrandSize() const { return PavrinMetrics::compactBrandSize; }
    double brandSpacing() const { return PavrinMetrics::brandSpacing; }
    double wordmarkRatio() const { return PavrinMetrics::wordmarkRatio; }

    Q_INVOKABLE ostrel::PavrinSpin spin(double turn, double rate, double lean) const { return {turn, rate, lean}; }
    Q_INVOKABLE ostrel::PavrinPose settlePose(const ostrel::PavrinSpin &spin, double elapsedSeconds) const
    {
        return spin.settlePose(elapsedSeconds);
    }
    Q_INVOKABLE double settleDuration(const ostrel::PavrinSpin &spin) const { return spin.settleDuration(); }
    Q_INVOKABLE ostrel::PavrinPose launchPose(double seconds) const { return PavrinLaunch::launchPose(seconds); }
    // handoff "rebah" or "pindah"; readyAt undefined for none.
    Q_INVOKABLE ostrel::PavrinLaunchFrame launchFrame(double seconds, const QVariant &readyAt,
                                                      const QString &handoff) const;
    Q_INVOKABLE ostrel::PavrinLaunchFrame reducedFrame(double seconds, const QVariant &readyAt, bool keepMark) const;
    // The palette's name for a scheme (dark or light) and its ground colour.
    Q_INVOKABLE QString paletteFor(bool dark) const { return dark ? QStringLiteral("dark") : QStringLiteral("light"); }
    Q_INVOKABLE QColor ground(const QString &palette) const { return PavrinPalette::named(palette).ground; }
};

} // namespace ostrel
