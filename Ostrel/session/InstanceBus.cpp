#include "Ostrel/session/InstanceBus.h"

#include "OstrelPlatform/system/Log.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace ostrel {

namespace {

constexpr const char *area = "app";

// Answers Activate on the session bus.
class Activation : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "dev.tolvane.ostrel.Commands1")

public:
    Activation(QDBusConnection bus, std::function<void()> onActivate)
        : m_bus(std::move(bus)), m_onActivate(std::move(onActivate))
    {}
    ~Activation() override { m_bus.unregisterObject(QString::fromLatin1(InstanceBus::objectPath)); }

public slots:
    void Activate()
    {
        if (m_onActivate)
            m_onActivate();
    }

private:
    QDBusConnection m_bus;
    std::function<void()> m_onActivate;
};

} // namespace

std::unique_ptr<QObject> InstanceBus::exportActivation(QDBusConnection bus, std::function<void()> onActivate)
{
    if (!bus.isConnected())
        return nullptr;
    auto object = std::make_unique<Activation>(bus, std::move(onActivate));
    if (!bus.registerObject(QString::fromLatin1(objectPath), QString::fromLatin1(interfaceName), object.get(),
                            QDBusConnection::ExportAllSlots)) {
        log::warning(area, "cannot export " + std::string(objectPath) + " on the session bus");
        return nullptr;
    }
    return object;
}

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
    const QDBusMessage reply = bus.call(call, QDBus::Block, int(timeout.count()));
    if (reply.type() == QDBusMessage::ErrorMessage)
        return reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
    return std::nullopt;
}

} // namespace ostrel

#include "InstanceBus.moc"
