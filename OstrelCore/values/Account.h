#pragma once
// Account: the signed-in identity on one Jellyfin server. Its key (serverURL text + "#" + userID)
// keys every per-account record. The token never appears in description(), in operator<< or in
// QDebug output: they print "<redacted>". The JSON form carries the token; the account store keeps
// it in the Secret Service only.
#include "OstrelCore/json/Json.h"

#include <QUrl>

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

class QDebug;

namespace ostrel {

struct Account {
    QUrl serverURL{};
    std::optional<std::string> serverName{};
    std::string userID{};
    std::string userName{};
    std::string token{};

    // The absolute text of serverURL, "#", userID: a new token keeps the key; another address for
    // the same user gives another key; a trailing slash counts.
    std::string key() const;
    // "Account(serverURL: …, serverName: … or nil, userID: …, userName: …, token: <redacted>)".
    std::string description() const;
    // The five fields by label, in order, for dumps; the token's value is "<redacted>".
    std::vector<std::pair<std::string, std::string>> reflection() const;

    bool operator==(const Account &) const = default;
    static constexpr auto fields()
    {
        return std::tuple{jsonField("serverURL", &Account::serverURL), jsonField("serverName", &Account::serverName),
                          jsonField("userID", &Account::userID), jsonField("userName", &Account::userName),
                          jsonField("token", &Account::token)};
    }
};

std::ostream &operator<<(std::ostream &out, const Account &account);
QDebug operator<<(QDebug debug, const Account &account);

} // namespace ostrel
