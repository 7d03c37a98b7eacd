// Every developer tool misused the way a newcomer misuses it: run without arguments, given a missing
// file, a file that is not what it wants, an address that is not a URL, a server nobody answers on
// (127.0.0.1 on a closed port) or a wrong password (the fake Jellyfin). Each failure exits with 1 and
// says in one line of printable text what went wrong with which input; each wrong usage exits with 2
// and says what was wrong, then the one hint every tool gives.
#include "OstrelCore/json/Json.h"
#include "OstrelCore/values/Account.h"
#include "tests/support/FakeJellyfin.h"
#include "tests/support/Fixtures.h"
#include "tools/common/ToolMessages.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace ostrel::test {
namespace {

// Runs the built developer tools as child processes and checks how they exit and what they print.
// One table drives the first test: run() starts the tool of a row and hands its exit status and
// both streams back in an Outcome, and the loop checks the status, the printability of standard
// error, its line count and that its first line names the tool and the input. The files, the
// closed port and the fake server are set up before the table, because its rows hold their paths
// and addresses. The second test calls tool::printable directly, without a process.
struct Outcome {
    // Stays -1 when the tool crashed or ran out of time. The rows expect 1 or 2, so -1 fails the
    // status check.
    int status = -1;
    QByteArray out;
    QByteArray err;
};

Outcome run(const QString &tool, const QStringList &arguments, const QByteArray &input,
            const std::map<QString, QString> &environment)
{
    QProcess process;
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    // Removed before the row's own variables go in, so a setting in the developer's shell does not
    // reach the tool while a row could still set it.
    variables.remove("OSTREL_DEBUG");
    for (const auto &[name, value] : environment)
        variables.insert(name, value);
    process.setProcessEnvironment(variables);
    process.start(binaryDir() + "/bin/" + tool, arguments);
    process.write(input);
    // Ends standard input, so a tool that reads to the end of it does not wait for more. What was
    // written before is still delivered.
    process.closeWriteChannel();
    // The limit is one minute per tool. waitForFinished also returns false when the program could
    // not be started, so a missing binary ends up here too.
    if (!process.waitForFinished(60000)) {
        process.kill();
        // Waits for the killed process to be gone, so that the QProcess is not destroyed while its
        // child still runs.
        process.waitForFinished();
        ADD_FAILURE() << tool.toStdString() << " did not finish";
        return {};
    }
    // The exit code means nothing after a crash, so a crash becomes -1 and cannot pass for an
    // expected failure with 1.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

// The first byte that a terminal would not show as text: a control character other than the line
// end, or DEL; text.size() when the text is not well-formed UTF-8 or holds a C1 control; -1 when all
// of it is printable.
qsizetype firstUnprintable(const QByteArray &text)
{
    // Looks at raw bytes first, so the index returned is a byte offset. Tabs and carriage returns
    // count as unprintable too; only the line end is let through.
    for (qsizetype i = 0; i < text.size(); ++i) {
        // char may be signed: without the cast 0x9b would be negative, compare below 0x20 and be
        // taken for a control character.
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte < 0x20 && byte != '\n') || byte == 0x7f)
            return i;
    }
    const QString decoded = QString::fromUtf8(text);
    // Decoding turns malformed bytes into U+FFFD, so encoding again gives other bytes: ff comes
    // back as ef bf bd. The second condition also refuses a well-formed U+FFFD, which survives the
    // round trip but shows that text was lost earlier.
    if (decoded.toUtf8() != text || decoded.contains(QChar::ReplacementCharacter))
        return text.size();
    // A C1 control such as U+009B is c2 9b in UTF-8. Both bytes are above 0x7f, so the byte loop
    // lets them pass and only the decoded text shows them.
    for (const QChar c : decoded)
        if (c.unicode() >= 0x80 && c.unicode() < 0xa0)
            return text.size();
    return -1;
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // ASSERT needs a function that returns void, and it leaves only this helper: the calling test
    // goes on after the failure is recorded.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The bytes reach the disk when the QFile closes at the end of the function, before a tool is
    // started on the path.
    file.write(bytes);
}

// Encodes with the library's own encodeJson, so the file has the form of an account and a row that
// uses it is about its address or id, not about the file.
void writeAccount(const QString &path, const QString &server)
{
    Account account;
    account.serverURL = QUrl(server);
    account.userID = "0f1e2d3c4b5a49687766554433221100";
    account.userName = "ana";
    account.token = "tok";
    write(path, QByteArray::fromStdString(encodeJson(account)));
}

TEST(ToolMisuse, everyFailureIsOneReadableSentenceNamingItsInput)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        // No port is given, so the system picks a free one. The number is read while the probe
        // listens, and the probe closes at the end of the block.
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    } // nothing listens there now
    const QString closed = QStringLiteral("http://127.0.0.1:%1").arg(closedPort);
    FakeJellyfin fake;
    fake.route("POST", "/Users/AuthenticateByName", FakeJellyfin::Response::withStatus(401));

    const QString missing = dir.filePath("missing.m4a");
    // Four bytes of size, then a box type of bytes no terminal shows, then noise.
    const QString junk = dir.filePath("junk.m4a");
    // The size field reads 65535 while the file has 4 + 4 + 200 = 208 bytes, so the box runs past
    // the end. The explicit length 4 keeps the type bytes together, and a tool that copied them
    // unescaped into its message would fail firstUnprintable.
    write(junk, QByteArray::fromHex("0000ffff") + QByteArray("\xff\x01\x1b\x7f", 4) + QByteArray(200, '\x9b'));
    const QString closedAccount = dir.filePath("closed.json");
    writeAccount(closedAccount, closed);
    const QString fakeAccount = dir.filePath("fake.json");
    writeAccount(fakeAccount, fake.baseUrl());
    const QString missingAccount = dir.filePath("missing.json");
    const QString notAccount = dir.filePath("not-an-account.json");
    // The object is not closed and the address is a number, so this is neither valid JSON nor an
    // account.
    write(notAccount, "{\"serverURL\": 3");
    const QString out = dir.filePath("out.wav");
    const QString data = dir.filePath("data");
    // Has 32 hex digits, unlike the "nothex" row, so the rows that use it reach the question of
    // whether the server answers.
    const QString album = "0123456789abcdef0123456789abcdef";
    const QString device = "6f9619ff-8b86-d011-b42d-00cf4fc964ff";

    struct Case {
        const char *name;
        const char *tool;
        QStringList arguments;
        int status;
        QString input; // what the message names (the file, address, id or option)
        // This and the environment have defaults, so that rows which need neither can end after
        // the input.
        QByteArray standardInput = {};
        std::map<QString, QString> environment = {};
    };
    // Usage rows expect 2 and look for a word of the usage message; the other rows expect 1 and
    // mostly look for the very path, address or id passed in. The offline row where nobody answers
    // passes no --server, so the address it looks for comes from the account file. The outputs row
    // points PULSE_SERVER at a socket path that does not exist, so a sound server running on the
    // machine is not used.
    const std::vector<Case> cases = {
        {"decode: no file", "ostrel-decode", {}, 2, "FILE"},
        {"decode: a missing file", "ostrel-decode", {missing}, 1, missing},
        {"decode: a file that is no audio", "ostrel-decode", {junk}, 1, junk},
        {"mp4info: no file", "ostrel-mp4info", {}, 2, "FILE"},
        {"mp4info: a missing file", "ostrel-mp4info", {missing}, 1, missing},
        {"mp4info: a file that is no MP4", "ostrel-mp4info", {junk}, 1, junk},
        {"remux: no files", "ostrel-remux", {}, 2, "IN"},
        {"remux: a missing file", "ostrel-remux", {missing, dir.filePath("p.m4a")}, 1, missing},
        {"remux: a file that is no MP4", "ostrel-remux", {junk, dir.filePath("p.m4a")}, 1, junk},
        {"jellyfin: no command", "ostrel-jellyfin", {}, 2, "command"},
        {"jellyfin: an address that is no URL", "ostrel-jellyfin", {"--server", "notaurl", "info"}, 1, "notaurl"},
        {"jellyfin: nobody answers", "ostrel-jellyfin", {"--server", closed, "info"}, 1, closed},
        {"jellyfin: a missing account file",
         "ostrel-jellyfin",
         {"--account", missingAccount, "albums"},
         1,
         missingAccount},
        {"jellyfin: a file that is no account", "ostrel-jellyfin", {"--account", notAccount, "albums"}, 1, notAccount},
        {"jellyfin: a wrong password",
         "ostrel-jellyfin",
         {"--server", fake.baseUrl(), "signin", "ana"},
         1,
         "ana",
         "wrong\n"},
        {"jellyfin: an id that is no item",
         "ostrel-jellyfin",
         {"--account", fakeAccount, "album", "nothex"},
         1,
         "nothex"},
        {"play: no file", "ostrel-play", {}, 2, "file"},
        {"play: a missing file", "ostrel-play", {"--out", out, missing}, 1, missing},
        {"play: a file that is no audio", "ostrel-play", {"--out", out, junk}, 1, junk},
        {"player: no arguments", "ostrel-player", {}, 2, "--server"},
        {"player: an address that is no URL",
         "ostrel-player",
         {"--server", "notaurl", "--account", closedAccount, "idle"},
         1,
         "notaurl"},
        {"player: a missing account file",
         "ostrel-player",
         {"--server", closed, "--account", missingAccount, "idle"},
         1,
         missingAccount},
        {"player: nobody answers",
         "ostrel-player",
         {"--server", closed, "--account", closedAccount, "--out", out, "--exit-at-end", "play-album", album},
         1,
         album},
        {"offline: no command", "ostrel-offline", {}, 2, "nothing to do"},
        {"offline: a missing account file",
         "ostrel-offline",
         {"--data", data, "--account", missingAccount, "status"},
         1,
         missingAccount},
        {"offline: an address that is no URL",
         "ostrel-offline",
         {"--data", data, "--account", closedAccount, "--server", "notaurl", "download", "album", album},
         1,
         "notaurl"},
        {"offline: nobody answers",
         "ostrel-offline",
         {"--data", data, "--account", closedAccount, "download", "playlist", album},
         1,
         closed},
        {"outputs: a bad option", "ostrel-outputs", {"--seconds", "many"}, 2, "many"},
        {"outputs: no sound server",
         "ostrel-outputs",
         {"--seconds", "1"},
         1,
         "unix:" + dir.filePath("no-socket"),
         {},
         {{"PULSE_SERVER", "unix:" + dir.filePath("no-socket")}}},
        {"remote: no command", "ostrel-remote", {}, 2, "command"},
        {"remote: a missing key file",
         "ostrel-remote",
         {"status", device, "--key-file", missing, "--tag", "0123456789abcdef"},
         1,
         missing},
        {"ctl: no command", "ostrel-ctl", {}, 2, "command"},
        {"ctl: a time-out out of range", "ostrel-ctl", {"--timeout", "0", "pause"}, 2, "--timeout"},
    };
    for (const Case &c : cases) {
        // All rows fail on the same lines below, so the trace tells which row it was.
        SCOPED_TRACE(c.name);
        const Outcome outcome = run(c.tool, c.arguments, c.standardInput, c.environment);
        const std::string err = outcome.err.toStdString();
        EXPECT_EQ(outcome.status, c.status) << err;
        EXPECT_EQ(firstUnprintable(outcome.err), -1) << "a byte a terminal does not show: " << err;
        // Checked on the raw bytes, because the split below drops empty parts and would hide a
        // missing line end.
        EXPECT_TRUE(outcome.err.endsWith('\n')) << err;
        const QString toolName = QString::fromLatin1(c.tool);
        // Without SkipEmptyParts the text after the last line end would count as one more, empty
        // line.
        QStringList lines = QString::fromUtf8(outcome.err).split('\n', Qt::SkipEmptyParts);
        // The player runs the application's session core, whose log lines ("player: no system bus: ...")
        // go to standard error too: the tool's own words are its lines.
        if (c.status != tool::usageStatus && QString(c.tool) == "ostrel-player")
            lines = lines.filter(QRegularExpression("^" + QRegularExpression::escape(toolName) + ": "));
        // Usage output is counted without the player's filter above, so a stray log line there
        // fails the count of two.
        if (c.status == tool::usageStatus) {
            EXPECT_EQ(lines.size(), 2) << err;
            // value() gives an empty string for a line that is not there, so short output fails
            // the comparison instead of reading past the list.
            EXPECT_EQ(lines.value(1).toStdString(), tool::helpHint(c.tool));
        } else {
            EXPECT_EQ(lines.size(), 1) << "one sentence: " << err;
        }
        EXPECT_TRUE(lines.value(0).startsWith(toolName + ": ")) << err;
        EXPECT_TRUE(lines.value(0).contains(c.input)) << "does not name " << c.input.toStdString() << ": " << err;
    }
}

TEST(ToolMisuse, printableKeepsTextAndEscapesEveryOtherByte)
{
    struct Case {
        const char *name;
        // A std::string rather than a char pointer, because one row holds a zero byte.
        std::string text;
        std::string printable;
    };
    // The control row gives its length, 8, since the zero byte would otherwise end the literal.
    // Its line end becomes \x0a, so an input that contains one cannot break a message into two
    // lines. The C1 literal is split before the b because a hex escape takes every hex digit that
    // follows, and b is one. The last row, c0 af, spells the slash 2f in two bytes, which UTF-8
    // forbids, so both bytes are escaped.
    const std::vector<Case> cases = {
        {"plain ASCII", "moov runs past the file", "moov runs past the file"},
        {"a path in UTF-8", "/música/Ünter.m4a", "/música/Ünter.m4a"},
        {"control characters", std::string("a\0b\x1b[2J\n", 8), "a\\x00b\\x1b[2J\\x0a"},
        {"DEL and a byte that is no UTF-8", "\x7f\xff", "\\x7f\\xff"},
        {"a C1 control character in UTF-8",
         "a\xc2\x9b"
         "b",
         "a\\xc2\\x9bb"},
        {"a sequence cut short", "\xe2\x82", "\\xe2\\x82"},
        {"an overlong encoding", "\xc0\xaf", "\\xc0\\xaf"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tool::printable(c.text), c.printable);
    }
}

} // namespace
} // namespace ostrel::test
