/*
 * Holds back system sleep until playback has been paused. A lock is requested at construction and
 * on waking; the answer may come later through a callback and is kept in m_lock if its number
 * still equals m_request. The sleep announcement changes that number, pauses and then drops the
 * lock, in that order. The request to logind is asynchronous, so the main thread does not wait for
 * the reply.
 */
#include "OstrelPlayback/mpris/SleepWatcher.h"

#include "OstrelPlatform/system/Log.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QPointer>

namespace ostrel {

namespace {

const QString logindService = QStringLiteral("org.freedesktop.login1");
const QString logindPath = QStringLiteral("/org/freedesktop/login1");
const QString logindManager = QStringLiteral("org.freedesktop.login1.Manager");

} // namespace

SleepWatcher::SleepWatcher(std::shared_ptr<SleepLocks> locks, std::function<void()> pause, QObject *parent)
    : QObject(parent), m_locks(std::move(locks)), m_pause(std::move(pause))
{
    takeLock();
}

void SleepWatcher::prepareForSleep(bool sleeping)
{
    if (!sleeping) {
        takeLock();
        return;
    }
    ++m_request; // an answer still on its way is no longer wanted
    // The handler must have paused by the time it returns, since the lock is released right after
    // it.
    if (m_pause)
        m_pause();
    m_lock.reset(); // paused: the system may sleep now
}

void SleepWatcher::takeLock()
{
    // A repeated wake announcement keeps the lock already held.
    if (m_lock)
        return;
    const int64_t request = ++m_request;
    // The answer may come after this object is destroyed; the QPointer is null by then.
    QPointer<SleepWatcher> self(this);
    m_locks->takeDelayLock([self, request](std::shared_ptr<void> lock) {
        // If request 1 is unanswered when sleep is announced, m_request becomes 2 and the late
        // lock is released instead of stored; waking then asks with number 3.
        if (self && self->m_request == request)
            self->m_lock = std::move(lock);
    });
}

void LogindSleepLocks::takeDelayLock(std::function<void(std::shared_ptr<void>)> done)
{
    auto bus = QDBusConnection::systemBus();
    QDBusMessage call =
        QDBusMessage::createMethodCall(logindService, logindPath, logindManager, QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep") << QStringLiteral("Ostrel") << QStringLiteral("Pausing playback before sleep")
         << QStringLiteral("delay");
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    // The call watcher is its own context and deletes itself once answered, so the lambda captures
    // nothing of the LogindSleepLocks object, which may be gone by then.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [done = std::move(done)](QDBusPendingCallWatcher *finished) {
                         finished->deleteLater();
                         QDBusPendingReply<QDBusUnixFileDescriptor> reply = *finished;
                         // A reply without an error still needs a valid descriptor to count as a
                         // lock.
                         if (reply.isError() || !reply.value().isValid()) {
                             log::info("player", "no sleep lock: " + reply.error().message().toStdString());
                             done(nullptr);
                             return;
                         }
                         // The descriptor is closed when the last copy goes, which releases the lock.
                         done(std::make_shared<QDBusUnixFileDescriptor>(reply.value()));
                     });
}

std::shared_ptr<void> watchWillSleep(std::function<void()> pause)
{
    auto bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        log::info("player", "no system bus: playback does not pause before the computer sleeps");
        return nullptr;
    }
    auto watcher = std::make_shared<SleepWatcher>(std::make_shared<LogindSleepLocks>(), std::move(pause));
    if (!bus.connect(logindService, logindPath, logindManager, QStringLiteral("PrepareForSleep"), watcher.get(),
                     SLOT(prepareForSleep(bool))))
        log::info("player", "cannot watch for sleep: " + bus.lastError().message().toStdString());
    return watcher;
}

} // namespace ostrel
