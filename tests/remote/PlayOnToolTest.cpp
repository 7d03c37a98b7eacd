// Play-on between two ostrel-player processes on this computer, both serving (--serve) with state
// folders of their own, against one fake Jellyfin that serves an album of ffmpeg-made sines, through the
// private avahi-daemon of scripts/test on the loopback interface (skipped without it). Every step waits
// for the lines the processes print.
#include "tests/audio/DemuxSupport.h"
#include "tests/playback/ServedAlbum.h"
#include "tests/support/FakeJellyfin.h"
#include "tests/support/Fixtures.h"
#include "tests/support/RunEventsUntil.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>

namespace ostrel::test {
namespace {

using namespace std::chrono_literals;
using Line = QJsonObject;
using Match = std::function<bool(const Line &)>;

const char *const serverID = "5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e";
const char *const keyText = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=";

// One running ostrel-player: its lines as JSON objects, as they come; commands on its standard input.
class PlayerProcess {
public:
    PlayerProcess(const QStringList &arguments, const QProcessEnvironment &environment)
    {
        m_process.setProcessEnvironment(environment);
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] {
            while (m_process.canReadLine())
                m_lines.push_back(QJsonDocument::fromJson(m_process.readLine().trimmed()).object());
        });
        m_process.start(QString::fromLocal8Bit(qgetenv("OSTREL_BINARY_DIR")) + "/bin/ostrel-player", arguments);
    }
    ~PlayerProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    void send(const std::string &command) { m_process.write(QByteArray::fromStdString(command + "\n")); }
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    // Where the next line will be; waits look from a mark on.
    std::size_t mark() const { return m_lines.size(); }
    // The first line from `from` on that matches; none after the limit or when the process ended.
    std::optional<Line> waitFor(const Match &matches, std::size_t from = 0, std::chrono::milliseconds limit = 60s)
    {
        std::optional<Line> found;
        runEventsUntil(
            [&] {
                for (std::size_t i = from; i < m_lines.size(); ++i)
                    if (matches(m_lines[i])) {
                        found = m_lines[i];
                        return true;
                    }
                return m_process.state() == QProcess::NotRunning;
            },
            limit);
        if (!found)
            ADD_FAILURE() << "no such line; standard error:\n" << m_process.readAllStandardError().toStdString();
        return found;
    }
    std::string errors() { return m_process.readAllStandardError().toStdString(); }
    std::string lines() const
    {
        std::string out;
        for (const auto &line : m_lines)
            out += QJsonDocument(line).toJson(QJsonDocument::Compact).toStdString() + "\n";
        return out;
    }
    bool any(const Match &matches, std::size_t from = 0) const
    {
        return std::any_of(m_lines.begin() + std::ptrdiff_t(from), m_lines.end(), matches);
    }

    // Every observed value, as "state" prints them.
    Line everything()
    {
        const std::size_t from = mark();
        send("state");
        return waitFor([](const Line &l) { return l.contains("position"); }, from).value_or(Line());
    }
    double position() { return everything().value("position").toDouble(-1); }

private:
    QProcess m_process;
    std::vector<Line> m_lines;
};

Match ofType(const char *type, const char *event = nullptr)
{
    return [type, event](const Line &line) {
        return line.value("type").toString() == type && (!event || line.value("event").toString() == event);
    };
}
Match stateWith(const char *key, const QJsonValue &value)
{
    return [key, value](const Line &line) {
        return line.value("type").toString() == "state" && line.contains(key) && line.value(key) == value;
    };
}
// A play-on line that lists the player.
Match listing(const QString &deviceID)
{
    return [deviceID](const Line &line) {
        if (line.value("type").toString() != "remote" || line.value("event").toString() != "state")
            return false;
        for (const auto &player : line.value("players").toArray())
            if (player.toObject().value("id").toString() == deviceID)
                return true;
        return false;
    };
}
Match remoteTarget(const QJsonValue &target)
{
    return [target](const Line &line) {
        return line.value("type").toString() == "remote" && line.value("event").toString() == "state" &&
               line.value("target") == target && !line.value("pending").toBool();
    };
}
// A counted play of the item: a start report to the server's session, or, for an item played from the
// stream cache (no playback session), a mark queued in the report outbox.
Match countedStart(const QString &item)
{
    return [item](const Line &line) {
        if (line.value("item").toString() != item)
            return false;
        const QString type = line.value("type").toString();
        return (type == "report" && line.value("kind").toString() == "start") ||
               (type == "outbox" &&
                (line.value("step").toString() == "hold" || line.value("step").toString() == "enqueue"));
    };
}

// A fake Jellyfin that names itself with the shared server id and holds the account's play-on key.
void serveIdentity(FakeJellyfin &server)
{
    server.route("GET", "/System/Info/Public",
                 FakeJellyfin::Response::json(std::string(R"({"Id":")") + serverID +
                                              R"(","ServerName":"Fake","Version":"10.9.11"})"));
    server.route(
        "GET", "/DisplayPreferences/ostrel-player",
        FakeJellyfin::Response::json(std::string(R"({"CustomPrefs":{"ostrelPlayerKey":")") + keyText + "\"}}"));
}

class PlayOnToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QByteArray bus = qgetenv("OSTREL_TEST_SYSTEM_BUS");
        if (bus.isEmpty())
            GTEST_SKIP() << "no private avahi-daemon (scripts/test starts one): two-process tests skipped";
        ASSERT_TRUE(files.available());
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DBUS_SYSTEM_BUS_ADDRESS", QString::fromLocal8Bit(bus));
        environment.insert("OSTREL_DEBUG", "1");
        // Three minutes of sines: enough to hand over, play on and take back in real time.
        album.emplace(files, server, std::vector<int64_t>{44100 * 60, 44100 * 60, 44100 * 60});
        serveIdentity(server);
        QFile account(files.path("account.json"));
        ASSERT_TRUE(account.open(QIODevice::WriteOnly));
        account.write(toolAccountJson(server.baseUrl()));
    }

    void TearDown() override
    {
        if (!HasFailure())
            return;
        for (const auto &[name, process] : {std::pair{"A", alpha.get()}, std::pair{"B", beta.get()}})
            if (process)
                std::cerr << "--- " << name << " output:\n"
                          << process->lines() << "--- " << name << " errors:\n"
                          << process->errors();
    }

    QStringList arguments(const QString &name, const QStringList &command, const QString &serverURL = {}) const
    {
        return QStringList{"--server",       serverURL.isEmpty() ? server.baseUrl() : serverURL,
                           "--account",      files.path("account.json"),
                           "--state",        folder.filePath(name),
                           "--serve",        "--name",
                           advertised(name), "--address",
                           "127.0.0.1"} +
               command;
    }

    // The players of each test advertise names of their own: the records of the previous test's
    // players, killed a moment ago, may still be in Avahi's cache for a second, under the same name
    // with their old port.
    QString advertised(const QString &name) const { return name + " " + QString::number(run); }

    // A serving process; its device id once it is attached and listening.
    std::unique_ptr<PlayerProcess> start(const QString &name, const QStringList &command, QString *deviceID,
                                         const QString &serverURL = {})
    {
        auto process = std::make_unique<PlayerProcess>(arguments(name, command, serverURL), environment);
        const auto attached = process->waitFor(ofType("remote", "attached"));
        EXPECT_TRUE(process->waitFor(ofType("remote", "listening")).has_value());
        if (attached)
            *deviceID = attached->value("device").toString();
        return process;
    }

    // Starts A playing the album and B idle, and waits until A sees B.
    void startBoth()
    {
        beta = start("Beta", {"idle"}, &betaID);
        alpha = start("Alpha", {"play-album", ServedAlbum::albumID}, &alphaID);
        const auto started = alpha->waitFor(ofType("report"));
        ASSERT_TRUE(started.has_value());
        firstItem = started->value("item").toString();
        ASSERT_TRUE(alpha->waitFor(listing(betaID)).has_value());
    }

    // The entries of the first line from `from` on that lists them.
    QJsonArray entriesFrom(PlayerProcess &process, std::size_t from = 0)
    {
        const auto line = process.waitFor([](const Line &l) { return l.contains("entries"); }, from);
        return line ? line->value("entries").toArray() : QJsonArray();
    }

    static inline int runs = 0;
    const int run = ++runs;
    FfmpegFixtures files;
    FakeJellyfin server;
    std::optional<ServedAlbum> album;
    QTemporaryDir folder;
    QProcessEnvironment environment;
    std::unique_ptr<PlayerProcess> alpha;
    std::unique_ptr<PlayerProcess> beta;
    QString alphaID;
    QString betaID;
    QString firstItem;
};

TEST_F(PlayOnToolTest, handOverAndTakeBack)
{
    startBoth();
    // Paused first, so the position is fixed while the queue moves.
    const std::size_t beforePause = alpha->mark();
    alpha->send("pause");
    ASSERT_TRUE(alpha->waitFor(stateWith("isPlaying", false), beforePause));
    const double alphaPosition = alpha->position();
    const QJsonArray entries = entriesFrom(*alpha);
    ASSERT_EQ(entries.size(), 3);

    const std::size_t alphaMark = alpha->mark();
    const std::size_t betaMark = beta->mark();
    alpha->send("choose " + betaID.toStdString());
    ASSERT_TRUE(alpha->waitFor(remoteTarget(betaID), alphaMark));
    // B holds A's entries (tokens), current entry and position.
    ASSERT_TRUE(beta->waitFor(stateWith("entries", entries), betaMark));
    ASSERT_TRUE(beta->waitFor(stateWith("currentIndex", 0), betaMark));
    EXPECT_NEAR(beta->position(), alphaPosition, 0.5);

    // Commands from A run on B; A's own engine stays stopped.
    alpha->send("resume");
    ASSERT_TRUE(beta->waitFor(stateWith("isPlaying", true), betaMark));
    alpha->send("next");
    ASSERT_TRUE(beta->waitFor(stateWith("currentIndex", 1), betaMark));
    const QString secondItem = entries.size() > 1 ? album->tracks()[1].id.c_str() : QString();
    ASSERT_TRUE(beta->waitFor(countedStart(secondItem), betaMark));
    // The play A had counted is not counted again on B.
    EXPECT_FALSE(beta->any(countedStart(firstItem), betaMark));
    EXPECT_FALSE(alpha->any(ofType("engine", "started"), alphaMark));

    // Taking it back: B empties and stops, A goes on where B was.
    const std::size_t pauseMark = beta->mark();
    alpha->send("pause");
    ASSERT_TRUE(beta->waitFor(stateWith("isPlaying", false), pauseMark));
    const double betaPosition = beta->position();
    const std::size_t backMark = beta->mark();
    const std::size_t alphaBack = alpha->mark();
    alpha->send("choose this");
    ASSERT_TRUE(beta->waitFor(stateWith("entries", QJsonArray()), backMark));
    ASSERT_TRUE(alpha->waitFor(remoteTarget(QJsonValue()), alphaBack));
    // A names itself the target as it starts taking the queue back; where it stands is known once
    // that is done.
    ASSERT_TRUE(alpha->waitFor(stateWith("isLoading", false), alphaBack));
    const Line back = alpha->everything();
    EXPECT_EQ(back.value("entries").toArray(), entries);
    EXPECT_EQ(back.value("currentIndex").toInt(), 1);
    EXPECT_NEAR(back.value("position").toDouble(), betaPosition, 0.5);
}

TEST_F(PlayOnToolTest, aPlayerKilledWhileChosenIsOwedItsHandBack)
{
    startBoth();
    const QJsonArray entries = entriesFrom(*alpha);
    const std::size_t betaMark = beta->mark();
    const std::size_t alphaMark = alpha->mark();
    alpha->send("choose " + betaID.toStdString());
    ASSERT_TRUE(beta->waitFor(stateWith("entries", entries), betaMark));
    ASSERT_TRUE(beta->waitFor(ofType("engine", "started"), betaMark));
    // The play A counted is not counted again on B.
    EXPECT_FALSE(beta->any(countedStart(firstItem), betaMark));
    ASSERT_TRUE(alpha->waitFor(remoteTarget(betaID), alphaMark));

    beta->kill();
    const std::size_t resumeMark = alpha->mark();
    alpha->send("choose this");
    // A resumes from B's last state.
    ASSERT_TRUE(alpha->waitFor(remoteTarget(QJsonValue()), resumeMark));
    ASSERT_TRUE(alpha->waitFor(ofType("engine", "started"), resumeMark));
    EXPECT_EQ(alpha->everything().value("entries").toArray(), entries);

    // B comes back (same state folder: same device) playing something of its own; A's owed hand-back
    // stops it after its first answer.
    QString again;
    beta = start("Beta", {"play-album", ServedAlbum::albumID}, &again);
    EXPECT_EQ(again, betaID);
    ASSERT_TRUE(beta->waitFor(ofType("engine", "started")));
    ASSERT_TRUE(beta->waitFor(stateWith("entries", QJsonArray())));
    // A plays on here.
    const std::size_t checkMark = alpha->mark();
    EXPECT_TRUE(alpha->waitFor(stateWith("isPlaying", true), 0));
    EXPECT_FALSE(alpha->any(remoteTarget(betaID), checkMark));
}

TEST_F(PlayOnToolTest, aHandOverThePlayerCannotPlayIsNotDeliveredAndPlaysOn)
{
    // B's own server knows the account but serves no audio: it cannot play the handed queue.
    FakeJellyfin bare;
    serveIdentity(bare);
    beta = start("Beta", {"idle"}, &betaID, bare.baseUrl());
    alpha = start("Alpha", {"play-album", ServedAlbum::albumID}, &alphaID);
    ASSERT_TRUE(alpha->waitFor(ofType("report")));
    ASSERT_TRUE(alpha->waitFor(listing(betaID)));
    const QJsonArray entries = entriesFrom(*alpha);

    const std::size_t alphaMark = alpha->mark();
    const std::size_t betaMark = beta->mark();
    alpha->send("choose " + betaID.toStdString());
    // B tried (it asked its server for the first track) ...
    ASSERT_TRUE(runEventsUntil([&] {
        const auto requests = bare.requests();
        return std::any_of(requests.begin(), requests.end(),
                           [](const FakeJellyfin::Request &r) { return r.path.starts_with("/Audio/"); });
    }));
    // ... and A, told it was not delivered, stays the target and keeps playing.
    ASSERT_TRUE(alpha->waitFor(remoteTarget(QJsonValue()), alphaMark));
    EXPECT_FALSE(alpha->any(remoteTarget(betaID), alphaMark));
    EXPECT_FALSE(alpha->any(ofType("engine", "ended"), alphaMark));
    EXPECT_FALSE(alpha->any(stateWith("isPlaying", false), alphaMark));
    const Line now = alpha->everything();
    EXPECT_EQ(now.value("entries").toArray(), entries);
    EXPECT_TRUE(now.value("isPlaying").toBool());
    EXPECT_FALSE(beta->any(stateWith("entries", entries), betaMark));
}

} // namespace
} // namespace ostrel::test
