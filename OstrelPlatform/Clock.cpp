#include "OstrelPlatform/Clock.h"

#include "OstrelPlatform/FileDescriptor.h"
#include "OstrelPlatform/Log.h"
#include "OstrelPlatform/Wakeup.h"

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
    TimerFdAlarm(clockid_t clockID, Clock::Duration deadline, std::function<void()> onDue)
        : onDue_(std::move(onDue))
    {
        fd_ = FileDescriptor(::timerfd_create(clockID, TFD_NONBLOCK | TFD_CLOEXEC));
        if (!fd_.isValid())
            throw std::system_error(errno, std::generic_category(), "timerfd_create");
        // A zero it_value disarms the timer: a deadline at or before the epoch becomes 1 ns.
        const auto when = std::max(deadline, Clock::Duration(1));
        itimerspec spec{};
        spec.it_value.tv_sec = static_cast<time_t>(std::chrono::duration_cast<std::chrono::seconds>(when).count());
        spec.it_value.tv_nsec = static_cast<long>((when % std::chrono::seconds(1)).count());
        if (::timerfd_settime(fd_.get(), TFD_TIMER_ABSTIME, &spec, nullptr) != 0)
            throw std::system_error(errno, std::generic_category(), "timerfd_settime");
        notifier_ = std::make_unique<QSocketNotifier>(fd_.get(), QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { expired(); });
    }

private:
    void expired()
    {
        std::uint64_t expirations = 0;
        if (::read(fd_.get(), &expirations, sizeof expirations) != static_cast<ssize_t>(sizeof expirations))
            return; // spurious wake-up (EAGAIN) or a wall-clock change: keep waiting
        notifier_->setEnabled(false);
        if (auto onDue = std::exchange(onDue_, nullptr))
            onDue();
    }

    FileDescriptor fd_; // declared before notifier_, so it is closed after it
    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void()> onDue_;
};

} // namespace

Clock::Duration SystemClock::now() const { return readClock(CLOCK_REALTIME); }
std::unique_ptr<Clock::Alarm> SystemClock::armAlarm(Duration deadline, std::function<void()> onDue) const
{
    return std::make_unique<TimerFdAlarm>(CLOCK_REALTIME, deadline, std::move(onDue));
}

Clock::Duration SteadyClock::now() const { return readClock(CLOCK_MONOTONIC); }
std::unique_ptr<Clock::Alarm> SteadyClock::armAlarm(Duration deadline, std::function<void()> onDue) const
{
    return std::make_unique<TimerFdAlarm>(CLOCK_MONOTONIC, deadline, std::move(onDue));
}

Clock::Duration BootClock::now() const { return readClock(CLOCK_BOOTTIME); }
std::unique_ptr<Clock::Alarm> BootClock::armAlarm(Duration deadline, std::function<void()> onDue) const
{
    return std::make_unique<TimerFdAlarm>(CLOCK_BOOTTIME, deadline, std::move(onDue));
}

// ---- ManualClock

struct ManualClock::State {
    struct Pending {
        std::uint64_t id;
        Duration deadline;
        std::function<void()> onDue;
    };

    std::mutex lock; // guards the members below
    Duration now;
    std::vector<Pending> pending; // in arming order
    std::uint64_t nextID = 1;

    void disarm(std::uint64_t id)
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
    ManualAlarm(std::weak_ptr<ManualClock::State> state, std::uint64_t id) : state_(std::move(state)), id_(id) {}
    ~ManualAlarm() override
    {
        if (auto state = state_.lock())
            state->disarm(id_);
    }

private:
    std::weak_ptr<ManualClock::State> state_;
    std::uint64_t id_;
};

} // namespace

ManualClock::ManualClock(Duration start) : state_(std::make_shared<State>())
{
    state_->now = start;
}

ManualClock::~ManualClock()
{
    std::vector<State::Pending> dropped;
    {
        std::lock_guard guard(state_->lock);
        dropped.swap(state_->pending);
    }
    // Destroying the callbacks releases the sleepers' wake-ups, which end their sleeps (see sleepUntil).
}

Clock::Duration ManualClock::now() const
{
    std::lock_guard guard(state_->lock);
    return state_->now;
}

std::unique_ptr<Clock::Alarm> ManualClock::armAlarm(Duration deadline, std::function<void()> onDue) const
{
    std::lock_guard guard(state_->lock);
    const std::uint64_t id = state_->nextID++;
    state_->pending.push_back(State::Pending{id, deadline, std::move(onDue)});
    return std::make_unique<ManualAlarm>(state_, id);
}

void ManualClock::advance(Duration step)
{
    if (step <= Duration::zero())
        return;
    Duration target;
    {
        std::lock_guard guard(state_->lock);
        target = state_->now + step;
    }
    for (;;) {
        std::function<void()> onDue;
        {
            std::lock_guard guard(state_->lock);
            // The earliest due alarm; among equal deadlines the first armed (stable order).
            auto due = state_->pending.end();
            for (auto it = state_->pending.begin(); it != state_->pending.end(); ++it) {
                if (it->deadline <= target && (due == state_->pending.end() || it->deadline < due->deadline))
                    due = it;
            }
            if (due == state_->pending.end()) {
                state_->now = target;
                return;
            }
            state_->now = std::max(state_->now, due->deadline);
            onDue = std::move(due->onDue);
            state_->pending.erase(due);
        }
        if (onDue)
            onDue();
    }
}

std::size_t ManualClock::pendingAlarms() const
{
    std::lock_guard guard(state_->lock);
    return state_->pending.size();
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
    {
    }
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
    const auto delivery = dynamic_cast<const ManualClock *>(&clock) != nullptr ? detail::Wakeup::Delivery::inlineOnSameThread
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
