#pragma once
// OstrelMotion: the four shared animations, and HeroFadeStop: the stops along which hero artwork fades
// into the page. QML animations read duration, delay and curve from here:
//
//     NumberAnimation { duration: OstrelMotion.settle.duration; easing.type: OstrelMotion.settle.easingType
//                       easing.bezierCurve: OstrelMotion.settle.bezierCurve }
//
// With reduced motion (DesktopSettings::reduceMotion) every duration and delay reads 0, so the change
// happens at once. progress() gives the eased fraction of an animation at a time after its trigger.
#include <QEasingCurve>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace ostrel {

class OstrelAnimation {
    Q_GADGET
    QML_VALUE_TYPE(ostrelAnimation)
    Q_PROPERTY(int duration READ durationMs CONSTANT)
    Q_PROPERTY(int delay READ delayMs CONSTANT)
    Q_PROPERTY(int easingType READ easingType CONSTANT)
    Q_PROPERTY(QVariantList bezierCurve READ bezierCurve CONSTANT)

public:
    OstrelAnimation() = default;
    OstrelAnimation(double durationSeconds, double delaySeconds, QEasingCurve curve)
        : m_duration(durationSeconds), m_delay(delaySeconds), m_curve(std::move(curve))
    {}

    double durationSeconds() const { return m_duration; }
    double delaySeconds() const { return m_delay; }
    int durationMs() const { return int(m_duration * 1000 + 0.5); }
    int delayMs() const { return int(m_delay * 1000 + 0.5); }
    int easingType() const { return int(m_curve.type()); }
    // The control points in the form QML's easing.bezierCurve takes: [x1, y1, x2, y2, 1, 1].
    QVariantList bezierCurve() const;
    const QEasingCurve &curve() const { return m_curve; }
    // The eased progress (0...1) at `seconds` after the trigger: 0 during the delay, 1 from the end.
    double progress(double seconds) const;
    // The same animation with no duration and no delay.
    OstrelAnimation immediate() const { return OstrelAnimation(0, 0, m_curve); }

    bool operator==(const OstrelAnimation &other) const
    {
        return m_duration == other.m_duration && m_delay == other.m_delay && m_curve == other.m_curve;
    }

private:
    double m_duration = 0;
    double m_delay = 0;
    QEasingCurve m_curve;
};

struct HeroFadeStop {
    double location = 0; // 0...1 along the gradient axis
    double opacity = 0;

    static const std::vector<HeroFadeStop> &fadeOut();
    static const std::vector<HeroFadeStop> &fadeIn();
    static const std::vector<HeroFadeStop> &fadeOutLate();
    bool operator==(const HeroFadeStop &) const = default;
};

class OstrelMotion : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(OstrelAnimation quick READ quickMotion NOTIFY motionChanged)
    Q_PROPERTY(OstrelAnimation delayedFade READ delayedFadeMotion NOTIFY motionChanged)
    Q_PROPERTY(OstrelAnimation settle READ settleMotion NOTIFY motionChanged)
    Q_PROPERTY(OstrelAnimation lift READ liftMotion NOTIFY motionChanged)
    Q_PROPERTY(OstrelAnimation washFade READ washFadeMotion NOTIFY motionChanged)
    Q_PROPERTY(bool reduced READ reduced NOTIFY motionChanged)
    // Hero fades as lists of {location, opacity}.
    Q_PROPERTY(QVariantList heroFadeOut READ heroFadeOut CONSTANT)
    Q_PROPERTY(QVariantList heroFadeIn READ heroFadeIn CONSTANT)
    Q_PROPERTY(QVariantList heroFadeOutLate READ heroFadeOutLate CONSTANT)

public:
    static OstrelMotion *create(QQmlEngine *, QJSEngine *);

    static const OstrelAnimation &quick();       // ease-out, 0.126 s
    static const OstrelAnimation &delayedFade(); // ease-in, 0.153 s after a delay of 0.187 s
    static const OstrelAnimation &settle();      // cubic (0.4, 0), (0.2, 1), 0.34 s
    static const OstrelAnimation &lift();        // cubic (0.22, 1), (0.36, 1), 0.42 s
    static const OstrelAnimation &washFade();    // the wash's cross-fade: ease-in-out, 0.6 s

    bool reduced() const;
    OstrelAnimation quickMotion() const { return effective(quick()); }
    OstrelAnimation delayedFadeMotion() const { return effective(delayedFade()); }
    OstrelAnimation settleMotion() const { return effective(settle()); }
    OstrelAnimation liftMotion() const { return effective(lift()); }
    OstrelAnimation washFadeMotion() const { return effective(washFade()); }

    static QVariantList heroFadeOut() { return toVariant(HeroFadeStop::fadeOut()); }
    static QVariantList heroFadeIn() { return toVariant(HeroFadeStop::fadeIn()); }
    static QVariantList heroFadeOutLate() { return toVariant(HeroFadeStop::fadeOutLate()); }

signals:
    void motionChanged();

private:
    // Private, so that QML makes the singleton with create() (which follows DesktopSettings).
    OstrelMotion() = default;
    OstrelAnimation effective(const OstrelAnimation &animation) const;
    static QVariantList toVariant(const std::vector<HeroFadeStop> &stops);
};

} // namespace ostrel

Q_DECLARE_METATYPE(ostrel::OstrelAnimation)
