/*
 * Chains one running hash through both IDs and prints it padded with zeros.
 */
#include "OstrelCore/link/RemoteAccountTag.h"

#include <cstdio>

namespace ostrel {

std::string remoteAccountTag(std::string_view serverID, std::string_view userID)
{
    uint64_t hash = fnv1a64(serverID);
    // The explicit length 1 matters: a view made from "\0" alone would be empty.
    hash = fnv1a64(std::string_view("\0", 1), hash);
    hash = fnv1a64(userID, hash);
    char text[17];
    std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(hash));
    return std::string(text, 16);
}

} // namespace ostrel
