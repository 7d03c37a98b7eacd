// The home model over the real Jellyfin client against the fake Jellyfin: what each refresh asks the
// server for, read from the fake's request log, and the snapshot that carries the page to the next
// launch (stored in a real offline index).
#include "OstrelCore/home/HomeCalendar.h"
#include "OstrelJellyfin/JellyfinServer.h"
#include "OstrelScreens/home/HomeModel.h"
#include "OstrelStore/history/ListeningHistoryStore.h"
#include "OstrelStore/index/OfflineIndex.h"
#include "tests/support/AwaitBlocking.h"
#include "tests/support/FakeJellyfin.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace ostrel::test {
namespace {

constexpr const char *userID = "0123456789abcdef0123456789abcdef";
// 2024-06-15T12:00:00Z, seconds since 2001.
constexpr double serverNoon = 740145600;
constexpr double serverDay = 86400;

// One request as the home rows see it: what it reads and with which limit.
std::string readOf(const FakeJellyfin::Request &request)
{
    const auto value = [&](const char *name) { return request.queryValue(name).value_or(""); };
    const std::string limit = request.queryValue("limit") ? " limit " + value("limit") : "";
    if (request.path == "/System/Info/Public")
        return "serverName";
    if (request.path.find("InstantMix") != std::string::npos)
        return "instantMix" + limit;
    if (request.path == "/Genres" || request.path == "/MusicGenres")
        return "genres";
    if (value("isFavorite") == "true")
        return "favourites " + (value("includeItemTypes").empty() ? "Artists" : value("includeItemTypes")) + limit;
    if (value("filters") == "IsPlayed")
        return "recentlyPlayed" + limit;
    if (value("includeItemTypes") == "Playlist")
        return "playlists";
    if (value("fields") == "PremiereDate")
        return "releaseDates";
    if (!value("ids").empty())
        return "counts " + value("ids");
    if (value("includeItemTypes") == "Audio" && value("sortBy") == "PlayCount,SortName")
        return std::string(value("artistIds").empty() ? "mostPlayed" : "artistMostPlayed") + limit;
    if (value("includeItemTypes") == "MusicAlbum" && value("sortBy").find("DateCreated") != std::string::npos)
        return "recentlyAdded" + limit;
    return request.method + " " + request.target;
}

class HomeOverServer : public ::testing::Test {
protected:
    HomeOverServer()
    {
        using Response = FakeJellyfin::Response;
        server.route("GET", "/System/Info/Public", Response::json(R"({"ServerName":"Attic","Id":"s1"})"));
        // Two played tracks of one album: the album needs a track count.
        server.setFallback([](const FakeJellyfin::Request &request) {
            if (request.queryValue("filters") == "IsPlayed")
                return Response::json(R"({"Items":[
                    {"Id":"t1","Name":"One","Type":"Audio","AlbumId":"a1","Album":"Aurora",
                     "UserData":{"LastPlayedDate":"2024-06-14T10:00:00Z","PlayCount":3}},
                    {"Id":"t2","Name":"Two","Type":"Audio","AlbumId":"a1","Album":"Aurora",
                     "UserData":{"LastPlayedDate":"2024-06-14T09:00:00Z","PlayCount":2}}],
                    "TotalRecordCount":2,"StartIndex":0})");
            return Response::json(R"({"Items":[],"TotalRecordCount":0,"StartIndex":0})");
        });
        jellyfin = std::make_shared<JellyfinServer>(JellyfinServerOptions{
            .serverURL = server.url(""),
            .token = "token",
            .userID = userID,
            .deviceID = "ostrel-test",
            .deviceName = "test",
            .appVersion = "0",
        });
        account.serverURL = server.url("");
        account.userID = userID;
        account.userName = "ada";
        account.token = "token";
        index = std::make_unique<OfflineIndex>(folder.path());
    }

    std::unique_ptr<HomeModel> makeModel(double at)
    {
        LibraryContext::Services services;
        services.server = jellyfin;
        services.onServerError = [this](const ServerError &error) { errors.push_back(error); };
        HomeModel::Setup setup;
        setup.context = LibraryContext::make(std::move(services));
        setup.snapshots = std::make_shared<HomeSnapshotStore>(account, *index);
        setup.clock = [this] { return Date{now}; };
        setup.calendar = makeCalendar("UTC");
        now = at;
        return std::make_unique<HomeModel>(std::move(setup));
    }

    // The reads of the requests since the last call, sorted.
    std::vector<std::string> reads()
    {
        std::vector<std::string> out;
        for (const auto &request : server.requests())
            out.push_back(readOf(request));
        server.clearRequests();
        std::sort(out.begin(), out.end());
        return out;
    }

    FakeJellyfin server;
    std::shared_ptr<JellyfinServer> jellyfin;
    Account account;
    QTemporaryDir folder;
    std::unique_ptr<OfflineIndex> index;
    std::vector<ServerError> errors;
    double now = serverNoon;
};

TEST_F(HomeOverServer, theFirstRefreshAsksForEveryHomeReadWithItsLimitAndALaterOneOnlyForWhatIsDue)
{
    const auto model = makeModel(serverNoon);
    awaitBlocking(model->refresh());
    EXPECT_EQ(reads(), (std::vector<std::string>{
                           "counts a1",
                           "favourites Artists limit 0",
                           "favourites Audio limit 0",
                           "favourites MusicAlbum limit 0",
                           "genres",
                           "mostPlayed limit 150",
                           "playlists",
                           "recentlyAdded limit 13",
                           "recentlyPlayed limit 100",
                           "releaseDates",
                           "serverName",
                       }));
    EXPECT_EQ(model->state(), LoadState::ready);
    EXPECT_EQ(model->subtitle(), "on Jellyfin \u00b7 Attic");
    EXPECT_TRUE(errors.empty());

    // Later the same day: the server's name, the playlists and the recently played tracks (with the
    // counts those need); everything else was fetched today.
    now = serverNoon + 3600;
    awaitBlocking(model->refresh());
    EXPECT_EQ(reads(), (std::vector<std::string>{"counts a1", "playlists", "recentlyPlayed limit 100", "serverName"}));
}

TEST_F(HomeOverServer, aSnapshotOfTodaySkipsTheDayRowsAndOneOfYesterdayAsksForTheReleaseDatesAgain)
{
    {
        const auto first = makeModel(serverNoon);
        awaitBlocking(first->refresh());
        reads();
    }
    // The next launch, the same day: the stored snapshot counts both day rows as done today.
    {
        const auto sameDay = makeModel(serverNoon + 600);
        awaitBlocking(sameDay->refresh());
        const std::vector<std::string> asked = reads();
        EXPECT_EQ(std::count(asked.begin(), asked.end(), "releaseDates"), 0) << ::testing::PrintToString(asked);
        EXPECT_EQ(sameDay->subtitle(), "on Jellyfin \u00b7 Attic");
    }
    // The next day: the stored snapshot is yesterday's, so the release dates are asked for again.
    const auto nextDay = makeModel(serverNoon + serverDay);
    awaitBlocking(nextDay->refresh());
    const std::vector<std::string> asked = reads();
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "releaseDates"), 1) << ::testing::PrintToString(asked);
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "mostPlayed limit 150"), 1) << ::testing::PrintToString(asked);
}

} // namespace
} // namespace ostrel::test
