// The real application on the private session bus, on the offscreen platform: a second launch hands
// over to the running one and exits, a launch whose running instance does not answer says so, and a
// launch that can create no offline index at all stops with the sentence that says why and status 1.
#include "Ostrel/commands/DBusCommands.h"
#include "Ostrel/commands/PlaybackBridge.h"
#include "Ostrel/session/InstanceBus.h"
#include "tests/app/AppProcesses.h"
#include "tests/support/RunEventsUntil.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace ostrel {
namespace {

using test::runEventsUntil;

class AppInstance : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_bus.isConnected()) << "this test needs a session bus; scripts/test starts one";
        ASSERT_TRUE(m_apps.isValid());
    }

    QProcess &launch(QProcessEnvironment environment = QProcessEnvironment::systemEnvironment())
    {
        return m_apps.launch(std::move(environment));
    }

    bool nameOwned() const
    {
        return m_bus.interface()->isServiceRegistered(QString::fromLatin1(InstanceBus::busName)).value();
    }

    // Runs the event loop (the test may be answering on the bus) until the process ends.
    static bool finishes(QProcess &process)
    {
        return runEventsUntil([&] { return process.state() == QProcess::NotRunning; }, std::chrono::seconds(60));
    }

    QDBusConnection m_bus = QDBusConnection::sessionBus();
    test::AppProcesses m_apps{QStringLiteral(OSTREL_APP_BINARY)};
};

TEST_F(AppInstance, aSecondLaunchHandsOverToTheRunningOneAndExits)
{
    ASSERT_FALSE(nameOwned()) << "another Ostrel runs on this bus";
    QProcess &first = launch();
    ASSERT_TRUE(
        runEventsUntil([&] { return nameOwned() || first.state() == QProcess::NotRunning; }, std::chrono::seconds(60)));
    ASSERT_EQ(first.state(), QProcess::Running) << first.readAllStandardError().toStdString();

    QProcess &second = launch();
    ASSERT_TRUE(finishes(second)) << second.readAllStandardError().toStdString();
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_TRUE(nameOwned());

    first.terminate();
    ASSERT_TRUE(finishes(first));
    EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
}

TEST_F(AppInstance, theRunningOnesActivateIsWhatTheSecondLaunchCalls)
{
    int activations = 0;
    DBusCommands commands(PlaybackBridge::create(), [&] { ++activations; });
    ASSERT_TRUE(commands.registerOn(m_bus));
    ASSERT_EQ(InstanceBus::claimName(m_bus), InstanceBus::Claim::owned);

    QProcess &second = launch();
    ASSERT_TRUE(finishes(second));
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    EXPECT_EQ(activations, 1);
    m_bus.interface()->unregisterService(QString::fromLatin1(InstanceBus::busName));
}

TEST_F(AppInstance, aRunningOneThatDoesNotAnswerIsReportedAndTheLaunchFails)
{
    // The name is owned, but nothing answers Activate.
    ASSERT_EQ(InstanceBus::claimName(m_bus), InstanceBus::Claim::owned);
    QProcess &second = launch();
    ASSERT_TRUE(finishes(second));
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_TRUE(second.readAllStandardError().contains("is running already but did not come to the front"));
    m_bus.interface()->unregisterService(QString::fromLatin1(InstanceBus::busName));
}

TEST_F(AppInstance, withNoOfflineIndexPossibleTheLaunchStopsWithStatusOne)
{
    // A file where the data folder should be, and another where temporary folders would go.
    for (const char *name : {"data", "notATemporaryFolder"}) {
        QFile blocker(m_apps.homePath(name));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TMPDIR", m_apps.homePath("notATemporaryFolder"));
    QProcess &app = launch(environment);
    ASSERT_TRUE(finishes(app)) << app.readAllStandardError().toStdString();
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 1);
    EXPECT_TRUE(app.readAllStandardError().contains("The offline index could not be created.\n"));
    EXPECT_FALSE(nameOwned());
}

} // namespace
} // namespace ostrel
