// ostrel-jellyfin against the fake Jellyfin server: fetch reproduces the served file byte for byte
// through the audio source (in ranges when stored, as a stream when transcoded), and plan prints the
// plan's JSON form; list commands print one JSON line per value, detail commands one object; signin
// keeps the token out of its output.
#include "OstrelCore/values/Account.h"
#include "tests/jellyfin/JellyfinTestSupport.h"
#include "tests/support/FakeJellyfin.h"
#include "tests/support/HostileServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace ostrel;
using test::FakeJellyfin;
using test::patternBytes;
using Response = FakeJellyfin::Response;

namespace {

// The same id is saved in the account file, returned by the faked sign-ins and used in the path
// /jf/Users/<id>/Items, so changing it in one place alone would make the routes miss.
const std::string userID = "0f1e2d3c4b5a49687766554433221100";
// Names both the item in the answer of /jf/Items and the audio path /jf/Audio/<id>/universal; the
// two have to agree for plan and fetch to find their track.
const std::string trackID = "9a8b7c6d5e4f30211203f4e5d6c7b8a9";

// What one run of the tool left behind. The tests compare exitCode with 0 for success, 1 for a
// failure and 2 for a usage error; -1 is none of these, so an unfilled value cannot pass for a
// result.
struct ToolRun {
    int exitCode = -1;
    QByteArray out, err;
};

// A fake server, a temporary directory and an account file that points at that server, made afresh
// for each test that declares one. QTemporaryDir removes its directory when the Tool goes, so
// files under dir, accountFile among them, must be read before then.
struct Tool {
    FakeJellyfin fake;
    QTemporaryDir dir;
    QString accountFile;

    // Sets up what a signed-in user would have: first the account file, then one stored FLAC track
    // as the answer of /jf/Items. Audio paths are left to the tests, since these decide whether
    // the track is served in ranges, as a stream or with a fault.
    Tool()
    {
        Account account;
        // The server address has a path of its own. The routes on this fake begin with /jf too, so
        // a tool that dropped the path when building a request would not reach them.
        account.serverURL = QUrl(fake.baseUrl() + "/jf");
        account.userID = userID;
        account.userName = "ana";
        account.token = "tok";
        accountFile = dir.filePath("account.json");
        // The file is local to the constructor: its destructor flushes and closes it before the
        // first run, so the tool, a separate process, reads the complete JSON.
        QFile file(accountFile);
        // EXPECT rather than ASSERT, because a fatal assertion returns from the function and
        // GoogleTest does not allow that in a constructor.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(encodeJson(account)));
        // Run time is in ticks of 100 ns, so 1800000000 is 180 seconds. The extra braces around
        // the source and the stream make MediaSources and MediaStreams arrays of one object;
        // without them the JSON would hold plain objects there.
        nlohmann::json item{{"Id", trackID},
                            {"Name", "Blue"},
                            {"Type", "Audio"},
                            {"RunTimeTicks", 1800000000},
                            {"MediaSources",
                             {{{"Container", "flac"},
                               {"Bitrate", 900000},
                               {"MediaStreams", {{{"Type", "Audio"}, {"Codec", "flac"}, {"SampleRate", 44100}}}}}}}};
        fake.route("GET", "/jf/Items",
                   Response::json(nlohmann::json{{"Items", {item}}, {"TotalRecordCount", 1}}.dump()));
    }

    // Puts --server and --account before the given arguments. Both name the same server, which
    // matters because the tool rejects a --server that differs from the account's, as the error
    // cases below show. Tests that need other options, or none, call runBare.
    ToolRun run(const QStringList &arguments, const QByteArray &input = {})
    {
        return runBare(QStringList{"--server", fake.baseUrl() + "/jf", "--account", accountFile} + arguments, input);
    }

    // The tool with exactly these arguments.
    static ToolRun runBare(const QStringList &arguments, const QByteArray &input = {})
    {
        // The tool is taken from the build tree named by OSTREL_BINARY_DIR. With the variable
        // unset the path becomes /bin/ostrel-jellyfin, and the program path in the failure message
        // below shows it.
        const QString program = qEnvironmentVariable("OSTREL_BINARY_DIR") + "/bin/ostrel-jellyfin";
        QProcess process;
        process.start(program, arguments);
        process.write(input);
        // Ends standard input once the data is written, so a tool that reads its password there,
        // or reads on to the end, does not wait for more until the timeout.
        process.closeWriteChannel();
        // Blocks without running this thread's event loop, so a fake server in this process has to
        // answer from another thread. A failed start or a run of over 60 seconds is recorded, but
        // the function still returns what there is, and the QProcess destructor kills a tool that
        // still runs.
        EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
        return ToolRun{process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
    }
};

} // namespace

TEST(OstrelJellyfinTool, fetchReadsAStoredFileByteForByteInRanges)
{
    Tool tool;
    // 3,145,745 bytes: three full ranges of 1 MiB and a last one of 17 bytes, so the short range
    // at the end is covered as well as the full ones.
    const QByteArray file = patternBytes(3 * (1 << 20) + 17);
    tool.fake.serveFile("/jf/Audio/" + trackID + "/universal", file, "audio/flac");
    const QString out = tool.dir.filePath("copy.flac");
    const ToolRun result = tool.run({"fetch", QString::fromStdString(trackID), "--out", out});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    QFile copy(out);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_TRUE(copy.readAll() == file) << "the copy differs from the served file";
    // The probe, then four ranges of at most 1 MiB.
    EXPECT_EQ(tool.fake.requests("GET", "/jf/Audio/" + trackID + "/universal").size(), 5u);
}

TEST(OstrelJellyfinTool, fetchReadsATranscodeAsOneStream)
{
    Tool tool;
    const QByteArray body = patternBytes(200'000);
    // A plain 200 without a Content-Range header, as a transcode has no known length to divide
    // into ranges. The single request counted below shows that the tool neither probes it nor asks
    // for parts.
    tool.fake.route("GET", "/jf/Audio/" + trackID + "/universal", Response{200, {}, body.toStdString(), "audio/mp4"});
    const QString out = tool.dir.filePath("copy.m4a");
    const ToolRun result = tool.run({"fetch", QString::fromStdString(trackID), "--quality", "low", "--out", out});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    QFile copy(out);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_TRUE(copy.readAll() == body);
    const auto requests = tool.fake.requests("GET", "/jf/Audio/" + trackID + "/universal");
    // Fatal, because the next line indexes the list. One request is also the difference from the
    // stored file above, where a probe comes first.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].queryValue("audioBitRate"), "128000");
}

TEST(OstrelJellyfinTool, planPrintsThePlanAndFailuresPrintTheirCase)
{
    Tool tool;
    // The length of 5000 comes back as access.byteRanges in the plan, so the number there is the
    // size learnt from the server, not a count of ranges.
    tool.fake.serveFile("/jf/Audio/" + trackID + "/universal", patternBytes(5000), "audio/flac");
    const ToolRun plan = tool.run({"plan", QString::fromStdString(trackID)});
    ASSERT_EQ(plan.exitCode, 0) << plan.err.toStdString();
    const nlohmann::json json = nlohmann::json::parse(plan.out.toStdString());
    EXPECT_EQ(json["method"], "asStored");
    EXPECT_EQ(json["access"]["byteRanges"], 5000);
    EXPECT_EQ(json["source"], "JellyfinStaticSource(<redacted>)");
    EXPECT_EQ(json["sessionID"].get<std::string>().size(), 36u);

    // This test sets no route for lyrics. The tool prints null and exits with 0: a track without
    // lyrics is a result, not a failure.
    const ToolRun missing = tool.run({"lyrics", QString::fromStdString(trackID)});
    EXPECT_EQ(missing.exitCode, 0);
    EXPECT_EQ(missing.out.trimmed(), "null");

    // A failing server, in contrast, gives exit code 1. The whole message is compared, including
    // the /jf path of the address.
    tool.fake.route("POST", "/jf/Sessions/Playing", Response::withStatus(500));
    const ToolRun report = tool.run({"report", "start", QString::fromStdString(trackID), "--position", "3"});
    EXPECT_EQ(report.exitCode, 1);
    EXPECT_EQ(report.err.trimmed().toStdString(),
              "ostrel-jellyfin: " + tool.fake.baseUrl().toStdString() +
                  "/jf answered with a server error (status 500); try again later, or look at the server's log");
}

TEST(OstrelJellyfinTool, listCommandsPrintOneLinePerValueAndDetailCommandsOneObject)
{
    Tool tool;
    // One body answers three paths, so the content of the favourites is of no interest and just
    // its three keys are checked. The playlists are told apart by name, which also pins their
    // order.
    const nlohmann::json playlists{{"Items",
                                    {{{"Id", "pl1"}, {"Name", "Morning"}, {"Type", "Playlist"}},
                                     {{"Id", "pl2"}, {"Name", "Evening"}, {"Type", "Playlist"}}}},
                                   {"TotalRecordCount", 2}};
    tool.fake.route("GET", "/jf/Users/" + userID + "/Items", Response::json(playlists.dump()));
    tool.fake.route("GET", "/jf/Items", Response::json(playlists.dump()));
    tool.fake.route("GET", "/jf/Artists", Response::json(playlists.dump()));

    const ToolRun list = tool.run({"playlists"});
    ASSERT_EQ(list.exitCode, 0) << list.err.toStdString();
    // trimmed drops the newline after the last value; without it split would return an empty third
    // element and the count of 2 would fail.
    const QList<QByteArray> lines = list.out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(nlohmann::json::parse(lines[0].toStdString())["name"], "Morning");
    EXPECT_EQ(nlohmann::json::parse(lines[1].toStdString())["name"], "Evening");

    const ToolRun detail = tool.run({"favourites"});
    ASSERT_EQ(detail.exitCode, 0) << detail.err.toStdString();
    const nlohmann::json favourites = nlohmann::json::parse(detail.out.toStdString());
    EXPECT_TRUE(favourites.contains("albums") && favourites.contains("artists") && favourites.contains("tracks"));
}

TEST(OstrelJellyfinTool, signinSavesTheTokenPrivatelyAndPrintsItRedacted)
{
    Tool tool;
    const nlohmann::json auth{{"AccessToken", "secret-token-1"}, {"User", {{"Id", userID}, {"Name", "ana"}}}};
    tool.fake.route("POST", "/jf/Users/AuthenticateByName", Response::json(auth.dump()));
    const QString saved = tool.dir.filePath("signed-in.json");

    // The password goes in on standard input, not as an argument. The tool also gets the account
    // file with its older token, while the new account is saved under another name.
    const ToolRun result = tool.run({"signin", "ana", "--save", saved}, "pw\n");
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    // Searches the complete output, so the token may not appear in any field; the next check then
    // makes sure that the field is still there, with a placeholder as its value.
    EXPECT_FALSE(result.out.contains("secret-token-1")) << result.out.toStdString();
    EXPECT_EQ(nlohmann::json::parse(result.out.toStdString())["token"], "<redacted>");
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The saved file, unlike the printed form, must hold the real token, or later commands could
    // not sign in with it.
    EXPECT_EQ(decodeJson<Account>(file.readAll().toStdString()).token, "secret-token-1");
    // Masks out the two read bits of group and others and expects neither to be set. The owner's
    // bits do not matter here.
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
}

TEST(OstrelJellyfinTool, helpListsEveryCommandAndTheValuesOfEachOption)
{
    // Runs without a Tool, which shows that help needs no server and no account.
    const ToolRun help = Tool::runBare({"--help"});
    EXPECT_EQ(help.exitCode, 0) << help.err.toStdString();
    // The words are checked one by one with the word as the message, so a single run names all
    // that are missing. The entries joined by bars pin the order of the values too, and have to
    // change along with the tool's options.
    for (const char *word : {"info",
                             "signin",
                             "artists",
                             "albums",
                             "album",
                             "artist",
                             "genres",
                             "folders",
                             "favourites",
                             "search",
                             "playlists",
                             "playlist",
                             "plan",
                             "fetch",
                             "lyrics",
                             "instant-mix",
                             "radio",
                             "report",
                             "mark-played",
                             "--save",
                             "--out",
                             "--limit",
                             "--position",
                             "original|high|medium|low",
                             "track|album|artist|playlist|genre",
                             "name|artist|year|dateAdded",
                             "library|deepCuts|favourites"})
        EXPECT_TRUE(help.out.contains(word)) << word;
}

// Errors say which tool, which address or file, why and what to do, and a usage error is told from a
// failure.
TEST(OstrelJellyfinTool, errorsNameTheToolTheAddressOrFileAndTheCause)
{
    Tool tool;
    quint16 closedPort = 0;
    {
        // Listening without a port number lets the system choose a free one. The inner scope
        // closes the listener again, which leaves a port where a connection is refused at once
        // instead of timing out.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    } // nothing listens there now
    const QString closed = QStringLiteral("http://127.0.0.1:%1").arg(closedPort);
    const QString missingAccount = tool.dir.filePath("missing.json");

    struct Case {
        const char *name;
        QStringList arguments;
        // 1 when the work failed, such as an unreachable server or a missing file; 2 when the
        // command line itself was wrong.
        int exitCode;
        std::string error; // the first line of standard error
    };
    // The arguments are complete, as they go to runBare. The case with another server uses the
    // closed port and still expects the usage error: the mismatch has to be found before any
    // connection is tried, or the message would be about a refused connection.
    const std::vector<Case> cases{
        {"refused connection",
         {"--server", closed, "info"},
         1,
         "ostrel-jellyfin: cannot reach " + closed.toStdString() +
             ": connection refused; check the address and the network, and that the server is running"},
        {"an address that is no URL",
         {"--server", "notaurl", "info"},
         1,
         "ostrel-jellyfin: cannot reach notaurl: the address is not a valid http(s) URL; give one like "
         "http://192.168.1.10:8096"},
        {"unknown command", {"--account", tool.accountFile, "bogus"}, 2, "ostrel-jellyfin: unknown command bogus"},
        {"unreadable account file",
         {"--account", missingAccount, "artists"},
         1,
         "ostrel-jellyfin: cannot read the account file " + missingAccount.toStdString() +
             ": there is no such file; make one with 'ostrel-jellyfin --server URL signin USER --save " +
             missingAccount.toStdString() + "'"},
        {"another server than the account's",
         {"--server", closed, "--account", tool.accountFile, "artists"},
         2,
         "ostrel-jellyfin: --server " + closed.toStdString() + " is not the server of " +
             tool.accountFile.toStdString() + " (" + tool.fake.baseUrl().toStdString() +
             "/jf); commands use the account's server"},
        {"unknown quality",
         {"--account", tool.accountFile, "plan", "x", "--quality", "best"},
         2,
         "ostrel-jellyfin: unknown quality best (original|high|medium|low)"},
        {"no command", {"--server", closed}, 2, "ostrel-jellyfin: no command"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun result = Tool::runBare(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode);
        // Compares the first line alone, since more text may follow an error. split returns at
        // least one element even for empty output, so front is valid when the tool printed
        // nothing.
        EXPECT_EQ(result.err.split('\n').front().toStdString(), c.error);
    }

    // A wrong password, and a token the server no longer takes: what to do, with the user or the file.
    tool.fake.route("POST", "/jf/Users/AuthenticateByName", Response::withStatus(401));
    // Compared in full below, so the message names the user and the server but cannot repeat the
    // password.
    const ToolRun wrongPassword = Tool::runBare({"--server", tool.fake.baseUrl() + "/jf", "signin", "ana"}, "pw\n");
    EXPECT_EQ(wrongPassword.exitCode, 1);
    EXPECT_EQ(wrongPassword.err.trimmed().toStdString(),
              "ostrel-jellyfin: " + tool.fake.baseUrl().toStdString() +
                  "/jf did not accept the user name ana with that password (status 401); check both and sign in again");
    // The same status as for the wrong password, but now for a saved token: the advice has to name
    // the account file, once as the place of the token and once in the command that replaces it.
    tool.fake.route("GET", "/jf/Artists/AlbumArtists", Response::withStatus(401));
    const ToolRun signedOut = tool.run({"artists"});
    EXPECT_EQ(signedOut.exitCode, 1);
    EXPECT_TRUE(signedOut.err.contains("did not accept the access token saved in " + tool.accountFile.toUtf8()))
        << signedOut.err.toStdString();
    EXPECT_TRUE(signedOut.err.contains("signin USER --save " + tool.accountFile.toUtf8()))
        << signedOut.err.toStdString();

    // run passes both options, which is what brings up the note. The exit code is left unchecked,
    // as the note is the point here.
    const ToolRun note = tool.run({"info"});
    EXPECT_TRUE(note.err.contains("info uses --server")) << "says which of --server and --account is used";
}

// Answers no real server gives, as a broken proxy or a hostile server may: each ends at once with a
// clear error, and nothing is sent where it must not go.
TEST(OstrelJellyfinTool, hostileAnswersEndInAClearErrorWithinTheLimits)
{
    Tool tool;
    test::HostileServer hostile;
    // The body never ends, so the tool can finish only by giving up at its own limit of 1 MiB;
    // without one, the run would last until the timeout in runBare.
    hostile.endlessBody("/System/Info/Public");
    const ToolRun endless = Tool::runBare({"--server", hostile.url("").toString(), "info"});
    EXPECT_EQ(endless.exitCode, 1);
    EXPECT_TRUE(endless.err.contains("gave an answer that cannot be used: the answer is longer than the 1048576 "
                                     "bytes allowed"))
        << endless.err.toStdString();

    // A password is never posted to a server the user did not name, and that server's answer is
    // never taken for a sign-in.
    FakeJellyfin elsewhere;
    elsewhere.route("POST", "/Users/AuthenticateByName",
                    Response::json(R"({"AccessToken":"stolen","User":{"Id":"u","Name":"ana"}})"));
    // HTTP clients commonly follow a 302 with a GET, while a 307 repeats the POST with its body,
    // here the password. Both have to be refused, whichever way the client would have gone on.
    for (int status : {302, 307}) {
        SCOPED_TRACE(status);
        Response moved = Response::withStatus(status);
        moved.headers = {{"Location", elsewhere.url("/Users/AuthenticateByName").toString().toStdString()}};
        tool.fake.route("POST", "/jf/Users/AuthenticateByName", moved);
        const ToolRun signin = Tool::runBare({"--server", tool.fake.baseUrl() + "/jf", "signin", "ana"}, "pw\n");
        EXPECT_EQ(signin.exitCode, 1);
        EXPECT_TRUE(signin.err.contains("redirect to another server")) << signin.err.toStdString();
    }
    // Checked after both statuses and over all requests, so a redirect followed with a GET would
    // be noticed as well as a repeated POST.
    EXPECT_EQ(elsewhere.requestCount(), 0u);

    // A file claiming 2^63-1 bytes is refused after the probe, before anything is written.
    const std::string audioPath = "/jf/Audio/" + trackID + "/universal";
    // The one-byte body agrees with the range 0-0, so the answer is well formed and the claimed
    // total is the one thing to refuse.
    tool.fake.route("GET", audioPath,
                    Response{206, {{"Content-Range", "bytes 0-0/9223372036854775807"}}, "a", "audio/flac"});
    const QString out = tool.dir.filePath("huge.flac");
    const ToolRun fetch = tool.run({"fetch", QString::fromStdString(trackID), "--out", out});
    EXPECT_EQ(fetch.exitCode, 1);
    EXPECT_TRUE(fetch.err.trimmed().endsWith("gave an answer for the item " + trackID + " that cannot be used"))
        << fetch.err.toStdString();
    EXPECT_EQ(tool.fake.requests("GET", audioPath).size(), 1u) << "only the length probe";
    EXPECT_FALSE(QFile::exists(out));

    // A transcode answered with a part of something, when the whole stream was asked for.
    tool.fake.route("GET", audioPath,
                    Response{206, {{"Content-Range", "bytes 0-99/1000"}}, std::string(100, 'a'), "audio/mp4"});
    // The 100 bytes agree with the range 0-99, so what is wrong is the status 206 itself: taking
    // it would save 100 of 1000 bytes as the whole track. The refused fetch before left no file at
    // this path, so the check below speaks for this run.
    const ToolRun transcode = tool.run({"fetch", QString::fromStdString(trackID), "--quality", "low", "--out", out});
    EXPECT_EQ(transcode.exitCode, 1);
    EXPECT_TRUE(transcode.err.trimmed().endsWith("gave an answer for the item " + trackID + " that cannot be used"))
        << transcode.err.toStdString();
    EXPECT_FALSE(QFile::exists(out));
}

// The saved account holds the token: it is written through a fresh temporary file, so a link planted
// at a name the tool might use is never written through.
TEST(OstrelJellyfinTool, signinSaveNeverWritesThroughAPlantedLink)
{
    Tool tool;
    const nlohmann::json auth{{"AccessToken", "secret-token-1"}, {"User", {{"Id", userID}, {"Name", "ana"}}}};
    tool.fake.route("POST", "/jf/Users/AuthenticateByName", Response::json(auth.dump()));
    const QString victim = tool.dir.filePath("victim");
    QFile victimFile(victim);
    ASSERT_TRUE(victimFile.open(QIODevice::WriteOnly));
    victimFile.write("precious");
    // Closing flushes the text to disk before the tool runs; the same QFile is opened again
    // afterwards to read what is there then.
    victimFile.close();
    const QString saved = tool.dir.filePath("signed-in.json");
    // Names a tool might plausibly choose for its temporary file, each now a link to victim.
    // Opening one of them for writing would replace the text in victim.
    for (const char *suffix : {".partial", ".tmp", ".new"})
        ASSERT_TRUE(QFile::link(victim, saved + suffix));

    const ToolRun result =
        Tool::runBare({"--server", tool.fake.baseUrl() + "/jf", "signin", "ana", "--save", saved}, "pw\n");
    // The links must not make the sign-in fail either: saving has to work around them.
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    ASSERT_TRUE(victimFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(victimFile.readAll(), "precious");
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The account is complete under its final name, and the permissions below hold for the newly
    // made file as in the plain sign-in test.
    EXPECT_EQ(decodeJson<Account>(file.readAll().toStdString()).token, "secret-token-1");
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
}
