// A plan made on the main thread by a client with its default loaders is read on another thread
// with its own event loop (as the audio network thread does): the range reads and the transcoded
// stream go through that thread's own loader.
#include "OstrelJellyfin/JellyfinServer.h"
#include "tests/jellyfin/JellyfinTestSupport.h"
#include "tests/support/FakeJellyfin.h"

#include <QCoro/QCoroAsyncGenerator>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

using namespace ostrel;
using test::FakeJellyfin;
using test::patternBytes;
using test::run;

namespace {

struct Outcome {
    std::atomic<bool> done = false;
    QByteArray bytes;
    Qt::HANDLE thread = nullptr;
    std::string error;
};

QCoro::Task<void> readOn(std::shared_ptr<AudioSource> source, Outcome *outcome)
{
    try {
        if (const auto length = source->access().length()) {
            outcome->bytes = co_await source->read(0, *length, {});
        } else {
            auto stream = source->stream(0, {});
            auto it = co_await stream.begin();
            while (it != stream.end()) {
                outcome->bytes += *it;
                co_await ++it;
            }
        }
    } catch (const std::exception &error) {
        outcome->error = error.what();
    }
    outcome->thread = QThread::currentThreadId();
    outcome->done = true;
}

} // namespace

TEST(JellyfinAudioThreads, sourcesReadOnTheThreadThatCallsThem)
{
    FakeJellyfin fake;
    const QByteArray file = patternBytes(70'000);
    fake.serveFile("/Audio/t1/universal", file, "audio/flac");
    JellyfinServer server({.serverURL = QUrl(fake.baseUrl()),
                           .token = "tok",
                           .userID = "u1",
                           .deviceID = "device-1",
                           .deviceName = "Desk",
                           .appVersion = "1.0"});

    Track stored;
    stored.setID(ItemID::jellyfin("t1"));
    stored.setTitle("Stored");
    stored.setFormat(AudioFormat::make("flac", "flac"));
    Track transcoded = stored;
    transcoded.setFormat(std::nullopt);

    QThread network;
    network.start();
    QObject context;
    context.moveToThread(&network);
    for (const Track &track : {stored, transcoded}) {
        SCOPED_TRACE(track.format() ? "stored" : "transcoded");
        const PlaybackPlan plan = run(server.playbackPlan(track, Quality::original));
        Outcome outcome;
        QMetaObject::invokeMethod(&context, [source = plan.source, &outcome] { readOn(source, &outcome); });
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.done.load(); }, 30000));
        EXPECT_EQ(outcome.error, "");
        EXPECT_TRUE(outcome.bytes == file);
        EXPECT_NE(outcome.thread, QThread::currentThreadId());
    }
    network.quit();
    network.wait();
}

// Each thread's loader goes in order before the process ends: the main thread's while the application
// object still exists, a worker's with its thread. Otherwise LeakSanitizer now and then reports the
// main thread's loader and its network access manager as leaked, and the run fails.
TEST(JellyfinAudioThreads, everyThreadsLoaderIsDestroyedInOrderAtExit)
{
    QProcess process;
    process.start(QStringLiteral(OSTREL_THREAD_LOADER_EXIT), {});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QByteArray out = process.readAllStandardOutput();
    EXPECT_EQ(out, "main: with the application\nworker: with its thread\n")
        << process.readAllStandardError().toStdString();
    EXPECT_EQ(process.exitCode(), 0);
}
