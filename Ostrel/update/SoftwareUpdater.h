#pragma once
// SoftwareUpdater: the software-update framework as the update checker sees it: it is started once,
// says (on any thread, possibly without a value) whether a user-initiated check can start now, and
// starts such a check when asked.
//
// Linux applications are updated by the system's package manager, and a self-updater would download
// and run code, so the application ships NullUpdater: started, it never allows a check, and the
// "Check for Updates…" item stays disabled.
#include <functional>
#include <optional>

namespace ostrel {

class SoftwareUpdater {
public:
    // Called with each change of the can-check flag (none when the change carries no value), from
    // any thread; the first call carries the current value.
    using CanCheckHandler = std::function<void(std::optional<bool>)>;

    virtual ~SoftwareUpdater() = default;
    // Starts the updater and the observation; the handler is called for the current value at once
    // and for every later change, until the updater is destroyed.
    virtual void start(CanCheckHandler handler) = 0;
    // Starts a user-initiated check.
    virtual void checkForUpdates() = 0;
};

// No updater: a check can never start.
class NullUpdater final : public SoftwareUpdater {
public:
    void start(CanCheckHandler handler) override { handler(false); }
    void checkForUpdates() override {}
};

} // namespace ostrel
