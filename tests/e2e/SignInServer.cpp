/*
 * Answers a client's sign-in by password or by Quick Connect with canned JSON. The constructor
 * registers the routes; the Quick Connect ones share m_pending, a list that only grows, under
 * m_lock. initiate() appends an entry, approve() marks it by its code, and connect() and
 * authenticateWithQuickConnect() look it up by its secret. A Quick Connect sign-in therefore needs
 * a start, then an approval, then the handover of the secret; polling reports the approval but
 * changes nothing.
 */
#include "tests/e2e/SignInServer.h"

#include <nlohmann/json.hpp>

namespace ostrel::test {

namespace {

using Response = FakeJellyfin::Response;

std::string signedIn(const std::string &name, const std::string &id, const std::string &token)
{
    return nlohmann::json{{"User", {{"Name", name}, {"Id", id}, {"ServerId", "attic-1"}}},
                          {"AccessToken", token},
                          {"ServerId", "attic-1"}}
        .dump();
}

} // namespace

SignInServer::SignInServer()
{
    m_fake.route(
        "GET", "/System/Info/Public",
        Response::json(nlohmann::json{{"ServerName", serverName}, {"Version", "10.9.11"}, {"Id", "attic-1"}}.dump()));
    m_fake.route("POST", "/Users/AuthenticateByName", [](const FakeJellyfin::Request &request) {
        // With exceptions off, a malformed body parses to a discarded value; is_object() must come
        // first because value() throws on anything but an object. Such a body gets 401, like a
        // wrong password.
        const auto body = nlohmann::json::parse(request.body, nullptr, false);
        const bool known =
            body.is_object() && body.value("Username", "") == userName && body.value("Pw", "") == password;
        // Jellyfin answers a wrong name or password with 401.
        return known ? Response::json(signedIn(userName, "user-ada", "token-ada")) : Response::withStatus(401);
    });
    m_fake.route("POST", "/QuickConnect/Initiate", [this](const FakeJellyfin::Request &) { return initiate(); });
    m_fake.route("GET", "/QuickConnect/Connect",
                 [this](const FakeJellyfin::Request &request) { return connect(request); });
    m_fake.route("POST", "/Users/AuthenticateWithQuickConnect",
                 [this](const FakeJellyfin::Request &request) { return authenticateWithQuickConnect(request); });
    m_fake.route("POST", "/Sessions/Logout", Response::withStatus(204));
    // What the signed-in session reads: an empty library.
    m_fake.setFallback([](const FakeJellyfin::Request &request) {
        if (request.method == "GET")
            return Response::json(R"({"Items":[],"TotalRecordCount":0,"StartIndex":0})");
        return Response::withStatus(204);
    });
}

bool SignInServer::approve(const std::string &code)
{
    // Only sets the flag: the client learns of it at its next poll. Approving the same code again
    // also returns true.
    const std::lock_guard lock(m_lock);
    for (Pending &pending : m_pending) {
        if (pending.code == code) {
            pending.approved = true;
            return true;
        }
    }
    return false;
}

std::vector<std::string> SignInServer::codes() const
{
    const std::lock_guard lock(m_lock);
    std::vector<std::string> codes;
    for (const Pending &pending : m_pending)
        codes.push_back(pending.code);
    return codes;
}

FakeJellyfin::Response SignInServer::initiate()
{
    const std::lock_guard lock(m_lock);
    // Six digits, different for each start, as Jellyfin's codes are.
    Pending pending;
    // The size is read before the entry is appended, under the same lock, so simultaneous starts
    // can't share a number: the first gets 482913 and secret 1, the second 484024 and secret 2.
    pending.code = std::to_string(482913 + 1111 * m_pending.size());
    pending.secret = "quick-connect-secret-" + std::to_string(m_pending.size() + 1);
    m_pending.push_back(pending);
    return Response::json(
        nlohmann::json{{"Authenticated", false}, {"Secret", pending.secret}, {"Code", pending.code}}.dump());
}

FakeJellyfin::Response SignInServer::connect(const FakeJellyfin::Request &request)
{
    // A missing secret becomes an empty string, which matches no entry since each stored secret
    // has a prefix, so it ends in 404.
    const std::string secret = request.queryValue("secret").value_or("");
    const std::lock_guard lock(m_lock);
    for (const Pending &pending : m_pending) {
        if (pending.secret == secret)
            return Response::json(
                nlohmann::json{{"Authenticated", pending.approved}, {"Secret", secret}, {"Code", pending.code}}.dump());
    }
    return Response::withStatus(404); // a secret this server never gave out
}

FakeJellyfin::Response SignInServer::authenticateWithQuickConnect(const FakeJellyfin::Request &request)
{
    const auto body = nlohmann::json::parse(request.body, nullptr, false);
    const std::string secret = body.is_object() ? body.value("Secret", "") : "";
    const std::lock_guard lock(m_lock);
    for (const Pending &pending : m_pending) {
        // Knowing the secret is not enough: before approve() the handover gets 400. The entry
        // stays listed afterwards, so codes() still counts it.
        if (pending.secret == secret && pending.approved)
            return Response::json(signedIn(quickConnectUser, "user-grace", "token-grace"));
    }
    return Response::withStatus(400);
}

} // namespace ostrel::test
