// The sign-in model over a scripted AccountService on a manual clock: address rules, the probe and
// its messages, Quick Connect polling with its renewal and its tolerance of unreachable polls, the
// copy confirmation, the password step, and the generation guard that drops late answers.
#include "OstrelScreens/signin/SignInModel.h"
#include "tests/screens/ScriptedAccountService.h"
#include "tests/support/RunEventsUntil.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using test::ScriptedAccountService;

// Plays sign-in attempts against the model and checks what it shows, asks of the server and hands
// on. A test queues the server's answers in the scripted service, calls the model, runs the event
// loop with settle() or moves the manual clock with advance(), and then reads the state. Where a
// moment between request and answer matters, it holds a call, acts, and releases it. The fixture's
// callbacks record what leaves the model: URLs to probe, codes to copy, accounts handed over.
// Answers have to be queued before the events that consume them run.
Account sampleAccount()
{
    Account account;
    account.serverURL = QUrl(QStringLiteral("http://192.168.1.20:8096"));
    account.userID = "u1";
    account.userName = "Ada";
    account.token = "token-1";
    return account;
}

QuickConnectSession session(const std::string &code, const std::string &secret)
{
    return QuickConnectSession{.code = code, .secret = secret};
}

// Holds the model, its collaborators and the records of its callbacks. The callbacks capture this
// fixture by pointer, so the model has to end before the records do; the destructor destroys it
// first and then runs events while the rest still lives.
class SignInModelTest : public ::testing::Test {
protected:
    SignInModelTest() { model = makeModel(QStringLiteral("192.168.1.20:8096")); }
    // Cancelled tasks resume from the event loop: let them end before the test does.
    ~SignInModelTest() override
    {
        model.reset();
        settle();
    }

    // The result has to be stored in the model member: the hand-over callback reads the password
    // through that member. Each address gets the same service back, so queued answers and logged
    // calls carry over from one probe or restart to the next.
    std::unique_ptr<SignInModel> makeModel(const QString &address)
    {
        return std::make_unique<SignInModel>(SignInModel::Setup{
            .address = address,
            .makeAccount =
                [this](const QUrl &url) {
                    madeFor.push_back(url);
                    return service;
                },
            .onSignedIn =
                [this](const Account &account) {
                    signedIn.push_back(account);
                    passwordAtHandOver.push_back(model->password());
                },
            .copy =
                [this](const QString &text) {
                    // Kept even when the clipboard refuses, so the list counts attempts; the
                    // returned flag is what tells the model whether the copy took.
                    copies.push_back(text);
                    return clipboardTakes;
                },
            .clock = clock,
        });
    }

    // Lets posted resumptions (released answers) run.
    static void settle()
    {
        // One resumption can lead to the next: the probe's answer starts Quick Connect, whose
        // answer starts the first poll. The number of rounds is fixed, so settle() proves no state
        // by itself; tests check it afterwards or wait with runEventsUntil().
        for (int round = 0; round < 5; ++round)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    }

    void advance(std::chrono::milliseconds step)
    {
        clock->advance(step);
        settle();
    }

    // The address is probed, the server is named "Home" and Quick Connect opens with code 111111.
    void openQuickConnect(std::optional<std::string> name = "Home")
    {
        // Both answers are queued before the address is submitted, as settle() runs straight
        // through them to the first poll. The caller therefore queues a poll answer beforehand or
        // holds "poll".
        service->infos().push_back(ServerInfo{.name = std::move(name), .version = {10, 9, 0}});
        service->starts().push_back(session("111111", "s1"));
        model->submitAddress();
        settle();
        // Also holds when that first poll has already brought an approval or a refusal, since
        // those leave the step alone. A failed ASSERT leaves just this helper; the calling test
        // goes on.
        ASSERT_EQ(model->step(), SignInStep::quickConnect);
    }

    // The password step reached from Quick Connect.
    void openPasswordStep()
    {
        service->polls().push_back(std::optional<Account>{});
        openQuickConnect();
        model->usePassword();
        model->setUsername(QStringLiteral("ada"));
        // The blanks at both ends would reveal a password trimmed before sending or storing.
        model->setPassword(QStringLiteral(" secret "));
    }

    // Picks the log entries that begin with "poll", in the order they were made. An entry such as
    // "poll s2 @2s" names the session's secret and the clock's time in seconds, so sessions with
    // secrets of their own can be told apart.
    std::vector<std::string> pollCalls() const
    {
        std::vector<std::string> polls;
        for (const auto &call : service->calls())
            if (call.starts_with("poll"))
                polls.push_back(call);
        return polls;
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    // Shares the model's clock, so the times in the call log are those the model waits by. The
    // clock is declared first because this initialiser uses it.
    std::shared_ptr<ScriptedAccountService> service = std::make_shared<ScriptedAccountService>(clock);
    std::vector<QUrl> madeFor;
    std::vector<Account> signedIn;
    std::vector<QString> passwordAtHandOver;
    std::vector<QString> copies;
    // Whether the clipboard takes what is copied.
    bool clipboardTakes = true;
    std::unique_ptr<SignInModel> model;
};

TEST_F(SignInModelTest, anAddressThatIsNotAnHttpServerAsksForOneWithoutARequest)
{
    // Blank text, a foreign scheme, and URLs with a scheme but no host: a path or a port alone
    // does not make up for the missing host.
    for (const char *typed : {"   ", "\n\t", "ftp://music.example.com", "http://", "https:///music", "http://:8096"}) {
        SCOPED_TRACE(typed);
        model->setAddress(QString::fromUtf8(typed));
        model->submitAddress();
        EXPECT_EQ(model->message(), SignInModel::enterAddressText);
        EXPECT_EQ(model->step(), SignInStep::address);
        EXPECT_FALSE(model->busy());
    }
    EXPECT_TRUE(madeFor.empty());
    EXPECT_TRUE(service->calls().empty());
}

TEST_F(SignInModelTest, theSchemeIsPlainHttpOnlyForLocalHostsOrWhenTyped)
{
    // A private address, a name without dots and a .local name get http; a public name or public
    // numeric address gets https, even with a port typed. Blanks around the text and the slash at
    // its end are dropped, while a path before that slash stays.
    const struct {
        const char *typed;
        const char *probed;
    } cases[] = {
        {"192.168.1.20:8096", "http://192.168.1.20:8096"},
        {"  nas:8096/ ", "http://nas:8096"},
        {"jellyfin.local", "http://jellyfin.local"},
        {"music.example.com", "https://music.example.com"},
        {"8.8.8.8:8096", "https://8.8.8.8:8096"},
        // What the person typed wins both ways: http is kept, https never becomes http.
        {"http://music.example.com/jellyfin/", "http://music.example.com/jellyfin"},
        {"https://192.168.1.20:8920", "https://192.168.1.20:8920"},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.typed);
        service->infos().push_back(ServerError::unreachable());
        model->setAddress(QString::fromUtf8(entry.typed));
        model->submitAddress();
        settle();
        ASSERT_FALSE(madeFor.empty());
        EXPECT_EQ(madeFor.back().toString().toStdString(), entry.probed);
    }
}

TEST_F(SignInModelTest, continuePressedTwiceWhileProbingProbesOnce)
{
    service->hold("serverInfo");
    model->submitAddress();
    EXPECT_TRUE(model->busy());
    model->submitAddress();
    EXPECT_EQ(service->callCount("serverInfo"), 1u);
    EXPECT_EQ(madeFor.size(), 1u);

    // Quick Connect starts while the address step stays busy.
    service->infos().push_back(ServerInfo{.name = "Home", .version = {10, 9, 0}});
    // Held before the probe is let go; otherwise the model would run on to the Quick Connect step
    // and the state between the two calls could not be seen.
    service->hold("startQuickConnect");
    service->release("serverInfo");
    ASSERT_TRUE(test::runEventsUntil([&] { return service->waitingCount("startQuickConnect") == 1; }));
    // Busy spans the probe and the start of Quick Connect without a gap, so Continue stays
    // blocked, while the server's name is known as soon as the probe answers.
    EXPECT_TRUE(model->busy());
    EXPECT_EQ(model->step(), SignInStep::address);
    EXPECT_EQ(model->serverLabel(), QStringLiteral("Home"));

    service->starts().push_back(session("111111", "s1"));
    service->polls().push_back(std::optional<Account>{});
    service->release("startQuickConnect");
    ASSERT_TRUE(test::runEventsUntil([&] { return model->step() == SignInStep::quickConnect; }));
    EXPECT_FALSE(model->busy());
    EXPECT_EQ(model->code(), QStringLiteral("111111"));
}

TEST_F(SignInModelTest, aFailedProbeSaysWhyAndStaysOnTheAddress)
{
    const struct {
        ServerError error;
        const QString &message;
    } cases[] = {
        {ServerError::tooOld(), SignInModel::tooOldText},
        {ServerError::unreachable(), SignInModel::noServerText},
        {ServerError::other(), SignInModel::noServerText},
        {ServerError::notFound(), SignInModel::noServerText},
        {ServerError::unauthorized(), SignInModel::noServerText},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.error.what());
        service->infos().push_back(entry.error);
        model->submitAddress();
        settle();
        EXPECT_EQ(model->message(), entry.message);
        EXPECT_FALSE(model->busy());
        EXPECT_EQ(model->step(), SignInStep::address);
        EXPECT_EQ(model->serverLabel(), std::nullopt);
        EXPECT_EQ(model->address(), QStringLiteral("192.168.1.20:8096"));
    }
    EXPECT_EQ(service->callCount("startQuickConnect"), 0u);
}

// The label falls back to the host, without its port, but that fallback is for display: the
// account handed over keeps an empty server name when the server gave none.
TEST_F(SignInModelTest, theServerIsNamedByItsHostWhenItGivesNoNameAndTheAccountKeepsTheProbedName)
{
    const struct {
        std::optional<std::string> reported;
        QString label;
        std::optional<std::string> accountName;
    } cases[] = {
        {std::nullopt, QStringLiteral("192.168.1.20"), std::nullopt},
        {"Home", QStringLiteral("Home"), "Home"},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.label.toStdString());
        signedIn.clear();
        model->restart(QStringLiteral("192.168.1.20:8096"));
        service->polls().push_back(sampleAccount());
        openQuickConnect(entry.reported);
        EXPECT_EQ(model->serverLabel(), entry.label);
        ASSERT_EQ(signedIn.size(), 1u);
        // sampleAccount() sets no server name, so the "Home" found here was put in by the model
        // from the probe.
        EXPECT_EQ(signedIn[0].serverName, entry.accountName);
        EXPECT_EQ(signedIn[0].userName, "Ada");
    }
}

// notFound counts as a server that does not offer Quick Connect and leads to the password step;
// the other errors stay on the Quick Connect step without a code, from where it can be tried
// again.
TEST_F(SignInModelTest, aQuickConnectThatCannotStartEndsByItsError)
{
    const struct {
        ServerError error;
        const QString &message;
        SignInStep step;
        bool off;
    } cases[] = {
        {ServerError::notFound(), SignInModel::quickConnectOffText, SignInStep::password, true},
        {ServerError::refused(), SignInModel::refusedText, SignInStep::quickConnect, false},
        {ServerError::unreachable(), SignInModel::unreachableText, SignInStep::quickConnect, false},
        {ServerError::other(), SignInModel::unreachableText, SignInStep::quickConnect, false},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.error.what());
        // The first case leaves Quick Connect marked as off; the false expected from the second on
        // shows that a new attempt clears the mark.
        model->restart(QStringLiteral("192.168.1.20:8096"));
        service->infos().push_back(ServerInfo{.name = "Home", .version = {10, 9, 0}});
        service->starts().push_back(entry.error);
        model->submitAddress();
        settle();
        EXPECT_EQ(model->message(), entry.message);
        EXPECT_EQ(model->step(), entry.step);
        EXPECT_EQ(model->quickConnectOff(), entry.off);
        EXPECT_EQ(model->code(), std::nullopt);
        EXPECT_FALSE(model->busy());
        EXPECT_FALSE(model->isPolling());
    }
    EXPECT_TRUE(copies.empty());
}

// Traced: pending at 0 s, unreachable at 2 and 4 s, pending at 6 s, which sets the count back to
// zero, then unreachable at 8, 10 and 12 s. The failure at 12 s is the third in a row and ends
// Quick Connect. Without the reset the one at 8 s would have ended it.
TEST_F(SignInModelTest, pollingEvery2sToleratesTwoUnreachablePollsInARowAndEndsAtTheThird)
{
    const std::optional<Account> pending;
    for (const auto &answer : std::vector<ScriptedAccountService::Answer<std::optional<Account>>>{
             pending, ServerError::unreachable(), ServerError::unreachable(), pending, ServerError::unreachable(),
             ServerError::unreachable(), ServerError::unreachable()})
        service->polls().push_back(answer);
    openQuickConnect();
    EXPECT_EQ(copies, (std::vector<QString>{QStringLiteral("111111")})) << "the code is copied as it arrives";

    // The first poll runs at once; the next one not before 2 s.
    EXPECT_EQ(pollCalls(), (std::vector<std::string>{"poll s1 @0s"}));
    advance(1999ms);
    EXPECT_EQ(pollCalls().size(), 1u);
    // Together with the 1999 ms before, the steps reach 13.999 s: past the poll at 12 s, short of
    // one at 14 s. Each step is shorter than the interval, so no two polls fall due in one jump.
    for (int tick = 0; tick < 12; ++tick)
        advance(1s);

    // A pending answer between the unreachable ones starts the count again.
    EXPECT_EQ(pollCalls(), (std::vector<std::string>{"poll s1 @0s", "poll s1 @2s", "poll s1 @4s", "poll s1 @6s",
                                                     "poll s1 @8s", "poll s1 @10s", "poll s1 @12s"}));
    EXPECT_EQ(model->message(), SignInModel::unreachableText);
    EXPECT_EQ(model->step(), SignInStep::quickConnect);
    EXPECT_EQ(model->code(), std::nullopt);
    EXPECT_FALSE(model->isPolling());
    advance(10s);
    EXPECT_EQ(pollCalls().size(), 7u);
}

// Traced: s1 is forgotten at 0 s and renewed as s2, whose pending answer allows another renewal.
// At 2 s s2 is forgotten and renewed as s3, which is forgotten at once with no pending answer in
// between; the allowance is used up and the password step follows. The limit keeps a server that
// forgets every session from causing endless renewals.
TEST_F(SignInModelTest, aForgottenSessionIsRenewedOnceUntilAPendingAnswer)
{
    const std::optional<Account> pending;
    for (const auto &answer : std::vector<ScriptedAccountService::Answer<std::optional<Account>>>{
             ServerError::notFound(), pending, ServerError::notFound(), ServerError::notFound()})
        service->polls().push_back(answer);
    service->starts().push_back(session("111111", "s1"));
    service->starts().push_back(session("222222", "s2"));
    service->starts().push_back(session("333333", "s3"));
    service->infos().push_back(ServerInfo{.name = "Home", .version = {10, 9, 0}});
    // Stops the first poll before its answer, which leaves room for copyCode() to show a
    // confirmation for the old code.
    service->hold("poll");
    model->submitAddress();
    settle();
    model->copyCode();
    ASSERT_TRUE(model->isCopiedShown());

    // Forgotten: a new code, copied at once, which ends the confirmation; polled at once.
    service->release("poll");
    settle();
    EXPECT_EQ(model->code(), QStringLiteral("222222"));
    EXPECT_FALSE(model->isCopiedShown());
    EXPECT_EQ(copies.back(), QStringLiteral("222222"));
    EXPECT_EQ(model->step(), SignInStep::quickConnect);
    // Forgotten again after a pending answer: renewed again (333333); then forgotten before any
    // pending answer: Quick Connect counts as turned off.
    advance(2s);
    EXPECT_EQ(copies, (std::vector<QString>{QStringLiteral("111111"), QStringLiteral("111111"),
                                            QStringLiteral("222222"), QStringLiteral("333333")}));
    EXPECT_EQ(pollCalls(), (std::vector<std::string>{"poll s1 @0s", "poll s2 @0s", "poll s2 @2s", "poll s3 @2s"}));
    EXPECT_EQ(model->step(), SignInStep::password);
    EXPECT_TRUE(model->quickConnectOff());
    EXPECT_EQ(model->message(), SignInModel::quickConnectOffText);
    EXPECT_EQ(model->code(), std::nullopt);
    EXPECT_FALSE(model->isPolling());
}

// The tolerance covers unreachable polls and the renewal covers notFound; with the errors listed
// here a single poll ends the attempt.
TEST_F(SignInModelTest, otherPollFailuresEndQuickConnectAtOnce)
{
    const struct {
        ServerError error;
        const QString &message;
    } cases[] = {
        {ServerError::refused(), SignInModel::refusedText},
        {ServerError::unauthorized(), SignInModel::unreachableText},
        {ServerError::tooOld(), SignInModel::unreachableText},
        {ServerError::other(), SignInModel::unreachableText},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.error.what());
        model->restart(QStringLiteral("192.168.1.20:8096"));
        service->polls().push_back(entry.error);
        openQuickConnect();
        EXPECT_EQ(model->message(), entry.message);
        EXPECT_EQ(model->code(), std::nullopt);
        EXPECT_FALSE(model->isPolling());
    }
}

TEST_F(SignInModelTest, anApprovalAfterChoosingThePasswordIsIgnored)
{
    service->polls().push_back(std::optional<Account>{});
    openQuickConnect();
    // Held from here on, so the poll at 0 s has been answered and the one at 2 s is caught under
    // way.
    service->hold("poll");
    service->polls().push_back(sampleAccount());
    advance(2s);
    ASSERT_EQ(service->waitingCount("poll"), 1u);
    model->usePassword();
    EXPECT_EQ(model->step(), SignInStep::password);
    EXPECT_EQ(model->code(), std::nullopt);
    EXPECT_FALSE(model->isPolling());
    service->release("poll");
    advance(10s);
    EXPECT_TRUE(signedIn.empty());
}

TEST_F(SignInModelTest, retryingQuickConnectFromThePasswordStepOpensANewCode)
{
    openPasswordStep();
    service->starts().push_back(session("444444", "s4"));
    service->polls().push_back(sampleAccount());
    // No further server info is queued: the retry goes straight to a new code on the server
    // already probed, which is why its name "Home" still reaches the account.
    model->retryQuickConnect();
    settle();
    EXPECT_EQ(model->step(), SignInStep::quickConnect);
    EXPECT_EQ(model->code(), QStringLiteral("444444"));
    ASSERT_EQ(signedIn.size(), 1u);
    EXPECT_EQ(signedIn[0].serverName, "Home");
}

TEST_F(SignInModelTest, copyCodeShowsTheConfirmationUntil2sAfterTheLatestPress)
{
    service->polls().push_back(std::optional<Account>{});
    service->hold("poll");
    openQuickConnect();
    EXPECT_EQ(model->copyLabel(), SignInModel::copyCodeText);

    model->copyCode();
    EXPECT_TRUE(model->isCopiedShown());
    EXPECT_EQ(model->copyLabel(), SignInModel::copiedText);
    advance(1s);
    model->copyCode();
    // Now 2.5 s after the first press and 1.5 s after the second, so a timer left over from the
    // first would already have ended the confirmation. The next 500 ms complete the second press's
    // 2 s.
    advance(1500ms);
    EXPECT_TRUE(model->isCopiedShown()) << "the second press keeps it";
    advance(500ms);
    EXPECT_FALSE(model->isCopiedShown());
    EXPECT_EQ(copies, (std::vector<QString>(3, QStringLiteral("111111"))));
    EXPECT_TRUE(model->codeCopied());
}

// "Copied" is said only of a copy the clipboard took: not of a code the clipboard refused on arrival,
// nor on a press it refused; a press it takes says it.
TEST_F(SignInModelTest, aCodeTheClipboardRefusedIsNotSaidToBeCopied)
{
    service->polls().push_back(std::optional<Account>{});
    service->hold("poll");
    clipboardTakes = false;
    openQuickConnect();
    EXPECT_EQ(copies.size(), 1u);
    EXPECT_FALSE(model->codeCopied());

    model->copyCode();
    EXPECT_FALSE(model->codeCopied());
    EXPECT_FALSE(model->isCopiedShown());
    EXPECT_EQ(model->copyLabel(), SignInModel::copyCodeText);

    clipboardTakes = true;
    model->copyCode();
    EXPECT_TRUE(model->codeCopied());
    EXPECT_TRUE(model->isCopiedShown());
    EXPECT_EQ(copies.size(), 3u);
}

TEST_F(SignInModelTest, aFailedPasswordSignInSaysWhyAndKeepsWhatWasTyped)
{
    openPasswordStep();
    const struct {
        ServerError error;
        const QString &message;
    } cases[] = {
        {ServerError::unauthorized(), SignInModel::wrongPasswordText},
        {ServerError::refused(), SignInModel::refusedText},
        {ServerError::unreachable(), SignInModel::unreachableText},
        {ServerError::other(), SignInModel::unreachableText},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.error.what());
        service->signIns().push_back(entry.error);
        model->signInWithPassword();
        settle();
        EXPECT_EQ(model->passwordMessage(), entry.message);
        EXPECT_EQ(model->password(), QStringLiteral(" secret "));
        EXPECT_EQ(model->username(), QStringLiteral("ada"));
        EXPECT_FALSE(model->busy());
        EXPECT_EQ(model->step(), SignInStep::password);
    }
    // Sent as typed, untrimmed.
    EXPECT_EQ(service->callCount("signIn ada  secret "), 4u);
    EXPECT_TRUE(signedIn.empty());
}

TEST_F(SignInModelTest, aPasswordSignInEmptiesThePasswordBeforeHandingTheAccountOver)
{
    openPasswordStep();
    service->hold("signIn");
    service->signIns().push_back(sampleAccount());
    model->signInWithPassword();
    model->signInWithPassword();
    EXPECT_TRUE(model->busy());
    EXPECT_EQ(service->callCount("signIn"), 1u);
    service->release("signIn");
    ASSERT_TRUE(test::runEventsUntil([&] { return !signedIn.empty(); }));
    // The entry was taken inside the callback, so an empty string means that the password was gone
    // before the account left the model.
    EXPECT_EQ(passwordAtHandOver, (std::vector<QString>{QString()}));
    EXPECT_EQ(signedIn[0].serverName, "Home");
    EXPECT_FALSE(model->busy());
}

TEST_F(SignInModelTest, restartStopsPollingAndDropsALateApproval)
{
    service->polls().push_back(std::optional<Account>{});
    openQuickConnect();
    model->setUsername(QStringLiteral("ada"));
    service->hold("poll");
    service->polls().push_back(sampleAccount());
    advance(2s);
    ASSERT_EQ(service->waitingCount("poll"), 1u);

    model->restart(QStringLiteral("http://192.168.1.20:8096"));
    EXPECT_EQ(model->step(), SignInStep::address);
    EXPECT_EQ(model->address(), QStringLiteral("http://192.168.1.20:8096"));
    EXPECT_EQ(model->username(), QString());
    EXPECT_EQ(model->serverLabel(), std::nullopt);
    EXPECT_EQ(model->code(), std::nullopt);
    EXPECT_FALSE(model->isPolling());
    service->release("poll");
    advance(10s);
    EXPECT_TRUE(signedIn.empty());
    EXPECT_EQ(pollCalls().size(), 2u);
}

TEST_F(SignInModelTest, resetKeepsTheTypedTextsAndForgetsTheServer)
{
    openPasswordStep();
    model->reset();
    EXPECT_EQ(model->step(), SignInStep::address);
    EXPECT_EQ(model->address(), QStringLiteral("192.168.1.20:8096"));
    EXPECT_EQ(model->username(), QStringLiteral("ada"));
    EXPECT_EQ(model->password(), QStringLiteral(" secret "));
    // Nothing to sign in to until an address is submitted again.
    model->signInWithPassword();
    model->retryQuickConnect();
    EXPECT_EQ(service->callCount("signIn"), 0u);
    EXPECT_EQ(service->callCount("startQuickConnect"), 1u);
}

TEST_F(SignInModelTest, aModelDestroyedWhilePollingStopsQuietly)
{
    service->polls().push_back(std::optional<Account>{});
    openQuickConnect();
    // Starts the confirmation's timer, so that both it and the wait for the next poll are pending
    // when the model goes.
    model->copyCode();
    model.reset();
    advance(10s);
    EXPECT_EQ(pollCalls().size(), 1u);
}

TEST_F(SignInModelTest, equalWritesNotifyNobody)
{
    QSignalSpy address(model.get(), &SignInModel::addressChanged);
    QSignalSpy step(model.get(), &SignInModel::stepChanged);
    QSignalSpy message(model.get(), &SignInModel::messageChanged);
    model->setAddress(QStringLiteral("192.168.1.20:8096"));
    model->reset();
    EXPECT_EQ(address.count(), 0);
    EXPECT_EQ(step.count(), 0);
    EXPECT_EQ(message.count(), 0);
    model->setAddress(QStringLiteral(""));
    // Both calls refuse the empty address with the same text; the second writes an equal message
    // and is not announced.
    model->submitAddress();
    model->submitAddress();
    EXPECT_EQ(address.count(), 1);
    EXPECT_EQ(message.count(), 1);
}

} // namespace
} // namespace ostrel
