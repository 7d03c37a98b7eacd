#pragma once
// AccountService: the five sign-in operations.
//
// Contract:
// - Lifecycle: the sign-in screens use an object made from the typed address alone (no token, no
//   user id); sign-out runs on the signed-in account's object. Operations keep no state between
//   calls: a Quick Connect attempt lives entirely in the QuickConnectSession the caller holds.
// - Thread: call from a thread that runs a Qt event loop; each task completes on that thread.
// - Errors: every operation fails only with ServerError (or, cancelled, CancellationError). unreachable: no answer (transport, time-out,
//   an address that cannot form a URL, status 500 and above); tooOld: a server below 10.9.0;
//   notFound: Quick Connect switched off; unauthorized: wrong user name or password; refused: the
//   server does not let this account sign in now; other: anything unexpected. Nothing is retried.
// - Cancellation: cancelling `token` aborts the operation's request; it then ends with
//   CancellationError, as MusicServer's operations do.
// - The password and the Quick Connect secret are never logged.
#include "OstrelCore/values/Account.h"
#include "OstrelPlatform/async/Cancellation.h"
#include "OstrelServer/QuickConnectSession.h"
#include "OstrelServer/ServerInfo.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

namespace ostrel {

class AccountService {
public:
    virtual ~AccountService() = default;

    // 1. Probes the address: the server's name and version; tooOld below 10.9.0.
    virtual QCoro::Task<ServerInfo> serverInfo(CancelToken token = {}) = 0;
    // 2. Opens a Quick Connect attempt (notFound when Quick Connect is switched off).
    virtual QCoro::Task<QuickConnectSession> startQuickConnect(CancelToken token = {}) = 0;
    // 3. The account once the attempt was approved; absent while it is not yet. The caller polls.
    virtual QCoro::Task<std::optional<Account>> pollQuickConnect(QuickConnectSession session,
                                                                 CancelToken token = {}) = 0;
    // 4. Signs in with user name and password. The account carries no server name.
    virtual QCoro::Task<Account> signIn(std::string userName, std::string password, CancelToken token = {}) = 0;
    // 5. Ends the signed-in session on the server.
    virtual QCoro::Task<void> signOut(CancelToken token = {}) = 0;
};

} // namespace ostrel
