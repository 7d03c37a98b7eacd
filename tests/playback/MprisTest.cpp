// The Player's MPRIS object on the test's private session bus, driven and read with playerctl as the
// desktop's media controls would: metadata, status, position and seeks, next, the writable loop,
// shuffle and volume, PropertiesChanged, and the state after quit.
#include "OstrelPlayback/mpris/MprisService.h"
#include "tests/playback/PlayerFixture.h"

#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QProcess>
#include <QStandardPaths>

#include <limits>

using namespace ostrel;
using namespace ostrel::test;

namespace {

class MprisTest : public PlayerFixture {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") || !QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "needs a session bus (scripts/test starts one)";
        if (QStandardPaths::findExecutable("playerctl").isEmpty())
            GTEST_SKIP() << "needs playerctl (scripts/debian-packages.txt)";
        auto tracks = album(3);
        for (auto &t : tracks) {
            t.setArtist("Artist");
            t.setAlbumTitle("Album");
        }
        serve(tracks);
        makePlayer();
        play(tracks);
        settle();
        MprisService::Options options;
        // A name of this process's own: playerctl takes --player=ostrel to mean every "ostrel.instanceN"
        // too, and the application instances and tests running beside this one on the same bus own such
        // names; it then follows one of them, or waits on one too busy to answer.
        options.busNameSuffix = QStringLiteral("ostrel_mpristest%1").arg(QCoreApplication::applicationPid());
        options.onQuit = [this] {
            ++quits;
            player->shutdown();
        };
        mpris = std::make_unique<MprisService>(player.get(), options);
        const auto name = mpris->publish();
        ASSERT_TRUE(name);
        playerName = name->mid(QStringLiteral("org.mpris.MediaPlayer2.").size());
    }

    void TearDown() override
    {
        mpris.reset();
        PlayerFixture::TearDown();
    }

    // Runs playerctl for this player with the event loop going (the answers come from this process);
    // its standard output, trimmed.
    QString playerctl(const QStringList &arguments)
    {
        QProcess process;
        process.start(QStringLiteral("playerctl"), QStringList{QStringLiteral("--player=") + playerName} + arguments);
        const bool ended = runEventsUntil([&] { return process.state() == QProcess::NotRunning; });
        EXPECT_TRUE(ended) << arguments.join(' ').toStdString();
        if (!ended) {
            process.kill();
            process.waitForFinished(1000);
        }
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }

    std::unique_ptr<MprisService> mpris;
    QString playerName;
    int quits = 0;
};

TEST_F(MprisTest, showsTheCurrentTrackAndItsStatus)
{
    const QString trackID = MprisService::trackPath(player->queue()[0].id).path();
    // playerctl quotes an object path.
    EXPECT_EQ(playerctl({"metadata", "--format", "{{title}}|{{artist}}|{{album}}|{{mpris:length}}|{{mpris:trackid}}"})
                  .toStdString(),
              ("Track 1|Artist|Album|200000000|'" + trackID + "'").toStdString());
    EXPECT_EQ(playerctl({"status"}), "Paused");
    engine->setState(AudioEngineState::playing);
    EXPECT_EQ(playerctl({"status"}), "Playing");
    engine->setState(AudioEngineState::waiting);
    EXPECT_EQ(playerctl({"status"}), "Paused");
}

TEST_F(MprisTest, positionsAndSeeksReachThePlayerClampedAtTheStart)
{
    struct Case {
        QString argument;
        double position;
    };
    for (const auto &c : std::vector<Case>{{"30", 30}, {"5+", 35}, {"100-", 0}, {"12.5", 12.5}}) {
        const int64_t seeks = player->seekCount();
        playerctl({"position", c.argument});
        ASSERT_TRUE(runEventsUntil([&] { return player->seekCount() > seeks; })) << c.argument.toStdString();
        EXPECT_EQ(player->position(), c.position) << c.argument.toStdString();
        EXPECT_EQ(playerctl({"position"}).toDouble(), c.position) << c.argument.toStdString();
    }
}

TEST_F(MprisTest, aPositionForAnotherTrackIsIgnored)
{
    const int64_t seeks = player->seekCount();
    const QString stale = MprisService::trackPath(QUuid::createUuid()).path();
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.mpris.MediaPlayer2.") + playerName, QString::fromLatin1(MprisService::objectPath),
        QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("SetPosition"));
    call << QVariant::fromValue(QDBusObjectPath(stale)) << qlonglong(10'000'000);
    QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(call);
    ASSERT_TRUE(runEventsUntil([&] { return pending.isFinished(); }));
    EXPECT_FALSE(pending.isError());
    EXPECT_EQ(player->seekCount(), seeks);
    playerctl({"position", "10"}); // the current track's id: taken
    EXPECT_TRUE(runEventsUntil([&] { return player->seekCount() == seeks + 1; }));
}

TEST_F(MprisTest, nextMovesToTheNextEntry)
{
    playerctl({"next"});
    ASSERT_TRUE(runEventsUntil([&] { return player->currentIndex() == std::optional<int64_t>(1); }));
    EXPECT_EQ(playerctl({"metadata", "title"}), "Track 2");
}

TEST_F(MprisTest, loopShuffleAndVolumeWritesReachThePlayer)
{
    playerctl({"loop", "Playlist"});
    ASSERT_TRUE(runEventsUntil([&] { return player->repeatMode() == RepeatMode::all; }));
    EXPECT_EQ(playerctl({"loop"}), "Playlist");
    playerctl({"loop", "Track"});
    ASSERT_TRUE(runEventsUntil([&] { return player->repeatMode() == RepeatMode::one; }));

    playerctl({"shuffle", "On"});
    ASSERT_TRUE(runEventsUntil([&] { return player->shuffle(); }));
    EXPECT_EQ(playerctl({"shuffle"}), "On");

    playerctl({"volume", "0.4"});
    ASSERT_TRUE(runEventsUntil([&] { return std::abs(player->volume() - 0.4) < 1e-9; }));
    EXPECT_EQ(playerctl({"volume"}).toDouble(), 0.4);
}

TEST_F(MprisTest, changesAreAnnouncedWithPropertiesChanged)
{
    QProcess follow;
    follow.start(QStringLiteral("playerctl"),
                 {QStringLiteral("--player=") + playerName, QStringLiteral("--follow"), QStringLiteral("status")});
    QString seen;
    const auto read = [&] {
        seen += QString::fromUtf8(follow.readAllStandardOutput());
        return seen;
    };
    ASSERT_TRUE(runEventsUntil([&] { return read().contains("Paused"); }));
    engine->setState(AudioEngineState::playing);
    EXPECT_TRUE(runEventsUntil([&] { return read().contains("Playing"); }));
    follow.kill();
    follow.waitForFinished(2000);
}

TEST_F(MprisTest, afterQuitTheStatusIsStoppedAndTheMetadataEmpty)
{
    playerctl({"stop"}); // stop pauses
    EXPECT_EQ(engine->commands().back(), "pause");
    EXPECT_EQ(player->queue().size(), 3u);
    QDBusMessage quit = QDBusMessage::createMethodCall(
        QStringLiteral("org.mpris.MediaPlayer2.") + playerName, QString::fromLatin1(MprisService::objectPath),
        QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Quit"));
    QDBusConnection::sessionBus().asyncCall(quit);
    ASSERT_TRUE(runEventsUntil([&] { return quits == 1; }));
    // A reader in another process sees the change once the bus has carried it.
    EXPECT_TRUE(runEventsUntil([&] { return playerctl({"status"}) == "Stopped"; }));
    EXPECT_TRUE(runEventsUntil([&] {
        return playerctl({"metadata", "--format", "{{title}}"}).isEmpty();
    })) << playerctl({"metadata", "--format", "{{title}}"}).toStdString();
}

} // namespace

// Durations as MPRIS lengths: whole microseconds that every media control reads exactly, and no
// length at all for a duration that says nothing (the value a server sent may be anything).
TEST(MprisLength, durationsBecomeMicrosecondsThatFitOrNoLength)
{
    constexpr qlonglong largest = MprisService::largestMicroseconds;
    struct Case {
        const char *name;
        double seconds;
        std::optional<qlonglong> microseconds;
    };
    const std::vector<Case> cases{
        {"an ordinary track", 200, 200'000'000},
        {"rounded to the nearest microsecond", 1.0000004, 1'000'000},
        {"the largest exact length", double(largest) / 1e6, largest},
        {"what a server sent as 2^62 ticks", 461168601842.738752, largest},
        {"past the 64-bit range", 1e300, largest},
        {"the largest double", std::numeric_limits<double>::max(), largest},
        {"infinite", std::numeric_limits<double>::infinity(), std::nullopt},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), std::nullopt},
        {"negative", -3, std::nullopt},
        {"minus infinity", -std::numeric_limits<double>::infinity(), std::nullopt},
        {"zero", 0, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MprisService::microseconds(c.seconds), c.microseconds) << c.name;
}
