// The remuxer on ffmpeg's fragmented output: our own demuxer and decoder give the same PCM before and
// after, ffprobe reads the result, and two remuxed halves of one signal join without a gap or a jump.
#include "OstrelStore/remux/MP4Remuxer.h"
#include "tests/audio/DemuxSupport.h"
#include "tests/support/Fixtures.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace ostrel::test {
namespace {

const QStringList fragmentedArguments = {"-movflags", "frag_keyframe+empty_moov+delay_moov", "-frag_duration",
                                         "1000000"};

struct Finished {
    int status = -1;
    QByteArray output;
    QByteArray errors;
};

Finished runProgram(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    Finished result;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << program.toStdString() << " did not finish";
        return result;
    }
    result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = process.readAllStandardOutput();
    result.errors = process.readAllStandardError();
    return result;
}

QString tool(const char *name)
{
    return binaryDir() + "/bin/" + name;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The PCM of a file through our own byte reader, demuxer, decoder and resampler (ostrel-decode).
QByteArray decoded(const QString &path)
{
    const QString out = path + ".f32";
    const Finished decode = runProgram(tool("ostrel-decode"), {path, "--rate", "44100", "--out", out});
    EXPECT_EQ(decode.status, 0) << decode.errors.toStdString();
    return readFile(out);
}

std::vector<float> samplesOf(const QByteArray &bytes)
{
    std::vector<float> samples(size_t(bytes.size()) / sizeof(float));
    std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(float));
    return samples;
}

// The data chunk of a WAV file.
QByteArray wavData(const QByteArray &bytes)
{
    for (qsizetype at = 12; at + 8 <= bytes.size();) {
        uint32_t size = 0;
        std::memcpy(&size, bytes.constData() + at + 4, 4);
        if (bytes.mid(at, 4) == "data")
            return bytes.mid(at + 8, qsizetype(size));
        at += 8 + qsizetype(size) + qsizetype(size % 2);
    }
    return {};
}

TEST(MP4RemuxerFfmpeg, remuxedFilesDecodeToTheSamePcmAndFfprobeReadsThem)
{
    FfmpegFixtures files;
    ASSERT_TRUE(files.available());
    struct Case {
        const char *name;
        QStringList codec;
    };
    const std::vector<Case> cases = {
        {"aac", {"-c:a", "aac", "-b:a", "128k"}},
        {"alac", {"-c:a", "alac"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString(c.name) + ".m4a";
        files.make(name, sineSource(3 * 44100 + 555), c.codec + fragmentedArguments);
        ASSERT_TRUE(MP4Remuxer::isFragmented(files.path(name)));
        const QString out = files.path(QString(c.name) + "-plain.m4a");
        const Finished remux = runProgram(tool("ostrel-remux"), {files.path(name), out});
        ASSERT_EQ(remux.status, 0) << remux.errors.toStdString();
        EXPECT_FALSE(MP4Remuxer::isFragmented(out));

        const QByteArray before = decoded(files.path(name));
        ASSERT_FALSE(before.isEmpty());
        EXPECT_EQ(before.size(), (3 * 44100 + 555) * 2 * 4);
        EXPECT_TRUE(decoded(out) == before) << "the remuxed file decodes differently";

        const Finished probe = runProgram("ffprobe", {"-v", "error", "-show_entries", "stream=codec_name,nb_frames",
                                                      "-of", "default=noprint_wrappers=1", out});
        EXPECT_EQ(probe.status, 0);
        EXPECT_TRUE(probe.errors.isEmpty()) << probe.errors.toStdString();
        EXPECT_TRUE(probe.output.contains("codec_name=" + QByteArray(c.name))) << probe.output.toStdString();
    }
}

TEST(MP4RemuxerFfmpeg, twoRemuxedHalvesOfOneSignalJoinWithTheExactLengthAndNoJump)
{
    FfmpegFixtures files;
    ASSERT_TRUE(files.available());
    const int64_t total = 2 * 44100 + 777;
    const int64_t split = 44100 + 333;
    const QString signal = "sine=frequency=440:sample_rate=44100,aformat=channel_layouts=stereo";
    const QStringList aac = QStringList{"-c:a", "aac", "-b:a", "192k"} + fragmentedArguments;
    files.make("first.m4a", signal + QString(",atrim=end_sample=%1").arg(split), aac);
    files.make("second.m4a",
               signal + QString(",atrim=start_sample=%1:end_sample=%2,asetpts=N/SR/TB").arg(split).arg(total), aac);
    for (const char *half : {"first", "second"}) {
        const Finished remux = runProgram(
            tool("ostrel-remux"), {files.path(QString(half) + ".m4a"), files.path(QString(half) + "-plain.m4a")});
        ASSERT_EQ(remux.status, 0) << remux.errors.toStdString();
    }
    const QString wav = files.path("joined.wav");
    const Finished played =
        runProgram(tool("ostrel-play"), {"--gapless", "--rate", "44100", "--out", wav, files.path("first-plain.m4a"),
                                         files.path("second-plain.m4a")});
    ASSERT_EQ(played.status, 0) << played.errors.toStdString();
    const std::vector<float> joined = samplesOf(wavData(readFile(wav)));
    ASSERT_EQ(int64_t(joined.size()), total * 2) << "the join adds or loses frames";

    // A 440 Hz sine moves at most 2π·440/44100 of its amplitude per frame; the join may not move more
    // than the largest step anywhere else (plus the coder's noise).
    auto stepAt = [&](int64_t frame) { return std::fabs(joined[size_t(frame * 2)] - joined[size_t((frame - 1) * 2)]); };
    float largestElsewhere = 0;
    for (int64_t frame = 1; frame < total; ++frame) {
        if (std::abs(frame - split) > 2)
            largestElsewhere = std::max(largestElsewhere, stepAt(frame));
    }
    for (int64_t frame = split - 2; frame <= split + 2; ++frame)
        EXPECT_LE(stepAt(frame), largestElsewhere * 1.2f) << "a jump at frame " << frame;
}

} // namespace
} // namespace ostrel::test
