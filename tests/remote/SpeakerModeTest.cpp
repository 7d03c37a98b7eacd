// Speaker mode: two keep-awake holds while on, none while off, late answers released on arrival; and the
// desktop's services behind it, served by stand-ins on the test's private buses: the screen saver on the
// session bus and logind on the private system bus of scripts/test (skipped without it).
#include "Ostrel/remote/SpeakerMode.h"
#include "OstrelPlatform/system/KeepAwake.h"
#include "tests/remote/HostFakes.h"
#include "tests/support/RunEventsUntil.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace ostrel {
namespace {

using test::FakeKeepAwake;
using test::runEventsUntil;
using Kind = KeepAwake::Kind;

TEST(SpeakerMode, asksForTheDisplayThenIdleSleepOnceWhileOn)
{
    auto keepAwake = std::make_shared<FakeKeepAwake>();
    keepAwake->answerAtOnce = true;
    SpeakerMode speaker(keepAwake);
    speaker.setOn(true);
    // Switching on twice must not ask twice: the count below stays at 2.
    speaker.setOn(true);
    ASSERT_EQ(keepAwake->requests.size(), 2u);
    EXPECT_EQ(keepAwake->requests[0].kind, Kind::display);
    EXPECT_EQ(keepAwake->requests[1].kind, Kind::idleSleep);
    EXPECT_EQ(keepAwake->requests[0].why, "Speaker mode");
    EXPECT_EQ(speaker.heldCount(), 2u);
    EXPECT_EQ(keepAwake->alive(), 2);

    speaker.setOn(false);
    // Checks the holds themselves, as the fake counts them, and not just what the speaker reports.
    EXPECT_EQ(keepAwake->alive(), 0);
    speaker.setOn(true);
    // The fake keeps its earlier requests, so the second period brings the total from 2 to 4.
    EXPECT_EQ(keepAwake->requests.size(), 4u);
    EXPECT_EQ(keepAwake->alive(), 2);
}

// The answers of the two requests, and whether switching on again asks anew.
TEST(SpeakerMode, aRefusedHoldIsNotAskedForAgainWhileAnotherIsHeld)
{
    // With one of the two granted, the last setOn(true) adds nothing and the total stays 2. With
    // both refused nothing is held, so it asks for both again: 2 + 2 = 4.
    const struct {
        bool display;
        bool idle;
        int held;
        std::size_t requestsAfterSecondOn;
    } cases[] = {
        {false, true, 1, 2}, // one held: nothing more is asked for
        {true, false, 1, 2},
        {false, false, 0, 4}, // nothing held: switching on asks again
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.display << c.idle);
        auto keepAwake = std::make_shared<FakeKeepAwake>();
        SpeakerMode speaker(keepAwake);
        speaker.setOn(true);
        speaker.setOn(true); // still waiting: asks nothing more
        ASSERT_EQ(keepAwake->requests.size(), 2u);
        // Requests are answered by their position: 0 is the display and 1 is idle sleep, the order
        // the first test checks.
        keepAwake->answer(0, c.display);
        keepAwake->answer(1, c.idle);
        EXPECT_EQ(int(speaker.heldCount()), c.held);
        EXPECT_EQ(keepAwake->alive(), c.held);
        speaker.setOn(true);
        EXPECT_EQ(keepAwake->requests.size(), c.requestsAfterSecondOn);
    }
}

TEST(SpeakerMode, anAnswerAfterSwitchingOffIsReleasedAtOnce)
{
    auto keepAwake = std::make_shared<FakeKeepAwake>();
    SpeakerMode speaker(keepAwake);
    speaker.setOn(true);
    speaker.setOn(false);
    speaker.setOn(true); // a new period: two new requests
    ASSERT_EQ(keepAwake->requests.size(), 4u);
    // The speaker is on again when these arrive, so looking at whether it is on would not be
    // enough: an answer has to be matched to the period that asked for it. Holds 0 and 1 are
    // dropped, while 2 and 3 below are kept.
    keepAwake->answer(0, true); // of the first period
    keepAwake->answer(1, true);
    EXPECT_EQ(keepAwake->alive(), 0);
    EXPECT_EQ(speaker.heldCount(), 0u);
    keepAwake->answer(2, true);
    keepAwake->answer(3, true);
    EXPECT_EQ(keepAwake->alive(), 2);
    EXPECT_EQ(speaker.heldCount(), 2u);
}

TEST(SpeakerMode, anAnswerAfterItWentIsReleased)
{
    auto keepAwake = std::make_shared<FakeKeepAwake>();
    {
        SpeakerMode speaker(keepAwake);
        speaker.setOn(true);
        keepAwake->answer(0, true);
        EXPECT_EQ(keepAwake->alive(), 1);
    }
    // The hold granted while the speaker lived went with it.
    EXPECT_EQ(keepAwake->alive(), 0);
    // This answer finds no speaker left, so the callback must not touch it and still has to let go
    // of the hold it is given.
    keepAwake->answer(1, true);
    EXPECT_EQ(keepAwake->alive(), 0);
}

// --- the desktop's services ---

// The screen saver's interface; Inhibit may hold its answer until answerHeld().
class FakeScreenSaver : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    bool holdAnswers = false;
    std::vector<std::pair<QString, QString>> inhibits;
    std::vector<uint> uninhibits;

    void answerHeld()
    {
        // Takes the list out before sending, so each held call is answered once, even if
        // answerHeld() runs again. Cookies are given out here in the order the calls came.
        for (const auto &[bus, call] : std::exchange(m_held, {}))
            QDBusConnection(bus).send(call.createReply(QVariant::fromValue(uint(++m_cookie))));
    }

public Q_SLOTS:
    uint Inhibit(const QString &application, const QString &reason)
    {
        inhibits.emplace_back(application, reason);
        if (holdAnswers) {
            // Tells Qt to send no reply of its own, so the 0 returned below never reaches the
            // caller.
            setDelayedReply(true);
            // The call's context is there only while the slot runs, so what the later reply needs
            // is stored now.
            m_held.emplace_back(connection().name(), message());
            return 0;
        }
        return uint(++m_cookie);
    }
    void UnInhibit(uint cookie) { uninhibits.push_back(cookie); }

private:
    std::vector<std::pair<QString, QDBusMessage>> m_held; // the connection's name and the call
    // Raised before use, so the first cookie is 41, the number the tests expect back in UnInhibit.
    uint m_cookie = 40;
};

// logind's Manager: Inhibit gives the write end of a pipe, whose read end tells when every copy closed.
class FakeLogind : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    ~FakeLogind() override
    {
        // The write ends are not closed here: Inhibit closes its own, and the client closes the
        // one it received.
        for (const int fd : readEnds)
            ::close(fd);
    }
    std::vector<QStringList> inhibits;
    std::vector<int> readEnds;

    // Whether every copy of the descriptor handed out for inhibitor i is closed.
    bool released(std::size_t i) const
    {
        // A timeout of 0 makes this a look without waiting. While a write end is open and nothing
        // is written, poll reports 0 descriptors and the hold counts as not released.
        pollfd entry{readEnds.at(i), POLLIN, 0};
        if (::poll(&entry, 1, 0) <= 0)
            return false;
        char byte;
        // Once the last write end is closed, poll reports the hang-up and read returns 0, the end
        // of the file. A byte in the pipe would give 1 and not count as released.
        return ::read(readEnds.at(i), &byte, 1) == 0;
    }

public Q_SLOTS:
    QDBusUnixFileDescriptor Inhibit(const QString &what, const QString &who, const QString &why, const QString &mode)
    {
        inhibits.push_back({what, who, why, mode});
        int ends[2];
        // Close-on-exec keeps a child process from inheriting an end; an inherited write end would
        // hold the pipe open after the client let go.
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return {};
        readEnds.push_back(ends[0]);
        // The original write end is closed right after the copy is made. Left open in this
        // process, it would keep the read end from ever seeing the end of the file.
        QDBusUnixFileDescriptor handed(ends[1]); // a copy
        ::close(ends[1]);
        return handed;
    }
};

// A service object under a name on its own connection to a bus, while it lives.
template <typename Service>
class Served {
public:
    Served(const QString &address, const QString &name, const QString &path)
        : m_connectionName("ostrel-fake-" + name), m_name(name), m_path(path)
    {
        QDBusConnection bus = QDBusConnection::connectToBus(address, m_connectionName);
        // The object comes before the name, so a client that sees the name finds the object ready.
        // The first step that fails stops the rest and leaves served() false.
        m_served = bus.isConnected() && bus.registerObject(path, &service, QDBusConnection::ExportAllSlots) &&
                   bus.registerService(name);
    }
    ~Served()
    {
        {
            // This handle lives in its own block because disconnectFromBus should run when no
            // handle to the connection is left. The service is a member and outlives this body, so
            // it is unregistered before it is destroyed.
            QDBusConnection bus(m_connectionName);
            bus.unregisterService(m_name);
            bus.unregisterObject(m_path);
        }
        QDBusConnection::disconnectFromBus(m_connectionName);
    }
    bool served() const { return m_served; }
    Service service;

private:
    QString m_connectionName;
    QString m_name;
    QString m_path;
    bool m_served = false;
};

QString sessionAddress()
{
    return QString::fromLocal8Bit(qgetenv("DBUS_SESSION_BUS_ADDRESS"));
}

// The client's own connection to a bus.
QDBusConnection clientBus(const QString &address, const QString &name)
{
    // The prefix keeps these names apart from the "ostrel-fake-" connections of Served, so client
    // and service talk over the bus as two separate peers.
    return QDBusConnection::connectToBus(address, "ostrel-client-" + name);
}

class DBusKeepAwakeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (sessionAddress().isEmpty())
            GTEST_SKIP() << "no session bus (scripts/test starts one)";
    }
};

TEST_F(DBusKeepAwakeTest, theScreenSaverIsInhibitedUntilTheHoldGoes)
{
    Served<FakeScreenSaver> screenSaver(sessionAddress(), "org.freedesktop.ScreenSaver",
                                        "/org/freedesktop/ScreenSaver");
    ASSERT_TRUE(screenSaver.served());
    // The second connection is an unconnected one, so the display hold has to work through the
    // session bus alone.
    DBusKeepAwake keepAwake(clientBus(sessionAddress(), "session"), QDBusConnection(QString()));
    // Tells three cases apart: empty means no answer yet, a null pointer means refused, and a
    // pointer means held.
    std::optional<std::unique_ptr<KeepAwake::Hold>> answer;
    keepAwake.hold(Kind::display, "Speaker mode", [&](auto hold) { answer = std::move(hold); });
    ASSERT_TRUE(runEventsUntil([&] { return answer.has_value(); }));
    ASSERT_NE(*answer, nullptr);
    ASSERT_EQ(screenSaver.service.inhibits.size(), 1u);
    EXPECT_EQ(screenSaver.service.inhibits[0], std::make_pair(QString("Ostrel"), QString("Speaker mode")));
    EXPECT_TRUE(screenSaver.service.uninhibits.empty());
    // Releases the hold inside; answer itself stays set. The release reaches the service as a
    // message, so the next line has to turn the event loop.
    answer->reset();
    ASSERT_TRUE(runEventsUntil([&] { return !screenSaver.service.uninhibits.empty(); }));
    EXPECT_EQ(screenSaver.service.uninhibits, std::vector<uint>{41});
}

TEST_F(DBusKeepAwakeTest, aMissingServiceGivesNoHold)
{
    // No screen saver is served in this test, and the system bus address leads nowhere, so both
    // kinds have to fail.
    DBusKeepAwake keepAwake(
        clientBus(sessionAddress(), "session"),
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), "ostrel-no-bus"));
    std::vector<bool> answers;
    for (const auto kind : {Kind::display, Kind::idleSleep})
        keepAwake.hold(kind, "Speaker mode", [&](auto hold) { answers.push_back(hold != nullptr); });
    // A failure must be answered too: a callback that never ran would leave the count below 2 and
    // time out here.
    ASSERT_TRUE(runEventsUntil([&] { return answers.size() == 2; }));
    EXPECT_EQ(answers, (std::vector<bool>{false, false}));
}

TEST_F(DBusKeepAwakeTest, speakerModeSwitchedOffBeforeTheAnswerReleasesItOnArrival)
{
    Served<FakeScreenSaver> screenSaver(sessionAddress(), "org.freedesktop.ScreenSaver",
                                        "/org/freedesktop/ScreenSaver");
    ASSERT_TRUE(screenSaver.served());
    screenSaver.service.holdAnswers = true;
    auto keepAwake =
        std::make_shared<DBusKeepAwake>(clientBus(sessionAddress(), "session"), QDBusConnection(QString()));
    SpeakerMode speaker(keepAwake);
    speaker.setOn(true);
    // The call has to be at the service before the speaker is switched off, or answerHeld() would
    // have nothing to answer.
    ASSERT_TRUE(runEventsUntil([&] { return screenSaver.service.inhibits.size() == 1; }));
    speaker.setOn(false);
    // Cookie 41 is given out only now, with the speaker already off, so it must come straight
    // back.
    screenSaver.service.answerHeld();
    ASSERT_TRUE(runEventsUntil([&] { return !screenSaver.service.uninhibits.empty(); }));
    EXPECT_EQ(screenSaver.service.uninhibits, std::vector<uint>{41});
    EXPECT_EQ(speaker.heldCount(), 0u);
}

TEST_F(DBusKeepAwakeTest, logindBlocksIdleSleepUntilTheDescriptorCloses)
{
    const QString systemBus = QString::fromLocal8Bit(qgetenv("OSTREL_TEST_SYSTEM_BUS"));
    if (systemBus.isEmpty())
        GTEST_SKIP() << "no private system bus (scripts/test starts one)";
    Served<FakeLogind> logind(systemBus, "org.freedesktop.login1", "/org/freedesktop/login1");
    ASSERT_TRUE(logind.served());
    // The other way round from the screen saver tests: here the session bus is the unconnected
    // one.
    auto keepAwake = std::make_shared<DBusKeepAwake>(QDBusConnection(QString()), clientBus(systemBus, "system"));
    std::optional<std::unique_ptr<KeepAwake::Hold>> answer;
    keepAwake->hold(Kind::idleSleep, "Speaker mode", [&](auto hold) { answer = std::move(hold); });
    ASSERT_TRUE(runEventsUntil([&] { return answer.has_value(); }));
    ASSERT_NE(*answer, nullptr);
    ASSERT_EQ(logind.service.inhibits.size(), 1u);
    EXPECT_EQ(logind.service.inhibits[0], (QStringList{"idle", "Ostrel", "Speaker mode", "block"}));
    // The client's copy of the descriptor is still open, so the pipe has not ended.
    EXPECT_FALSE(logind.service.released(0));
    answer->reset();
    // No call tells the service of the release; the end of the pipe is the sign, so it is checked
    // again and again while events run.
    EXPECT_TRUE(runEventsUntil([&] { return logind.service.released(0); }));
}

} // namespace
} // namespace ostrel

#include "SpeakerModeTest.moc"
