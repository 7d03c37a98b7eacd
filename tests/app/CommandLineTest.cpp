// The application's command line, run as a person runs it from a terminal: --help and --version
// answer there and exit 0, a wrong argument says what is wrong and exits 2, and none of them needs a
// display or starts the application (no window, no bus name taken).
#include "Ostrel/session/InstanceBus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace ostrel {
namespace {

struct AppRun {
    int status = -1;
    QString out;
    QString err;
};

AppRun runApp(const QStringList &arguments, const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(OSTREL_APP_BINARY), arguments);
    AppRun run;
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished(5000);
        run.err = QStringLiteral("(still running after 30 s)");
        return run;
    }
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err += QString::fromUtf8(process.readAllStandardError());
    return run;
}

class AppCommandLine : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_home.isValid()); }

    // No display of any kind: a run that tried to open the window would fail.
    QProcessEnvironment withoutDisplay() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        environment.insert("XDG_CONFIG_HOME", m_home.filePath("config"));
        environment.insert("XDG_DATA_HOME", m_home.filePath("data"));
        environment.insert("XDG_CACHE_HOME", m_home.filePath("cache"));
        return environment;
    }

    QTemporaryDir m_home;
};

struct Answer {
    QStringList arguments;
    int status;
    QStringList inOut; // each in standard output
    QString inErr;     // in standard error (empty: standard error stays empty)
};

TEST_F(AppCommandLine, answersInTheTerminalWithoutADisplay)
{
    const QString config = m_home.filePath("config");
    const std::vector<Answer> answers = {
        {{"--help"},
         0,
         {"Usage: ostrel", "--version", "-reverse", "dev.tolvane.ostrel", "ostrel-ctl",
          config + "/ostrel/defaults.json", config + "/dev.tolvane.ostrel/Ostrel.conf",
          m_home.filePath("data") + "/ostrel/", m_home.filePath("cache") + "/ostrel/", "OSTREL_DEBUG"},
         {}},
        {{"-h"}, 0, {"Usage: ostrel"}, {}},
        {{"-reverse", "--help"}, 0, {"Usage: ostrel"}, {}},
        {{"--version"}, 0, {"Ostrel " OSTREL_VERSION_TEXT "\n"}, {}},
        {{"--frobnicate"}, 2, {}, "unknown option '--frobnicate'. Try 'ostrel --help'"},
        {{"-reverse", "-x"}, 2, {}, "unknown option '-x'"},
        {{"music.flac"}, 2, {}, "takes no file or other argument, but was given 'music.flac'"},
        {{"-platform"}, 2, {}, "the option '-platform' needs a value after it"},
    };
    for (const Answer &answer : answers) {
        SCOPED_TRACE(answer.arguments.join(' ').toStdString());
        const AppRun run = runApp(answer.arguments, withoutDisplay());
        EXPECT_EQ(run.status, answer.status) << run.err.toStdString();
        for (const QString &part : answer.inOut) {
            EXPECT_TRUE(run.out.contains(part)) << "no \"" << part.toStdString() << "\" in:\n" << run.out.toStdString();
        }
        if (answer.inOut.isEmpty()) {
            EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        }
        if (answer.inErr.isEmpty()) {
            EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        } else {
            EXPECT_TRUE(run.err.contains(answer.inErr)) << run.err.toStdString();
        }
    }
}

// With an Ostrel running (here: the test holding its bus name), --help still answers instead of
// handing over to the running one.
TEST_F(AppCommandLine, answersWhileAnotherOstrelRuns)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.isConnected()) << "this test needs a session bus; scripts/test starts one";
    const QString name = QString::fromLatin1(InstanceBus::busName);
    ASSERT_TRUE(bus.registerService(name)) << "another Ostrel runs on this bus";
    QProcessEnvironment environment = withoutDisplay();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    const AppRun help = runApp({"--help"}, environment);
    const AppRun version = runApp({"--version"}, environment);
    EXPECT_EQ(bus.interface()->serviceOwner(name).value(), bus.baseService());
    bus.unregisterService(name);
    EXPECT_EQ(help.status, 0) << help.err.toStdString();
    EXPECT_TRUE(help.out.startsWith("Usage: ostrel")) << help.out.toStdString();
    EXPECT_EQ(version.status, 0) << version.err.toStdString();
    EXPECT_EQ(version.out, "Ostrel " OSTREL_VERSION_TEXT "\n");
}

} // namespace
} // namespace ostrel
