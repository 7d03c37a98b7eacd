#pragma once
// The account file the developer tools read with --account FILE: the account as JSON (as
// `ostrel-jellyfin signin --save FILE` writes it).
#include "OstrelCore/values/Account.h"

#include <optional>
#include <string>

namespace ostrel::tool {

// The account in the file, or none with *why saying in one sentence what failed with the file and
// how to make a new one.
std::optional<Account> readAccount(const std::string &path, std::string *why);

} // namespace ostrel::tool
