#pragma once
// AccountTransfer: the phone's sign-in handed to the watch (watch payload "accountTransfer"): the
// phone's account generation and the signed-in account, token included, or none.
//
// JSON: {"generation": integer, "account": the Account's JSON, written only when present}.
// The text form never shows the token: "AccountTransfer(generation: 3, account: Account(... token:
// <redacted>))", or "account: nil" without an account.
#include "OstrelCore/json/Json.h"
#include "OstrelCore/values/Account.h"

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

namespace ostrel {

struct AccountTransfer {
    static constexpr const char *key = "accountTransfer";

    int64_t generation = 0;
    std::optional<Account> account;

    std::string description() const;

    bool operator==(const AccountTransfer &) const = default;
    static constexpr auto fields()
    {
        return std::tuple{jsonField("generation", &AccountTransfer::generation),
                          jsonField("account", &AccountTransfer::account)};
    }
};

std::ostream &operator<<(std::ostream &out, const AccountTransfer &transfer);

} // namespace ostrel
