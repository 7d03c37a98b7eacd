/*
 * Loads an account from a JSON file, turning both an unreadable file and a JsonError from decoding
 * into a one-sentence reason for the caller.
 */
#include "tools/common/AccountFile.h"

#include "OstrelCore/json/Json.h"
#include "tools/common/ToolMessages.h"

#include <fstream>
#include <iterator>

namespace ostrel::tool {

std::optional<Account> readAccount(const std::string &path, std::string *why)
{
    // Checked before opening because a failed ifstream does not say why in words.
    if (const std::string problem = unreadableFile(path); !problem.empty()) {
        *why = "cannot read the account file " + path + ": " + problem +
               "; make one with 'ostrel-jellyfin --server URL " + "signin USER --save " + path + "'";
        return std::nullopt;
    }
    std::ifstream in(path);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    try {
        return decodeJson<Account>(text);
    } catch (const JsonError &error) {
        *why = path + " is not an account file (" + error.describe() +
               "); make a new one with 'ostrel-jellyfin --server URL signin USER --save " + path + "'";
        return std::nullopt;
    }
}

} // namespace ostrel::tool
