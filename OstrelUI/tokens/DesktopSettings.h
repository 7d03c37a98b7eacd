#pragma once
// DesktopSettings: the desktop's reduced-motion flag, text-scaling factor and colour scheme, which the
// tokens, the animated items and the window's environment follow. PortalSettingsReader fills it from the
// desktop settings portal (org.freedesktop.portal.Settings: keys "enable-animations" and
// "text-scaling-factor" of "org.gnome.desktop.interface", and "color-scheme" of
// "org.freedesktop.appearance") and keeps it up to date; without a portal the defaults stand (motion
// on, scale 1, the dark scheme). Tests set the values directly. Main thread only.
#include <QDBusVariant>
#include <QObject>
#include <QQmlEngine>
#include <QVariant>

namespace ostrel {

class DesktopSettings : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
    Q_PROPERTY(double textScale READ textScale WRITE setTextScale NOTIFY textScaleChanged)
    // False only while the desktop prefers a light appearance; a desktop with no preference keeps the
    // window's own dark scheme.
    Q_PROPERTY(bool darkScheme READ darkScheme WRITE setDarkScheme NOTIFY darkSchemeChanged)

public:
    static constexpr double minimumTextScale = 0.5;
    static constexpr double maximumTextScale = 3;

    // The one instance of the process (also the QML singleton).
    static DesktopSettings *instance();
    static DesktopSettings *create(QQmlEngine *, QJSEngine *);

    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduce);
    double textScale() const { return m_textScale; }
    // Not finite or not positive reads as 1; otherwise kept within 0.5...3.
    void setTextScale(double scale);
    bool darkScheme() const { return m_darkScheme; }
    void setDarkScheme(bool dark);

signals:
    void reduceMotionChanged();
    void textScaleChanged();
    void darkSchemeChanged();

private:
    // Not default-constructible from outside: QML then makes its singleton with create(), which hands
    // out the one instance, instead of constructing a second object.
    DesktopSettings() = default;
    bool m_reduceMotion = false;
    double m_textScale = 1;
    bool m_darkScheme = true;
};

class PortalSettingsReader : public QObject {
    Q_OBJECT
public:
    // Reads the values once and follows their changes; a missing portal leaves the defaults.
    explicit PortalSettingsReader(DesktopSettings *target, QObject *parent = nullptr);

    // Applies one portal value (namespace, key, value) to the target; other keys are ignored.
    static void apply(DesktopSettings &target, const QString &group, const QString &key, const QVariant &value);

private slots:
    void onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void readOne(const QString &group, const QString &key);
    DesktopSettings *m_target;
};

} // namespace ostrel
