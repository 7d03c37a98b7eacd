// ostrel-decode and ostrel-mp4info as a newcomer meets them: --help, errors that name the tool, the
// file and the reason, a non-zero exit on every failure, and FFmpeg's own lines kept off standard
// error unless debugging is on.
#include "DemuxSupport.h"
#include "tests/support/Fixtures.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QtEndian>

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

// The status starts at -1, which matches none of the statuses the table below expects (0, 1 or 2),
// so a run that did not finish fails that comparison.
struct Outcome {
    int status = -1;
    QString out;
    QString err;
};

Outcome runTool(const QString &name, const QStringList &arguments, bool debug = false)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Dropped from the inherited environment first, so a value set in the shell that runs the
    // tests cannot turn debug lines on in the quiet runs.
    environment.remove("OSTREL_DEBUG");
    if (debug)
        environment.insert("OSTREL_DEBUG", "1");
    process.setProcessEnvironment(environment);
    process.start(binaryDir() + "/bin/" + name, arguments);
    // waitForFinished() also answers false for a program that could not be started, so a missing
    // binary is reported here too. The second wait lets the killed process end before the QProcess
    // is destroyed.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << name.toStdString() << " did not finish";
        return {};
    }
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // The QFile closes as it goes out of scope, which flushes its buffer before a tool opens the
    // file.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

class DecodeTools : public ::testing::Test {
protected:
    // gtest runs this once, before the first test of the suite, so both tests read the same
    // encoded files.
    static void SetUpTestSuite()
    {
        fixtures = new FfmpegFixtures();
        const QByteArray flac = fixtures->make("tone.flac", sineSource(44100), {"-c:a", "flac"});
        // Offset 42 steps over the stream marker (4 bytes), a block header (4) and STREAMINFO
        // (34), so the search for a frame's sync bytes cannot match inside them. Both damaged FLAC
        // files are measured from here: header.flac stops at this offset, while cut.flac keeps
        // 3000 bytes more, adds 50 zeros and resumes at 9000, so 6000 bytes give way to 50.
        const qsizetype firstFrame = flac.indexOf(QByteArray::fromHex("fff8"), 42);
        // The header alone: a stated length and no frame.
        write(fixtures->path("header.flac"), flac.left(firstFrame));
        // Opus in MP4: a codec the player does not take.
        fixtures->make("tone-opus.mp4", sineSource(48000, 48000), {"-c:a", "libopus"});
        // An MP4 file's first box, and nothing more.
        const QByteArray m4a = fixtures->make("tone.m4a", sineSource(44100), {"-c:a", "aac"});
        // A box opens with its size as a big-endian 32-bit number that counts its own header, so
        // it is also the length to keep: 00 00 00 1C would keep 28 bytes.
        write(fixtures->path("no-moov.m4a"), m4a.left(qsizetype(quint32(qFromBigEndian<quint32>(m4a.constData())))));
        // A frame cut in the middle: FFmpeg's decoder complains in its own log.
        write(fixtures->path("cut.flac"),
              flac.left(firstFrame + 3000) + QByteArray(50, '\0') + flac.mid(firstFrame + 9000));
    }
    static void TearDownTestSuite()
    {
        // Takes the temporary folder and the files in it along.
        delete fixtures;
        fixtures = nullptr;
    }
    static FfmpegFixtures *fixtures;
};

FfmpegFixtures *DecodeTools::fixtures = nullptr;

TEST_F(DecodeTools, answerHelpAndSayWhatFailed)
{
    const QString header = fixtures->path("header.flac");
    const QString flac = fixtures->path("tone.flac");
    const QString opus = fixtures->path("tone-opus.mp4");
    const QString cutMovie = fixtures->path("no-moov.m4a");
    struct Case {
        const char *tool;
        QStringList arguments;
        int status;
        QString out; // a piece of standard output
        QString err; // a piece of standard error
    };
    // Status 2 goes with a wrong command line, 1 with a file that cannot be used. Some command
    // lines appear twice because a row checks one piece of text per stream. The 44100 in
    // realFrames is the frame count given to sineSource() for tone.flac.
    const Case cases[] = {
        {"ostrel-decode", {"--help"}, 0, "usage: ostrel-decode FILE [--rate R] [--out FILE.f32]", ""},
        {"ostrel-decode",
         {"--help"},
         0,
         "--rate R        the output rate in Hz, a whole number from 8000 to 768000",
         ""},
        {"ostrel-decode", {}, 2, "", "ostrel-decode: no FILE given"},
        {"ostrel-decode", {"--bogus", flac}, 2, "", "ostrel-decode: unknown option --bogus"},
        {"ostrel-decode",
         {flac, "--rate", "5"},
         2,
         "",
         "ostrel-decode: --rate must be a whole number from 8000 to 768000, not '5'"},
        {"ostrel-decode", {flac, "--rate"}, 2, "", "ostrel-decode: --rate needs a value"},
        {"ostrel-decode",
         {"/no/such/file.flac"},
         1,
         "",
         "ostrel-decode: cannot read /no/such/file.flac: there is no such file"},
        {"ostrel-decode", {}, 2, "", "Try 'ostrel-decode --help' for how to use it."},
        {"ostrel-decode",
         {opus},
         1,
         "",
         "ostrel-decode: cannot decode " + opus + ": unsupported audio: mp4 codec Opus"},
        {"ostrel-decode",
         {header},
         1,
         "",
         "ostrel-decode: cannot decode " + header + ": malformed audio: no playable frames"},
        {"ostrel-decode", {flac}, 0, "\"realFrames\": 44100", ""},
        {"ostrel-mp4info", {"--help"}, 0, "usage: ostrel-mp4info FILE", ""},
        {"ostrel-mp4info", {}, 2, "", "ostrel-mp4info: no FILE given"},
        {"ostrel-mp4info", {"--bogus"}, 2, "", "ostrel-mp4info: unknown option --bogus"},
        {"ostrel-mp4info",
         {"/no/such/file.m4a"},
         1,
         "",
         "ostrel-mp4info: cannot read /no/such/file.m4a: there is no such file"},
        {"ostrel-mp4info",
         {flac},
         1,
         "",
         "ostrel-mp4info: cannot read " + flac +
             ": it is a FLAC file, not MP4; ostrel-mp4info reads MP4 and M4A files only (ostrel-decode reads the "
             "others)"},
        {"ostrel-mp4info",
         {cutMovie},
         1,
         "",
         "ostrel-mp4info: cannot read " + cutMovie +
             ": it has no movie box (moov): it is not a whole MP4 file, or it was cut short"},
    };
    for (const Case &c : cases) {
        const Outcome outcome = runTool(c.tool, c.arguments);
        const std::string what = std::string(c.tool) + " " + c.arguments.join(' ').toStdString();
        // EXPECT, not ASSERT, so one failing row does not hide the rows after it.
        EXPECT_EQ(outcome.status, c.status) << what << "\n" << outcome.err.toStdString();
        EXPECT_TRUE(outcome.out.contains(c.out)) << what << "\n" << outcome.out.toStdString();
        EXPECT_TRUE(outcome.err.contains(c.err)) << what << "\n" << outcome.err.toStdString();
    }
}

TEST_F(DecodeTools, ffmpegLinesGoThroughOurLogAtDebugLevel)
{
    const QString cut = fixtures->path("cut.flac");
    const Outcome quiet = runTool("ostrel-decode", {cut});
    EXPECT_NE(quiet.status, 0);
    // startsWith() rather than contains(): a line printed ahead of the tool's own message fails
    // the test.
    EXPECT_TRUE(quiet.err.startsWith("ostrel-decode: cannot decode " + cut)) << quiet.err.toStdString();
    EXPECT_FALSE(quiet.err.contains("[flac @")) << "FFmpeg wrote to standard error itself:\n"
                                                << quiet.err.toStdString();

    const Outcome debugging = runTool("ostrel-decode", {cut}, true);
    // FFmpeg's own line begins at "[flac @"; the "ffmpeg: " before it shows that the line came
    // through the tool's log.
    EXPECT_TRUE(debugging.err.contains("ffmpeg: [flac @")) << debugging.err.toStdString();
}

} // namespace
} // namespace ostrel::test
