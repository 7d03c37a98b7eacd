#pragma once
// InstanceBus: one running application per session bus. The application owns the bus name
// "dev.tolvane.ostrel" and answers "Activate" (interface dev.tolvane.ostrel.Commands1, object
// /dev/tolvane/ostrel) by bringing its window to the front; a second launch finds the name taken,
// asks the running one to activate, and exits.
//
//   exportActivation(bus, onActivate)   the object answering Activate (before the name is claimed, so
//                                       a second launch never finds the name without the object); it
//                                       answers nothing else, and gives way to the automation commands'
//                                       object, which answers Activate too, once the entry registers that
//   claimName(bus)                      owned, takenByAnother, or unavailable (no bus, refused): only
//                                       takenByAnother stops the launch
//   activateRunning(bus, timeout)       asks the owner to activate; none on success, else why not
// Main thread.
#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace ostrel {

class InstanceBus {
public:
    static constexpr const char *busName = "dev.tolvane.ostrel";
    static constexpr const char *objectPath = "/dev/tolvane/ostrel";
    static constexpr const char *interfaceName = "dev.tolvane.ostrel.Commands1";

    enum class Claim { owned, takenByAnother, unavailable };

    // The object stays registered while the returned object lives.
    static std::unique_ptr<QObject> exportActivation(QDBusConnection bus, std::function<void()> onActivate);
    static Claim claimName(QDBusConnection bus);
    static std::optional<QString> activateRunning(QDBusConnection bus,
                                                  std::chrono::milliseconds timeout = std::chrono::seconds(5));
};

} // namespace ostrel
