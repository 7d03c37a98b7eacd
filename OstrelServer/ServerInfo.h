#pragma once
// ServerInfo: what probing an address learns about a server (AccountService::serverInfo).
#include "OstrelCore/values/ServerVersion.h"

#include <optional>
#include <string>

namespace ostrel {

struct ServerInfo {
    std::optional<std::string> name{}; // absent when the server gives none or an empty one
    ServerVersion version{};

    bool operator==(const ServerInfo &) const = default;
};

} // namespace ostrel
