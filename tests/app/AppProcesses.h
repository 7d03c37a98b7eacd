#pragma once
// The real application started from a test: offscreen, with its configuration, data and cache folders
// in a home of the test's own, on the test's session bus. Whatever still runs is terminated (killed
// when it does not end) when the set goes.
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace ostrel::test {

class AppProcesses {
public:
    explicit AppProcesses(QString binary) : m_binary(std::move(binary)) {}
    AppProcesses(const AppProcesses &) = delete;
    AppProcesses &operator=(const AppProcesses &) = delete;

    ~AppProcesses()
    {
        for (auto &process : m_processes) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->terminate();
            if (!process->waitForFinished(20000)) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }

    bool isValid() const { return m_home.isValid(); }
    QString homePath(const QString &name) const { return m_home.filePath(name); }

    QProcess &launch(QProcessEnvironment environment = QProcessEnvironment::systemEnvironment())
    {
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("XDG_CONFIG_HOME", m_home.filePath("config"));
        environment.insert("XDG_DATA_HOME", m_home.filePath("data"));
        environment.insert("XDG_CACHE_HOME", m_home.filePath("cache"));
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::SeparateChannels);
        process->start(m_binary, {});
        EXPECT_TRUE(process->waitForStarted(10000));
        m_processes.push_back(std::move(process));
        return *m_processes.back();
    }

private:
    QString m_binary;
    QTemporaryDir m_home;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

} // namespace ostrel::test
