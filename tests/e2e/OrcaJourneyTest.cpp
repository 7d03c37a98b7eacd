// A person who uses Orca and the keys alone, from launch to quit, on a library shaped like a person's
// (tests/e2e/ShapedLibrary.h): Orca itself runs (its debug output holds every SPEECH OUTPUT line), and
// each step waits for what Orca says: the address field at launch, the Quick Connect code digit by
// digit, the home page after the code is approved, the search field and the album a search finds, the
// album's page, a track row, the track that starts playing, Shuffle's new state, "Added … to the
// queue", the download's start and end, Now Playing with what plays, Repeat's modes, the queue's Up
// next rows by Tab, a setting's switch, the address step after Sign Out, the
// password step (never what was typed), and home again; then Ctrl+Q. Each step's time from the key
// to the first words is printed as a figure.
#include "tests/e2e/AppOnDisplay.h"
#include "tests/e2e/ScreenDriver.h"
#include "tests/e2e/ShapedLibrary.h"
#include "tests/e2e/SignInServer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ostrel::test {
namespace {

using namespace std::chrono_literals;

// Orca in the test's session, speaking into its debug file.
class Orca {
public:
    ~Orca() { stop(); }

    // Starts Orca and waits until it says it is on; fails with the reason (Orca missing, or silent).
    ::testing::AssertionResult start()
    {
        const QString orca = QStandardPaths::findExecutable(QStringLiteral("orca"));
        if (orca.isEmpty())
            return ::testing::AssertionFailure() << "orca is not installed (scripts/debian-packages.txt lists it)";
        if (!m_folder.isValid())
            return ::testing::AssertionFailure() << "no folder for Orca's output";
        // OSTREL_KEEP_ORCA_LOG=1 keeps Orca's whole debug output for a look after the run.
        if (qEnvironmentVariableIsSet("OSTREL_KEEP_ORCA_LOG")) {
            m_folder.setAutoRemove(false);
            std::cout << "Orca's debug output: " << logPath().toStdString() << "\n";
        }
        QDir(m_folder.path()).mkpath(QStringLiteral("prefs"));
        // Orca writes its debug file through a block buffer: what it last spoke would wait there while it
        // is idle. Its customizations (read from the preferences folder at start) reopen the file
        // line-buffered, so each line is on disk as it is written. They also leave Orca without a speech
        // server: it still writes each SPEECH OUTPUT line, but no longer waits on speech-dispatcher, which
        // with no sound device here could hold a key's handling (and the key) for half a minute.
        QFile customizations(m_folder.filePath(QStringLiteral("prefs/orca-customizations.py")));
        if (!customizations.open(QIODevice::WriteOnly) ||
            customizations.write("import orca.debug\n"
                                 "import orca.speech\n"
                                 "if orca.debug.debugFile:\n"
                                 "    orca.debug.debugFile.flush()\n"
                                 "    orca.debug.debugFile = open(orca.debug.debugFile.name, 'a', buffering=1)\n"
                                 "orca.speech._initSpeechServer = lambda moduleName, speechServerInfo: None\n") < 0)
            return ::testing::AssertionFailure() << "Orca's customizations not written";
        customizations.close();
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(orca, {QStringLiteral("--replace"), QStringLiteral("--debug-file=") + logPath(),
                               QStringLiteral("--user-prefs=") + m_folder.filePath(QStringLiteral("prefs"))});
        if (!m_process.waitForStarted(10000))
            return ::testing::AssertionFailure() << "orca did not start: " << m_process.errorString().toStdString();
        if (!said("^Screen reader on\\.$", 60s))
            return ::testing::AssertionFailure() << "orca never said it is on:\n" << m_process.readAll().toStdString();
        return ::testing::AssertionSuccess();
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // From now on: what said() looks at.
    void mark() { m_mark = speech().size(); }

    // What Orca spoke, in order, with when (milliseconds since the start of the day, UTC). Its lines
    // read "04:57:24.790881 - SPEECH OUTPUT: 'Ostrel frame.'{'established': False}".
    struct Spoken {
        std::string text;
        long long atMs = 0;
    };
    std::vector<Spoken> speech() const
    {
        static const QRegularExpression line(
            QStringLiteral(R"(^(\d\d):(\d\d):(\d\d)\.(\d{3})\d* - SPEECH OUTPUT: '(.*)'\s*(?:\{[^{}]*\})?\s*$)"));
        std::vector<Spoken> out;
        QFile log(logPath());
        if (!log.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray &raw : log.readAll().split('\n')) {
            const QRegularExpressionMatch match = line.match(QString::fromUtf8(raw).trimmed());
            if (!match.hasMatch())
                continue;
            const long long ms = ((match.captured(1).toLongLong() * 60 + match.captured(2).toLongLong()) * 60 +
                                  match.captured(3).toLongLong()) *
                                     1000 +
                                 match.captured(4).toLongLong();
            out.push_back({match.captured(5).toStdString(), ms});
        }
        return out;
    }

    // Waits until Orca speaks a line matching the pattern after the mark; the first such line.
    // The bound is generous: while Orca runs, each key waits for its answer before the application
    // sees it, so typed text reaches a loaded machine's window slowly.
    std::optional<Spoken> said(const std::string &pattern, std::chrono::milliseconds timeout = 90s)
    {
        const QRegularExpression wanted(QString::fromStdString(pattern));
        const auto until = std::chrono::steady_clock::now() + timeout;
        do {
            const std::vector<Spoken> all = speech();
            for (std::size_t at = m_mark; at < all.size(); ++at)
                if (wanted.match(QString::fromStdString(all[at].text)).hasMatch())
                    return all[at];
            std::this_thread::sleep_for(100ms);
        } while (std::chrono::steady_clock::now() < until);
        return std::nullopt;
    }

    // What Orca said since the mark (for a failure's message).
    std::string sinceMark() const
    {
        std::string text;
        const std::vector<Spoken> all = speech();
        for (std::size_t at = m_mark; at < all.size(); ++at)
            text += "  \"" + all[at].text + "\"\n";
        return text.empty() ? "  (nothing)\n" : text;
    }

    // Orca's own account of the focus and the windows since the mark's time (for a failure's message).
    std::string focusLog() const
    {
        QFile log(logPath());
        if (!log.open(QIODevice::ReadOnly))
            return {};
        std::string text;
        for (const QByteArray &line : log.readAll().split('\n'))
            if (line.contains("focused") || line.contains("window:activate") || line.contains("active window") ||
                line.contains("lacks state"))
                text += line.left(240).toStdString() + "\n";
        return text.size() > 6000 ? text.substr(text.size() - 6000) : text;
    }

private:
    QString logPath() const { return m_folder.filePath(QStringLiteral("orca.out")); }

    QTemporaryDir m_folder;
    QProcess m_process;
    std::size_t m_mark = 0;
};

// Now, as milliseconds since the start of the day in UTC (as Orca stamps its lines here, where the
// test's clock runs in UTC).
long long nowMs()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    return now.time().msecsSinceStartOfDay();
}

class OrcaJourney : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(forgetStoredAccount());
        ASSERT_TRUE(m_screen.start());
        m_library.install(m_server);
        qputenv("TZ", "UTC");
    }

    void TearDown() override
    {
        m_orca.stop();
        if (m_app.isRunning())
            EXPECT_TRUE(m_app.quit());
        EXPECT_TRUE(forgetStoredAccount());
    }

    // Presses the keys and waits for Orca to say something matching `pattern`; prints the time from the
    // keys to those words as the step's figure.
    ::testing::AssertionResult step(const std::string &name, const std::string &keys, const std::string &pattern)
    {
        m_orca.mark();
        const long long pressed = nowMs();
        if (!keys.empty())
            if (auto went = m_screen.key(keys); !went)
                return went;
        return hear(name, pattern, pressed);
    }

    ::testing::AssertionResult hear(const std::string &name, const std::string &pattern, long long since)
    {
        const std::optional<Orca::Spoken> heard = m_orca.said(pattern);
        if (!heard)
            return ::testing::AssertionFailure() << name << ": Orca never said /" << pattern << "/; it said:\n"
                                                 << m_orca.sinceMark() << "Orca's log of focus and windows:\n"
                                                 << m_orca.focusLog();
        std::cout << "[ figure ] " << name << ": \"" << heard->text << "\" " << (heard->atMs - since)
                  << " ms after the keys\n";
        return ::testing::AssertionSuccess();
    }

    SignInServer m_server;
    ShapedLibrary m_library;
    ScreenDriver m_screen;
    Orca m_orca;
    AppOnDisplay m_app{QStringLiteral(OSTREL_APP_BINARY)};
};

TEST_F(OrcaJourney, aPersonWithOrcaHearsWhereTheyAreAndWhatChangedFromLaunchToQuit)
{
    ASSERT_TRUE(m_orca.start());

    // Launch: the window and the focused address field.
    m_orca.mark();
    const long long launched = nowMs();
    ASSERT_TRUE(m_app.launch());
    ASSERT_TRUE(m_screen.attach(m_app.processId()));
    ASSERT_TRUE(hear("launch", "^Server address", launched));

    // The address, Return: the Quick Connect step says its code digit by digit.
    ASSERT_TRUE(m_screen.key("ctrl+a"));
    ASSERT_TRUE(m_screen.type(m_server.address().toStdString()));
    ASSERT_TRUE(step("address", "Return", "Quick Connect code: [0-9A-Za-z]( [0-9A-Za-z])+"));
    const std::vector<std::string> codes = m_server.codes();
    ASSERT_FALSE(codes.empty());

    // Approved on the server: home.
    m_orca.mark();
    const long long approved = nowMs();
    ASSERT_TRUE(m_server.approve(codes.back()));
    ASSERT_TRUE(hear("Quick Connect sign-in", "Music|Home", approved));

    // Search by keys, Down to the album found, Return: the album's page.
    const std::string album = "Ember Road"; // one of the library's albums, with its tracks
    ASSERT_TRUE(step("search field", "ctrl+f", "[Ss]earch"));
    ASSERT_TRUE(m_screen.type("Ember"));
    ASSERT_TRUE(m_screen.find(Control::matching("push button", "^" + album)));
    ASSERT_TRUE(step("search result", "Down", "Ember"));
    ASSERT_TRUE(step("album page", "Return", album));
    ASSERT_TRUE(m_screen.find(Control::named("heading", album)));

    // Tab on to the album's tracks: a row reads its title, artist and time; Return plays it.
    Control row = Control::ofRole("table row");
    ASSERT_TRUE(m_screen.walkTo(row, "Tab"));
    const std::optional<std::string> rowName = m_screen.text(row.in("focused"));
    ASSERT_TRUE(rowName.has_value());
    const std::string title = rowName->substr(0, rowName->find(", "));
    ASSERT_TRUE(step("play", "Return", QRegularExpression::escape(QString::fromStdString(title)).toStdString()));

    // States as they change.
    ASSERT_TRUE(step("shuffle", "ctrl+alt+s", "Shuffle on\\b"));
    ASSERT_TRUE(step("shuffle again", "ctrl+alt+s", "Shuffle off"));

    // The row's menu by the Menu key, "Add to queue": confirmed.
    ASSERT_TRUE(m_screen.walkTo(row, "Tab"));
    ASSERT_TRUE(step("track menu", "Menu", "Play next|Add to queue"));
    ASSERT_TRUE(m_screen.walkTo(Control::menuItem("Add to queue"), "Down", 12));
    ASSERT_TRUE(step("add to queue", "Return", "Added .* to the queue"));

    // The album's download: its start and its end.
    ASSERT_TRUE(m_screen.walkTo(Control::button("Download"), "shift+Tab", 40));
    ASSERT_TRUE(step("download", "Return", "Downloading "));
    ASSERT_TRUE(hear("downloaded", " downloaded", nowMs()));

    // Now Playing by its shortcut says what plays; Repeat names each mode; with the queue open, Tab goes
    // from "Queue actions" into the Up next rows, each read as its title and artist, and Down steps on.
    const long long opened = nowMs();
    ASSERT_TRUE(step("now playing", "ctrl+6", "^Now Playing"));
    ASSERT_TRUE(hear("what plays", "^[^,]+, [^,]+, [0-9]+:[0-9][0-9] of [0-9]+:[0-9][0-9]", opened));
    ASSERT_TRUE(step("repeat", "ctrl+alt+r", "Repeat all"));
    ASSERT_TRUE(step("repeat again", "ctrl+alt+r", "Repeat one"));
    ASSERT_TRUE(step("repeat off", "ctrl+alt+r", "Repeat off"));
    ASSERT_TRUE(m_screen.walkTo(Control::named("check box", "Queue"), "Tab", 30));
    ASSERT_TRUE(step("queue", "space", "^checked|Up next"));
    ASSERT_TRUE(m_screen.walkTo(Control::button("Queue actions"), "Tab", 30));
    ASSERT_TRUE(step("an Up next row", "Tab", "^[^,]+, [^,]+ push button"));
    ASSERT_TRUE(step("the next Up next row", "Down", "^[^,]+, [^,]+ push button"));
    ASSERT_TRUE(m_screen.key("Escape"));
    ASSERT_TRUE(m_screen.waitGone(Control::label("Playing from")));

    // Settings: its heading; a switch reads its state and says the new one.
    ASSERT_TRUE(step("settings", "ctrl+comma", "Settings"));
    Control aSwitch = Control::ofRole("check box");
    ASSERT_TRUE(m_screen.walkTo(aSwitch, "Tab", 40));
    ASSERT_TRUE(step("a setting", "space", "checked|not checked"));
    ASSERT_TRUE(step("the setting back", "space", "checked|not checked"));

    // Sign Out: the address step again, the keyboard on its field.
    ASSERT_TRUE(m_screen.walkTo(Control::button("Sign Out"), "Tab", 60));
    ASSERT_TRUE(step("sign out", "Return", "^Server address"));

    // By password: Quick Connect's step, "Use password instead", the user and the password (never spoken).
    ASSERT_TRUE(step("address again", "Return", "Quick Connect code"));
    ASSERT_TRUE(m_screen.walkTo(Control::matching("push button", "^Use password instead"), "Tab", 10));
    ASSERT_TRUE(step("password step", "Return", "[Uu]ser"));
    ASSERT_TRUE(m_screen.type(SignInServer::userName));
    ASSERT_TRUE(step("password field", "Tab", "[Pp]assword"));
    ASSERT_TRUE(m_screen.type(SignInServer::password));
    ASSERT_TRUE(step("password sign-in", "Return", "Music|Home"));
    for (const Orca::Spoken &spoken : m_orca.speech())
        EXPECT_EQ(spoken.text.find(SignInServer::password), std::string::npos) << "the password was spoken";

    // Ctrl+Q ends it cleanly. Orca goes first: Qt 6.4's accessibility bridge holds a copy of each key
    // event until the screen reader has answered for it, and a copy still held when the process ends is
    // never freed (88 bytes, which the leak checker reports as the application's).
    m_orca.stop();
    ASSERT_TRUE(m_screen.key("ctrl+q"));
    ASSERT_TRUE(m_app.endsCleanly());
}

} // namespace
} // namespace ostrel::test
