#pragma once
// MarqueeScroller: the timing of a marquee whose text is wider than its box. While `active` it rests
// 2 s at the start, travels left at 30 px/s until a second copy, 32 px behind the first, has taken the
// first one's place (one cycle: text width + 32), rests again, and so on. Inactive, it stands still at
// offset 0 and keeps no alarm.
//
// Travel time is a clock of its own, advanced by frames: each frame() adds the time since the previous
// frame, at most 1/30 s, so after a stall in drawing the text continues from where it stood instead of
// jumping. A trip ends only once that clock has covered the whole trip: the phase timer re-checks after
// the remaining time (at least 1/60 s) and backs off a further 0.5 s whenever no frame came in between.
//
// Phase timers run on a Clock (steady time; tests set a ManualClock before the first start). A new text
// or a change of the cycle restarts from the rest phase with a fresh travel clock. Main thread only.
//
//     MarqueeScroller { id: s; active: moving; text: root.text; textWidth: …; boxWidth: … }
//     Timer { interval: 16; repeat: true; running: s.travelling; onTriggered: s.frame() }
#include "OstrelPlatform/async/Clock.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace ostrel {

class MarqueeScroller : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(double textWidth READ textWidth WRITE setTextWidth NOTIFY geometryChanged)
    Q_PROPERTY(double boxWidth READ boxWidth WRITE setBoxWidth NOTIFY geometryChanged)
    Q_PROPERTY(double cycle READ cycle NOTIFY geometryChanged)
    Q_PROPERTY(double tripSeconds READ tripSeconds NOTIFY geometryChanged)
    Q_PROPERTY(double fadeFraction READ fadeFraction NOTIFY geometryChanged)
    Q_PROPERTY(bool travelling READ travelling NOTIFY travellingChanged)
    Q_PROPERTY(double travelled READ travelled NOTIFY travelledChanged)
    Q_PROPERTY(double strength READ strength NOTIFY travelledChanged)

public:
    static constexpr double gap = 32;
    static constexpr double speed = 30; // px per second
    static constexpr double restSeconds = 2;
    static constexpr double fadeWidth = 12;
    static constexpr double maximumFrameStep = 1.0 / 30;
    static constexpr double minimumRecheck = 1.0 / 60;
    static constexpr double backOffSeconds = 0.5;

    // Whether a marquee moves: motion allowed, on screen, not covered, window shown, a box, and a text
    // that overflows it by more than half a pixel.
    struct Conditions {
        bool reduceMotion = false;
        bool onScreen = false;
        bool covered = false;
        bool windowShown = false;
        double boxWidth = 0;
        double textWidth = 0;
    };
    static bool moves(const Conditions &conditions);
    // The fraction of the box each edge fade takes: 12 / box, at most 0.5 (0.5 for a box of 1 or less).
    static double fadeFractionFor(double boxWidth);
    // How strongly the leading edge fades at a travelled distance: 0 at rest, 1 from 12 px into the trip
    // until 12 px before its end.
    static double strengthFor(double travelled, double cycle);

    // The frame clock: adds the time since the last frame, 0...1/30 s; the first frame adds nothing.
    class TravelClock {
    public:
        double tick(Clock::Duration now);
        void reset();
        double elapsed() const { return m_elapsed; }

    private:
        std::optional<Clock::Duration> m_last;
        double m_elapsed = 0;
    };

    explicit MarqueeScroller(QObject *parent = nullptr);
    ~MarqueeScroller() override;

    bool active() const { return m_active; }
    void setActive(bool active);
    QString text() const { return m_text; }
    void setText(const QString &text);
    double textWidth() const { return m_textWidth; }
    void setTextWidth(double width);
    double boxWidth() const { return m_boxWidth; }
    void setBoxWidth(double width);

    double cycle() const { return m_textWidth + gap; }
    double tripSeconds() const { return cycle() / speed; }
    double fadeFraction() const { return fadeFractionFor(m_boxWidth); }
    bool travelling() const { return m_travelling; }
    double travelled() const { return m_travelled; }
    double strength() const { return strengthFor(m_travelled, cycle()); }
    // The travel clock's elapsed seconds in the current trip.
    double elapsed() const { return m_clock.elapsed(); }

    // One drawn frame: advances the travel clock while travelling.
    Q_INVOKABLE void frame();

    // The clock the phase timers run on (a steady clock unless a test sets one).
    static void setClockForTesting(const Clock *clock);

signals:
    void activeChanged();
    void textChanged();
    void geometryChanged();
    void travellingChanged();
    void travelledChanged();

private:
    void restart();
    void stop();
    void after(double seconds, void (MarqueeScroller::*step)());
    void retireAlarm();
    void restEnded();
    void tripSlept();
    void recheck();
    void recheckSlept();
    void backedOff();
    void arrive();
    void setTravelling(bool travelling);
    void setTravelled(double travelled);

    bool m_active = false;
    QString m_text;
    double m_textWidth = 0;
    double m_boxWidth = 0;
    bool m_travelling = false;
    double m_travelled = 0;
    double m_seen = 0;
    TravelClock m_clock;
    std::unique_ptr<Clock::Alarm> m_alarm;
    int64_t m_generation = 0; // counts armed and retired alarms; only the current one may act
};

} // namespace ostrel
