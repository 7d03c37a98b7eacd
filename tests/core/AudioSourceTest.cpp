// LocalFileSource and CachedStreamSource: construction, byte-range reads, streams, local copies.
#include "OstrelCore/playback/CachedStreamSource.h"
#include "OstrelCore/playback/LocalFileSource.h"
#include "OstrelCore/values/ServerError.h"

#include "tests/support/AwaitBlocking.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>

using namespace ostrel;

namespace {

// Tests a file-backed source against real files in a temporary directory, and a caching wrapper
// against either such a file or a scripted base that records what reaches it. The coroutine calls
// are driven to their end by awaitBlocking, so their results and exceptions can be checked as in
// ordinary code. Streams go through collectInto, which fills a vector owned by its caller, so
// chunks that arrived before a failure can still be checked.
class AudioSourceTest : public ::testing::Test {
protected:
    // WriteOnly truncates, so writing a name a second time replaces its content, which the
    // shrinking-file test relies on. The file is closed before the URL is returned, so the bytes
    // are on disk before a source asks for the size.
    QUrl writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        return QUrl::fromLocalFile(path);
    }

    // Deleted with its contents when the fixture goes. googletest builds a new fixture for each
    // test, so equal file names in two tests do not collide.
    QTemporaryDir dir;
};

// Collects every chunk of a stream; rethrows its failure.
QCoro::Task<> collectInto(AudioSource *source, std::vector<QByteArray> *chunks)
{
    // The start time is fixed at 12.5 seconds, a value a double holds exactly, so a base that
    // records it can be compared with EXPECT_EQ.
    auto generator = source->stream(12.5, CancelToken());
    for (auto it = co_await generator.begin(); it != generator.end(); co_await ++it)
        chunks->push_back(*it);
}

// For streams expected to end normally: a failure comes out of awaitBlocking as an exception, and
// the chunks gathered so far are lost with the local vector.
std::vector<QByteArray> collect(AudioSource &source)
{
    std::vector<QByteArray> chunks;
    test::awaitBlocking(collectInto(&source, &chunks));
    return chunks;
}

// An explicit hint wins over the extension, so song.bin with mp4 gives mp4. Otherwise the text
// after the last dot counts: archive.tar.GZ gives gz, while a name whose only dot is its first or
// last character gives no hint.
TEST_F(AudioSourceTest, containerHintComesFromTheHintOrTheLowerCasedExtension)
{
    struct Case {
        const char *fileName;
        std::optional<std::string> hint;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"Song.FLAC", std::nullopt, "flac"},       {"song.m4a", std::nullopt, "m4a"},
        {"song", std::nullopt, std::nullopt},      {".hidden", std::nullopt, std::nullopt},
        {"trailing.", std::nullopt, std::nullopt}, {"archive.tar.GZ", std::nullopt, "gz"},
        {"song.bin", std::string("mp4"), "mp4"},
    };
    for (const Case &c : cases) {
        const LocalFileSource source(writeFile(QString::fromUtf8(c.fileName), "abcd"), c.hint);
        EXPECT_EQ(source.containerHint(), c.expected) << c.fileName;
        // Each file holds the four bytes of "abcd", so the length in the access value is the
        // file's size, whatever its name.
        EXPECT_EQ(source.access(), AudioSourceAccess::byteRanges(4)) << c.fileName;
    }
}

// The constructor itself must throw, so a source that exists had a file behind it when it was
// made. A URL that is not a local file is refused with the same exception type.
TEST_F(AudioSourceTest, missingFileFailsToMakeASource)
{
    EXPECT_THROW(LocalFileSource(QUrl::fromLocalFile(dir.filePath("missing.mp3"))), std::filesystem::filesystem_error);
    EXPECT_THROW(LocalFileSource(QUrl("https://example.com/a.mp3")), std::filesystem::filesystem_error);
}

// Ranges are half-open and clipped to the four bytes: 1 to 3 gives "xy" and -5 to 2 gives "wx".
// Empty, reversed and out-of-file ranges give empty bytes, not an error.
TEST_F(AudioSourceTest, readsAreLimitedToTheFile)
{
    LocalFileSource source(writeFile("four.mp3", "wxyz"));
    struct Case {
        int64_t lower;
        int64_t upper;
        QByteArray expected;
    };
    // The last row spans all of int64_t: subtracting its bounds before clipping them would
    // overflow.
    const Case cases[] = {
        {0, 10, "wxyz"},
        {10, 20, ""},
        {2, 2, ""},
        {1, 3, "xy"},
        {-5, 2, "wx"},
        {3, 1, ""},
        {0, std::numeric_limits<int64_t>::max(), "wxyz"},
        {std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), "wxyz"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(test::awaitBlocking(source.read(c.lower, c.upper, CancelToken())), c.expected)
            << c.lower << ".." << c.upper;
}

TEST_F(AudioSourceTest, aCancelledReadFailsWithoutOpeningTheFile)
{
    const QUrl url = writeFile("gone.mp3", "abcd");
    // Made while the file still exists, because the constructor throws for a missing one.
    LocalFileSource source(url);
    // The file is gone: a read that opened it would fail with a file error instead.
    ASSERT_TRUE(QFile::remove(url.toLocalFile()));
    CancelSource cancel;
    cancel.cancel();
    EXPECT_THROW(test::awaitBlocking(source.read(0, 4, cancel.token())), CancellationError);
    // The same read with a live token reaches the missing file, which shows that the exception
    // before it came from the token alone.
    EXPECT_THROW(test::awaitBlocking(source.read(0, 4, CancelToken())), std::filesystem::filesystem_error);
}

// The source was made over eight bytes, and a read of all eight returns the three that remain. A
// caller must go by the size of the returned bytes, not by the length it learned earlier.
TEST_F(AudioSourceTest, aFileThatShrankGivesWhatIsLeft)
{
    const QUrl url = writeFile("shrinks.mp3", "abcdefgh");
    LocalFileSource source(url);
    writeFile("shrinks.mp3", "abc");
    EXPECT_EQ(test::awaitBlocking(source.read(0, 8, CancelToken())), QByteArray("abc"));
}

TEST_F(AudioSourceTest, localFileStreamEndsAtOnceAndCloseReturns)
{
    LocalFileSource source(writeFile("a.mp3", "abcd"));
    EXPECT_TRUE(collect(source).empty());
    test::awaitBlocking(source.close());
    EXPECT_EQ(source.localCopy(), nullptr);
    // Only the file name appears, without the path of its directory.
    EXPECT_EQ(source.description(), "LocalFileSource(a.mp3)");
}

// A base that only streams, like a transcoded server stream.
class StreamingSource final : public AudioSource {
public:
    std::string description() const override { return "StreamingSource(<redacted>)"; }
    AudioSourceAccess access() const override { return AudioSourceAccess::restartAtTime(); }
    std::optional<std::string> containerHint() const override { return "mp4"; }
    QCoro::Task<QByteArray> read(int64_t, int64_t, CancelToken) override
    {
        // Counted before the throw, so a test can tell that the call arrived here.
        ++reads;
        throw ServerError::other();
        // Never reached, but it makes the function a coroutine. Without it, the exception would
        // leave the call itself instead of the awaited task.
        co_return QByteArray();
    }
    // Two chunks and then a failure, so that one run shows whether both the data and the error get
    // through a wrapper.
    QCoro::AsyncGenerator<QByteArray> stream(double startSeconds, CancelToken) override
    {
        lastStart = startSeconds;
        co_yield QByteArray("one");
        co_yield QByteArray("two");
        throw ServerError::unreachable();
    }
    QCoro::Task<> close() override
    {
        ++closes;
        co_return;
    }

    int reads = 0;
    int closes = 0;
    double lastStart = -1;
};

// The wrapper must add nothing of its own to access, hint, reads, streaming or closing. Values,
// exceptions and the start time pass through unchanged, and its description encloses the base's.
TEST_F(AudioSourceTest, cachedStreamForwardsToItsBase)
{
    auto base = std::make_shared<StreamingSource>();
    CachedStreamSource source(base, nullptr);
    EXPECT_EQ(source.access(), AudioSourceAccess::restartAtTime());
    EXPECT_EQ(source.containerHint(), "mp4");
    EXPECT_EQ(source.description(), "CachedStreamSource(StreamingSource(<redacted>))");
    EXPECT_THROW(test::awaitBlocking(source.read(0, 10, CancelToken())), ServerError);
    EXPECT_EQ(base->reads, 1);

    std::vector<QByteArray> chunks;
    // A try block instead of EXPECT_THROW, so that the kind of the error can be compared and not
    // just its type.
    try {
        test::awaitBlocking(collectInto(&source, &chunks));
        ADD_FAILURE() << "the stream's failure was not passed on";
    } catch (const ServerError &error) {
        EXPECT_EQ(error, ServerError::Kind::unreachable);
    }
    EXPECT_EQ(chunks, (std::vector<QByteArray>{"one", "two"}));
    EXPECT_EQ(base->lastStart, 12.5);

    test::awaitBlocking(source.close());
    EXPECT_EQ(base->closes, 1);
    EXPECT_EQ(source.localCopy(), nullptr);
}

// The callback answers null once and the file after that. If the wrapper kept the first answer, a
// copy that appears while the source is in use would never be found.
TEST_F(AudioSourceTest, cachedStreamAsksForItsCopyAtEveryCall)
{
    auto file = std::make_shared<LocalFileSource>(writeFile("copy.m4a", "abcd"));
    int calls = 0;
    CachedStreamSource source(std::make_shared<StreamingSource>(),
                              [&]() -> std::shared_ptr<LocalFileSource> { return ++calls == 1 ? nullptr : file; });
    EXPECT_EQ(source.localCopy(), nullptr);
    EXPECT_EQ(source.localCopy(), file);
    EXPECT_EQ(calls, 2);
}

TEST_F(AudioSourceTest, cachedStreamOverAFileNamesBoth)
{
    auto file = std::make_shared<LocalFileSource>(writeFile("x.flac", "abcd"));
    CachedStreamSource source(file, nullptr);
    EXPECT_EQ(source.description(), "CachedStreamSource(LocalFileSource(x.flac))");
    EXPECT_EQ(test::awaitBlocking(source.read(1, 3, CancelToken())), QByteArray("bc"));
    // Over a file the wrapper offers byte ranges, where over the streaming base it offered a
    // restart at a time: the kind of access follows the base.
    EXPECT_EQ(source.access(), AudioSourceAccess::byteRanges(4));
}

} // namespace
