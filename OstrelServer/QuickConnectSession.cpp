/*
 * Prints a session with its code readable and its secret replaced by fixed text.
 */
#include "OstrelServer/QuickConnectSession.h"

#include <ostream>

namespace ostrel {

// The text does not depend on the secret, not even on its length.
std::string QuickConnectSession::description() const
{
    return "QuickConnectSession(code: " + code + ", secret: <redacted>)";
}

std::vector<std::pair<std::string, std::string>> QuickConnectSession::reflection() const
{
    return {{"code", code}, {"secret", "<redacted>"}};
}

std::ostream &operator<<(std::ostream &out, const QuickConnectSession &session)
{
    return out << session.description();
}

} // namespace ostrel
