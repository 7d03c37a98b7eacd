/*
 * Asks hostnamed for the display name over D-Bus in a coroutine, then lets chooseComputerName pick
 * between the answer and the machine's own host name. A missing bus or an error reply just leaves
 * the pretty name empty, so one final choice covers these cases and the caller gets a name instead
 * of an error.
 */
#include "OstrelPlatform/system/ComputerName.h"

#include "OstrelPlatform/system/Log.h"

#include <QCoro/QCoroSignal>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QSysInfo>

#include <memory>

namespace ostrel {

QString chooseComputerName(const QString &prettyName, const QString &hostName)
{
    // Trimming comes before the test, so a name made only of spaces counts as missing: "  " and
    // "den" give "den".
    for (const QString &name : {prettyName.trimmed(), hostName.trimmed()}) {
        if (!name.isEmpty())
            return name;
    }
    return computerNameFallback;
}

QCoro::Task<QString> computerName(QDBusConnection bus, std::chrono::milliseconds timeout)
{
    QString pretty;
    if (bus.isConnected()) {
        QDBusMessage message = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.hostname1"), QStringLiteral("/org/freedesktop/hostname1"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        message << QStringLiteral("org.freedesktop.hostname1") << QStringLiteral("PrettyHostname");
        // The bus ends the call with an error after `timeout`, so this never waits longer.
        const QDBusPendingCall call = bus.asyncCall(message, int(timeout.count()));
        auto watcher = std::make_unique<QDBusPendingCallWatcher>(call);
        // Suspends only while the reply is outstanding. The watcher is owned by the coroutine
        // frame, so it outlives the wait.
        if (!watcher->isFinished())
            co_await qCoro(watcher.get(), &QDBusPendingCallWatcher::finished);
        const QDBusPendingReply<QDBusVariant> reply = *watcher;
        if (reply.isError())
            log::debug("system", "no pretty host name: " + reply.error().message().toStdString());
        else
            pretty = reply.value().variant().toString();
    }
    co_return chooseComputerName(pretty, QSysInfo::machineHostName());
}

} // namespace ostrel
