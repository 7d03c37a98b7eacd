/*
 * Builds the account's key and its printable forms; both stream operators print description(), so
 * the token is masked in one place for them.
 */
#include "OstrelCore/values/Account.h"

#include <QDebug>

namespace ostrel {

namespace {

std::string urlText(const QUrl &url)
{
    return url.toString(QUrl::FullyEncoded).toStdString();
}

constexpr const char *redacted = "<redacted>";

} // namespace

// Records are found by this exact text, so a change to the URL encoding in urlText() would cut
// accounts off from their stored data.
std::string Account::key() const
{
    return urlText(serverURL) + "#" + userID;
}

std::string Account::description() const
{
    return "Account(serverURL: " + urlText(serverURL) + ", serverName: " + serverName.value_or("nil") +
           ", userID: " + userID + ", userName: " + userName + ", token: " + redacted + ")";
}

std::vector<std::pair<std::string, std::string>> Account::reflection() const
{
    return {{"serverURL", urlText(serverURL)},
            {"serverName", serverName.value_or("nil")},
            {"userID", userID},
            {"userName", userName},
            {"token", redacted}};
}

std::ostream &operator<<(std::ostream &out, const Account &account)
{
    return out << account.description();
}

QDebug operator<<(QDebug debug, const Account &account)
{
    // Restores the caller's quoting and spacing on return; otherwise noquote() would affect
    // whatever is streamed next.
    QDebugStateSaver saver(debug);
    debug.noquote() << QString::fromStdString(account.description());
    return debug;
}

} // namespace ostrel
