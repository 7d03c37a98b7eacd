#pragma once
// Clocks and sleeping. Timers take the clock they are given, so tests drive time with ManualClock.
//
//   SystemClock   wall time (CLOCK_REALTIME), nanoseconds since the Unix epoch; jumps when the user
//                 or NTP sets the time, and a sleep on it wakes at the wall-clock deadline
//   SteadyClock   CLOCK_MONOTONIC: never jumps, stops while the computer is suspended
//   BootClock     CLOCK_BOOTTIME: like SteadyClock but keeps running during suspend
//   ManualClock   for tests: time moves only when advance() is called
//
//     co_await sleepFor(clock, 5s, token);      // CancellationError at once when token is cancelled
//
// Real clocks wake sleepers through a timerfd on the sleeping thread's event loop, so a sleeping
// thread must run one. ManualClock::advance() wakes due sleepers in deadline order (ties in the
// order they went to sleep), setting now() to each deadline as it goes; a sleeper on advance()'s
// thread runs inside advance() before the next one, so a sleeper that sleeps again within the
// window is woken in the same advance().
#include "OstrelPlatform/async/Cancellation.h"

#include <QCoro/QCoroTask>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

namespace ostrel {

class Clock {
public:
    using Duration = std::chrono::nanoseconds;

    // A pending alarm; destroying it disarms it.
    class Alarm {
    public:
        virtual ~Alarm() = default;
    };

    virtual ~Clock() = default;

    // The time since this clock's epoch.
    virtual Duration now() const = 0;

    // Calls onDue once, when now() reaches deadline. Real clocks call it on the arming thread from
    // its event loop; ManualClock calls it inside advance(). Destroying the alarm disarms it.
    [[nodiscard]] virtual std::unique_ptr<Alarm> armAlarm(Duration deadline, std::function<void()> onDue) const = 0;
};

class SystemClock final : public Clock {
public:
    Duration now() const override;
    std::unique_ptr<Alarm> armAlarm(Duration deadline, std::function<void()> onDue) const override;
};

class SteadyClock final : public Clock {
public:
    Duration now() const override;
    std::unique_ptr<Alarm> armAlarm(Duration deadline, std::function<void()> onDue) const override;
};

class BootClock final : public Clock {
public:
    Duration now() const override;
    std::unique_ptr<Alarm> armAlarm(Duration deadline, std::function<void()> onDue) const override;
};

// Test clock. Thread-safe; alarms fire on the thread calling advance().
class ManualClock final : public Clock {
public:
    explicit ManualClock(Duration start = Duration::zero());
    // Pending alarms are dropped; their sleepers end with CancellationError.
    ~ManualClock() override;

    Duration now() const override;
    std::unique_ptr<Alarm> armAlarm(Duration deadline, std::function<void()> onDue) const override;

    // Moves time forward by step (negative steps are ignored), firing due alarms in order.
    void advance(Duration step);
    // Alarms armed and not yet fired or disarmed (a test waits for its sleeper with this).
    std::size_t pendingAlarms() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

// Sleeps until clock.now() >= clock.now() + duration at the call. A duration <= 0 returns without
// suspending (but still throws when token is already cancelled). The clock is only used during the
// call; it need not outlive the sleep (a sleep on a destroyed ManualClock ends with CancellationError).
QCoro::Task<void> sleepFor(const Clock &clock, Clock::Duration duration, CancelToken token = {});
// Sleeps until clock.now() >= deadline.
QCoro::Task<void> sleepUntil(const Clock &clock, Clock::Duration deadline, CancelToken token = {});

} // namespace ostrel
