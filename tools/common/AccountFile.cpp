#include "tools/common/AccountFile.h"

#include "OstrelCore/json/Json.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace ostrel::tool {

std::optional<Account> readAccount(const std::string &path, std::string *why)
{
    std::ifstream in(path);
    if (!in) {
        *why = "cannot open " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    try {
        return decodeJson<Account>(text);
    } catch (const std::exception &error) {
        *why = path + " is not an account: " + error.what();
        return std::nullopt;
    }
}

} // namespace ostrel::tool
