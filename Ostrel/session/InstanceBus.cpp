/*
 * Asks the session bus for the application's name without queueing for it or letting others
 * replace the owner, and lets a later launch send its activation request to whoever owns the name.
 */
#include "Ostrel/session/InstanceBus.h"

#include "OstrelPlatform/system/Log.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace ostrel {

namespace {

constexpr const char *area = "app";

} // namespace

InstanceBus::Claim InstanceBus::claimName(QDBusConnection bus)
{
    if (!bus.isConnected() || !bus.interface())
        return Claim::unavailable;
    const auto reply =
        bus.interface()->registerService(QString::fromLatin1(busName), QDBusConnectionInterface::DontQueueService,
                                         QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid()) {
        log::warning(area, "cannot own " + std::string(busName) + ": " + reply.error().message().toStdString());
        return Claim::unavailable;
    }
    switch (reply.value()) {
    case QDBusConnectionInterface::ServiceRegistered:
        return Claim::owned;
    case QDBusConnectionInterface::ServiceNotRegistered:
    // DontQueueService makes the bus refuse instead of queueing, so ServiceQueued is not expected;
    // either answer means that this process does not own the name.
    case QDBusConnectionInterface::ServiceQueued:
        break;
    }
    return Claim::takenByAnother;
}

std::optional<QString> InstanceBus::activateRunning(QDBusConnection bus, std::chrono::milliseconds timeout)
{
    if (!bus.isConnected())
        return QStringLiteral("no session bus");
    auto call = QDBusMessage::createMethodCall(QString::fromLatin1(busName), QString::fromLatin1(objectPath),
                                               QString::fromLatin1(interfaceName), QStringLiteral("Activate"));
    // Blocks the calling thread until the owner answers or the time is up; the default of 5 s is
    // passed as 5000 ms. A missing answer comes back as an error message too.
    const QDBusMessage reply = bus.call(call, QDBus::Block, int(timeout.count()));
    if (reply.type() == QDBusMessage::ErrorMessage)
        return reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
    return std::nullopt;
}

} // namespace ostrel
