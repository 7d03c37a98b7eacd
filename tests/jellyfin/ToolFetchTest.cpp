// ostrel-jellyfin against the fake Jellyfin server: fetch reproduces the served file byte for byte
// through the audio source (in ranges when stored, as a stream when transcoded), and plan prints the
// plan's JSON form; list commands print one JSON line per value, detail commands one object; signin
// keeps the token out of its output.
#include "OstrelCore/values/Account.h"
#include "tests/jellyfin/JellyfinTestSupport.h"
#include "tests/support/FakeJellyfin.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace ostrel;
using test::FakeJellyfin;
using test::patternBytes;
using Response = FakeJellyfin::Response;

namespace {

const std::string userID = "0f1e2d3c4b5a49687766554433221100";
const std::string trackID = "9a8b7c6d5e4f30211203f4e5d6c7b8a9";

struct ToolRun {
    int exitCode = -1;
    QByteArray out, err;
};

struct Tool {
    FakeJellyfin fake;
    QTemporaryDir dir;
    QString accountFile;

    Tool()
    {
        Account account;
        account.serverURL = QUrl(fake.baseUrl() + "/jf");
        account.userID = userID;
        account.userName = "ana";
        account.token = "tok";
        accountFile = dir.filePath("account.json");
        QFile file(accountFile);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(encodeJson(account)));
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

    ToolRun run(const QStringList &arguments, const QByteArray &input = {})
    {
        const QString program = qEnvironmentVariable("OSTREL_BINARY_DIR") + "/bin/ostrel-jellyfin";
        QProcess process;
        process.start(program, QStringList{"--server", fake.baseUrl() + "/jf", "--account", accountFile} + arguments);
        process.write(input);
        process.closeWriteChannel();
        EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
        return ToolRun{process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
    }
};

} // namespace

TEST(OstrelJellyfinTool, fetchReadsAStoredFileByteForByteInRanges)
{
    Tool tool;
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
    tool.fake.route("GET", "/jf/Audio/" + trackID + "/universal", Response{200, {}, body.toStdString(), "audio/mp4"});
    const QString out = tool.dir.filePath("copy.m4a");
    const ToolRun result = tool.run({"fetch", QString::fromStdString(trackID), "--quality", "low", "--out", out});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    QFile copy(out);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_TRUE(copy.readAll() == body);
    const auto requests = tool.fake.requests("GET", "/jf/Audio/" + trackID + "/universal");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].queryValue("audioBitRate"), "128000");
}

TEST(OstrelJellyfinTool, planPrintsThePlanAndFailuresPrintTheirCase)
{
    Tool tool;
    tool.fake.serveFile("/jf/Audio/" + trackID + "/universal", patternBytes(5000), "audio/flac");
    const ToolRun plan = tool.run({"plan", QString::fromStdString(trackID)});
    ASSERT_EQ(plan.exitCode, 0) << plan.err.toStdString();
    const nlohmann::json json = nlohmann::json::parse(plan.out.toStdString());
    EXPECT_EQ(json["method"], "asStored");
    EXPECT_EQ(json["access"]["byteRanges"], 5000);
    EXPECT_EQ(json["source"], "JellyfinStaticSource(<redacted>)");
    EXPECT_EQ(json["sessionID"].get<std::string>().size(), 36u);

    const ToolRun missing = tool.run({"lyrics", QString::fromStdString(trackID)});
    EXPECT_EQ(missing.exitCode, 0);
    EXPECT_EQ(missing.out.trimmed(), "null");

    tool.fake.route("POST", "/jf/Sessions/Playing", Response::withStatus(500));
    const ToolRun report = tool.run({"report", "start", QString::fromStdString(trackID), "--position", "3"});
    EXPECT_EQ(report.exitCode, 1);
    EXPECT_EQ(report.err.trimmed(), "unreachable");
}

TEST(OstrelJellyfinTool, listCommandsPrintOneLinePerValueAndDetailCommandsOneObject)
{
    Tool tool;
    const nlohmann::json playlists{{"Items",
                                    {{{"Id", "pl1"}, {"Name", "Morning"}, {"Type", "Playlist"}},
                                     {{"Id", "pl2"}, {"Name", "Evening"}, {"Type", "Playlist"}}}},
                                   {"TotalRecordCount", 2}};
    tool.fake.route("GET", "/jf/Users/" + userID + "/Items", Response::json(playlists.dump()));
    tool.fake.route("GET", "/jf/Items", Response::json(playlists.dump()));
    tool.fake.route("GET", "/jf/Artists", Response::json(playlists.dump()));

    const ToolRun list = tool.run({"playlists"});
    ASSERT_EQ(list.exitCode, 0) << list.err.toStdString();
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

    const ToolRun result = tool.run({"signin", "ana", "--save", saved}, "pw\n");
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_FALSE(result.out.contains("secret-token-1")) << result.out.toStdString();
    EXPECT_EQ(nlohmann::json::parse(result.out.toStdString())["token"], "<redacted>");
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(decodeJson<Account>(file.readAll().toStdString()).token, "secret-token-1");
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
}
