#pragma once
// QuickConnectSession: one open Quick Connect attempt. The caller keeps it and hands it to every
// poll (AccountService::pollQuickConnect); nothing else holds the attempt.
//
// The secret proves the attempt and is never shown: description() and operator<< print
// "QuickConnectSession(code: <code>, secret: <redacted>)".
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {

struct QuickConnectSession {
    std::string code{};   // typed by the user into another signed-in client to approve this device
    std::string secret{}; // proves the attempt when polling and authenticating

    std::string description() const;
    // The two fields by label, for dumps; the secret's value is "<redacted>".
    std::vector<std::pair<std::string, std::string>> reflection() const;

    bool operator==(const QuickConnectSession &) const = default;
};

std::ostream &operator<<(std::ostream &out, const QuickConnectSession &session);

} // namespace ostrel
