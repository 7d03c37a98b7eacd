#pragma once
// The fake Jellyfin (tests/support/FakeJellyfin.h) dressed as a Jellyfin 10.9 server that a person
// signs in to: one user with a password, Quick Connect that hands out a new code at each start and
// approves a code only when the test says so (as a person does in Jellyfin on another device), and
// empty libraries for whatever the signed-in session reads.
//
// Threads: the routes answer on the fake's threads; approve() may be called from any thread.
#include "tests/support/FakeJellyfin.h"

#include <mutex>
#include <string>
#include <vector>

namespace ostrel::test {

class SignInServer {
public:
    static constexpr const char *serverName = "Attic Jellyfin";
    static constexpr const char *userName = "ada";
    static constexpr const char *password = "correct horse";
    static constexpr const char *quickConnectUser = "grace";

    SignInServer();
    SignInServer(const SignInServer &) = delete;
    SignInServer &operator=(const SignInServer &) = delete;

    FakeJellyfin &fake() { return m_fake; }
    QString address() const { return m_fake.baseUrl(); }

    // Approves the Quick Connect request that shows this code; false when no started request has it.
    bool approve(const std::string &code);
    // The codes handed out so far, oldest first.
    std::vector<std::string> codes() const;

private:
    struct Pending {
        std::string code;
        std::string secret;
        bool approved = false;
    };

    FakeJellyfin::Response initiate();
    FakeJellyfin::Response connect(const FakeJellyfin::Request &request);
    FakeJellyfin::Response authenticateWithQuickConnect(const FakeJellyfin::Request &request);

    FakeJellyfin m_fake;
    mutable std::mutex m_lock; // guards m_pending
    std::vector<Pending> m_pending;
};

} // namespace ostrel::test
