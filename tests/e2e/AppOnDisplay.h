#pragma once
// The real application on the test's X display (xcb, not offscreen), with the accessibility bridge on
// (QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1) and its configuration, data and cache folders in a home of its
// own that stays for every launch of one AppOnDisplay, so a relaunch finds what the last one kept. Its
// standard output and error go to the test's, so a sanitizer report of the application shows in the
// test's log. Whatever still runs is ended (killed when it does not end) when the object goes.
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>

namespace ostrel::test {

// What a helper program (ostrel-ctl, ostrel-offline) did: its exit code (-1 when it did not finish)
// and what it printed.
struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs a program to its end (at most a minute): its exit code (-1 when it did not start, end or exit
// normally) and its standard output and error together, trimmed.
std::pair<int, std::string> runMerged(const QString &program, const QStringList &arguments);

class AppOnDisplay {
public:
    explicit AppOnDisplay(QString binary);
    ~AppOnDisplay();
    AppOnDisplay(const AppOnDisplay &) = delete;
    AppOnDisplay &operator=(const AppOnDisplay &) = delete;

    // Starts the application with these command-line arguments ("-reverse", …); fails when one of this
    // object still runs or it does not start.
    ::testing::AssertionResult launch(const QStringList &arguments = {});
    qint64 processId() const { return m_process ? m_process->processId() : 0; }
    bool isRunning() const { return m_process && m_process->state() == QProcess::Running; }
    // The application's settings file ("defaults.json" in its configuration folder).
    QString settingsFile() const { return m_home.filePath(QStringLiteral("config/ostrel/defaults.json")); }
    // The application's data folder (the offline index, the downloaded files).
    QString dataFolder() const { return m_home.filePath(QStringLiteral("data/ostrel")); }

    // Asks the running application to quit (SIGTERM) and checks that it ends cleanly with status 0
    // (a sanitizer's report ends it otherwise).
    ::testing::AssertionResult quit(std::chrono::milliseconds timeout = std::chrono::seconds(60));

    // Waits until the application ends by itself and checks that it ended cleanly with status 0.
    ::testing::AssertionResult endsCleanly(std::chrono::milliseconds timeout = std::chrono::seconds(60));

private:
    void stop();
    ::testing::AssertionResult endedCleanly() const;

    QString m_binary;
    QTemporaryDir m_home;
    std::unique_ptr<QProcess> m_process;
};

// Removes the application's account from the Secret Service (the item a sign-in leaves there), so
// that a run starts signed out and leaves nothing for the next test. Needs a Qt event loop.
::testing::AssertionResult forgetStoredAccount();

} // namespace ostrel::test
