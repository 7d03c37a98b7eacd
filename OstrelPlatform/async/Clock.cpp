#include "OstrelPlatform/async/Clock.h"

#include "OstrelPlatform/async/Wakeup.h"
#include "OstrelPlatform/system/FileDescriptor.h"
#include "OstrelPlatform/system/Log.h"

#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <ctime>
#include <mutex>
#include <sys/timerfd.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace ostrel {

namespace {

Clock::Duration readClock(clockid_t clockID)
{
    timespec now{};
    ::clock_gettime(clockID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// An alarm on a timerfd of the given clock, watched by the arming thread's event loop. An absolute
// deadline on CLOCK_REALTIME follows changes of the wall clock; CLOCK_BOOTTIME counts suspend.
class TimerFdAlarm final : public Clock::Alarm {
public:
    TimerFdAlarm(clockid_t clockID, Clock::Duration deadline, std::function<void()> onDue) : m_onDue(std::move(onDue))
    {
        m_fd = FileDescriptor(::timerfd_create(clockID, TFD_NONBLOCK | TFD_CLOEXEC));
        if (!m_fd.isValid())
            throw std::system_error(errno, std::generic_category(), "timerfd_create");
        // A zero it_value disarms the timer: a deadline at or before the epoch becomes 1 ns.
        const auto when = std::max(deadline, Clock::Duration(1));
        itimerspec spec{};
        spec.it_value.tv_sec = static_cast<time_t>(std::chrono::duration_cast<std::chrono::seconds>(when).count());
        spec.it_value.tv_nsec = static_cast<long>((when % std::chrono::seconds(1)).count());
        if (::timerfd_settime(m_fd.get(), TFD_TIMER_ABSTIME, &spec, nullptr) != 0)
            throw std::system_error(errno, std::generic_category(), "timerfd_settime");
        m_notifier = std::make_unique<QSocketNotifier>(m_fd.get(), QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { expired(); });
    }

private:
    void expired()
    {
        uint64_t expirations = 0;
        if (::read(m_fd.get(), &expirations, sizeof expirations) != static_cast<ssize_t>(sizeof expirations))
            return; // spurious wake-up (EAGAIN) or a wall-clock change: keep waiting
        m_notifier->setEnabled(false);
        if (auto onDue = std::exchange(m_onDue, nullptr))
            onDue();
    }

    FileDescriptor m_fd; // declared before m_notifier, so it is closed after it
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::function<void()> m_onDue;
};

} // namespace

Clock::Duration SystemClock::now() const
{
    return readClock(CLOCK_REALTIME);
}
std::unique_ptr<Clock::Alarm> SystemClock::armAlarm(Duration deadline, std::function<void()> onDue) const
{
    return std::make_unique<TimerFdAlarm>(CLOCK_REALTIME, deadline, std::move(onDue));
}

Clock::Duration SteadyClock::now() const
{
    return readClock(CLOCK_MONOTONIC);
}
std::unique_ptr<Clock::Alarm> SteadyClock::armAlarm(Duration deadline, std::function<void()> onDue) const
{
    return std::make_unique<TimerFdAlarm>(CLOCK_MONOTONIC, deadline, std::move(onDue));
}

Clock::Duration BootClock::now() const
{
    return readClock(CLOCK_BOOTTIME);
}
std::unique_ptr<Clock::Alarm> BootClock::armAlarm(Duration deadline, std::function<void()> onDue) const
{
    return std::make_unique<TimerFdAlarm>(CLOCK_BOOTTIME, deadline, std::move(onDue));
}

// ---- ManualClock

struct ManualClock::State {
    struct Pending {
        uint64_t id;
        Duration deadline;
        std::function<void()> onDue;
    };

    std::mutex lock; // guards the members below
    Duration now;
    std::vector<Pending> pending; // in arming order
    uint64_t nextID = 1;

    void disarm(uint64_t id)
    {
        std::function<void()> dropped;
        {
            std::lock_guard guard(lock);
            auto found = std::find_if(pending.begin(), pending.end(), [id](const Pending &p) { return p.id == id; });
            if (found == pending.end())
                return;
            dropped = std::move(found->onDue);
            pending.erase(found);
        }
        // dropped is destroyed here, outside the lock.
    }
};

namespace {

class ManualAlarm final : public Clock::Alarm {
public:
    ManualAlarm(std::weak_ptr<ManualClock::State> state, uint64_t id) : m_state(std::move(state)), m_id(id) {}
    ~ManualAlarm() override
    {
        if (auto state = m_state.lock())
            state->disarm(m_id);
    }

private:
    std::weak_ptr<ManualClock::State> m_state;
    uint64_t m_id;
};

} // namespace

ManualClock::ManualClock(Duration start) : m_state(std::make_shared<State>())
{
    m_state->now = start;
}

ManualClock::~ManualClock()
{
    std::vector<State::Pending> dropped;
    {
        std::lock_guard guard(m_state->lock);
        dropped.swap(m_state->pending);
    }
    // Destroying the callbacks releases the sleepers' wake-ups, which end their sleeps (see sleepUntil).
}

Clock::Duration ManualClock::now() const
{
    std::lock_guard guard(m_state->lock);
    return m_state->now;
}

std::unique_ptr<Clock::Alarm> ManualClock::armAlarm(Duration deadline, std::function<void()> onDue) const
{
    std::lock_guard guard(m_state->lock);
    const uint64_t id = m_state->nextID++;
    m_state->pending.push_back(State::Pending{id, deadline, std::move(onDue)});
    return std::make_unique<ManualAlarm>(m_state, id);
}

void ManualClock::advance(Duration step)
{
    if (step <= Duration::zero())
        return;
    Duration target;
    {
        std::lock_guard guard(m_state->lock);
        target = m_state->now + step;
    }
    for (;;) {
        std::function<void()> onDue;
        {
            std::lock_guard guard(m_state->lock);
            // The earliest due alarm; among equal deadlines the first armed (stable order).
            auto due = m_state->pending.end();
            for (auto it = m_state->pending.begin(); it != m_state->pending.end(); ++it) {
                if (it->deadline <= target && (due == m_state->pending.end() || it->deadline < due->deadline))
                    due = it;
            }
            if (due == m_state->pending.end()) {
                m_state->now = target;
                return;
            }
            m_state->now = std::max(m_state->now, due->deadline);
            onDue = std::move(due->onDue);
            m_state->pending.erase(due);
        }
        if (onDue)
            onDue();
    }
}

std::size_t ManualClock::pendingAlarms() const
{
    std::lock_guard guard(m_state->lock);
    return m_state->pending.size();
}

// ---- sleeping

namespace {

// Wakes its sleeper when called. Destroyed uncalled, it ends the sleep with CancellationError (cancel
// does nothing once the wake-up fired): an alarm dropped by a ManualClock that went away ends its
// sleep instead of leaving it hanging.
struct AlarmCall {
    std::shared_ptr<detail::Wakeup> wakeup;
    detail::Wakeup::Delivery delivery;

    AlarmCall(std::shared_ptr<detail::Wakeup> wakeup, detail::Wakeup::Delivery delivery)
        : wakeup(std::move(wakeup)), delivery(delivery)
    {}
    AlarmCall(const AlarmCall &) = delete;
    ~AlarmCall() { wakeup->cancel(); }
    void operator()() const { wakeup->fire(nullptr, delivery); }
};

} // namespace

QCoro::Task<void> sleepUntil(const Clock &clock, Clock::Duration deadline, CancelToken token)
{
    checkCancelled(token);
    if (clock.now() >= deadline)
        co_return;
    auto wakeup = std::make_shared<detail::Wakeup>();
    // ManualClock wakes sleepers inside advance(); real clocks through the event loop (the alarm's
    // notifier must not be destroyed inside its own signal).
    const auto delivery = dynamic_cast<const ManualClock *>(&clock) != nullptr
                              ? detail::Wakeup::Delivery::inlineOnSameThread
                              : detail::Wakeup::Delivery::posted;
    auto call = std::make_shared<AlarmCall>(wakeup, delivery);
    std::unique_ptr<Clock::Alarm> alarm = clock.armAlarm(deadline, [call] { (*call)(); });
    call.reset();
    co_await detail::WakeAwaiter(wakeup, token);
    // alarm is destroyed here, on the thread that armed it.
}

QCoro::Task<void> sleepFor(const Clock &clock, Clock::Duration duration, CancelToken token)
{
    return sleepUntil(clock, clock.now() + std::max(duration, Clock::Duration::zero()), std::move(token));
}

} // namespace ostrel
