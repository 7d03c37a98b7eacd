// ostrel-play end to end: files made by ffmpeg at test time, played through the real engine into the
// WAV file sink (the output must be exactly the files' playable frames joined) and to the PulseAudio
// null sink (a recording of its monitor must show sound with no gap at the gapless join).
#include "DemuxSupport.h"
#include "tests/support/Fixtures.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>

namespace ostrel::test {
namespace {

QString toolPath(const char *name)
{
    return binaryDir() + "/bin/" + name;
}

struct Outcome {
    int status = -1;
    QStringList lines; // standard output, one JSON line per event
    QString errors;    // standard error
};

// Runs the tool; `environment` adds to (or replaces in) the test's own environment.
Outcome runTool(const char *name, const QStringList &arguments, int timeoutMs = 60000,
                const std::map<QString, QString> &environment = {})
{
    QProcess process;
    QProcessEnvironment processEnvironment = QProcessEnvironment::systemEnvironment();
    for (const auto &[key, value] : environment)
        processEnvironment.insert(key, value);
    process.setProcessEnvironment(processEnvironment);
    process.start(toolPath(name), arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << name << " did not finish";
        return {};
    }
    Outcome outcome;
    outcome.errors = QString::fromUtf8(process.readAllStandardError());
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << outcome.errors.toStdString();
    outcome.status = process.exitCode();
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        if (!line.isEmpty())
            outcome.lines.push_back(QString::fromUtf8(line));
    }
    return outcome;
}

QString eventLine(const char *event, const QString &file, int token)
{
    return QString(R"({"event":"%1","file":"%2","token":"%3"})").arg(event, file).arg(token);
}

TEST(OstrelPlayTest, theFileSinkGetsExactlyThePlayableFramesOfEachFileJoined)
{
    FfmpegFixtures files;
    ASSERT_TRUE(files.available());
    struct Case {
        const char *name;
        QString first;
        QStringList firstArguments;
        QString second;
        QStringList secondArguments;
    };
    const std::vector<Case> cases = {
        {"flac then flac", "a.flac", {"-c:a", "flac"}, "b.flac", {"-c:a", "flac"}},
        // Encoder priming and padding are trimmed, so the joins are gapless.
        {"mp3 then aac", "a.mp3", {"-c:a", "libmp3lame", "-b:a", "192k"}, "b.m4a", {"-c:a", "aac", "-b:a", "160k"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        files.make(c.first, sineSource(44100 + 1234), c.firstArguments);
        files.make(c.second, sineSource(60000), c.secondArguments);
        const QString out = files.path("out.wav");
        const Outcome played = runTool("ostrel-play", {"--out", out, files.path(c.first), files.path(c.second)});
        EXPECT_EQ(played.status, 0);
        EXPECT_EQ(played.lines, (QStringList{eventLine("itemStarted", files.path(c.first), 1),
                                             eventLine("itemEnded", files.path(c.first), 1),
                                             eventLine("itemStarted", files.path(c.second), 2),
                                             eventLine("itemEnded", files.path(c.second), 2)}));

        // The reference: each file's playable frames as the engine's own decoder gives them.
        QByteArray expected;
        for (const QString &name : {c.first, c.second}) {
            const QString decoded = files.path(name + ".f32");
            ASSERT_EQ(runTool("ostrel-decode", {files.path(name), "--rate", "44100", "--out", decoded}).status, 0);
            expected += readFile(decoded);
        }
        const QByteArray data = wavData(out);
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(data.size(), expected.size());
        EXPECT_TRUE(data == expected) << "the WAV differs from the files' frames joined";
    }
}

TEST(OstrelPlayTest, aFadeOverlapsTheFilesAndGainScalesThem)
{
    FfmpegFixtures files;
    ASSERT_TRUE(files.available());
    files.make("a.flac", sineSource(44100), {"-c:a", "flac"});
    files.make("b.flac", sineSource(44100), {"-c:a", "flac"});
    const Outcome plain = runTool("ostrel-play", {"--out", files.path("plain.wav"), files.path("a.flac")});
    const Outcome faded = runTool("ostrel-play", {"--out", files.path("faded.wav"), "--fade", "0.5", "--gain", "-6",
                                                  files.path("a.flac"), files.path("b.flac")});
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(faded.status, 0);
    const QByteArray one = wavData(files.path("plain.wav"));
    const QByteArray both = wavData(files.path("faded.wav"));
    EXPECT_EQ(both.size(), (44100 + 44100 - 22050) * 8); // half a second of overlap
    // Before the fade, every sample is the file's own scaled by -6 dB.
    ASSERT_GE(one.size(), 20000 * 8);
    ASSERT_GE(both.size(), 20000 * 8);
    const auto *a = reinterpret_cast<const float *>(one.constData());
    const auto *b = reinterpret_cast<const float *>(both.constData());
    for (int i = 0; i < 20000 * 2; i += 7)
        ASSERT_NEAR(b[i], a[i] * 0.501187f, 1e-6f) << i;
    // Bad values are refused with the usage status.
    EXPECT_EQ(runTool("ostrel-play", {"--fade", "-1", files.path("a.flac")}).status, 2);
    EXPECT_EQ(runTool("ostrel-play", {"--gain", "nan", files.path("a.flac")}).status, 2);
    EXPECT_EQ(runTool("ostrel-play", {}).status, 2);
}

TEST(OstrelPlayTest, aFileThatCannotBeDecodedIsReportedAndTheRestPlays)
{
    FfmpegFixtures files;
    ASSERT_TRUE(files.available());
    files.make("a.flac", sineSource(22050), {"-c:a", "flac"});
    QFile broken(files.path("broken.mp3"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write(QByteArray(4000, 'x'));
    broken.close();
    const Outcome played =
        runTool("ostrel-play", {"--out", files.path("out.wav"), files.path("broken.mp3"), files.path("a.flac")});
    EXPECT_EQ(played.status, 1);
    ASSERT_FALSE(played.lines.isEmpty());
    EXPECT_TRUE(played.lines.contains(
        QString(R"({"event":"itemFailed","failure":"decode","file":"%1","token":"1"})").arg(files.path("broken.mp3"))))
        << played.lines.join("\n").toStdString();
    EXPECT_TRUE(played.lines.contains(eventLine("itemEnded", files.path("a.flac"), 2)));
    EXPECT_TRUE(played.errors.startsWith("ostrel-play: cannot play " + files.path("broken.mp3") +
                                         ": it is not a kind of audio file the player reads"))
        << played.errors.toStdString();
    EXPECT_EQ(wavData(files.path("out.wav")).size(), 22050 * 8);
}

TEST(OstrelPlayTest, aFileShorterThanATickIsStartedAndEndedInQueueOrder)
{
    FfmpegFixtures files;
    ASSERT_TRUE(files.available());
    files.make("a.flac", sineSource(44100 + 4410), {"-c:a", "flac"});
    files.make("b.flac", sineSource(1764), {"-c:a", "flac"}); // 40 ms
    files.make("c.flac", sineSource(44100), {"-c:a", "flac"});
    const Outcome played = runTool("ostrel-play", {"--out", files.path("out.wav"), files.path("a.flac"),
                                                   files.path("b.flac"), files.path("c.flac")});
    EXPECT_EQ(played.status, 0) << played.errors.toStdString();
    QStringList expected;
    for (int token = 1; token <= 3; ++token) {
        const QString file = files.path(QString("abc")[token - 1] + QString(".flac"));
        expected << eventLine("itemStarted", file, token) << eventLine("itemEnded", file, token);
    }
    EXPECT_EQ(played.lines, expected);
    EXPECT_EQ(wavData(files.path("out.wav")).size(), (44100 + 4410 + 1764 + 44100) * 8);
}

TEST(OstrelPlayTest, theToolsSayWhatFailedInWordsAndExitNonZero)
{
    FfmpegFixtures files;
    ASSERT_TRUE(files.available());
    files.make("a.flac", sineSource(4410), {"-c:a", "flac"});
    const QString a = files.path("a.flac");
    const std::map<QString, QString> noServer{{"PULSE_SERVER", "unix:" + files.path("no-such-socket")}};
    struct Case {
        const char *name;
        const char *tool;
        QStringList arguments;
        std::map<QString, QString> environment;
        int status;
        QString error; // a part of standard error
    };
    const std::vector<Case> cases = {
        {"an output file that cannot be opened",
         "ostrel-play",
         {"--out", "/no/such/dir/x.wav", a},
         {},
         3,
         "ostrel-play: the output cannot be opened: the file sink cannot open /no/such/dir/x.wav"},
        {"no sound server to play to", "ostrel-play", {a}, noServer, 3, "ostrel-play: no sound server answers"},
        {"no sound server to watch",
         "ostrel-outputs",
         {"--seconds", "1"},
         noServer,
         1,
         "ostrel-outputs: no sound server answers at unix:"},
        {"a file that does not exist",
         "ostrel-play",
         {files.path("none.flac")},
         {},
         1,
         "ostrel-play: cannot open " + files.path("none.flac") + ": there is no such file"},
        {"an unknown option", "ostrel-play", {"--bogus", a}, {}, 2, "ostrel-play: unknown option --bogus"},
        {"a fade out of range",
         "ostrel-play",
         {"--fade", "-1", a},
         {},
         2,
         "ostrel-play: --fade wants seconds, more than 0 and at most 60, not \"-1\""},
        {"a rate that is no number",
         "ostrel-play",
         {"--rate", "fast", a},
         {},
         2,
         "ostrel-play: --rate wants a whole number of Hz from 1000 to 192000, not \"fast\""},
        {"an option without its value", "ostrel-play", {a, "--gain"}, {}, 2, "ostrel-play: --gain needs a value"},
        {"two transitions",
         "ostrel-play",
         {"--gapless", "--fade", "1", a},
         {},
         2,
         "ostrel-play: give one of --fade and --gapless, once"},
        {"nothing to play", "ostrel-play", {}, {}, 2, "ostrel-play: no file to play"},
        {"an unknown option to watch",
         "ostrel-outputs",
         {"--forever"},
         {},
         2,
         "ostrel-outputs: unknown option --forever"},
        {"seconds out of range",
         "ostrel-outputs",
         {"--seconds", "0"},
         {},
         2,
         "ostrel-outputs: --seconds wants a whole number from 1 to 86400, not \"0\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = runTool(c.tool, c.arguments, 30000, c.environment);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_TRUE(outcome.errors.contains(c.error)) << outcome.errors.toStdString();
    }
}

TEST(OstrelPlayTest, theToolsAnswerHelpWithEveryOptionAndItsValues)
{
    struct Case {
        const char *tool;
        QStringList mentions;
    };
    const std::vector<Case> cases = {
        {"ostrel-play",
         {"--out FILE.wav", "--rate R", "1000 to 192000", "--fade S", "at most 60", "--gapless", "--gain DB",
          "-60 to 60", "--help", "Exit status"}},
        {"ostrel-outputs", {"--seconds N", "1 to 86400", "--help", "Route kinds", "Exit status"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tool);
        const Outcome outcome = runTool(c.tool, {"--help"});
        EXPECT_EQ(outcome.status, 0);
        const QString text = outcome.lines.join("\n");
        EXPECT_TRUE(text.startsWith(QString("usage: ") + c.tool)) << text.toStdString();
        for (const QString &mention : c.mentions)
            EXPECT_TRUE(text.contains(mention)) << mention.toStdString();
    }
}

// One play of the files while parec records the null sink's monitor: the left channel as heard.
std::vector<float> recordMonitorWhilePlaying(FfmpegFixtures &files, const QStringList &names, int &status,
                                             qsizetype &lineCount)
{
    QProcess recorder;
    recorder.setStandardOutputFile(files.path("monitor.f32")); // a pipe nobody reads would stall it
    recorder.start("parec",
                   {"-d", "ostrel_null.monitor", "--format=float32le", "--channels=2", "--rate=44100", "--raw"});
    if (!recorder.waitForStarted(5000))
        return {};
    // An idle null sink mixes up to two seconds ahead; what it mixed before the recorder came never
    // reaches the recorder, also when a new stream makes the sink mix it again. Playing starts once
    // that has played out.
    QThread::msleep(2500);
    QStringList paths;
    for (const QString &name : names)
        paths << files.path(name);
    QElapsedTimer recording;
    recording.start();
    const Outcome played = runTool("ostrel-play", paths);
    // The monitor hands on what was played up to the sink's latency (and its own fragment) later:
    // the recorder stops once it has as much as was played, or after five seconds.
    const qint64 heard = (recording.elapsed() + 500) * 44100 / 1000 * 8;
    for (int wait = 0; wait < 100 && QFileInfo(files.path("monitor.f32")).size() < heard; ++wait)
        QThread::msleep(50);
    recorder.terminate();
    recorder.waitForFinished(5000);
    status = played.status;
    lineCount = played.lines.size();

    const QByteArray recorded = readFile(files.path("monitor.f32"));
    std::vector<float> left;
    for (qsizetype at = 0; at + 8 <= recorded.size(); at += 8) {
        float sample = 0;
        std::memcpy(&sample, recorded.constData() + at, 4);
        left.push_back(sample);
    }
    return left;
}

TEST(OstrelPlayTest, theNullSinkMonitorHearsTwoFilesWithNoGapAtTheJoin)
{
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        GTEST_SKIP() << "no PulseAudio daemon for this run (scripts/test starts one)";
    FfmpegFixtures files;
    ASSERT_TRUE(files.available());
    // A 440 Hz tone of exactly 440 cycles, then the same tone again: the join keeps its phase, so any
    // gap shows as a run of silent samples.
    files.make("a.flac", sineSource(44100), {"-c:a", "flac"});
    files.make("b.flac", sineSource(44100), {"-c:a", "flac"});

    // A machine that stalls the sound server's clients for longer than the device buffer makes the
    // server play silence wherever that happens, and the monitor cannot tell that from a gap. A gap
    // made by the join shows on every play; up to three plays are made and one clean one passes.
    std::vector<std::string> gaps;
    for (int attempt = 0; attempt < 3; ++attempt) {
        int status = -1;
        qsizetype lineCount = 0;
        const std::vector<float> left = recordMonitorWhilePlaying(files, {"a.flac", "b.flac"}, status, lineCount);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(lineCount, 4);

        const auto loud = [](float x) { return std::fabs(x) > 0.01f; };
        const auto first = std::find_if(left.begin(), left.end(), loud);
        ASSERT_NE(first, left.end()) << "the recording holds no sound";
        const auto last = std::find_if(left.rbegin(), left.rend(), loud).base();
        const int64_t soundFrames = last - first;
        // Both files are heard (the monitor may miss a few milliseconds at the very start). A stalled
        // machine can also end the recording before the monitor handed on the end: that play does not
        // count, like a stalled one.
        if (soundFrames <= 2 * 44100 - 4410) {
            gaps.push_back("only " + std::to_string(soundFrames) + " frames of sound recorded");
            continue;
        }
        int64_t quietRun = 0, longestQuiet = 0, longestEnd = 0;
        for (auto it = first; it != last; ++it) {
            quietRun = std::fabs(*it) < 1e-4f ? quietRun + 1 : 0;
            if (quietRun > longestQuiet) {
                longestQuiet = quietRun;
                longestEnd = it - first + 1;
            }
        }
        if (longestQuiet <= 2) {
            EXPECT_LT(soundFrames, 2 * 44100 + 441);
            return;
        }
        gaps.push_back(std::to_string(longestQuiet) + " silent frames ending " + std::to_string(longestEnd) +
                       " frames into the sound (the join is at 44100)");
    }
    std::string report;
    for (const std::string &gap : gaps)
        report += "\n  " + gap;
    ADD_FAILURE() << "a gap in the sound, or sound missing, on every play:" << report;
}

} // namespace
} // namespace ostrel::test
