/*
 * Keeps three desktop preferences in one process-wide object and fills them over D-Bus. The reader
 * subscribes to the portal's change signal, then requests each value without blocking; both routes
 * end in apply(), which strips variant layers, checks the value's type and calls a setter. Setters
 * signal only a real change, so a reply that repeats the current value causes no updates.
 */
#include "OstrelUI/tokens/DesktopSettings.h"

#include "OstrelPlatform/system/Log.h"

#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QQmlEngine>

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString portalInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString interfaceGroup = QStringLiteral("org.gnome.desktop.interface");
const QString animationsKey = QStringLiteral("enable-animations");
const QString textScaleKey = QStringLiteral("text-scaling-factor");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString schemeKey = QStringLiteral("color-scheme");
// The portal's colour scheme: 0 no preference, 1 prefer dark, 2 prefer light.
constexpr uint preferLight = 2;
constexpr int portalTimeoutMs = 2000;

// The portal's Read wraps the value in one variant more than ReadOne does.
QVariant unwrap(QVariant value)
{
    // A Read reply reaches this loop as a QDBusVariant around the value, say uint 1, and one pass
    // frees it; a bare value passes through untouched.
    while (value.canConvert<QDBusVariant>() && value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}
} // namespace

DesktopSettings *DesktopSettings::instance()
{
    // Built on the first call and not deleted here, so the pointer stays usable while other
    // statics are destroyed at exit.
    static auto *settings = new DesktopSettings;
    return settings;
}

DesktopSettings *DesktopSettings::create(QQmlEngine *, QJSEngine *)
{
    auto *settings = instance();
    // Without this the QML engine would own the shared object and delete it when the engine goes,
    // leaving C++ users with a dangling pointer.
    QQmlEngine::setObjectOwnership(settings, QQmlEngine::CppOwnership);
    return settings;
}

void DesktopSettings::setReduceMotion(bool reduce)
{
    if (reduce == m_reduceMotion)
        return;
    m_reduceMotion = reduce;
    emit reduceMotionChanged();
}

void DesktopSettings::setTextScale(double scale)
{
    // 5 becomes 3, 0.2 becomes 0.5, and NaN, 0 or infinity become 1. The comparison below uses the
    // cleaned value, so 4 after 5 emits nothing.
    const double sane = std::isfinite(scale) && scale > 0 ? std::clamp(scale, minimumTextScale, maximumTextScale) : 1;
    if (sane == m_textScale)
        return;
    m_textScale = sane;
    emit textScaleChanged();
}

void DesktopSettings::setDarkScheme(bool dark)
{
    if (dark == m_darkScheme)
        return;
    m_darkScheme = dark;
    emit darkSchemeChanged();
}

PortalSettingsReader::PortalSettingsReader(DesktopSettings *target, QObject *parent) : QObject(parent), m_target(target)
{
    auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Subscribed before the reads, so that a change made between the two is not missed.
    bus.connect(portalService, portalPath, portalInterface, QStringLiteral("SettingChanged"), this,
                SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    readOne(interfaceGroup, animationsKey);
    readOne(interfaceGroup, textScaleKey);
    readOne(appearanceGroup, schemeKey);
}

void PortalSettingsReader::apply(DesktopSettings &target, const QString &group, const QString &key,
                                 const QVariant &value)
{
    const QVariant plain = unwrap(value);
    if (group == appearanceGroup && key == schemeKey) {
        // Only an exact uint counts: 2 turns the dark scheme off, while 0, 1 or an unknown number
        // keeps it on.
        if (plain.metaType() == QMetaType::fromType<uint>())
            target.setDarkScheme(plain.toUInt() != preferLight);
        return;
    }
    if (group != interfaceGroup)
        return;
    // The sense is inverted here: animations enabled means motion is not reduced.
    if (key == animationsKey && plain.metaType() == QMetaType::fromType<bool>())
        target.setReduceMotion(!plain.toBool());
    else if (key == textScaleKey && plain.metaType() == QMetaType::fromType<double>())
        target.setTextScale(plain.toDouble());
}

void PortalSettingsReader::onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value)
{
    apply(*m_target, group, key, value.variant());
}

void PortalSettingsReader::readOne(const QString &group, const QString &key)
{
    auto message = QDBusMessage::createMethodCall(portalService, portalPath, portalInterface, QStringLiteral("Read"));
    message << group << key;
    auto *watcher =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(message, portalTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, group, key](QDBusPendingCallWatcher *call) {
        // Deferred, because the watcher is still emitting its signal at this point.
        call->deleteLater();
        QDBusPendingReply<QDBusVariant> reply = *call;
        // An error, which includes the timeout, leaves the target's current value in place.
        if (reply.isError()) {
            log::debug(
                "ui",
                QStringLiteral("desktop setting %1 not read: %2").arg(key, reply.error().message()).toStdString());
            return;
        }
        apply(*m_target, group, key, reply.value().variant());
    });
}

} // namespace ostrel
