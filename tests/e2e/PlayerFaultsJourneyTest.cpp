// The Player as a person meets it when commands come fast, on the real application against the fake
// Jellyfin: a six-track album started and paused with ostrel-ctl, then five `next` back to back. Each
// moves one entry on, the album's last track plays whole, and only then does autoplay go on, as it does
// when the album is played through: the suggestion (from another album) comes in with the default
// crossfade of 6 s, which begins that long before the last track's end and from which on the
// suggestion is the one playing. (A last track shorter than the crossfade is faded out from wherever
// the engine stands when the suggestion reaches it, its first frame when the album is played through.)
#include "tests/e2e/AppOnDisplay.h"
#include "tests/e2e/Journey.h"
#include "tests/e2e/ScreenDriver.h"
#include "tests/e2e/SignInServer.h"
#include "tests/support/Fixtures.h"
#include "tests/support/RunEventsUntil.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace ostrel::test {
namespace {

// One track as Jellyfin lists it, on the album "Tide Tables" (al6) or, for "Elsewhere", on another.
std::string trackItem(const std::string &id, const std::string &name, int index, int seconds, bool onTheAlbum)
{
    const std::string album =
        onTheAlbum ? R"("AlbumId":"al6","Album":"Tide Tables",)" : R"("AlbumId":"al9","Album":"Far Shore",)";
    return R"({"Name":")" + name + R"(","Id":")" + id + R"(","Type":"Audio","RunTimeTicks":)" +
           std::to_string(int64_t(seconds) * 10000000) + "," + album +
           R"("Artists":["The Tidewater Band"],"ArtistItems":[{"Name":"The Tidewater Band","Id":"ar1"}],"IndexNumber":)" +
           std::to_string(index) + "}";
}

std::string listOf(const std::vector<std::string> &items)
{
    std::string joined;
    for (const auto &item : items)
        joined += (joined.empty() ? "" : ",") + item;
    return R"({"Items":[)" + joined + R"(],"TotalRecordCount":)" + std::to_string(items.size()) + "}";
}

class BurstOfNext : public ::testing::Test {
protected:
    static constexpr int lastSeconds = 10;
    static constexpr int fadeSeconds = 6; // the default crossfade between tracks of different albums
    const std::vector<std::string> names{"One", "Two", "Three", "Four", "Five", "Six"};

    void SetUp() override
    {
        ASSERT_TRUE(forgetStoredAccount());
        ASSERT_TRUE(m_screen.start());
        std::vector<std::string> album;
        for (int n = 1; n <= 6; ++n) {
            // The last track is short, so the album's end comes within the test.
            const int seconds = n == 6 ? lastSeconds : 60;
            album.push_back(trackItem("t" + std::to_string(n), names[size_t(n - 1)], n, seconds, true));
            m_server.fake().serveFile("/Audio/t" + std::to_string(n) + "/universal", silentWav(seconds), "audio/wav");
        }
        m_server.fake().serveFile("/Audio/s1/universal", silentWav(60), "audio/wav");
        const std::string listing = listOf(album);
        const std::string suggestion = listOf({trackItem("s1", "Elsewhere", 1, 60, false)});
        m_server.fake().setFallback([listing, suggestion](const FakeJellyfin::Request &request) {
            using Response = FakeJellyfin::Response;
            if (request.method != "GET")
                return Response::withStatus(204);
            if (request.queryValue("parentId") == "al6")
                return Response::json(listing);
            if (request.queryValue("ids") == "al6")
                return Response::json(
                    R"({"Items":[{"Name":"Tide Tables","Id":"al6","Type":"MusicAlbum"}],"TotalRecordCount":1})");
            // Autoplay's suggestions: an instant mix of whatever it is asked for.
            if (request.path.ends_with("/InstantMix"))
                return Response::json(suggestion);
            return Response::json(R"({"Items":[],"TotalRecordCount":0})");
        });
    }

    void TearDown() override { endJourney(m_app); }

    void signIn() { ASSERT_TRUE(launchAndSignIn(m_app, m_screen, m_server)); }

    static std::pair<int, std::string> run(const QString &program, const QStringList &arguments)
    {
        return runMerged(program, arguments);
    }
    static std::pair<int, std::string> ctl(const QStringList &arguments)
    {
        return run(QStringLiteral(OSTREL_CTL_BINARY), arguments);
    }
    static std::string mpris(const QStringList &arguments)
    {
        return run(QStringLiteral("playerctl"), QStringList{QStringLiteral("-p"), QStringLiteral("ostrel")} + arguments)
            .second;
    }

    SignInServer m_server;
    ScreenDriver m_screen;
    AppOnDisplay m_app{QStringLiteral(OSTREL_APP_BINARY)};
};

TEST_F(BurstOfNext, fiveNextsFromTheFirstTrackPlayTheLastWholeBeforeAutoplayGoesOn)
{
    signIn();
    const auto started =
        ctl({QStringLiteral("play-item"),
             QStringLiteral(R"({"id":{"kind":"jellyfin","rawValue":"al6"},"kind":"album","name":"Tide Tables"})")});
    ASSERT_EQ(started.first, 0) << started.second;
    ASSERT_TRUE(
        runEventsUntil([this] { return mpris({QStringLiteral("status")}) == "Playing"; }, std::chrono::seconds(30)));
    ASSERT_EQ(ctl({QStringLiteral("pause")}).first, 0);
    ASSERT_TRUE(
        runEventsUntil([this] { return mpris({QStringLiteral("status")}) == "Paused"; }, std::chrono::seconds(30)));
    // The upcoming tracks reach the engine while paused, as they do for a person reading the album.
    runEventsUntil([] { return false; }, std::chrono::seconds(2));

    for (int n = 0; n < 5; ++n) {
        const auto next = ctl({QStringLiteral("next")});
        ASSERT_EQ(next.first, 0) << "next " << n + 1 << ": " << next.second;
    }
    // The last track cannot start before the last Next: it plays whole when the crossfade into what
    // follows it begins no sooner than its length less the fade after that (what the window shows may
    // lag on a busy machine).
    const auto lastNext = std::chrono::steady_clock::now();

    // The last track shows in the toolbar and plays.
    ASSERT_TRUE(m_screen.find(Control::matching("push button", "^Six, ")))
        << "the toolbar names the album's last track";
    ASSERT_TRUE(runEventsUntil(
        [this] {
            return mpris({QStringLiteral("metadata"), QStringLiteral("title")}) == "Six";
        },
        std::chrono::seconds(10)));
    // It plays until the crossfade into autoplay's suggestion, as it does after an album played through.
    ASSERT_TRUE(runEventsUntil(
        [this] {
            return mpris({QStringLiteral("metadata"), QStringLiteral("title")}) == "Elsewhere";
        },
        std::chrono::seconds(30)))
        << "autoplay goes on after the album";
    EXPECT_GE(std::chrono::steady_clock::now() - lastNext, std::chrono::seconds(lastSeconds - fadeSeconds - 1))
        << "the last track played whole";
    ASSERT_TRUE(m_screen.find(Control::matching("push button", "^Elsewhere, ")));

    // What the server was told (a session's start, or a play marked for a track that played from the
    // stream cache): the tracks in the album's order, each once, the last one before the suggestion.
    std::vector<std::string> items;
    for (const auto &request : m_server.fake().requests()) {
        if (request.method != "POST")
            continue;
        if (request.path == "/Sessions/Playing") {
            const auto body = nlohmann::json::parse(request.body, nullptr, false);
            if (body.is_object())
                items.push_back(body.value("ItemId", ""));
        } else if (request.path.starts_with("/UserPlayedItems/")) {
            items.push_back(request.path.substr(std::string("/UserPlayedItems/").size()));
        }
    }
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.front(), "t1");
    ASSERT_GE(items.size(), 2u);
    EXPECT_EQ(items[items.size() - 2], "t6");
    EXPECT_EQ(items.back(), "s1");
    for (size_t i = 1; i + 1 < items.size(); ++i)
        EXPECT_LT(items[i - 1], items[i]) << "each reported once, in the album's order";

    EXPECT_TRUE(m_app.quit());
}

} // namespace
} // namespace ostrel::test
