// "Play on" between two copies of the application on one computer, as two people on one network use
// it: each copy has a session bus of its own (with its own Secret Service and accessibility bus), its
// own configuration, data and cache folders, and "Available as a player" on; both sign in to the same
// fake Jellyfin, which holds the account's play-on key, and both reach the avahi-daemon that
// scripts/test runs on the loopback interface. Copy A plays an album, its "Play on" chooser finds copy
// B, and choosing B hands playback over: the server sees B's device report playback, and A shows B as
// the player.
//
// Without that avahi-daemon (OSTREL_TEST_SYSTEM_BUS) the test says why and skips.
#include "tests/e2e/ScreenDriver.h"
#include "tests/e2e/SignInServer.h"
#include "tests/support/Fixtures.h"
#include "tests/support/RunEventsUntil.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::test {
namespace {

using namespace std::chrono_literals;

// The account's play-on key as the server keeps it in the display preferences "ostrel-player".
constexpr const char *playerKey = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=";

// The album "Harbour Lights" (al1) of two tracks, listed as the album's children or by their ids.
FakeJellyfin::Response answerPlayOn(const FakeJellyfin::Request &request)
{
    static const std::map<std::string, std::string> items = {
        {"t1",
         R"({"Name":"Harbour Lights","Id":"t1","Type":"Audio","RunTimeTicks":1200000000,"AlbumId":"al1","Album":"Harbour Lights","Artists":["The Tidewater Band"],"IndexNumber":1})"},
        {"t2",
         R"({"Name":"Salt and Cedar","Id":"t2","Type":"Audio","RunTimeTicks":1200000000,"AlbumId":"al1","Album":"Harbour Lights","Artists":["The Tidewater Band"],"IndexNumber":2})"},
        {"al1", R"({"Name":"Harbour Lights","Id":"al1","Type":"MusicAlbum"})"},
    };
    const auto list = [](const std::vector<std::string> &found) {
        std::string body = R"({"Items":[)";
        for (std::size_t i = 0; i < found.size(); ++i)
            body += (i ? "," : "") + found[i];
        return FakeJellyfin::Response::json(body + R"(],"TotalRecordCount":)" + std::to_string(found.size()) + "}");
    };
    if (request.path.starts_with("/Audio/") && request.path.ends_with("/Lyrics"))
        return FakeJellyfin::Response::withStatus(404);
    if (request.queryValue("parentId") == "al1")
        return list({items.at("t1"), items.at("t2")});
    if (const auto ids = request.queryValue("ids")) {
        std::vector<std::string> found;
        for (const auto &part : QString::fromStdString(*ids).split(u','))
            if (const auto item = items.find(part.toStdString()); item != items.end())
                found.push_back(item->second);
        return list(found);
    }
    return list({});
}

// The last lines of a text file (a log).
std::string lastLines(const QString &path, int count)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "(no log at " + path.toStdString() + ")\n";
    const QList<QByteArray> lines = file.readAll().split('\n');
    std::string text;
    for (qsizetype i = std::max<qsizetype>(0, lines.size() - count); i < lines.size(); ++i)
        text += "    " + lines[i].toStdString() + "\n";
    return text;
}

// Sets variables of the test's own environment while it lives (a driver started meanwhile inherits
// them) and puts the old values back.
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(const QProcessEnvironment &values)
    {
        for (const QString &name : values.keys()) {
            const QByteArray key = name.toLocal8Bit();
            m_saved.push_back({key, qEnvironmentVariableIsSet(key.constData()) ? std::optional(qgetenv(key.constData()))
                                                                               : std::nullopt});
            qputenv(key.constData(), values.value(name).toLocal8Bit());
        }
    }
    ~ScopedEnvironment()
    {
        for (const auto &[key, value] : m_saved) {
            if (value)
                qputenv(key.constData(), *value);
            else
                qunsetenv(key.constData());
        }
    }
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

private:
    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> m_saved;
};

// A desktop session of its own: a private session bus, GNOME Keyring's Secret Service on it (unlocked,
// with its "login" collection) and the accessibility bus (at-spi-bus-launcher) for the test's display.
// Everything it starts is ended when it goes.
class PrivateSession {
public:
    PrivateSession() = default;
    PrivateSession(const PrivateSession &) = delete;
    PrivateSession &operator=(const PrivateSession &) = delete;
    ~PrivateSession()
    {
        for (auto it = m_processes.rbegin(); it != m_processes.rend(); ++it) {
            (*it)->terminate();
            if (!(*it)->waitForFinished(10000)) {
                (*it)->kill();
                (*it)->waitForFinished(5000);
            }
        }
    }

    ::testing::AssertionResult start(const QString &name)
    {
        if (!m_folder.isValid())
            return ::testing::AssertionFailure() << "no temporary folder for the session";
        m_name = name;
        for (const char *sub : {"runtime", "data", "home"})
            QDir(m_folder.path()).mkpath(QString::fromLatin1(sub));
        QFile::setPermissions(path("runtime"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + path("bus"));
        m_environment.insert("XDG_RUNTIME_DIR", path("runtime"));

        if (auto started =
                run("dbus-daemon", {"--session", "--nofork", "--nopidfile", "--address=unix:path=" + path("bus")},
                    "dbus.log");
            !started)
            return started;
        if (!waitFor([this] { return busAnswers(); }))
            return ::testing::AssertionFailure() << name.toStdString() << ": the session bus did not start\n"
                                                 << lastLines(path("dbus.log"), 20);

        QProcessEnvironment keyring = m_environment;
        keyring.insert("XDG_DATA_HOME", path("data"));
        keyring.insert("HOME", path("home"));
        if (auto started = run("gnome-keyring-daemon", {"--foreground", "--unlock", "--components=secrets"},
                               "keyring.log", keyring);
            !started)
            return started;
        m_processes.back()->write("ostrel-test-" + QByteArray::number(QDateTime::currentMSecsSinceEpoch()));
        m_processes.back()->waitForBytesWritten(5000);
        m_processes.back()->closeWriteChannel();
        if (!waitFor([this] { return hasOwner("org.freedesktop.secrets"); }))
            return ::testing::AssertionFailure() << name.toStdString() << ": the keyring daemon did not start\n"
                                                 << lastLines(path("keyring.log"), 20);

        QString launcher;
        for (const char *candidate : {"/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher"})
            if (QFileInfo(QString::fromLatin1(candidate)).isExecutable())
                launcher = QString::fromLatin1(candidate);
        if (launcher.isEmpty())
            return ::testing::AssertionFailure() << "at-spi-bus-launcher is missing (at-spi2-core)";
        if (auto started = run(launcher, {"--launch-immediately"}, "atspi.log"); !started)
            return started;
        if (!waitFor([this] {
                return send({"--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus.GetAddress"})
                    .contains("unix:");
            }))
            return ::testing::AssertionFailure() << name.toStdString() << ": the accessibility bus did not start\n"
                                                 << lastLines(path("atspi.log"), 20);
        return ::testing::AssertionSuccess();
    }

    // The variables that put a process into this session.
    QProcessEnvironment sessionVariables() const
    {
        QProcessEnvironment variables;
        for (const char *name : {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"})
            variables.insert(QString::fromLatin1(name), m_environment.value(QString::fromLatin1(name)));
        return variables;
    }
    const QProcessEnvironment &environment() const { return m_environment; }
    QString path(const char *name) const { return m_folder.filePath(QString::fromLatin1(name)); }

private:
    ::testing::AssertionResult run(const QString &program, const QStringList &arguments, const char *log,
                                   std::optional<QProcessEnvironment> environment = std::nullopt)
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment ? *environment : m_environment);
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->setStandardOutputFile(path(log));
        process->start(program, arguments);
        if (!process->waitForStarted(10000))
            return ::testing::AssertionFailure() << m_name.toStdString() << ": " << program.toStdString()
                                                 << " did not start: " << process->errorString().toStdString();
        m_processes.push_back(std::move(process));
        return ::testing::AssertionSuccess();
    }

    QString send(const QStringList &arguments) const
    {
        QProcess process;
        process.setProcessEnvironment(m_environment);
        process.start("dbus-send", QStringList{"--session"} + arguments);
        if (!process.waitForFinished(10000))
            return {};
        return QString::fromLocal8Bit(process.readAllStandardOutput());
    }
    bool busAnswers() const
    {
        return send({"--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                     "org.freedesktop.DBus.GetId"})
            .contains("string");
    }
    bool hasOwner(const QString &name) const
    {
        return send({"--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                     "org.freedesktop.DBus.NameHasOwner", "string:" + name})
            .contains("true");
    }
    static bool waitFor(const std::function<bool()> &done)
    {
        for (int attempt = 0; attempt < 200; ++attempt) {
            if (done())
                return true;
            QThread::msleep(100);
        }
        return false;
    }

    QTemporaryDir m_folder;
    QString m_name;
    QProcessEnvironment m_environment;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

// One copy of the application in a session: its folders, its settings ("Available as a player" on,
// with a player name of its own) and its log (standard output and error, debug lines included).
class Instance {
public:
    Instance(QString name, PrivateSession &session) : m_name(std::move(name)), m_session(session) {}
    Instance(const Instance &) = delete;
    Instance &operator=(const Instance &) = delete;
    ~Instance()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(20000)) {
                m_process.kill();
                m_process.waitForFinished(5000);
            }
        }
    }

    ::testing::AssertionResult launch(const QString &systemBus)
    {
        if (!m_home.isValid())
            return ::testing::AssertionFailure() << "no temporary home for " << m_name.toStdString();
        const QString settings = m_home.filePath("config/ostrel/defaults.json");
        QDir().mkpath(QFileInfo(settings).path());
        QFile file(settings);
        if (!file.open(QIODevice::WriteOnly))
            return ::testing::AssertionFailure() << "the settings of " << m_name.toStdString() << " cannot be written";
        file.write(nlohmann::json{{"remoteAvailable", {{"bool", true}}},
                                  {"remotePlayerName", {{"string", m_name.toStdString()}}}}
                       .dump()
                       .c_str());
        file.close();

        QProcessEnvironment environment = m_session.environment();
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        environment.insert("OSTREL_DEBUG", "1");
        environment.insert("DBUS_SYSTEM_BUS_ADDRESS", systemBus);
        environment.insert("XDG_CONFIG_HOME", m_home.filePath("config"));
        environment.insert("XDG_DATA_HOME", m_home.filePath("data"));
        environment.insert("XDG_CACHE_HOME", m_home.filePath("cache"));
        environment.insert("XDG_STATE_HOME", m_home.filePath("state"));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.setStandardOutputFile(logFile());
        m_process.start(QStringLiteral(OSTREL_APP_BINARY), {});
        if (!m_process.waitForStarted(20000))
            return ::testing::AssertionFailure()
                   << m_name.toStdString() << " did not start: " << m_process.errorString().toStdString();
        return ::testing::AssertionSuccess();
    }

    // Ends the application (SIGTERM) and checks that it ends with status 0 (a sanitizer's report ends
    // it otherwise).
    ::testing::AssertionResult quit()
    {
        if (m_process.state() == QProcess::NotRunning)
            return ::testing::AssertionFailure()
                   << m_name.toStdString() << " is not running (status " << m_process.exitCode() << ")\n"
                   << log(60);
        m_process.terminate();
        if (!m_process.waitForFinished(60000))
            return ::testing::AssertionFailure() << m_name.toStdString() << " did not quit within 60 s";
        if (m_process.exitStatus() != QProcess::NormalExit || m_process.exitCode() != 0)
            return ::testing::AssertionFailure()
                   << m_name.toStdString() << " ended with status " << m_process.exitCode() << ":\n"
                   << log(200);
        return ::testing::AssertionSuccess();
    }

    qint64 processId() const { return m_process.processId(); }
    QString logFile() const { return m_home.filePath("ostrel.log"); }
    std::string log(int lines) const { return lastLines(logFile(), lines); }
    const QString &name() const { return m_name; }

private:
    QString m_name;
    PrivateSession &m_session;
    QTemporaryDir m_home;
    QProcess m_process;
};

// The device id in a request's authorization header (MediaBrowser ... DeviceId="...").
std::optional<std::string> deviceOf(const FakeJellyfin::Request &request)
{
    for (const char *header : {"Authorization", "X-Emby-Authorization"}) {
        const auto value = request.header(header);
        if (!value)
            continue;
        const std::string marker = "DeviceId=\"";
        const auto start = value->find(marker);
        if (start == std::string::npos)
            continue;
        const auto end = value->find('"', start + marker.size());
        if (end != std::string::npos)
            return value->substr(start + marker.size(), end - start - marker.size());
    }
    return std::nullopt;
}

class PlayOn : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_systemBus = QString::fromLocal8Bit(qgetenv("OSTREL_TEST_SYSTEM_BUS"));
        if (m_systemBus.isEmpty())
            GTEST_SKIP() << "no private avahi-daemon (scripts/test starts one): the play-on journey is skipped";
        m_server.fake().route(
            "GET", "/DisplayPreferences/ostrel-player",
            FakeJellyfin::Response::json(std::string(R"({"CustomPrefs":{"ostrelPlayerKey":")") + playerKey + "\"}}"));
        m_server.fake().setFallback([](const FakeJellyfin::Request &request) { return answerPlayOn(request); });
        const QByteArray audio = silentWav(120);
        for (const char *track : {"t1", "t2"})
            m_server.fake().serveFile(std::string("/Audio/") + track + "/universal", audio, "audio/wav");
        ASSERT_TRUE(m_sessionA.start("A"));
        ASSERT_TRUE(m_sessionB.start("B"));
    }

    void TearDown() override
    {
        if (HasFailure())
            for (const Instance *instance : {&m_alpha, &m_beta})
                std::cerr << "--- the last lines of " << instance->name().toStdString() << "'s log:\n"
                          << instance->log(80);
    }

    // After a failure: what both windows showed, while they still run.
    void explainFailure()
    {
        if (!HasFailure())
            return;
        for (const auto &[name, screen] : {std::pair{"A", &m_screenA}, std::pair{"B", &m_screenB}})
            std::cerr << "--- the accessibility tree of " << name << ":\n" << screen->dump() << "\n";
    }

    // Starts the instance and signs it in through its window, driven on its own accessibility bus.
    void signIn(Instance &instance, PrivateSession &session, ScreenDriver &screen)
    {
        {
            const ScopedEnvironment inSession(session.sessionVariables());
            ASSERT_TRUE(screen.start());
        }
        ASSERT_TRUE(instance.launch(m_systemBus));
        ASSERT_TRUE(screen.attach(instance.processId()));
        ASSERT_TRUE(
            screen.signInByPassword(m_server.address().toStdString(), SignInServer::userName, SignInServer::password));
        ASSERT_TRUE(screen.find(Control::named("heading", "Music")));
    }

    // ostrel-ctl against A's session bus.
    int ctlOnA(const QStringList &arguments)
    {
        QProcess process;
        process.setProcessEnvironment(m_sessionA.environment());
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(QStringLiteral(OSTREL_CTL_BINARY), arguments);
        if (!process.waitForStarted(10000) || !process.waitForFinished(60000))
            return -1;
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // Whether the server has seen this device report playback.
    bool reportsPlayback(const std::string &device)
    {
        for (const auto &request : m_server.fake().requests()) {
            if (request.method != "POST" ||
                (request.path != "/Sessions/Playing" && request.path != "/Sessions/Playing/Progress"))
                continue;
            if (deviceOf(request) == device)
                return true;
        }
        return false;
    }

    QString m_systemBus;
    SignInServer m_server;
    PrivateSession m_sessionA;
    PrivateSession m_sessionB;
    ScreenDriver m_screenA;
    ScreenDriver m_screenB;
    // Names of this run alone: another run on this computer (its avahi-daemon shares the loopback
    // interface) may advertise players at the same time.
    Instance m_alpha{"Alpha " + QString::number(QCoreApplication::applicationPid()), m_sessionA};
    Instance m_beta{"Beta " + QString::number(QCoreApplication::applicationPid()), m_sessionB};
};

TEST_F(PlayOn, theOtherCopyIsFoundAndChoosingItHandsPlaybackOver)
{
    // B first: A's window, mapped later, lies over B's and takes the clicks.
    signIn(m_beta, m_sessionB, m_screenB);
    const auto signIns = m_server.fake().requests("POST", "/Users/AuthenticateByName");
    ASSERT_EQ(signIns.size(), 1u);
    const std::optional<std::string> betaDevice = deviceOf(signIns.front());
    ASSERT_TRUE(betaDevice.has_value()) << "B's sign-in names no device";
    signIn(m_alpha, m_sessionA, m_screenA);
    const auto bothSignIns = m_server.fake().requests("POST", "/Users/AuthenticateByName");
    ASSERT_EQ(bothSignIns.size(), 2u);
    ASSERT_NE(deviceOf(bothSignIns.back()), betaDevice) << "the two copies share a device id";

    ASSERT_EQ(ctlOnA({QStringLiteral("play-item"),
                      QStringLiteral(
                          R"({"id":{"kind":"jellyfin","rawValue":"al1"},"kind":"album","name":"Harbour Lights"})")}),
              0);
    ASSERT_FALSE(reportsPlayback(*betaDevice)) << "B reports playback before anything was handed to it";

    // The chooser finds B on the network (Avahi may take a while on a loaded machine).
    ASSERT_TRUE(m_screenA.click(Control::button("Play on")));
    const std::string betaName = m_beta.name().toStdString();
    Control beta = Control::button(betaName);
    beta.timeout = 180s;
    ASSERT_TRUE(m_screenA.click(beta));

    // B takes over: it reports playback to the server under its own device id.
    EXPECT_TRUE(runEventsUntil([&] { return reportsPlayback(*betaDevice); }, 180s))
        << "the server saw no playback report from B (" << *betaDevice << ")";
    // A shows B as the player: the toolbar's display names it before the artist.
    EXPECT_TRUE(m_screenA.find(Control::matching("label", "^" + betaName + "(, | \u00B7 |$)")));
    explainFailure();

    EXPECT_TRUE(m_alpha.quit());
    EXPECT_TRUE(m_beta.quit());
}

} // namespace
} // namespace ostrel::test
