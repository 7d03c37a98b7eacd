#pragma once
// The names under which the automation commands are found on the D-Bus session bus, and the error
// names their failures travel under; shared by the service (DBusCommands) and its client ostrel-ctl.
#include "Ostrel/commands/IntentFailure.h"

#include <QString>

namespace ostrel::CommandsBus {

inline constexpr const char *serviceName = "dev.tolvane.ostrel";
inline constexpr const char *objectPath = "/dev/tolvane/ostrel";
inline constexpr const char *interfaceName = "dev.tolvane.ostrel.Commands1";
// The command was given up because the service went away while it waited.
inline constexpr const char *cancelledError = "dev.tolvane.ostrel.Error.Cancelled";
inline constexpr const char *cancelledText = "The command was cancelled.";

// "dev.tolvane.ostrel.Error.SignedOut", ".NothingToPlay", ".Unreachable", ".Failed".
inline QString errorName(IntentFailure::Kind kind)
{
    QString name = QString::fromLatin1(IntentFailure::name(kind).data(), qsizetype(IntentFailure::name(kind).size()));
    name[0] = name[0].toUpper();
    return QStringLiteral("dev.tolvane.ostrel.Error.") + name;
}

} // namespace ostrel::CommandsBus
