#pragma once
// InstanceBus: one running application per session bus. The application owns the bus name
// "dev.tolvane.ostrel" and answers "Activate" (interface dev.tolvane.ostrel.Commands1, object
// /dev/tolvane/ostrel: the automation commands, DBusCommands, exported before the name is claimed)
// by bringing its window to the front; a second launch finds the name taken, asks the running one to
// activate, and exits.
//
//   claimName(bus)                      owned, takenByAnother, or unavailable (no bus, refused): only
//                                       takenByAnother stops the launch
//   activateRunning(bus, timeout)       asks the owner to activate; none on success, else why not
// Main thread.
#include <QDBusConnection>
#include <QString>

#include <chrono>
#include <optional>

namespace ostrel {

class InstanceBus {
public:
    static constexpr const char *busName = "dev.tolvane.ostrel";
    static constexpr const char *objectPath = "/dev/tolvane/ostrel";
    static constexpr const char *interfaceName = "dev.tolvane.ostrel.Commands1";

    enum class Claim { owned, takenByAnother, unavailable };

    static Claim claimName(QDBusConnection bus);
    static std::optional<QString> activateRunning(QDBusConnection bus,
                                                  std::chrono::milliseconds timeout = std::chrono::seconds(5));
};

} // namespace ostrel
