// ostrel-player end to end against the fake Jellyfin: an album of ffmpeg-made FLAC tracks, served as
// the server's stored files with byte ranges, played through the Player and the real engine into the
// WAV file sink, with the play reports the server receives.
#include "tests/playback/ServedAlbum.h"
#include "tests/support/Fixtures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <set>

namespace ostrel::test {
namespace {

struct Outcome {
    int status = -1;
    std::vector<QJsonObject> lines;
    std::string errors;
};

Outcome runTool(const char *name, const QStringList &arguments, const QByteArray &input = {},
                const std::function<void()> &whileRunning = {})
{
    QProcess process;
    process.start(binaryDir() + "/bin/" + name, arguments);
    process.write(input);
    process.closeWriteChannel();
    if (whileRunning)
        whileRunning();
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << name << " did not finish; it printed:\n"
                      << process.readAllStandardOutput().toStdString() << process.readAllStandardError().toStdString();
        return {};
    }
    Outcome outcome;
    outcome.status = process.exitCode();
    outcome.errors = process.readAllStandardError().toStdString();
    for (const QByteArray &line : process.readAllStandardOutput().split('\n'))
        if (!line.isEmpty())
            outcome.lines.push_back(QJsonDocument::fromJson(line).object());
    return outcome;
}

class PlayerEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(files.available());
        album.emplace(files, server, std::vector<int64_t>{44100 + 1234, 30000, 50000});
        QFile account(files.path("account.json"));
        ASSERT_TRUE(account.open(QIODevice::WriteOnly));
        account.write(toolAccountJson(server.baseUrl()));
    }

    QStringList arguments(const QStringList &extra) const
    {
        return QStringList{"--server", server.baseUrl(),    "--account", files.path("account.json"),
                           "--state",  files.path("state"), "--rate",    "44100"} +
               extra;
    }

    FfmpegFixtures files;
    FakeJellyfin server;
    std::optional<ServedAlbum> album;
};

TEST_F(PlayerEndToEndTest, aGaplessAlbumEqualsTheTracksJoinedWithReportsInOrder)
{
    // The file sink plays faster than real time: the short first track can end before the rest of the
    // album reaches the engine, which then runs dry; the Player starts the next entry and the album
    // plays through.
    const QString out = files.path("out.wav");
    const Outcome played =
        runTool("ostrel-player", arguments({"--out", out, "--exit-at-end", "play-album", ServedAlbum::albumID}));
    ASSERT_EQ(played.status, 0) << played.errors;

    QByteArray expected;
    for (const auto &served : album->tracks()) {
        const QString decoded = files.path(QString::fromStdString(served.id) + ".f32");
        ASSERT_EQ(runTool("ostrel-decode", {served.path, "--rate", "44100", "--out", decoded}).status, 0);
        expected += readFile(decoded);
    }
    const QByteArray data = wavData(out);
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(data.size(), expected.size());
    EXPECT_TRUE(data == expected) << "the WAV differs from the tracks' frames joined";

    // Each play is reported once. A streamed item: a start at 0 in its own session, then a stop at its
    // length, before the next item's start. An item whose stream-cache copy arrived before the engine
    // prepared it plays from that file and is marked played through the outbox instead. The first item
    // always streams (nothing is cached before it starts).
    const auto reports = album->sessionReports();
    const auto marks = album->playedMarks();
    size_t next = 0;
    std::set<std::string> sessions;
    for (const auto &served : album->tracks()) {
        SCOPED_TRACE(served.id);
        const auto marked = std::count(marks.begin(), marks.end(), served.id);
        EXPECT_LE(marked, 1);
        if (marked == 1)
            continue;
        ASSERT_LE(next + 2, reports.size());
        const auto &start = reports[next];
        const auto &stop = reports[next + 1];
        next += 2;
        EXPECT_EQ(start.path, "/Sessions/Playing");
        EXPECT_EQ(stop.path, "/Sessions/Playing/Stopped");
        EXPECT_EQ(start.item, served.id);
        EXPECT_EQ(stop.item, served.id);
        EXPECT_EQ(start.positionTicks, 0);
        EXPECT_EQ(stop.positionTicks, ServedAlbum::ticks(served.frames));
        EXPECT_EQ(start.session, stop.session);
        sessions.insert(start.session);
    }
    EXPECT_EQ(next, reports.size()) << "a report of an item marked played, or of no item";
    EXPECT_EQ(sessions.size() + marks.size(), album->tracks().size());
    EXPECT_EQ(std::count(marks.begin(), marks.end(), album->tracks().front().id), 0);

    // The tool's own lines: reports and engine events, and never the token.
    // Every queue entry started exactly once, the first one too although its bytes were held at load.
    std::map<QString, int> started;
    for (const auto &line : played.lines) {
        if (line["type"] == "engine" && line["event"] == "started")
            ++started[line["token"].toString()];
        EXPECT_FALSE(QJsonDocument(line).toJson().contains(toolAccountToken));
    }
    EXPECT_EQ(started.size(), 3u);
    for (const auto &[token, count] : started)
        EXPECT_EQ(count, 1) << "started more than once: " << token.toStdString();
    EXPECT_EQ(played.errors.find(toolAccountToken), std::string::npos);

    // The playing item's diagnostic once the engine reported on it: streamed as stored (or, for a later
    // track, from the stream cache that fetched it ahead), a FLAC file at 44.1 kHz whose duration promises
    // the frames it holds. The file sink runs faster than real time, so on a busy machine the first such
    // line can already be a later track's.
    std::vector<QJsonObject> diagnostics;
    for (const auto &line : played.lines) {
        if (line["type"] == "diagnostic" && line["diagnostic"].toObject().contains("codec"))
            diagnostics.push_back(line["diagnostic"].toObject());
    }
    ASSERT_FALSE(diagnostics.empty()) << "no diagnostic line with the engine's findings";
    for (const QJsonObject &diagnostic : diagnostics) {
        EXPECT_TRUE(diagnostic["kind"] == "asStored" || diagnostic["kind"] == "cache")
            << diagnostic["kind"].toString().toStdString();
        EXPECT_EQ(diagnostic["codec"], "flac");
        EXPECT_EQ(diagnostic["sampleRate"].toDouble(), 44100);
        EXPECT_EQ(diagnostic["delivered"].toObject()["codec"], "flac");
        const auto expected = diagnostic["expectedFrames"].toInteger();
        EXPECT_TRUE(std::any_of(album->tracks().begin(), album->tracks().end(),
                                [&](const auto &track) { return track.frames == expected; }))
            << "expected frames " << expected << " match no track of the album";
    }
}

// A gapless album (one rising tone cut into five tracks, the last one exactly as long as a crossfade)
// whose tracks the server suggests others for, so autoplay follows the album.
class AlbumThenAutoplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(files.available());
        album.emplace(files, server, std::vector<int64_t>{70000, 30000, 44100 + 1234, 90000, 264600},
                      ServedAlbum::Shape{.oneSignal = true, .streamedOnly = true});
        suggestions.emplace(files, server, std::vector<int64_t>{300000, 30000},
                            ServedAlbum::Shape{.albumID = "abcdefabcdefabcdefabcdefabcdefab",
                                               .title = "Elsewhere",
                                               .idLetter = 'e',
                                               .listed = false,
                                               .streamedOnly = true});
        album->suggest(*suggestions);
        suggestions->suggest(*suggestions);
        QFile account(files.path("account.json"));
        ASSERT_TRUE(account.open(QIODevice::WriteOnly));
        account.write(toolAccountJson(server.baseUrl()));
    }

    static std::vector<float> samples(const QByteArray &bytes)
    {
        std::vector<float> values(size_t(bytes.size()) / sizeof(float));
        std::memcpy(values.data(), bytes.constData(), values.size() * sizeof(float));
        return values;
    }

    // The decoded frames of the tracks, joined.
    QByteArray decoded(const std::vector<ServedAlbum::Served> &tracks)
    {
        QByteArray joined;
        for (const auto &served : tracks) {
            const QString path = files.path(QString::fromStdString(served.id) + ".f32");
            EXPECT_EQ(runTool("ostrel-decode", {served.path, "--rate", "44100", "--out", path}).status, 0);
            joined += readFile(path);
        }
        return joined;
    }

    FfmpegFixtures files;
    FakeJellyfin server;
    std::optional<ServedAlbum> album;
    std::optional<ServedAlbum> suggestions;
};

TEST_F(AlbumThenAutoplayTest, theAlbumPlaysWholeEveryTrackReportedInOrderAndAutoplayFollowsIt)
{
    const QString out = files.path("out.wav");
    const Outcome played =
        runTool("ostrel-player",
                {"--server", server.baseUrl(), "--account", files.path("account.json"), "--state", files.path("state"),
                 "--rate", "44100", "--out", out, "--exit-at-end", "play-album", ServedAlbum::albumID});
    ASSERT_EQ(played.status, 0) << played.errors;

    // What the WAV must hold: the album sample for sample, then the suggestions, which follow one
    // another gaplessly on their own album. The last track and the first suggestion are on different
    // albums, so the one fades into the other (the default 6 s, the last track's whole length) with
    // equal power, the fade ending on the album's last frame. The file sink runs far faster than real
    // time: when the suggestion reaches the engine after the last track has begun, the fade begins
    // where the engine is then and is shorter, and when it reaches it only after the end, the two join
    // without a fade. Either way no frame of the album is lost or changed before the fade.
    const std::vector<float> albumFrames = samples(decoded(album->tracks()));
    const std::vector<float> suggested = samples(decoded(suggestions->tracks()));
    const std::vector<float> heard = samples(wavData(out));
    const size_t albumEnd = albumFrames.size() / 2;
    const size_t fadeFrames = 264600;
    ASSERT_EQ(album->tracks().back().frames, int64_t(fadeFrames));
    ASSERT_GT(suggestions->tracks().front().frames, int64_t(fadeFrames));
    const auto frameAt = [](const std::vector<float> &values, size_t frame) {
        return std::pair(values[2 * frame], values[2 * frame + 1]);
    };
    size_t left = 0; // the first frame where the WAV leaves the album
    while (left < albumEnd && 2 * left + 1 < heard.size() && frameAt(heard, left) == frameAt(albumFrames, left))
        ++left;
    EXPECT_GE(left, albumEnd - fadeFrames) << "the album changes before its last track";
    // The WAV from a fade that begins at frame `begin`: the first frame where it differs, or none.
    const auto differsFrom = [&](size_t begin) -> std::optional<size_t> {
        const size_t length = albumEnd - begin;
        std::vector<float> expected(albumFrames.begin(), albumFrames.begin() + ptrdiff_t(2 * begin));
        for (size_t t = 0; t < length; ++t) {
            const double theta = (double(t) + 0.5) / double(length) * M_PI / 2;
            for (size_t channel = 0; channel < 2; ++channel)
                expected.push_back(albumFrames[2 * (begin + t) + channel] * float(std::cos(theta)) +
                                   suggested[2 * t + channel] * float(std::sin(theta)));
        }
        expected.insert(expected.end(), suggested.begin() + ptrdiff_t(2 * length), suggested.end());
        for (size_t i = 0; i < std::min(expected.size(), heard.size()); ++i)
            if (std::abs(expected[i] - heard[i]) > 1e-5f)
                return i / 2;
        if (expected.size() != heard.size())
            return std::min(expected.size(), heard.size()) / 2;
        return std::nullopt;
    };
    // The first frames of a fade can equal the album's (the suggestion begins at 0).
    std::optional<size_t> differs = differsFrom(left);
    for (size_t back = 1; back <= 2 && differs && left >= back; ++back)
        if (!differsFrom(left - back))
            differs.reset();
    EXPECT_FALSE(differs) << "the WAV differs from frame " << *differs << " on; the album leaves it at frame " << left
                          << " of " << albumEnd;

    // The queue: the album in its order, then what autoplay suggested. (The last queue printed before
    // the program's end empties it; the last suggestion's move into it can share its line with that.)
    std::optional<QJsonArray> queue;
    for (const auto &line : played.lines)
        if (line["type"] == "state" && line.contains("queue") && !line["queue"].toArray().isEmpty())
            queue = line["queue"].toArray();
    ASSERT_TRUE(queue);
    ASSERT_GT(queue->size(), qsizetype(album->tracks().size()));
    for (qsizetype i = 0; i < queue->size(); ++i) {
        const std::string item = (*queue)[i].toString().toStdString();
        if (size_t(i) < album->tracks().size())
            EXPECT_EQ(item, album->tracks()[size_t(i)].id) << "at " << i;
        else
            EXPECT_EQ(item.front(), 'e') << "an album track after the suggestions: " << item;
    }

    // Every item played streams (the server refuses the stream cache's downloads) and is reported to
    // its own session, in the order played: its start at 0, then its stop at its length before the
    // next item's start, the last track's too although every frame of it lies in the fade.
    std::vector<ServedAlbum::Served> order = album->tracks();
    order.insert(order.end(), suggestions->tracks().begin(), suggestions->tracks().end());
    const auto reports = album->sessionReports();
    EXPECT_TRUE(album->playedMarks().empty());
    ASSERT_EQ(reports.size(), 2 * order.size());
    std::set<std::string> sessions;
    for (size_t n = 0; n < order.size(); ++n) {
        const auto &served = order[n];
        SCOPED_TRACE(served.id);
        const auto &start = reports[2 * n];
        const auto &stop = reports[2 * n + 1];
        EXPECT_EQ(start.path, "/Sessions/Playing");
        EXPECT_EQ(stop.path, "/Sessions/Playing/Stopped");
        EXPECT_EQ(start.item, served.id);
        EXPECT_EQ(stop.item, served.id);
        EXPECT_EQ(start.positionTicks, 0);
        EXPECT_EQ(stop.positionTicks, ServedAlbum::ticks(served.frames));
        EXPECT_EQ(start.session, stop.session);
        sessions.insert(start.session);
    }
    EXPECT_EQ(sessions.size(), order.size());
}

// A gapless album of five short tracks that the server only streams, played with autoplay off. The file
// sink runs far faster than real time, so tracks pass within one turn of the Player's events.
class StreamedAlbumTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(files.available());
        album.emplace(files, server, std::vector<int64_t>{20000, 30000, 44100 + 1234, 9000, 50000},
                      ServedAlbum::Shape{.oneSignal = true, .streamedOnly = true});
        QFile account(files.path("account.json"));
        ASSERT_TRUE(account.open(QIODevice::WriteOnly));
        account.write(toolAccountJson(server.baseUrl()));
    }

    FfmpegFixtures files;
    FakeJellyfin server;
    std::optional<ServedAlbum> album;
};

TEST_F(StreamedAlbumTest, withAutoplayOffEveryTrackIsReportedOnceInOrderWhateverTheOutputsSpeed)
{
    // A few runs: how many tracks pass within one turn differs from run to run.
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        server.clearRequests();
        const QString state = files.path("state" + QString::number(run));
        const Outcome played =
            runTool("ostrel-player",
                    {"--server", server.baseUrl(), "--account", files.path("account.json"), "--state", state, "--rate",
                     "44100", "--out", files.path("out.wav"), "--exit-at-end", "play-album", ServedAlbum::albumID},
                    "set autoplay false\n");
        ASSERT_EQ(played.status, 0) << played.errors;

        // Each track in its own session: its start at 0, then its stop at its length, before the next
        // track's start; nothing marked played besides.
        const auto reports = album->sessionReports();
        std::string told; // what the tool printed of the engine and the reports, for a failure's message
        for (const auto &line : played.lines)
            if (line["type"] == "engine" || line["type"] == "report")
                told += QJsonDocument(line).toJson(QJsonDocument::Compact).toStdString() + "\n";
        EXPECT_TRUE(album->playedMarks().empty());
        ASSERT_EQ(reports.size(), 2 * album->tracks().size()) << told;
        std::set<std::string> sessions;
        for (size_t n = 0; n < album->tracks().size(); ++n) {
            const auto &served = album->tracks()[n];
            SCOPED_TRACE(served.id);
            const auto &start = reports[2 * n];
            const auto &stop = reports[2 * n + 1];
            EXPECT_EQ(start.path, "/Sessions/Playing");
            EXPECT_EQ(stop.path, "/Sessions/Playing/Stopped");
            EXPECT_EQ(start.item, served.id);
            EXPECT_EQ(stop.item, served.id);
            EXPECT_EQ(start.positionTicks, 0);
            EXPECT_EQ(stop.positionTicks, ServedAlbum::ticks(served.frames));
            EXPECT_EQ(start.session, stop.session);
            sessions.insert(start.session);
        }
        EXPECT_EQ(sessions.size(), album->tracks().size());
    }
}

TEST_F(PlayerEndToEndTest, quitSendsTheActiveItemsStopReportBeforeExit)
{
    // Played through the sound server of the test run (a null sink), which keeps real time: the quit
    // comes long before the first track's second is over.
    QProcess process;
    process.start(binaryDir() + "/bin/ostrel-player", arguments({"play-album", ServedAlbum::albumID}));
    QByteArray output;
    const auto started = [&] { return output.contains(R"("event":"started")"); };
    while (!started() && process.waitForReadyRead(30000))
        output += process.readAllStandardOutput();
    ASSERT_TRUE(started()) << output.toStdString();
    process.write("state\nquit\n");
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0);
    output += process.readAllStandardOutput();
    EXPECT_TRUE(output.contains(R"("type":"state")"));
    const auto reports = album->sessionReports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports.back().path, "/Sessions/Playing/Stopped");
    EXPECT_EQ(reports.back().item, album->tracks().front().id);
    EXPECT_LT(reports.back().positionTicks, ServedAlbum::ticks(album->tracks().front().frames));
}

TEST_F(PlayerEndToEndTest, badUsageIsRefusedWithStatusTwo)
{
    for (const QStringList &bad : std::vector<QStringList>{
             {},
             arguments({"dance"}),
             arguments({"play-album"}),
             arguments({"--quality", "best", "idle"}),
             arguments({"--rate", "fast", "idle"}),
             arguments({"play-playlist", "p", "--shuffle"}),
         })
        EXPECT_EQ(runTool("ostrel-player", bad).status, 2) << bad.join(' ').toStdString();
    EXPECT_EQ(runTool("ostrel-player", {"--help"}).status, 0);
    const Outcome missing =
        runTool("ostrel-player", {"--server", server.baseUrl(), "--account", files.path("none.json"), "idle"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.errors.find("cannot read the account file " + files.path("none.json").toStdString() +
                                  ": there is no such file"),
              std::string::npos)
        << missing.errors;
}

} // namespace
} // namespace ostrel::test

namespace ostrel::test {
namespace {

// The lines of a running ostrel-player, read as they come.
class RunningPlayer {
public:
    explicit RunningPlayer(const QStringList &arguments)
    {
        m_process.start(binaryDir() + "/bin/ostrel-player", arguments);
    }
    ~RunningPlayer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    // Waits for a line that holds every key-value pair of `wanted`; false after 60 s or at exit.
    std::optional<QJsonObject> waitFor(const QJsonObject &wanted)
    {
        const auto matches = [&](const QJsonObject &line) {
            for (auto it = wanted.begin(); it != wanted.end(); ++it)
                if (line.value(it.key()) != it.value())
                    return false;
            return true;
        };
        while (true) {
            for (; m_seen < m_lines.size(); ++m_seen)
                if (matches(m_lines[m_seen]))
                    return m_lines[m_seen++];
            if (!m_process.waitForReadyRead(60000))
                return std::nullopt;
            m_pending += m_process.readAllStandardOutput();
            qsizetype end;
            while ((end = m_pending.indexOf('\n')) >= 0) {
                m_lines.push_back(QJsonDocument::fromJson(m_pending.left(end)).object());
                m_pending.remove(0, end + 1);
            }
        }
    }
    QProcess &process() { return m_process; }

private:
    QProcess m_process;
    QByteArray m_pending;
    std::vector<QJsonObject> m_lines;
    size_t m_seen = 0;
};

// playerctl for the bus name the player took; its output, trimmed.
QString playerctl(const QString &busName, const QStringList &arguments)
{
    QProcess process;
    process.start("playerctl",
                  QStringList{"--player=" + busName.mid(QString("org.mpris.MediaPlayer2.").size())} + arguments);
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "playerctl " << arguments.join(' ').toStdString() << " did not finish";
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

bool canRunPlayerctl()
{
    return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") &&
           !QStandardPaths::findExecutable("playerctl").isEmpty();
}

TEST_F(PlayerEndToEndTest, playerctlControlsARunningPlayerPublishedWithMpris)
{
    if (!canRunPlayerctl())
        GTEST_SKIP() << "needs a session bus and playerctl (scripts/test provides both)";
    RunningPlayer player(arguments({"--mpris", "--out", files.path("mpris.wav"), "play-album", ServedAlbum::albumID}));
    const auto published = player.waitFor({{"type", "mpris"}});
    ASSERT_TRUE(published);
    const QString name = (*published)["name"].toString();
    // The engine also runs dry between tracks when the next one reaches it late (a loaded machine, a
    // sink faster than real time); the album is over once the last track has started and then ended.
    const auto lastStarted = player.waitFor({{"type", "state"}, {"currentIndex", 2}});
    ASSERT_TRUE(lastStarted);
    if ((*lastStarted)["engineQueueEnded"] != QJsonValue(true))
        ASSERT_TRUE(player.waitFor({{"type", "state"}, {"engineQueueEnded", true}}));

    EXPECT_EQ(playerctl(name, {"metadata", "--format", "{{title}}|{{album}}"}).toStdString(), "Track 3|Sines");
    playerctl(name, {"loop", "Track"});
    EXPECT_TRUE(player.waitFor({{"type", "state"}, {"repeatMode", "one"}}));
    playerctl(name, {"loop", "None"});
    EXPECT_TRUE(player.waitFor({{"type", "state"}, {"repeatMode", "off"}}));
    playerctl(name, {"shuffle", "On"});
    EXPECT_TRUE(player.waitFor({{"type", "state"}, {"shuffle", true}}));
    playerctl(name, {"volume", "0.5"});
    EXPECT_EQ(playerctl(name, {"volume"}).toDouble(), 0.5);
    // Play after the end: the last track again.
    playerctl(name, {"play"});
    EXPECT_TRUE(player.waitFor({{"type", "engine"}, {"event", "started"}}));
    // Quit on the root interface (playerctl has no command for it) ends the program.
    QProcess quit;
    quit.start("dbus-send", {"--session", "--dest=" + name, "--type=method_call", "/org/mpris/MediaPlayer2",
                             "org.mpris.MediaPlayer2.Quit"});
    ASSERT_TRUE(quit.waitForFinished(20000));
    ASSERT_TRUE(player.process().waitForFinished(60000));
    EXPECT_EQ(player.process().exitCode(), 0);
}

TEST_F(PlayerEndToEndTest, badCommandsOnStandardInputAreNamedAndChangeNothing)
{
    const QByteArray input = "jump x\nshuffle maybe\nrepeat twice\nset autoplay yes\nset colour red\n"
                             "set cacheAhead 4\nquality best\nvolume 2\nonline maybe\nskip-to nope\nmove 1\n"
                             "seek abc\nremove\ndance\nsave-playlist\nlyrics\nrepeat all\nstate\nquit\n";
    const Outcome ran = runTool("ostrel-player", arguments({"idle"}), input);
    ASSERT_EQ(ran.status, 0) << ran.errors;
    std::vector<std::string> errors;
    std::optional<QJsonObject> lyrics;
    std::optional<QJsonObject> state;
    for (const auto &line : ran.lines) {
        if (line["type"] == "error")
            errors.push_back(line["message"].toString().toStdString());
        else if (line["type"] == "lyrics")
            lyrics = line;
        else if (line["type"] == "state" && line.contains("position"))
            state = line;
    }
    EXPECT_EQ(errors.size(), 15u);
    EXPECT_NE(std::find(errors.begin(), errors.end(), "cacheAhead takes 1, 3, 5 or 10, not 4"), errors.end());
    ASSERT_TRUE(lyrics);
    EXPECT_EQ((*lyrics)["lines"].toArray().size(), 0);
    ASSERT_TRUE(state);
    EXPECT_EQ((*state)["repeatMode"], "all");
}

} // namespace
} // namespace ostrel::test
