/*
 * Runs the sign-in flow: an address is probed, Quick Connect gets a code and is polled, or a
 * password is sent, and the resulting account goes to the onSignedIn callback. Each attempt takes
 * a new number from cancelAttempt, and its coroutines compare that number after waiting, so late
 * results of an abandoned attempt change nothing. Polling has its own cancel source beside the
 * attempt's. The service made by submitAddress is kept for retryQuickConnect and
 * signInWithPassword, which do nothing without it. State changes go through the setters, which
 * emit only on a real change.
 */
#include "OstrelScreens/signin/SignInModel.h"

#include "OstrelCore/values/ServerAddress.h"
#include "OstrelPlatform/async/OwnerGuard.h"
#include "OstrelPlatform/system/Log.h"
#include "OstrelScreens/library/context/AssignChanged.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

#include <utility>

namespace ostrel {

namespace {

constexpr const char *area = "signin";

} // namespace

const QString SignInModel::enterAddressText = QStringLiteral("Enter your Jellyfin server's address.");
const QString SignInModel::tooOldText = QStringLiteral("Ostrel needs Jellyfin 10.9 or later.");
const QString SignInModel::noServerText = QStringLiteral("Can't reach a Jellyfin server at this address.");
const QString SignInModel::quickConnectOffText = QStringLiteral("Quick Connect is turned off on this Jellyfin server.");
const QString SignInModel::refusedText =
    QStringLiteral("Jellyfin won't let this account sign in right now. The server's administrator can check "
                   "the account or remove old devices.");
const QString SignInModel::unreachableText = QStringLiteral("Can't reach your Jellyfin server.");
const QString SignInModel::wrongPasswordText = QStringLiteral("That username and password didn't work.");
const QString SignInModel::signInRevokedText =
    QStringLiteral("The server no longer accepts this sign-in. Sign in again.");
const QString SignInModel::copyCodeText = QStringLiteral("Copy Code");
const QString SignInModel::copiedText = QStringLiteral("\u2713 Copied");

SignInModel::SignInModel(Setup setup, QObject *parent)
    : QObject(parent), m_address(std::move(setup.address)), m_makeAccount(std::move(setup.makeAccount)),
      m_onSignedIn(std::move(setup.onSignedIn)), m_copy(std::move(setup.copy)), m_clock(std::move(setup.clock))
{
    // The copy function and the clock are called without a check elsewhere, so both must be set
    // from here on.
    if (!m_copy)
        m_copy = &SignInModel::copyToClipboard;
    if (!m_clock)
        m_clock = std::make_shared<BootClock>();
}

SignInModel::~SignInModel() = default;

bool SignInModel::copyToClipboard(const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    // Cleared first so that the comparison below proves this write: without it, the same text left
    // from an earlier copy would pass even if the clipboard refused the new one.
    clipboard->clear();
    clipboard->setText(text);
    return clipboard->text() == text;
}

QString SignInModel::stepName() const
{
    switch (m_step) {
    case SignInStep::address:
        // Leaves the switch for the final return, so "address" is also the answer for a value
        // outside the enumerators.
        break;
    case SignInStep::quickConnect:
        return QStringLiteral("quickConnect");
    case SignInStep::password:
        return QStringLiteral("password");
    }
    return QStringLiteral("address");
}

// --- Attempts ---

qint64 SignInModel::cancelAttempt()
{
    // Outdates the tasks still running: if a probe holds number 3 and the user turns to the
    // password, the number becomes 4 and the probe's result is dropped.
    ++m_generation;
    stopPolling();
    // Moved out first: a cancelled task may resume inside cancel().
    if (const auto attempt = std::move(m_attempt))
        attempt->cancel();
    setBusy(false);
    return m_generation;
}

void SignInModel::stopPolling()
{
    // Emptied before cancel(), so a poll that ends inside the call finds no m_poll to reset and
    // cannot destroy the source while it is cancelling.
    if (const auto poll = std::move(m_poll))
        poll->cancel();
}

void SignInModel::submitAddress()
{
    if (m_busy)
        return;
    // An unusable address changes only the message; the service and the current step stay.
    const std::optional<QUrl> serverURL = ServerAddress::normalize(m_address);
    if (!serverURL) {
        setMessage(enterAddressText);
        return;
    }
    // Comes before setBusy(true), because cancelAttempt clears the busy state.
    const int64_t generation = cancelAttempt();
    setBusy(true);
    setMessage(std::nullopt);
    setPasswordMessage(std::nullopt);
    setQuickConnectOff(false);
    setServerLabel(std::nullopt);
    // Forgotten so that the previous server's name cannot end up on an account of the new one.
    m_probedName.reset();
    // Tasks of an earlier attempt hold their own shared pointer, so replacing the service does not
    // pull it from under them.
    m_service = m_makeAccount(*serverURL);
    m_attempt = std::make_unique<CancelSource>(m_tasks.token());
    m_tasks.start(probe(*serverURL, m_service, generation, m_attempt->token()));
}

// The parameters are taken by value because the coroutine outlives the call in submitAddress;
// references to the caller's locals would dangle after the first suspension.
QCoro::Task<void> SignInModel::probe(QUrl serverURL, std::shared_ptr<AccountService> service, int64_t generation,
                                     CancelToken token)
{
    OwnerGuard guard(this, token);
    std::optional<ServerInfo> info;
    std::optional<ServerError> failure;
    try {
        info = co_await service->serverInfo(token);
    } catch (const ServerError &error) {
        // Carried out of the catch so that the guard and the number test below cover success and
        // failure alike.
        failure = error;
    }
    guard.check();
    // Returns without clearing busy, which by now belongs to the newer attempt.
    if (m_generation != generation)
        co_return;
    if (failure) {
        log::debug(area, std::string("probe failed: ") + failure->what());
        setMessage(failure->kind() == ServerError::Kind::tooOld ? tooOldText : noServerText);
        setBusy(false);
        co_return;
    }
    // Kept apart from the label, which may be only the host: handOver puts this name on an account
    // that comes without one.
    m_probedName = info->name;
    if (info->name)
        setServerLabel(QString::fromStdString(*info->name));
    else
        setServerLabel(serverURL.host(QUrl::FullyEncoded));
    // Awaited inside the probe, so the model stays busy until a code has arrived or the request
    // has failed.
    co_await beginQuickConnect(std::move(service), generation, token);
    guard.check();
    if (m_generation == generation)
        setBusy(false);
}

QCoro::Task<void> SignInModel::beginQuickConnect(std::shared_ptr<AccountService> service, int64_t generation,
                                                 CancelToken token)
{
    OwnerGuard guard(this, token);
    // Clears the error of an earlier try when this runs from retryQuickConnect.
    setMessage(std::nullopt);
    std::optional<QuickConnectSession> session = co_await newSession(service, generation, token);
    guard.check();
    if (!session)
        co_return;
    // newSession has already set the code, so the step changes with the code in place. Without a
    // session the step was left to handleQuickConnectError.
    setStep(SignInStep::quickConnect);
    startPolling(std::move(service), std::move(*session), generation);
}

QCoro::Task<std::optional<QuickConnectSession>> SignInModel::newSession(std::shared_ptr<AccountService> service,
                                                                        int64_t generation, CancelToken token)
{
    OwnerGuard guard(this, token);
    std::optional<QuickConnectSession> session;
    std::optional<ServerError> failure;
    try {
        session = co_await service->startQuickConnect(token);
    } catch (const ServerError &error) {
        failure = error;
    }
    guard.check();
    // Handled before the number test because handleQuickConnectError makes that test itself.
    if (failure) {
        handleQuickConnectError(*failure, generation);
        co_return std::nullopt;
    }
    if (m_generation != generation)
        co_return std::nullopt;
    // Also puts the code on the clipboard, through setCode.
    setCode(QString::fromStdString(session->code));
    co_return session;
}

void SignInModel::handleQuickConnectError(const ServerError &error, int64_t generation)
{
    if (m_generation != generation)
        return;
    log::debug(area, std::string("Quick Connect ended: ") + error.what());
    // When poll itself reports the error, this cancels the running task, which then ends without
    // another request.
    stopPolling();
    setCode(std::nullopt);
    switch (error.kind()) {
    // Not found is read as Quick Connect being off, and the user is moved to the password. Other
    // errors stay on the Quick Connect step without a code, where retryQuickConnect can start
    // again.
    case ServerError::Kind::notFound:
        setQuickConnectOff(true);
        setMessage(quickConnectOffText);
        setStep(SignInStep::password);
        return;
    case ServerError::Kind::refused:
        setMessage(refusedText);
        break;
    default:
        setMessage(unreachableText);
        break;
    }
    setStep(SignInStep::quickConnect);
}

void SignInModel::startPolling(std::shared_ptr<AccountService> service, QuickConnectSession session, int64_t generation)
{
    stopPolling();
    // A source of its own lets stopPolling end the polling without cancelling the attempt.
    m_poll = std::make_unique<CancelSource>(m_tasks.token());
    // The serial tells this poll from later ones, so that its ending does not reset a successor's
    // m_poll.
    m_tasks.start(poll(std::move(service), std::move(session), generation, ++m_pollSerial, m_poll->token()));
}

QCoro::Task<void> SignInModel::poll(std::shared_ptr<AccountService> service, QuickConnectSession session,
                                    int64_t generation, uint64_t serial, CancelToken token)
{
    OwnerGuard guard(this, token);
    // However the task ends, a model that still holds it forgets it.
    const struct Ending {
        // The coroutine's frame may be destroyed after the model, so the model is held weakly.
        QPointer<SignInModel> model;
        uint64_t serial;
        ~Ending()
        {
            if (model && model->m_pollSerial == serial && model->m_poll)
                model->m_poll.reset();
        }
    } ending{this, serial};
    int unreachableInARow = 0;
    bool renewed = false;
    while (true) {
        guard.check();
        if (m_generation != generation)
            co_return;

        std::optional<Account> account;
        std::optional<ServerError> failure;
        try {
            account = co_await service->pollQuickConnect(session, token);
        } catch (const ServerError &error) {
            failure = error;
        }
        guard.check();
        if (m_generation != generation)
            co_return;

        if (!failure) {
            if (account) {
                // Returns straight afterwards, since the callback may destroy the model.
                handOver(std::move(*account));
                co_return;
            }
            // An answer without an account means the code is not approved yet. It restores both
            // allowances: the count of unreachable polls and the one renewal.
            unreachableInARow = 0;
            renewed = false;
            co_await sleepFor(*m_clock, pollInterval, token);
            continue;
        }

        // A second "not found" with no good answer since the renewal is not renewed again: it
        // falls through to handleQuickConnectError, which turns to the password step.
        const bool forgotten = failure->kind() == ServerError::Kind::notFound && !renewed;
        if (forgotten) {
            // The server no longer knows the session: one renewal with a new code.
            std::optional<QuickConnectSession> next = co_await newSession(service, generation, token);
            guard.check(); // the copy may have ended the attempt
            if (!next)
                co_return;
            session = std::move(*next);
            renewed = true;
            unreachableInARow = 0;
            // The new session is polled at once, without the usual interval.
            continue;
        }
        // The kind is tested first, so other errors never raise the count. The first failure
        // counts as 1, and polling ends with the one that exceeds toleratedUnreachablePolls in a
        // row.
        if (failure->kind() == ServerError::Kind::unreachable && ++unreachableInARow <= toleratedUnreachablePolls) {
            co_await sleepFor(*m_clock, pollInterval, token);
            continue;
        }
        handleQuickConnectError(*failure, generation);
        co_return;
    }
}

void SignInModel::handOver(Account account)
{
    // A name the server sent with the account wins over the probed one.
    if (!account.serverName && m_probedName)
        account.serverName = m_probedName;
    if (m_onSignedIn)
        m_onSignedIn(account);
}

void SignInModel::retryQuickConnect()
{
    if (!m_service)
        return;
    // Ends the old polling and outdates its results before a new code is requested for the same
    // service.
    const int64_t generation = cancelAttempt();
    m_attempt = std::make_unique<CancelSource>(m_tasks.token());
    m_tasks.start(beginQuickConnect(m_service, generation, m_attempt->token()));
}

void SignInModel::usePassword()
{
    // Also outdates a code request still under way, which could otherwise move the step back to
    // Quick Connect. The service stays for signInWithPassword.
    cancelAttempt();
    setCode(std::nullopt);
    setMessage(std::nullopt);
    setStep(SignInStep::password);
}

void SignInModel::signInWithPassword()
{
    if (m_busy || !m_service)
        return;
    const int64_t generation = cancelAttempt();
    setBusy(true);
    setMessage(std::nullopt);
    setPasswordMessage(std::nullopt);
    m_attempt = std::make_unique<CancelSource>(m_tasks.token());
    // The task gets copies of both texts, so later edits to the fields do not reach the running
    // request.
    m_tasks.start(
        authenticate(m_service, m_username.toStdString(), m_password.toStdString(), generation, m_attempt->token()));
}

QCoro::Task<void> SignInModel::authenticate(std::shared_ptr<AccountService> service, std::string username,
                                            std::string password, int64_t generation, CancelToken token)
{
    OwnerGuard guard(this, token);
    std::optional<Account> account;
    std::optional<ServerError> failure;
    try {
        account = co_await service->signIn(std::move(username), std::move(password), token);
    } catch (const ServerError &error) {
        failure = error;
    }
    guard.check();
    if (m_generation != generation)
        co_return;
    if (failure) {
        log::debug(area, std::string("password sign-in failed: ") + failure->what());
        // Only a rejected login blames the username and password; errors other than a refusal are
        // shown as an unreachable server.
        switch (failure->kind()) {
        case ServerError::Kind::unauthorized:
            setPasswordMessage(wrongPasswordText);
            break;
        case ServerError::Kind::refused:
            setPasswordMessage(refusedText);
            break;
        default:
            setPasswordMessage(unreachableText);
            break;
        }
        setBusy(false);
        co_return;
    }
    // The password leaves the model before the account does.
    setPassword(QString());
    // The callback may destroy the model, so busy is cleared only if it still exists.
    QPointer<SignInModel> self(this);
    handOver(std::move(*account));
    if (self)
        setBusy(false);
}

// --- The code and the clipboard ---

void SignInModel::copyCode()
{
    if (!m_code)
        return;
    // "Copied" is said only of a copy the clipboard took.
    setCodeCopied(m_copy(*m_code));
    if (!m_codeCopied)
        return;
    setIsCopiedShown(true);
    // Numbers the confirmation. After two quick copies the first timer finds a newer number and
    // leaves the text, so it stays until the second timer ends.
    const uint64_t copy = ++m_copiedGeneration;
    // Runs under the model's scope and not the attempt's source, so cancelAttempt does not cut the
    // confirmation short.
    m_tasks.start(endConfirmation(copy, m_tasks.token()));
}

QCoro::Task<void> SignInModel::endConfirmation(uint64_t copy, CancelToken token)
{
    OwnerGuard guard(this, token);
    try {
        co_await sleepFor(*m_clock, copiedFor, token);
    } catch (const CancellationError &) {
        // Only the closing scope interrupts it: the model is going away.
    }
    // Asked after the catch because the wait also ends here by cancellation, when the model's
    // members may no longer be touched.
    if (!guard.isAlive())
        co_return;
    if (m_copiedGeneration == copy)
        setIsCopiedShown(false);
}

// --- Reset ---

void SignInModel::reset()
{
    // First, so that no running task writes into the state cleared below. The address, username
    // and password are kept; restart replaces those.
    cancelAttempt();
    m_service.reset();
    setServerLabel(std::nullopt);
    m_probedName.reset();
    setCode(std::nullopt);
    setMessage(std::nullopt);
    setPasswordMessage(std::nullopt);
    setQuickConnectOff(false);
    setStep(SignInStep::address);
}

void SignInModel::restart(const QString &address, bool revoked)
{
    reset();
    setAddress(address);
    setUsername(QString());
    setPassword(QString());
    // Must follow reset, which clears the message.
    if (revoked)
        setMessage(signInRevokedText);
}

// --- Setters: equal values notify nobody ---

void SignInModel::setAddress(const QString &address)
{
    if (assignChanged(m_address, address))
        Q_EMIT addressChanged();
}

void SignInModel::setUsername(const QString &username)
{
    if (assignChanged(m_username, username))
        Q_EMIT usernameChanged();
}

void SignInModel::setPassword(const QString &password)
{
    if (assignChanged(m_password, password))
        Q_EMIT passwordChanged();
}

void SignInModel::setStep(SignInStep step)
{
    if (assignChanged(m_step, step))
        Q_EMIT stepChanged();
}

void SignInModel::setServerLabel(std::optional<QString> label)
{
    if (assignChanged(m_serverLabel, std::move(label)))
        Q_EMIT serverLabelChanged();
}

void SignInModel::setCode(std::optional<QString> code)
{
    // The code already held is not copied again and leaves a shown confirmation alone.
    if (!assignChanged(m_code, std::move(code)))
        return;
    Q_EMIT codeChanged();
    // Clearing the code leaves the clipboard as it is. The test stands after the signal because a
    // listener may have cleared the code in the meantime.
    if (!m_code)
        return;
    // A new code reaches the clipboard at once and ends an earlier confirmation.
    setCodeCopied(m_copy(*m_code));
    // Outdates the timer of an earlier copyCode, so it cannot hide a confirmation shown later for
    // the new code.
    ++m_copiedGeneration;
    setIsCopiedShown(false);
}

void SignInModel::setCodeCopied(bool copied)
{
    if (assignChanged(m_codeCopied, copied))
        Q_EMIT codeCopiedChanged();
}

void SignInModel::setIsCopiedShown(bool shown)
{
    if (assignChanged(m_isCopiedShown, shown))
        Q_EMIT isCopiedShownChanged();
}

void SignInModel::setMessage(std::optional<QString> message)
{
    if (assignChanged(m_message, std::move(message)))
        Q_EMIT messageChanged();
}

void SignInModel::setPasswordMessage(std::optional<QString> message)
{
    if (assignChanged(m_passwordMessage, std::move(message)))
        Q_EMIT passwordMessageChanged();
}

void SignInModel::setBusy(bool busy)
{
    if (assignChanged(m_busy, busy))
        Q_EMIT busyChanged();
}

void SignInModel::setQuickConnectOff(bool off)
{
    if (assignChanged(m_quickConnectOff, off))
        Q_EMIT quickConnectOffChanged();
}

} // namespace ostrel
