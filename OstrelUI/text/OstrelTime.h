#pragma once
// OstrelTime::text: the one formatter of track times: whole minutes, ":" and two-digit seconds, no hour
// field ("0:00", "1:01", "122:05"). Negative and NaN inputs read 0:00; infinite or larger than 2^53
// seconds read as 2^53 seconds.
//
// The scrubber's arithmetic lives here too (ScrubberFrame, dragFraction, seekTarget, keyTarget), so the
// QML scrubber only lays out and binds. Pure functions; any thread.
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace ostrel {

class ScrubberFrame {
    Q_GADGET
    QML_VALUE_TYPE(scrubberFrame)
    Q_PROPERTY(double fraction MEMBER fraction CONSTANT)
    Q_PROPERTY(double shownSeconds MEMBER shownSeconds CONSTANT)
    Q_PROPERTY(QString elapsedText MEMBER elapsedText CONSTANT)
    Q_PROPERTY(QString remainingText MEMBER remainingText CONSTANT)
    Q_PROPERTY(bool hasRemaining MEMBER hasRemaining CONSTANT)
    Q_PROPERTY(bool canDrag MEMBER canDrag CONSTANT)

public:
    double fraction = 0;     // 0...1: how much of the bar is played
    double shownSeconds = 0; // the time under the elapsed label
    QString elapsedText;
    QString remainingText; // "−1:23" (U+2212) when a duration is given
    bool hasRemaining = false;
    bool canDrag = false; // a usable duration (> 0)
    bool operator==(const ScrubberFrame &) const = default;
};

class OstrelTime : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double keyStepSeconds READ scrubberKeyStepSeconds CONSTANT)

public:
    static QString text(double seconds);

    // What the scrubber shows for a position, an optional duration and an optional dragged fraction.
    static ScrubberFrame frame(double position, std::optional<double> duration, std::optional<double> dragging);
    // The fraction under the pointer during a drag, or none when the bar cannot be dragged (no usable
    // duration, or a bar without width).
    static std::optional<double> dragFraction(double x, double width, std::optional<double> duration);
    // The position to seek to when a drag ends at x, or none (same conditions).
    static std::optional<double> seekTarget(double x, double width, std::optional<double> duration);
    // The position a key on the focused scrubber seeks to, as on a desktop slider: Left and Down go
    // back keyStepSeconds, Right and Up forward, Home to the start and End to the end, always within
    // 0...duration; none for any other key (the key is left to others) or without a usable duration.
    static std::optional<double> keyTarget(double position, std::optional<double> duration, int key);
    static constexpr double keyStepSeconds = 5;

    double scrubberKeyStepSeconds() const { return keyStepSeconds; }
    Q_INVOKABLE QString format(double seconds) const { return text(seconds); }
    // QML forms: an absent duration or drag is undefined or null; "none" results are undefined.
    Q_INVOKABLE ScrubberFrame scrubberFrame(double position, const QVariant &duration, const QVariant &dragging) const;
    Q_INVOKABLE QVariant scrubberDragFraction(double x, double width, const QVariant &duration) const;
    Q_INVOKABLE QVariant scrubberSeekTarget(double x, double width, const QVariant &duration) const;
    Q_INVOKABLE QVariant scrubberKeyTarget(double position, const QVariant &duration, int key) const;
};

} // namespace ostrel

Q_DECLARE_METATYPE(ostrel::ScrubberFrame)
