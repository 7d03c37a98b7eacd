/*
 * Asks the screen saver service or logind over D-Bus to hold off the idle display or idle sleep,
 * and hands the caller a Hold whose destruction ends the inhibition. hold() picks the service by
 * kind, holdDisplay and holdIdleSleep build the Inhibit call, and whenAnswered sends it and turns
 * the reply into a Hold, or into null on failure. The holds let go differently: one sends a
 * message with its cookie, the other drops a descriptor. Results arrive through the event loop, so
 * the object's thread must run one.
 */
#include "OstrelPlatform/system/KeepAwake.h"

#include "OstrelPlatform/system/Log.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QPointer>

namespace ostrel {

namespace {

const QString screenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString screenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString screenSaverInterface = QStringLiteral("org.freedesktop.ScreenSaver");
const QString logindService = QStringLiteral("org.freedesktop.login1");
const QString logindPath = QStringLiteral("/org/freedesktop/login1");
const QString logindManager = QStringLiteral("org.freedesktop.login1.Manager");

// The screen saver's cookie; UnInhibit is sent when it goes (no answer awaited).
class ScreenSaverHold final : public KeepAwake::Hold {
public:
    ScreenSaverHold(QDBusConnection bus, uint32_t cookie) : m_bus(std::move(bus)), m_cookie(cookie) {}
    ~ScreenSaverHold() override
    {
        QDBusMessage call = QDBusMessage::createMethodCall(screenSaverService, screenSaverPath, screenSaverInterface,
                                                           QStringLiteral("UnInhibit"));
        // The cookie is sent as the same unsigned 32-bit type in which Inhibit returned it, since
        // D-Bus matches arguments by exact type.
        call << m_cookie;
        if (!m_bus.send(call))
            log::debug("keep-awake", "cannot release the screen saver: " + m_bus.lastError().message().toStdString());
    }

private:
    // A copy of the connection that sent Inhibit, so the release comes from the same bus client
    // and does not need the DBusKeepAwake that made the hold to be still alive.
    QDBusConnection m_bus;
    uint32_t m_cookie;
};

// logind's inhibitor lasts while its descriptor is open; the last copy closes it.
class DescriptorHold final : public KeepAwake::Hold {
public:
    explicit DescriptorHold(QDBusUnixFileDescriptor descriptor) : m_descriptor(std::move(descriptor)) {}

private:
    QDBusUnixFileDescriptor m_descriptor;
};

// Calls done with the reply's outcome unless the owner went first; always from the event loop.
template <typename Reply, typename Make>
void whenAnswered(QObject *owner, const QDBusConnection &bus, const QDBusMessage &message, KeepAwake::Done done,
                  const char *what, Make make)
{
    if (!bus.isConnected()) {
        log::debug("keep-awake", std::string("no ") + what + ": no bus");
        // Queued so that done does not run inside hold() itself: the caller sees the same order of
        // events as with a real reply. With owner as the context, the call is dropped if owner is
        // destroyed first.
        QMetaObject::invokeMethod(
            owner, [done = std::move(done)] { done(nullptr); }, Qt::QueuedConnection);
        return;
    }
    const QDBusPendingCall call = bus.asyncCall(message);
    // As a child of owner the watcher is destroyed with it, and a reply that comes later reaches
    // nobody.
    auto *watcher = new QDBusPendingCallWatcher(call, owner);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, owner,
                     [done = std::move(done), what, make = std::move(make)](QDBusPendingCallWatcher *finished) {
                         // Deleted later because the watcher is still emitting the signal that led
                         // here.
                         finished->deleteLater();
                         Reply reply = *finished;
                         if (reply.isError()) {
                             log::debug("keep-awake",
                                        std::string("no ") + what + ": " + reply.error().message().toStdString());
                             done(nullptr);
                             return;
                         }
                         // make may itself return null, so done has to check the pointer even
                         // after a reply without an error.
                         done(make(reply.value()));
                     });
}

} // namespace

DBusKeepAwake::DBusKeepAwake(QDBusConnection sessionBus, QDBusConnection systemBus, QObject *parent)
    : QObject(parent), m_sessionBus(std::move(sessionBus)), m_systemBus(std::move(systemBus))
{}

void DBusKeepAwake::hold(Kind kind, QString why, Done done)
{
    if (kind == Kind::display)
        holdDisplay(std::move(why), std::move(done));
    else
        holdIdleSleep(std::move(why), std::move(done));
}

void DBusKeepAwake::holdDisplay(QString why, Done done)
{
    QDBusMessage call = QDBusMessage::createMethodCall(screenSaverService, screenSaverPath, screenSaverInterface,
                                                       QStringLiteral("Inhibit"));
    call << applicationName << why;
    // The connection is captured by value because the hold made from the cookie needs its own copy
    // for the release.
    whenAnswered<QDBusPendingReply<uint32_t>>(this, m_sessionBus, call, std::move(done), "screen saver inhibition",
                                              [bus = m_sessionBus](uint32_t cookie) -> std::unique_ptr<Hold> {
                                                  return std::make_unique<ScreenSaverHold>(bus, cookie);
                                              });
}

void DBusKeepAwake::holdIdleSleep(QString why, Done done)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(logindService, logindPath, logindManager, QStringLiteral("Inhibit"));
    // logind expects what, who, why and mode, in this order. "idle" covers only the automatic
    // action after inactivity, not a suspend the user asks for, and "block" holds it off until
    // release, where "delay" would only postpone it.
    call << QStringLiteral("idle") << applicationName << why << QStringLiteral("block");
    whenAnswered<QDBusPendingReply<QDBusUnixFileDescriptor>>(
        this, m_systemBus, call, std::move(done), "idle inhibitor",
        [](const QDBusUnixFileDescriptor &descriptor) -> std::unique_ptr<Hold> {
            // Without a usable descriptor nothing is being held, so this counts as a failure and
            // done receives null.
            if (!descriptor.isValid())
                return nullptr;
            // Copying the wrapper shares the descriptor, so the inhibitor stays in force after the
            // reply and its watcher are gone.
            return std::make_unique<DescriptorHold>(descriptor);
        });
}

} // namespace ostrel
