/*
 * Names each failure kind and builds the exception text from it, such as
 * "RemoteLinkError.timedOut".
 */
#include "OstrelCore/link/RemoteLinkError.h"

#include <string>

namespace ostrel {

std::string_view toString(RemoteLinkError::Kind kind)
{
    switch (kind) {
    case RemoteLinkError::Kind::notDelivered:
        return "notDelivered";
    case RemoteLinkError::Kind::timedOut:
        return "timedOut";
    }
    // Reached only for a value outside the enumeration.
    return "unknown";
}

RemoteLinkError::RemoteLinkError(Kind kind)
    : std::runtime_error("RemoteLinkError." + std::string(toString(kind))), m_kind(kind)
{}

} // namespace ostrel
