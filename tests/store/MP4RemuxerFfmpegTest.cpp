// The remuxer on ffmpeg's fragmented output: our own demuxer and decoder give the same PCM before and
// after, ffprobe reads the result, and two remuxed halves of one signal join without a gap or a jump.
#include "OstrelStore/index/OfflineRemuxPassIndex.h"
#include "OstrelStore/remux/MP4Remuxer.h"
#include "OstrelStore/remux/RemuxPass.h"
#include "tests/audio/DemuxSupport.h"
#include "tests/store/StoreSamples.h"
#include "tests/support/Fixtures.h"
#include "tests/support/RunEventsUntil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace ostrel::test {
namespace {

// Runs the built command-line tools and ffmpeg as child processes to check the remuxer on real
// encoder output, then runs the remux pass inside the test process. These arguments make ffmpeg
// write fragmented files; the same encode without them gives the plain files that must be left
// alone. The decoding tests compare PCM before and after a remux. The pass tests first use a fake
// index, whose records can change during a rewrite, and then the real one, whose saves can be made
// to fail. Each test works in its own fixture folder and stops at once if ffmpeg is not available.
const QStringList fragmentedArguments = {"-movflags", "frag_keyframe+empty_moov+delay_moov", "-frag_duration",
                                         "1000000"};

// A status of -1 means there is no exit code to report: the program never started, ran out of time
// or crashed.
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
    // Waits two minutes at most. A program that cannot be started also ends up here, since
    // waitForFinished answers false when nothing is running, so a missing tool is reported as "did
    // not finish" with empty output.
    if (!process.waitForFinished(120000)) {
        process.kill();
        // The killed process has to be waited for, because a QProcess must not be destroyed while
        // its program still runs.
        process.waitForFinished();
        ADD_FAILURE() << program.toStdString() << " did not finish";
        return result;
    }
    // After a crash exitCode() means nothing, so a crash must not be able to pass for status 0.
    result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = process.readAllStandardOutput();
    result.errors = process.readAllStandardError();
    return result;
}

QString tool(const char *name)
{
    return binaryDir() + "/bin/" + name;
}

// The PCM of a file through our own byte reader, demuxer, decoder and resampler (ostrel-decode).
QByteArray decoded(const QString &path)
{
    // The output name is derived from the input, so the PCM of the fragmented file and that of the
    // remuxed one do not overwrite each other.
    const QString out = path + ".f32";
    const Finished decode = runProgram(tool("ostrel-decode"), {path, "--rate", "44100", "--out", out});
    EXPECT_EQ(decode.status, 0) << decode.errors.toStdString();
    return readFile(out);
}

std::vector<float> samplesOf(const QByteArray &bytes)
{
    // The division drops a trailing part of a float, and the copy below takes its length from the
    // vector, so it cannot read past the bytes. Copying avoids reading floats through a char
    // pointer that may not be aligned for them.
    std::vector<float> samples(size_t(bytes.size()) / sizeof(float));
    std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(float));
    return samples;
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
        // Without this check an ffmpeg that ignored the arguments would hand the remuxer a plain
        // file, and the test would fail further down for an unrelated reason.
        ASSERT_TRUE(MP4Remuxer::isFragmented(files.path(name)));
        const QString out = files.path(QString(c.name) + "-plain.m4a");
        const Finished remux = runProgram(tool("ostrel-remux"), {files.path(name), out});
        ASSERT_EQ(remux.status, 0) << remux.errors.toStdString();
        EXPECT_FALSE(MP4Remuxer::isFragmented(out));

        const QByteArray before = decoded(files.path(name));
        // Two failed decodes would both be empty and so compare equal; this stops the test before
        // that comparison.
        ASSERT_FALSE(before.isEmpty());
        // 132,855 frames of two channels at four bytes each make 1,062,840 bytes. The extra 555
        // frames keep the length off a multiple of AAC's 1024-frame packets, so a decoder that
        // kept the encoder's delay or padding would miss this size.
        EXPECT_EQ(before.size(), (3 * 44100 + 555) * 2 * 4);
        // Compared inside EXPECT_TRUE because EXPECT_EQ would print both arrays, a megabyte each,
        // on a mismatch.
        EXPECT_TRUE(decoded(out) == before) << "the remuxed file decodes differently";

        const Finished probe = runProgram("ffprobe", {"-v", "error", "-show_entries", "stream=codec_name,nb_frames",
                                                      "-of", "default=noprint_wrappers=1", out});
        EXPECT_EQ(probe.status, 0);
        // With "-v error" ffprobe writes to standard error only when something is wrong with the
        // file, so any text there fails the test even if the status is 0.
        EXPECT_TRUE(probe.errors.isEmpty()) << probe.errors.toStdString();
        EXPECT_TRUE(probe.output.contains("codec_name=" + QByteArray(c.name))) << probe.output.toStdString();
    }
}

TEST(MP4RemuxerFfmpeg, twoRemuxedHalvesOfOneSignalJoinWithTheExactLengthAndNoJump)
{
    FfmpegFixtures files;
    ASSERT_TRUE(files.available());
    const int64_t total = 2 * 44100 + 777;
    // The halves are 44,433 and 44,544 frames long. Neither is a whole number of 1024-frame
    // packets, so both files carry padding that has to be trimmed exactly for the join to fit.
    const int64_t split = 44100 + 333;
    const QString signal = "sine=frequency=440:sample_rate=44100,aformat=channel_layouts=stereo";
    const QStringList aac = QStringList{"-c:a", "aac", "-b:a", "192k"} + fragmentedArguments;
    files.make("first.m4a", signal + QString(",atrim=end_sample=%1").arg(split), aac);
    // atrim keeps the timestamps of the original signal, so asetpts counts them again from zero;
    // otherwise the second file would start about one second late.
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
    const std::vector<float> joined = samplesOf(wavData(wav));
    // 88,977 frames of two channels are 177,954 floats. The size has to be right before the steps
    // are measured, because the loops below index up to the last frame.
    ASSERT_EQ(int64_t(joined.size()), total * 2) << "the join adds or loses frames";

    // A 440 Hz sine moves at most 2π·440/44100 of its amplitude per frame; the join may not move more
    // than the largest step anywhere else (plus the coder's noise).
    auto stepAt = [&](int64_t frame) { return std::fabs(joined[size_t(frame * 2)] - joined[size_t((frame - 1) * 2)]); };
    float largestElsewhere = 0;
    // Starts at 1 because a step reads the frame before it. The five steps around the split are
    // left out here and judged by the next loop, so a jump at the join cannot raise its own limit.
    for (int64_t frame = 1; frame < total; ++frame) {
        if (std::abs(frame - split) > 2)
            largestElsewhere = std::max(largestElsewhere, stepAt(frame));
    }
    for (int64_t frame = split - 2; frame <= split + 2; ++frame)
        EXPECT_LE(stepAt(frame), largestElsewhere * 1.2f) << "a jump at frame " << frame;
}

TEST(MP4RemuxerFfmpeg, theToolSaysWhatFailedAndExitsWithItsStatus)
{
    FfmpegFixtures files;
    ASSERT_TRUE(files.available());
    files.make("plain.m4a", sineSource(4410), {"-c:a", "aac"});
    struct Case {
        const char *name;
        QStringList arguments;
        int status;
        QByteArray message; // in standard error, or standard output for --help
    };
    // The statuses form the tool's contract: 0 for help, 1 when a file cannot be read, 2 for wrong
    // arguments and 3 when the remuxer refuses the file.
    const std::vector<Case> cases = {
        {"help", {"--help"}, 0, "usage: ostrel-remux IN OUT"},
        {"no arguments", {}, 2, "ostrel-remux: no IN and OUT given"},
        {"one argument", {files.path("plain.m4a")}, 2, "ostrel-remux: no OUT given"},
        {"an unknown option",
         {"--fast", files.path("plain.m4a"), files.path("out.m4a")},
         2,
         "ostrel-remux: unknown option --fast"},
        {"a plain file", {files.path("plain.m4a"), files.path("out.m4a")}, 3, "not fragmented"},
        {"a missing file",
         {files.path("missing.m4a"), files.path("out.m4a")},
         1,
         "ostrel-remux: cannot read " + files.path("missing.m4a").toUtf8() + ": there is no such file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Finished finished = runProgram(tool("ostrel-remux"), c.arguments);
        EXPECT_EQ(finished.status, c.status);
        // Both streams are joined so that one check serves the help text on standard output and
        // the errors on standard error.
        EXPECT_TRUE((finished.errors + finished.output).contains(c.message))
            << (finished.errors + finished.output).toStdString();
    }
    // Checked once after all the cases: three of them name out.m4a as their target, and no failure
    // may leave it behind.
    EXPECT_FALSE(QFile::exists(files.path("out.m4a")));
}

// An offline index of a few download records over a folder, with a hook that runs when the pass asks
// for a record's current name (so a test can rename it while the file is being rewritten).
class FakeIndex final : public RemuxPassIndex {
public:
    explicit FakeIndex(QString directory) : m_directory(std::move(directory)) {}
    QString filesDirectory() const override { return m_directory; }
    // Answers a copy, so the pass works through the list as it was at its start. A rename made
    // later reaches it only through currentFileName().
    std::vector<Download> downloads() override { return records; }
    std::optional<std::string> currentFileName(const std::string &accountKey, const std::string &itemKey) override
    {
        // The hook runs before the search, so a rename it makes is already part of this answer.
        if (beforeLookup)
            beforeLookup(itemKey);
        for (const Download &record : records) {
            if (record.accountKey == accountKey && record.itemKey == itemKey)
                return record.fileName;
        }
        return std::nullopt;
    }
    bool replaceFile(const std::string &accountKey, const std::string &itemKey, const std::string &fileName,
                     int64_t bytes) override
    {
        for (Download &record : records) {
            if (record.accountKey == accountKey && record.itemKey == itemKey)
                record.fileName = fileName;
        }
        // Collects the sizes in call order instead of storing them in the records, so the length
        // of this list also tells how often the pass asked for a replacement.
        replacedBytes.push_back(bytes);
        return true;
    }

    std::vector<Download> records;
    std::vector<int64_t> replacedBytes;
    std::function<void(const std::string &)> beforeLookup;

private:
    QString m_directory;
};

int64_t runPass(const std::shared_ptr<RemuxPassIndex> &index)
{
    // Empty until the pass has ended, which makes it the signal to stop the event loop as well as
    // the result. If the wait runs out, the answer is -1, which no expected count matches.
    std::optional<int64_t> count;
    // Takes the index and the result pointer as parameters, not captures, because a coroutine
    // copies its parameters into its own frame, while captures stay in the lambda object.
    auto drive = [](std::shared_ptr<RemuxPassIndex> index, std::optional<int64_t> *count) -> QCoro::Task<void> {
        *count = co_await runRemuxPass(index);
    };
    auto task = drive(index, &count);
    EXPECT_TRUE(runEventsUntil([&] { return count.has_value(); }));
    return count.value_or(-1);
}

TEST(RemuxPass, rewritesFragmentedDownloadsAndKeepsEverythingElse)
{
    FfmpegFixtures files;
    ASSERT_TRUE(files.available());
    const QString folder = files.path("Downloads");
    QDir().mkpath(folder);
    const QStringList aac = QStringList{"-c:a", "aac", "-b:a", "96k"};
    files.make("Downloads/fragmented.m4a", sineSource(44100), aac + fragmentedArguments);
    files.make("Downloads/renamed.m4a", sineSource(44100), aac + fragmentedArguments);
    files.make("Downloads/plain.m4a", sineSource(44100), aac);
    // A fragmented file with a top-level box the remuxer does not take: it still plays, so it must stay.
    QByteArray broken = readFile(folder + "/renamed.m4a");
    // A complete box by its own header: 0x0C is 12 bytes, made of the 4-byte size, the 4-byte type
    // and 4 bytes of content.
    broken += QByteArray::fromHex("0000000C") + "junk" + QByteArray(4, '\0');
    QFile brokenFile(folder + "/broken.m4a");
    ASSERT_TRUE(brokenFile.open(QIODevice::WriteOnly));
    brokenFile.write(broken);
    brokenFile.close();
    const QByteArray plainBefore = readFile(folder + "/plain.m4a");

    auto index = std::make_shared<FakeIndex>(folder);
    // One record for each outcome: f is rewritten, p is not fragmented, b is refused by the
    // remuxer, r gets a new name during its rewrite, and u has a name that leads out of the
    // folder.
    index->records = {{"acc", "f", "fragmented.m4a"},
                      {"acc", "p", "plain.m4a"},
                      {"acc", "b", "broken.m4a"},
                      {"acc", "r", "renamed.m4a"},
                      {"acc", "u", "../outside.m4a"}};
    // Stands in for a download replaced while its file is being rewritten: the pass read
    // "renamed.m4a" but now finds "other.m4a", so it must drop its result and leave the record
    // alone.
    index->beforeLookup = [&](const std::string &item) {
        if (item == "r")
            index->records[3].fileName = "other.m4a";
    };
    EXPECT_FALSE(remuxPassDone(folder));
    // Only f counts; skipped, refused and superseded files do not.
    EXPECT_EQ(runPass(index), 1);

    const std::string newName = index->records[0].fileName;
    EXPECT_TRUE(newName.ends_with(".m4a") && newName != "fragmented.m4a") << newName;
    EXPECT_FALSE(MP4Remuxer::isFragmented(folder + "/" + QString::fromStdString(newName)));
    ASSERT_EQ(index->replacedBytes.size(), 1u);
    EXPECT_EQ(index->replacedBytes[0], QFileInfo(folder + "/" + QString::fromStdString(newName)).size());
    EXPECT_EQ(index->records[1].fileName, "plain.m4a");
    EXPECT_EQ(index->records[2].fileName, "broken.m4a");
    EXPECT_TRUE(readFile(folder + "/plain.m4a") == plainBefore);
    EXPECT_TRUE(readFile(folder + "/broken.m4a") == broken) << "a failed rewrite keeps the download";

    QStringList expected{QString::fromStdString(newName), "broken.m4a", "plain.m4a", "renamed.m4a"};
    expected.sort();
    QStringList present = QDir(folder).entryList(QDir::Files);
    present.sort();
    EXPECT_EQ(present, expected) << "no target of a failed or superseded rewrite is left";

    markRemuxPassDone(folder);
    EXPECT_TRUE(remuxPassDone(folder));
    // The marker lies beside the Downloads folder, not in it, so it does not appear in listings of
    // the downloads.
    EXPECT_TRUE(QFile::exists(files.path("remux-pass-v1")));
}

// The pass over the real offline index: the fragmented downloads of every account are rewritten and
// their records point at the new files with their sizes; a rewrite whose record cannot be saved keeps
// the old file (the record still names it) and leaves no new file behind.
TEST(RemuxPass, rewritesTheOfflineIndexsRecordsAndKeepsTheOldFileWhenTheSaveFails)
{
    FfmpegFixtures files;
    ASSERT_TRUE(files.available());
    const QString base = files.path("index");
    QDir().mkpath(base + "/Downloads");
    const QStringList aac = QStringList{"-c:a", "aac", "-b:a", "96k"};
    files.make("index/Downloads/a.m4a", sineSource(44100), aac + fragmentedArguments);
    files.make("index/Downloads/b.m4a", sineSource(44100), aac + fragmentedArguments);
    files.make("index/Downloads/plain.m4a", sineSource(44100), aac);
    const QString downloads = base + "/Downloads/";

    OfflineIndex index(base);
    ASSERT_TRUE(index.recordDownload(sampleDownload("a", "a.m4a", QFileInfo(downloads + "a.m4a").size(), 1), accountA));
    // Recorded as 1 byte whatever the file's real size, which shows that usedBytes() adds up the
    // recorded sizes: the size of a.m4a plus 1.
    ASSERT_TRUE(index.recordDownload(sampleDownload("p", "plain.m4a", 1, 2), accountA));
    ASSERT_TRUE(index.recordDownload(sampleDownload("b", "b.m4a", QFileInfo(downloads + "b.m4a").size(), 3), accountB));
    EXPECT_EQ(index.usedBytes(accountA), QFileInfo(downloads + "a.m4a").size() + 1);

    // One pass covers both accounts: a and b are rewritten, and the plain file is not counted.
    EXPECT_EQ(runPass(std::make_shared<OfflineRemuxPassIndex>(index)), 2);
    for (const auto &[account, item] : {std::pair{accountA, "a"}, std::pair{accountB, "b"}}) {
        const auto record = index.download(ItemID::jellyfin(item), account);
        ASSERT_TRUE(record.has_value()) << item;
        const QString path = downloads + QString::fromStdString(record->fileName);
        // The new file needs a name of its own, because the old one must stay usable until the
        // record has been saved.
        EXPECT_NE(record->fileName, std::string(item) + ".m4a");
        EXPECT_EQ(record->bytes, QFileInfo(path).size()) << item;
        EXPECT_FALSE(MP4Remuxer::isFragmented(path)) << item;
        EXPECT_FALSE(QFile::exists(downloads + item + ".m4a")) << "the rewritten file replaces the old one";
    }
    EXPECT_EQ(index.download(ItemID::jellyfin("p"), accountA)->fileName, "plain.m4a");
    // The 1 is the recorded size of p, which the pass did not touch.
    EXPECT_EQ(index.usedBytes(accountA), index.download(ItemID::jellyfin("a"), accountA)->bytes + 1)
        << "the byte total is counted again from the new sizes";

    // A save that fails: the record and its file stay as they were, and no new file is left.
    files.make("index/Downloads/c.m4a", sineSource(44100), aac + fragmentedArguments);
    ASSERT_TRUE(index.recordDownload(sampleDownload("c", "c.m4a", 5, 4), accountA));
    StoreSabotage sabotage(base + "/" + OfflineIndex::storeFileName);
    // Set only after c has been recorded, so the failure meets the pass when it points the
    // existing record at the new file.
    sabotage.failOn("UPDATE", "DownloadRecord");
    const QStringList before = QDir(downloads).entryList(QDir::Files);
    // a and b are plain by now, so c is the one file tried, and its unsaved rewrite does not
    // count.
    EXPECT_EQ(runPass(std::make_shared<OfflineRemuxPassIndex>(index)), 0);
    EXPECT_EQ(index.download(ItemID::jellyfin("c"), accountA)->fileName, "c.m4a");
    EXPECT_TRUE(MP4Remuxer::isFragmented(downloads + "c.m4a"));
    EXPECT_EQ(QDir(downloads).entryList(QDir::Files), before);
}

} // namespace
} // namespace ostrel::test
