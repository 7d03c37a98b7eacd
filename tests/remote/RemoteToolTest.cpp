// Two ostrel-remote processes on the loopback interface, through the private avahi-daemon of
// scripts/test (skipped without it): they find each other, refuse another key, notice a killed player
// and reach it again when it comes back on a new port.
#include "RemoteTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

namespace ostrel {
namespace {

using test::runEventsUntil;
using namespace std::chrono_literals;

// The same tag goes to every command that takes one here, so in the refusal test the key file is
// what sets the stranger apart.
const char *const accountTag = "0123456789ABCDEF";

// One ostrel-remote process whose standard output is kept line by line.
class Tool {
public:
    Tool(const QStringList &arguments, const QProcessEnvironment &environment)
    {
        m_process.setProcessEnvironment(environment);
        // Connected before the start, so no early output is missed.
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] {
            // One signal may bring several lines or part of one. An unfinished line stays in the
            // process's buffer until its newline arrives.
            while (m_process.canReadLine())
                m_lines.push_back(m_process.readLine().trimmed().toStdString());
        });
        m_process.start(QString::fromLocal8Bit(qgetenv("OSTREL_BINARY_DIR")) + "/bin/ostrel-remote", arguments);
    }
    ~Tool()
    {
        // Asks the process to end and gives it 5 seconds; QProcess's own destructor kills one that
        // is still running after that.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            m_process.waitForFinished(5000);
        }
    }

    // Waits for a line that holds this text.
    bool waitForLine(const std::string &text, std::chrono::milliseconds limit = 20s)
    {
        // Searches all lines kept so far, so a text printed before the call is found at once.
        return runEventsUntil([&] { return hasLine(text); }, limit);
    }
    bool hasLine(const std::string &text) const
    {
        return std::any_of(m_lines.begin(), m_lines.end(),
                           [&](const std::string &line) { return line.find(text) != std::string::npos; });
    }
    bool finish(std::chrono::milliseconds limit = 30s)
    {
        // Also true at once for a process that has already ended. The exit code means something
        // only after this returned true.
        return runEventsUntil([&] { return m_process.state() == QProcess::NotRunning; }, limit);
    }
    // Unlike the terminate() in the destructor, this leaves the process no chance to take leave of
    // its peers.
    void kill() { m_process.kill(); }
    int exitCode() const { return m_process.exitCode(); }
    // Reading empties the buffer, so a second call gives only what came in since the first.
    std::string errors() { return m_process.readAllStandardError().toStdString(); }
    const std::vector<std::string> &lines() const { return m_lines; }

private:
    QProcess m_process;
    std::vector<std::string> m_lines;
};

class RemoteToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QByteArray bus = qgetenv("OSTREL_TEST_SYSTEM_BUS");
        if (bus.isEmpty())
            GTEST_SKIP() << "no private avahi-daemon (scripts/test starts one): two-process tests skipped";
        environment = QProcessEnvironment::systemEnvironment();
        // Points the tools' system bus at the private one. This changes the environment handed to
        // the child processes, not that of the test itself.
        environment.insert("DBUS_SYSTEM_BUS_ADDRESS", QString::fromLocal8Bit(bus));
        keyFile = folder.filePath("key");
        otherKeyFile = folder.filePath("other-key");
        for (const QString &file : {keyFile, otherKeyFile}) {
            Tool keygen({"keygen", "--out", file}, environment);
            ASSERT_TRUE(keygen.finish());
            ASSERT_EQ(keygen.exitCode(), 0);
        }
        // Mode 0600 passes; 0640 leaves the group's read bit set and fails.
        EXPECT_EQ(QFile(keyFile).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    }

    std::unique_ptr<Tool> serve(const QString &name, const QUuid &deviceID)
    {
        auto tool = std::make_unique<Tool>(QStringList{"serve", "--key-file", keyFile, "--tag", accountTag, "--name",
                                                       name, "--device-id", deviceID.toString(QUuid::WithoutBraces),
                                                       "--address", "127.0.0.1"},
                                           environment);
        // Returns once the player says it is advertised, so callers can look for it straight away.
        // The player runs for as long as the caller keeps the returned object.
        EXPECT_TRUE(tool->waitForLine("\"advertised\""));
        return tool;
    }

    // Lists the players as `self` sees them, until `expected` shows up with its address resolved.
    std::vector<std::string> listedBy(const QUuid &self, const QUuid &expected)
    {
        // Each round is a new process that looks for one second, as an announcement or its address
        // may not be there on the first try. After 20 rounds the result is empty and the callers'
        // size check fails.
        for (int attempt = 0; attempt < 20; ++attempt) {
            Tool list({"list", "--tag", accountTag, "--device-id", self.toString(QUuid::WithoutBraces), "--wait", "1"},
                      environment);
            EXPECT_TRUE(list.finish());
            // A copy, because the tool and its lines are gone at the end of the round.
            const auto lines = list.lines();
            // Both texts must be on the same line: a player listed without an address doesn't
            // count yet.
            if (std::any_of(lines.begin(), lines.end(), [&](const std::string &line) {
                    return line.find(upper(expected)) != std::string::npos &&
                           line.find("\"address\"") != std::string::npos;
                }))
                return lines;
        }
        return {};
    }

    // QUuid writes its hex digits in lower case, and the search in the listing minds the case.
    static std::string upper(const QUuid &id) { return id.toString(QUuid::WithoutBraces).toUpper().toStdString(); }

    QTemporaryDir folder;
    QProcessEnvironment environment;
    QString keyFile;
    QString otherKeyFile;
    // Both ids are new for each test, so a leftover announcement of an earlier test can't pass for
    // this one's player.
    QUuid alphaID = QUuid::createUuid();
    QUuid betaID = QUuid::createUuid();
};

TEST_F(RemoteToolTest, eachListsTheOtherNotItself)
{
    auto alpha = serve("Alpha", alphaID);
    auto beta = serve("Beta", betaID);
    const auto seenByAlpha = listedBy(alphaID, betaID);
    // Alpha is advertised too at this point, so a single line shows that it left itself out.
    ASSERT_EQ(seenByAlpha.size(), 1u);
    EXPECT_NE(seenByAlpha[0].find("\"Beta\""), std::string::npos);
    EXPECT_NE(seenByAlpha[0].find("\"127.0.0.1\""), std::string::npos) << seenByAlpha[0];
    const auto seenByBeta = listedBy(betaID, alphaID);
    ASSERT_EQ(seenByBeta.size(), 1u);
    EXPECT_NE(seenByBeta[0].find("\"Alpha\""), std::string::npos);
}

TEST_F(RemoteToolTest, commandsRunAndAnotherKeyIsRefused)
{
    auto beta = serve("Beta", betaID);
    const QString device = betaID.toString(QUuid::WithoutBraces);
    Tool send({"send", device, R"({"setShuffle":{"_0":true}})", "--key-file", keyFile, "--tag", accountTag},
              environment);
    ASSERT_TRUE(send.finish());
    EXPECT_EQ(send.exitCode(), 0) << send.errors();
    EXPECT_TRUE(send.hasLine("\"shuffle\":true"));
    // The reply above shows the new state to the sender; this shows that the command reached the
    // player's own output.
    EXPECT_TRUE(beta->waitForLine("\"setShuffle\""));

    Tool stranger({"status", device, "--key-file", otherKeyFile, "--tag", accountTag}, environment);
    ASSERT_TRUE(stranger.finish());
    EXPECT_EQ(stranger.exitCode(), 1);
    EXPECT_NE(stranger.errors().find("cannot reach"), std::string::npos);
}

TEST_F(RemoteToolTest, aKilledPlayerIsNotReachableWithinFiveAndAHalfSecondsAndComesBack)
{
    auto beta = serve("Beta", betaID);
    // The 120 seconds outlast the waits below even at their limits: 20 and 20 to connect, 10 for
    // the loss, 20 for the new player and 30 for the return make 100.
    Tool watch(
        {"watch", betaID.toString(QUuid::WithoutBraces), "--key-file", keyFile, "--tag", accountTag, "--for", "120"},
        environment);
    ASSERT_TRUE(watch.waitForLine("\"connected\""));
    ASSERT_TRUE(watch.waitForLine("\"state\"")); // the state a player sends on connecting

    QElapsedTimer sinceKill;
    beta->kill();
    sinceKill.start();
    // Waits longer than the 5.5 seconds allowed, so a late notice fails below with its measured
    // time instead of as a plain timeout.
    ASSERT_TRUE(watch.waitForLine("\"reachable\":false", 10s));
    EXPECT_LE(sinceKill.elapsed(), 5500);

    // Back with the same device ID on a new port: reachable again within the reconnection schedule.
    beta = serve("Beta", betaID);
    EXPECT_TRUE(watch.waitForLine("\"reachable\":true", 30s));
}

} // namespace
} // namespace ostrel
