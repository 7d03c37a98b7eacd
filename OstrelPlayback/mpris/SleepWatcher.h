#pragma once
// SleepWatcher: pauses playback before the computer sleeps. It holds a delay lock on sleep (logind's
// "delay" inhibitor) while it watches; when the system announces sleep (PrepareForSleep(true)) it
// pauses through its handler and only then lets the lock go, so the system waits for the pause. When
// the system wakes (PrepareForSleep(false)) it takes a new lock.
//
// SleepLocks is the system side: LogindSleepLocks talks to logind on the system bus; tests give a
// fake. watchWillSleep() puts the two together; without a system bus it says so in the log and
// watches nothing (playback then just does not pause before sleep).
//
// Main thread only; the handler runs on it.
#include <QObject>

#include <functional>
#include <memory>

namespace ostrel {

class SleepLocks {
public:
    virtual ~SleepLocks() = default;
    // Asks for a delay lock; done gets it (the lock lasts while the object lives), or null when none
    // could be had. done may run at once or later on the main thread.
    virtual void takeDelayLock(std::function<void(std::shared_ptr<void>)> done) = 0;
};

class SleepWatcher : public QObject {
    Q_OBJECT
public:
    SleepWatcher(std::shared_ptr<SleepLocks> locks, std::function<void()> pause, QObject *parent = nullptr);

    bool holdsLock() const { return m_lock != nullptr; }

public Q_SLOTS:
    // The system's announcement: true before sleep, false after waking.
    void prepareForSleep(bool sleeping);

private:
    void takeLock();

    std::shared_ptr<SleepLocks> m_locks;
    std::function<void()> m_pause;
    std::shared_ptr<void> m_lock;
    int64_t m_request = 0; // the lock request whose answer is still wanted
};

// Asks logind (org.freedesktop.login1 on the system bus) for delay inhibitors on sleep.
class LogindSleepLocks final : public SleepLocks {
public:
    void takeDelayLock(std::function<void(std::shared_ptr<void>)> done) override;
};

// Watches logind's PrepareForSleep on the system bus with a SleepWatcher; the watch lasts while the
// returned object lives. Null, with a line in the log, when there is no system bus.
std::shared_ptr<void> watchWillSleep(std::function<void()> pause);

} // namespace ostrel
