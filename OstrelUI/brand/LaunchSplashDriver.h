#pragma once
// LaunchSplashDriver: the clock and decisions of the launch splash (LaunchSplashView.qml), driven by
// frame times. Each tick(seconds) advances the launch clock by the time since the previous tick, at
// most 1/30 s (slow frames slow the launch instead of skipping it); the first three ticks only warm
// up. Once the next screen is ready (isReady, at 0.8 s at the earliest, 0.2 s with reduced motion;
// waiting at most 0.3 s more for paletteReady) or at 2.5 s in any case, the hand-over starts: towards
// home the top lies down (rebah), towards sign-in it flies onto `target` (pindah). When the frame's
// hand-over is complete the splash finishes: finished becomes true for good and finishedWith(spin)
// is emitted exactly once, with the spin of the last drawn frame. A change of size after the launch
// started, or of reduceMotion after creation, finishes it at once. Main thread.
#include "OstrelUI/brand/PavrinLaunch.h"

#include <QObject>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace ostrel {

class LaunchSplashDriver : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString destination READ destination WRITE setDestination NOTIFY inputsChanged)
    Q_PROPERTY(bool isReady READ isReady WRITE setIsReady NOTIFY inputsChanged)
    Q_PROPERTY(bool paletteReady READ paletteReady WRITE setPaletteReady NOTIFY inputsChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY inputsChanged)
    Q_PROPERTY(QVariant target READ targetValue WRITE setTargetValue NOTIFY inputsChanged)
    Q_PROPERTY(QSizeF size READ size WRITE setSize NOTIFY inputsChanged)
    Q_PROPERTY(ostrel::PavrinLaunchFrame frame READ frame NOTIFY frameChanged)
    Q_PROPERTY(QRectF markRect READ markRect NOTIFY frameChanged)
    Q_PROPERTY(double clock READ clock NOTIFY frameChanged)
    Q_PROPERTY(bool handingOver READ handingOver NOTIFY frameChanged)
    Q_PROPERTY(bool finished READ isFinished NOTIFY finishedChanged)

public:
    enum class Destination { home, signIn };

    explicit LaunchSplashDriver(QObject *parent = nullptr);

    QString destination() const;
    void setDestination(const QString &destination);
    bool isReady() const { return m_isReady; }
    void setIsReady(bool ready);
    bool paletteReady() const { return m_paletteReady; }
    void setPaletteReady(bool ready);
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduce);
    std::optional<QRectF> target() const { return m_target; }
    void setTarget(std::optional<QRectF> target);
    QVariant targetValue() const { return m_target ? QVariant(*m_target) : QVariant(); }
    void setTargetValue(const QVariant &target);
    QSizeF size() const { return m_size; }
    void setSize(QSizeF size);

    const PavrinLaunchFrame &frame() const { return m_frame; }
    // Where the mark stands, in the splash's coordinates.
    QRectF markRect() const;
    double clock() const { return m_clock; }
    std::optional<double> readyAt() const { return m_readyAt; }
    bool handingOver() const { return m_readyAt.has_value(); }
    bool isFinished() const { return m_finished; }
    const PavrinSpin &lastSpin() const { return m_last; }

    // One animation frame at a time in seconds (any monotonic clock).
    Q_INVOKABLE void tick(double seconds);
    Q_INVOKABLE void endNow();

    void classBegin() override { m_complete = false; }
    void componentComplete() override { m_complete = true; }

signals:
    void inputsChanged();
    void frameChanged();
    void finishedChanged();
    void finishedWith(const ostrel::PavrinSpin &spin);

private:
    PavrinLaunchFrame frameNow() const;
    void finish();
    void updateFrame();

    Destination m_destination = Destination::home;
    bool m_isReady = false;
    bool m_paletteReady = false;
    bool m_reduceMotion = false;
    std::optional<QRectF> m_target;
    QSizeF m_size;
    bool m_complete = true; // made from C++: complete at once; QML sets it after the first bindings

    double m_clock = 0;
    std::optional<double> m_lastTick;
    int m_ticks = 0;
    std::optional<QSizeF> m_baseline;
    std::optional<double> m_readyAt;
    PavrinHandoff m_handoff = PavrinHandoff::rebah;
    bool m_finished = false;
    PavrinSpin m_last = PavrinSpin::steady();
    PavrinLaunchFrame m_frame;
};

} // namespace ostrel
