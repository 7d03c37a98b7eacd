// Quitting while a track plays, as a person ends the application: a desktop's logout (SIGTERM) or
// Ctrl+Q. The server is told that the track stopped, with the track and the position it stopped at,
// before the process ends. When the server takes no stop report (it refuses it, or holds it without an
// answer, as a stopped server does) the application still ends within a few seconds, and its next
// launch tells the server.
#include "tests/e2e/AppOnDisplay.h"
#include "tests/e2e/Journey.h"
#include "tests/e2e/ScreenDriver.h"
#include "tests/e2e/SignInServer.h"
#include "tests/playback/ServedAlbum.h"
#include "tests/support/RunEventsUntil.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

namespace ostrel::test {
namespace {

using Response = FakeJellyfin::Response;
using namespace std::chrono_literals;

constexpr const char *stopReportPath = "/Sessions/Playing/Stopped";

// How the person ends the application.
enum class QuitBy { sigterm, ctrlQ };
// How the server takes the stop report.
enum class StopReportAnswer { answered, refused, held };

struct PlayingQuitCase {
    const char *name;
    QuitBy ending;
    StopReportAnswer answer;
};

// Longer than the time the application may take to quit: the stop report's own time-out (a minute) is
// far longer, so a quit that waited for the held report's answer would not end within it.
constexpr auto quitWithin = 10s;

class QuitWhilePlaying : public ::testing::TestWithParam<PlayingQuitCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(forgetStoredAccount());
        ASSERT_TRUE(m_screen.start());
    }

    void TearDown() override { endJourney(m_app); }

    static std::string position()
    {
        return runMerged(QStringLiteral("playerctl"),
                         {QStringLiteral("-p"), QStringLiteral("ostrel"), QStringLiteral("position")})
            .second;
    }

    // The stop reports the server read for the session, oldest first.
    static std::vector<ServedAlbum::SessionReport> stopsOf(const ServedAlbum &album, const std::string &session)
    {
        std::vector<ServedAlbum::SessionReport> stops;
        for (const auto &report : album.sessionReports())
            if (report.path == stopReportPath && report.session == session)
                stops.push_back(report);
        return stops;
    }

    SignInServer m_server;
    ScreenDriver m_screen;
    AppOnDisplay m_app{QStringLiteral(OSTREL_APP_BINARY)};
};

TEST_P(QuitWhilePlaying, theServerHearsWhereTheTrackStopped)
{
    const PlayingQuitCase &quit = GetParam();
    FfmpegFixtures files;
    ASSERT_TRUE(files.available());
    const int64_t length = ServedAlbum::sampleRate * 90;
    ServedAlbum::Shape shape;
    shape.streamedOnly = true; // every play is a session the server is told of
    ServedAlbum album(files, m_server.fake(), {length, length}, shape);
    const std::string track = album.tracks()[0].id;
    ASSERT_TRUE(launchAndSignIn(m_app, m_screen, m_server));

    const std::string item = std::string(R"({"id":{"kind":"jellyfin","rawValue":")") + ServedAlbum::albumID +
                             R"("},"kind":"album","name":"Sines"})";
    const auto started =
        runMerged(QStringLiteral(OSTREL_CTL_BINARY), {QStringLiteral("play-item"), QString::fromStdString(item)});
    ASSERT_EQ(started.first, 0) << started.second;
    std::string session;
    ASSERT_TRUE(runEventsUntil(
        [&] {
            for (const auto &report : album.sessionReports())
                if (report.path == "/Sessions/Playing" && report.item == track)
                    session = report.session;
            return !session.empty();
        },
        60s))
        << "the first track's play session starts";
    // A few seconds in, where the media controls show it.
    double before = 0;
    ASSERT_TRUE(runEventsUntil(
        [&] {
            before = std::atof(position().c_str());
            return before >= 3;
        },
        60s))
        << "the track plays on: " << position();

    switch (quit.answer) {
    case StopReportAnswer::answered:
        break;
    case StopReportAnswer::refused:
        m_server.fake().route("POST", stopReportPath, Response::withStatus(503));
        break;
    case StopReportAnswer::held: {
        Response held = Response::withStatus(204);
        held.delay = std::chrono::hours(1);
        m_server.fake().route("POST", stopReportPath, held);
        break;
    }
    }

    QElapsedTimer quitting;
    quitting.start();
    if (quit.ending == QuitBy::sigterm) {
        ASSERT_TRUE(m_app.quit(quitWithin));
    } else {
        ASSERT_TRUE(m_screen.key("ctrl+q"));
        ASSERT_TRUE(m_app.endsCleanly(quitWithin));
    }
    std::fprintf(stderr, "[ figure ] the application ended %lld ms after it was asked to quit\n",
                 static_cast<long long>(quitting.elapsed()));

    // The stop report reached the server before the process ended: the track, its session, and where
    // it stopped (a little after the position read before quitting).
    const auto checkStop = [&](const std::vector<ServedAlbum::SessionReport> &stops) {
        ASSERT_EQ(stops.size(), 1u) << "one stop report of the session";
        EXPECT_EQ(stops[0].item, track);
        // The position read before and the stop's come from two readings of the playing clock: the
        // stop's may stand a fraction of a millisecond earlier.
        EXPECT_GE(stops[0].positionTicks, ServedAlbum::ticks(int64_t((before - 0.01) * ServedAlbum::sampleRate)))
            << "stopped at or after " << before << " s";
        EXPECT_LE(stops[0].positionTicks, ServedAlbum::ticks(int64_t((before + 15) * ServedAlbum::sampleRate)))
            << "stopped soon after " << before << " s";
    };
    checkStop(stopsOf(album, session));
    if (quit.answer == StopReportAnswer::answered)
        return;

    // Not taken: the next launch tells the server, once it answers again.
    m_server.fake().route("POST", stopReportPath, Response::withStatus(204));
    m_server.fake().clearRequests();
    ASSERT_TRUE(m_app.launch());
    ASSERT_TRUE(runEventsUntil([&] { return !stopsOf(album, session).empty(); }, 60s))
        << "the next launch sends the stop report the server did not take";
    runEventsUntil([] { return false; }, 2s); // a second copy would show by now
    checkStop(stopsOf(album, session));
    EXPECT_TRUE(m_app.quit());
}

INSTANTIATE_TEST_SUITE_P(
    Endings, QuitWhilePlaying,
    ::testing::Values(PlayingQuitCase{"sigtermAnswered", QuitBy::sigterm, StopReportAnswer::answered},
                      PlayingQuitCase{"ctrlQAnswered", QuitBy::ctrlQ, StopReportAnswer::answered},
                      PlayingQuitCase{"sigtermServerHolds", QuitBy::sigterm, StopReportAnswer::held},
                      PlayingQuitCase{"ctrlQServerRefuses", QuitBy::ctrlQ, StopReportAnswer::refused}),
    [](const ::testing::TestParamInfo<PlayingQuitCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace ostrel::test
