#pragma once
// SignInModel: the sign-in flow the window shows while nobody is signed in. The person types a
// server address; the model probes it, opens Quick Connect at once and shows the code, which is
// approved in Jellyfin on another device while the model polls; the fallback is a user name and a
// password. Either way ends by handing the new Account to onSignedIn (the account store), after
// which the window leaves the flow by itself.
//
// Lifecycle: the window root makes one for the life of the window and calls restart() whenever
// sign-in is needed again; the sign-in screen calls cancelAttempt() when it goes away.
// The model talks to a server only through an AccountService made by makeAccount for the normalised
// URL (a new one per submitted address). Timers (the 2 s between polls, the 2 s copy confirmation)
// run on the clock it is given, so tests drive them with a ManualClock.
//
// Attempts: every operation that starts work takes the next generation (cancelAttempt); an answer
// applies only while its generation is still the current one, and is dropped silently otherwise.
// A new attempt therefore always stops the polling of the one before. busy keeps submitAddress and
// signInWithPassword from running twice; the other operations are never blocked.
//
// Polling (every 2 s, the first poll at once): a pending answer resets the failure count and the
// renewal flag; an approval hands the account over; a session the server forgot (notFound) is
// renewed once with a new code, and forgotten again before any pending answer ends Quick Connect as
// turned off; two unreachable polls in a row are tolerated, the third ends Quick Connect.
//
// Properties notify only when their value changes. Texts that may be absent (serverLabel, code,
// message, passwordMessage) read as undefined in QML while absent. A new code goes to the clipboard
// the moment it is set. Main thread only.
// moc reads these headers as C++17 and cannot parse the codec's concepts; it needs none of them.
#ifndef Q_MOC_RUN
#include "OstrelCore/values/Account.h"
#include "OstrelCore/values/ServerError.h"
#include "OstrelPlatform/async/Clock.h"
#include "OstrelPlatform/async/TaskScope.h"
#include "OstrelServer/AccountService.h"
#endif

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace ostrel {

enum class SignInStep { address, quickConnect, password };

class SignInModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("SignInModel is made by the application with its server factory")
    Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY addressChanged)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    // "address", "quickConnect" or "password".
    Q_PROPERTY(QString step READ stepName NOTIFY stepChanged)
    Q_PROPERTY(QVariant serverLabel READ serverLabelValue NOTIFY serverLabelChanged)
    Q_PROPERTY(QVariant code READ codeValue NOTIFY codeChanged)
    Q_PROPERTY(bool isCopiedShown READ isCopiedShown NOTIFY isCopiedShownChanged)
    Q_PROPERTY(QString copyLabel READ copyLabel NOTIFY isCopiedShownChanged)
    // Whether the clipboard took the current code (its copy on arrival or a press of the copy button).
    Q_PROPERTY(bool codeCopied READ codeCopied NOTIFY codeCopiedChanged)
    Q_PROPERTY(QVariant message READ messageValue NOTIFY messageChanged)
    Q_PROPERTY(QVariant passwordMessage READ passwordMessageValue NOTIFY passwordMessageChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool quickConnectOff READ quickConnectOff NOTIFY quickConnectOffChanged)

public:
    using MakeAccount = std::function<std::shared_ptr<AccountService>(const QUrl &serverURL)>;

    static constexpr std::chrono::seconds pollInterval{2};
    static constexpr std::chrono::seconds copiedFor{2};
    // Unreachable polls in a row that are still tolerated; one more ends Quick Connect.
    static constexpr int toleratedUnreachablePolls = 2;

    // The texts of the flow.
    static const QString enterAddressText;
    static const QString tooOldText;
    static const QString noServerText;
    static const QString quickConnectOffText;
    static const QString refusedText;
    static const QString unreachableText;
    static const QString wrongPasswordText;
    static const QString signInRevokedText;
    static const QString copyCodeText;
    static const QString copiedText;

    struct Setup {
        QString address;
        MakeAccount makeAccount;
        std::function<void(const Account &)> onSignedIn;
        // Puts a text on the clipboard and says whether the clipboard took it; the system clipboard
        // when none.
        std::function<bool(const QString &)> copy;
        // The clock of the timers; a BootClock (keeps running while the computer sleeps) when none.
        std::shared_ptr<const Clock> clock;
    };

    explicit SignInModel(Setup setup, QObject *parent = nullptr);
    ~SignInModel() override;

    // Clears the system clipboard and puts the text on it as plain text; false when there is no
    // clipboard or it does not hold the text afterwards.
    static bool copyToClipboard(const QString &text);

    const QString &address() const { return m_address; }
    void setAddress(const QString &address);
    const QString &username() const { return m_username; }
    void setUsername(const QString &username);
    const QString &password() const { return m_password; }
    void setPassword(const QString &password);
    SignInStep step() const { return m_step; }
    QString stepName() const;
    const std::optional<QString> &serverLabel() const { return m_serverLabel; }
    const std::optional<QString> &code() const { return m_code; }
    bool isCopiedShown() const { return m_isCopiedShown; }
    bool codeCopied() const { return m_codeCopied; }
    QString copyLabel() const { return m_isCopiedShown ? copiedText : copyCodeText; }
    const std::optional<QString> &message() const { return m_message; }
    const std::optional<QString> &passwordMessage() const { return m_passwordMessage; }
    bool busy() const { return m_busy; }
    bool quickConnectOff() const { return m_quickConnectOff; }
    // Whether a Quick Connect polling task is running (tests).
    bool isPolling() const { return m_poll != nullptr; }

    QVariant serverLabelValue() const { return optionalValue(m_serverLabel); }
    QVariant codeValue() const { return optionalValue(m_code); }
    QVariant messageValue() const { return optionalValue(m_message); }
    QVariant passwordMessageValue() const { return optionalValue(m_passwordMessage); }

    // Address step: normalise the address, probe the server, then open Quick Connect. Ignored while
    // busy.
    Q_INVOKABLE void submitAddress();
    // A fresh Quick Connect attempt on the server already probed (nothing without one).
    Q_INVOKABLE void retryQuickConnect();
    // Leaves Quick Connect for the password step.
    Q_INVOKABLE void usePassword();
    // Signs in with username and password as typed. Ignored while busy or before a probe.
    Q_INVOKABLE void signInWithPassword();
    // Copies the code and shows the confirmation for 2 s after the latest press.
    Q_INVOKABLE void copyCode();
    // Back to the address step, keeping what was typed.
    Q_INVOKABLE void reset();
    // reset(), then the given address and empty credentials; revoked: the message says that the
    // server no longer accepts the sign-in that ended.
    Q_INVOKABLE void restart(const QString &address, bool revoked = false);
    // Abandons the running attempt (polling stops, busy ends, late answers are dropped); returns the
    // new generation.
    Q_INVOKABLE qint64 cancelAttempt();

signals:
    void addressChanged();
    void usernameChanged();
    void passwordChanged();
    void stepChanged();
    void serverLabelChanged();
    void codeChanged();
    void isCopiedShownChanged();
    void codeCopiedChanged();
    void messageChanged();
    void passwordMessageChanged();
    void busyChanged();
    void quickConnectOffChanged();

private:
    static QVariant optionalValue(const std::optional<QString> &text) { return text ? QVariant(*text) : QVariant(); }

    QCoro::Task<void> probe(QUrl serverURL, std::shared_ptr<AccountService> service, int64_t generation,
                            CancelToken token);
    QCoro::Task<void> beginQuickConnect(std::shared_ptr<AccountService> service, int64_t generation, CancelToken token);
    // Starts a Quick Connect session and shows its code; none when it failed (the failure is handled) or
    // the attempt is over.
    QCoro::Task<std::optional<QuickConnectSession>> newSession(std::shared_ptr<AccountService> service,
                                                               int64_t generation, CancelToken token);
    void handleQuickConnectError(const ServerError &error, int64_t generation);
    void startPolling(std::shared_ptr<AccountService> service, QuickConnectSession session, int64_t generation);
    QCoro::Task<void> poll(std::shared_ptr<AccountService> service, QuickConnectSession session, int64_t generation,
                           uint64_t serial, CancelToken token);
    QCoro::Task<void> authenticate(std::shared_ptr<AccountService> service, std::string username, std::string password,
                                   int64_t generation, CancelToken token);
    QCoro::Task<void> endConfirmation(uint64_t copy, CancelToken token);
    void stopPolling();
    void handOver(Account account);

    void setStep(SignInStep step);
    void setServerLabel(std::optional<QString> label);
    void setCode(std::optional<QString> code);
    void setIsCopiedShown(bool shown);
    void setCodeCopied(bool copied);
    void setMessage(std::optional<QString> message);
    void setPasswordMessage(std::optional<QString> message);
    void setBusy(bool busy);
    void setQuickConnectOff(bool off);

    // Observed.
    QString m_address;
    QString m_username;
    QString m_password;
    SignInStep m_step = SignInStep::address;
    std::optional<QString> m_serverLabel;
    std::optional<QString> m_code;
    bool m_isCopiedShown = false;
    bool m_codeCopied = false;
    std::optional<QString> m_message;
    std::optional<QString> m_passwordMessage;
    bool m_busy = false;
    bool m_quickConnectOff = false;

    // Not observed.
    MakeAccount m_makeAccount;
    std::function<void(const Account &)> m_onSignedIn;
    std::function<bool(const QString &)> m_copy;
    std::shared_ptr<const Clock> m_clock;
    uint64_t m_copiedGeneration = 0;
    std::shared_ptr<AccountService> m_service;
    std::optional<std::string> m_probedName;
    std::unique_ptr<CancelSource> m_poll;    // the polling task's; none while nothing polls
    uint64_t m_pollSerial = 0;               // of the latest polling task
    std::unique_ptr<CancelSource> m_attempt; // the current generation's requests
    int64_t m_generation = 0;
    TaskScope m_tasks; // last: cancelled before the members its tasks use go away
};

} // namespace ostrel
