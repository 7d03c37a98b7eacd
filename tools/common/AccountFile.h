#pragma once
// The account file the developer tools read with --account FILE: the account as JSON (as
// `ostrel-jellyfin signin --save FILE` writes it).
#include "OstrelCore/values/Account.h"

#include <optional>
#include <string>

namespace ostrel::tool {

// The account in the file, or none with *why saying in words what failed.
std::optional<Account> readAccount(const std::string &path, std::string *why);

} // namespace ostrel::tool
