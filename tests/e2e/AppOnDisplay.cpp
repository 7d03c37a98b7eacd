/*
 * Runs the application as a child process and judges how it ended, and also holds a helper that
 * runs other programs and one that clears the stored account. A launch replaces the previous
 * process object but keeps the same home folder. Both ways of waiting for the end share one
 * verdict on the exit status, and both fall back to a forced stop on timeout, so a failed wait
 * does not leave the child running into the next step.
 */
#include "tests/e2e/AppOnDisplay.h"

#include "OstrelStore/account/KeychainCredentialStore.h"
#include "tests/support/AwaitBlocking.h"

namespace ostrel::test {

std::pair<int, std::string> runMerged(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(10000) || !process.waitForFinished(60000))
        return {-1, {}};
    const std::string out = process.readAll().trimmed().toStdString();
    // An exit code means something only after a normal exit, so a crashed program gives -1 but
    // still returns the output it printed.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, out};
}

AppOnDisplay::AppOnDisplay(QString binary) : m_binary(std::move(binary)) {}

AppOnDisplay::~AppOnDisplay()
{
    // Runs before the members are destroyed, so the application has been stopped by the time its
    // temporary home is removed.
    stop();
}

::testing::AssertionResult AppOnDisplay::launch(const QStringList &arguments)
{
    if (!m_home.isValid())
        return ::testing::AssertionFailure() << "no temporary home for the application";
    if (isRunning())
        return ::testing::AssertionFailure() << "the application runs already";
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return ::testing::AssertionFailure() << "no X display: scripts/test starts one (Xvfb)";
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    // settingsFile() and dataFolder() build their paths on these same "config" and "data"
    // subfolders, so the names must change together.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
    m_process = std::make_unique<QProcess>();
    m_process->setProcessEnvironment(environment);
    m_process->setProcessChannelMode(QProcess::ForwardedChannels);
    m_process->start(m_binary, arguments);
    if (!m_process->waitForStarted(20000))
        return ::testing::AssertionFailure() << "the application did not start: " << m_binary.toStdString() << ": "
                                             << m_process->errorString().toStdString();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult AppOnDisplay::quit(std::chrono::milliseconds timeout)
{
    // Unlike endsCleanly(), this requires a live process: one that ended earlier is a failure even
    // with status 0.
    if (!m_process || m_process->state() == QProcess::NotRunning) {
        if (m_process && m_process->exitStatus() == QProcess::NormalExit && m_process->exitCode() == 0)
            return ::testing::AssertionFailure() << "the application had ended already (status 0)";
        return ::testing::AssertionFailure()
               << "the application is not running"
               << (m_process ? " (it ended with status " + std::to_string(m_process->exitCode()) + ")" : std::string());
    }
    m_process->terminate();
    if (!m_process->waitForFinished(int(timeout.count()))) {
        // stop() sends SIGTERM again and may wait 25 s more, so with the default timeout a hung
        // application can hold the test for about 85 s.
        stop();
        return ::testing::AssertionFailure()
               << "the application did not quit within " << timeout.count() << " ms of SIGTERM";
    }
    return endedCleanly();
}

::testing::AssertionResult AppOnDisplay::endsCleanly(std::chrono::milliseconds timeout)
{
    if (!m_process)
        return ::testing::AssertionFailure() << "the application was never started";
    // waitForFinished() also returns false for a process that has already ended, so the state
    // tells that case from a real timeout.
    if (!m_process->waitForFinished(int(timeout.count())) && m_process->state() != QProcess::NotRunning) {
        stop();
        return ::testing::AssertionFailure() << "the application did not end within " << timeout.count() << " ms";
    }
    return endedCleanly();
}

::testing::AssertionResult AppOnDisplay::endedCleanly() const
{
    // Callers must have a process that has finished. The exit status is tested first because a
    // crash leaves no meaningful exit code.
    if (m_process->exitStatus() != QProcess::NormalExit || m_process->exitCode() != 0)
        return ::testing::AssertionFailure()
               << "the application ended with status " << m_process->exitCode()
               << (m_process->exitStatus() == QProcess::CrashExit ? " (crashed)" : "") << ": see its report above";
    return ::testing::AssertionSuccess();
}

void AppOnDisplay::stop()
{
    if (!m_process || m_process->state() == QProcess::NotRunning)
        return;
    m_process->terminate();
    if (!m_process->waitForFinished(20000)) {
        m_process->kill();
        // SIGKILL takes effect asynchronously, so this waits for the child to be reaped.
        m_process->waitForFinished(5000);
    }
}

::testing::AssertionResult forgetStoredAccount()
{
    const KeychainCredentialStore store(KeychainCredentialStore::fallbackService);
    // A value here is the failure's text; an empty result means the removal succeeded.
    if (const auto failure = awaitBlocking(store.clear()))
        return ::testing::AssertionFailure() << "the stored account could not be removed: " << *failure;
    return ::testing::AssertionSuccess();
}

} // namespace ostrel::test
