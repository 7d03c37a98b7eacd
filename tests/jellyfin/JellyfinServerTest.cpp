// The Jellyfin client end to end against the fake Jellyfin server on 127.0.0.1, with realistic
// Jellyfin 10.9 answers: sign-in, reads over a server address with a path prefix, the parallel
// form's error choice, scope-track batches, the stored play-on key and a transport failure.
#include "OstrelJellyfin/JellyfinServer.h"
#include "OstrelCore/library/MainGenre.h"
#include "OstrelJellyfin/JellyfinRequests.h"
#include "tests/jellyfin/JellyfinTestSupport.h"
#include "tests/support/FakeJellyfin.h"
#include "tests/support/Fixtures.h"

#include <QThread>
#include <nlohmann/json.hpp>

#include <atomic>
#include <mutex>
#include <set>

#include <gtest/gtest.h>

using namespace ostrel;
using test::failureOf;
using test::FakeJellyfin;
using test::run;
using Response = FakeJellyfin::Response;

namespace {

// The signed-in user of the whole file. Session puts it into the client, the playlist test builds
// the path "/Users/<id>/Items" from it, and the sign-in test expects the same id in
// jellyfin/auth-result.json, so a change here must be matched in that fixture.
const std::string userID = "0f1e2d3c4b5a49687766554433221100";

// The fake server answers under the path prefix "/jf", as behind a reverse proxy.
struct Session {
    // Must stay the first member: members are initialised in the order of declaration, and both
    // clients read fake.baseUrl() in their initialisers. Being destroyed in reverse order, the
    // clients also go before the server they talk to.
    FakeJellyfin fake;
    JellyfinServer server;
    // Has neither token nor userID, so it stands for the state before sign-in. The probe and
    // sign-in tests go through it, the others mostly through server.
    JellyfinServer signedOut;

    // The two addresses differ on purpose: server gets "/jf/" with a trailing slash, signedOut
    // gets "/jf" without. Both must end up at the same "/jf/..." routes, so joining a path may
    // neither double nor lose the slash.
    Session()
        : server({.serverURL = QUrl(fake.baseUrl() + "/jf/"),
                  .token = "tok123",
                  .userID = userID,
                  .deviceID = "device-1",
                  .deviceName = "Desk",
                  .appVersion = "1.2.0"}),
          signedOut({.serverURL = QUrl(fake.baseUrl() + "/jf"),
                     .deviceID = "device-1",
                     .deviceName = "Desk",
                     .appVersion = "1.2.0"})
    {}

    // Adds the prefix, so tests write plain Jellyfin paths while the fake only knows "/jf/...". A
    // client that drops the prefix misses the route. Routing the same method and path again
    // replaces the earlier answer, which lets a test step through several answers in one session.
    void route(const std::string &method, const std::string &path, Response response)
    {
        fake.route(method, "/jf" + path, std::move(response));
    }
    // The form for answers that depend on the request or on state the test changes between calls.
    // Handlers here mostly capture test locals by reference, so those locals must live as long as
    // requests can arrive.
    void route(const std::string &method, const std::string &path, FakeJellyfin::Handler handler)
    {
        fake.route(method, "/jf" + path, std::move(handler));
    }
    // Gives the recorded requests as a vector of its own, the latest at back(). It is empty when
    // nothing was sent to that path, so back() and front() are only valid after a call that is
    // known to have sent something.
    std::vector<FakeJellyfin::Request> requests(const std::string &method, const std::string &path) const
    {
        return fake.requests(method, "/jf" + path);
    }
};

// Builds a Jellyfin list page. Without a total the TotalRecordCount member is missing altogether
// rather than 0, a difference the count reads have to cope with; itemsJSON({}, 7) is the opposite
// case, a bare count of 7 with no items.
std::string itemsJSON(const std::vector<nlohmann::json> &items, std::optional<int64_t> total = std::nullopt)
{
    // The nested braces make an object with one member, because nlohmann::json reads a list of
    // pairs that start with a string as an object. An empty vector still gives "Items": [].
    nlohmann::json page{{"Items", items}};
    if (total)
        page["TotalRecordCount"] = *total;
    return page.dump();
}

// Answer for /System/Info/Public. A null version leaves the Version member out, while an empty
// name is sent as an empty string, so a missing member and an empty one can be tested apart.
Response publicInfo(const char *version, const char *name = "Living Room")
{
    nlohmann::json info{
        {"ServerName", name}, {"Id", "6b1f2c0e9d8a4e3fa1b2c3d4e5f60718"}, {"ProductName", "Jellyfin Server"}};
    // The check is needed: assigning a null char pointer to a JSON value would try to build a
    // string from it.
    if (version)
        info["Version"] = version;
    return Response::json(info.dump());
}

} // namespace

// A result of nullopt means the call succeeded. "10.9" passes like 10.9.0, and 10.10.0 passes
// because parts are compared as numbers, not as text. 10.8.13 is readable but too low, hence
// tooOld; a single part, four parts, a leading "v" or no version at all cannot be read as a
// version and give other.
TEST(JellyfinSignIn, probeAcceptsServersFrom10_9_0)
{
    struct Case {
        const char *version;
        std::optional<ServerError::Kind> result;
    } cases[] = {
        {"10.9.0", std::nullopt},
        {"10.9.11", std::nullopt},
        {"10.10.0", std::nullopt},
        {"11.0.0", std::nullopt},
        {"10.9", std::nullopt},
        {"10.8.13", ServerError::Kind::tooOld},
        {"10", ServerError::Kind::other},
        {"10.9.1.1", ServerError::Kind::other},
        {"v10.9.0", ServerError::Kind::other},
        {nullptr, ServerError::Kind::other},
    };
    Session session;
    for (const Case &c : cases) {
        session.route("GET", "/System/Info/Public", publicInfo(c.version));
        EXPECT_EQ(failureOf(session.signedOut.serverInfo()), c.result) << (c.version ? c.version : "(none)");
    }
    // An empty server name must read as no name, so the expected ServerInfo holds nullopt and not
    // "".
    session.route("GET", "/System/Info/Public", publicInfo("10.9.11", ""));
    const ServerInfo info = run(session.signedOut.serverInfo());
    EXPECT_EQ(info, (ServerInfo{std::nullopt, ServerVersion{10, 9, 11}}));
    // The Authorization header has to be there even before sign-in, since the line below
    // dereferences it; it just carries no Token part.
    const auto probe = session.requests("GET", "/System/Info/Public").back();
    EXPECT_EQ(probe.header("Authorization")->find("Token"), std::string::npos);
    EXPECT_EQ(probe.header("Accept"), "application/json");
}

// The password holds a double quote and a non-ASCII letter, so a body put together without proper
// JSON escaping or in another encoding would not parse back to the same text.
TEST(JellyfinSignIn, userNameAndPasswordGiveTheAccountWithoutServerName)
{
    Session session;
    session.route("POST", "/Users/AuthenticateByName", Response::jsonFixture("jellyfin/auth-result.json"));
    const Account account = run(session.signedOut.signIn("alice", "pa\"ss wörd"));
    EXPECT_EQ(account.serverURL, QUrl(session.fake.baseUrl() + "/jf"));
    EXPECT_FALSE(account.serverName.has_value());
    EXPECT_EQ(account.userID, userID);
    EXPECT_EQ(account.userName, "alice");
    EXPECT_EQ(account.token, "9f8e7d6c5b4a39281706f5e4d3c2b1a0");

    // The body is parsed before it is compared, so member order and the way of escaping do not
    // matter, but an additional member would fail the test.
    const auto sent = session.requests("POST", "/Users/AuthenticateByName").back();
    EXPECT_EQ(nlohmann::json::parse(sent.body), (nlohmann::json{{"Username", "alice"}, {"Pw", "pa\"ss wörd"}}));
    EXPECT_EQ(sent.header("Content-Type"), "application/json");
    // Compared as a whole string: order, quoting and separators are all fixed, and the value ends
    // after Version. The sign-out test expects the same text with a Token part added.
    EXPECT_EQ(sent.header("Authorization"),
              "MediaBrowser Client=\"Ostrel\", Device=\"Desk\", DeviceId=\"device-1\", Version=\"1.2.0\"");
}

TEST(JellyfinSignIn, signInAnswersMapToTheirErrors)
{
    // On this path 400 counts as wrong credentials just like 401, while 403 has its own kind. A
    // redirect is reported as other and a 500 as unreachable. The 200 answer without AccessToken
    // shows that a successful status alone does not make a sign-in.
    struct Case {
        Response answer;
        ServerError::Kind result;
    } cases[] = {
        {Response::withStatus(400), ServerError::Kind::unauthorized},
        {Response::withStatus(401), ServerError::Kind::unauthorized},
        {Response::withStatus(403), ServerError::Kind::refused},
        {Response::withStatus(404), ServerError::Kind::notFound},
        {Response::withStatus(302), ServerError::Kind::other},
        {Response::withStatus(500), ServerError::Kind::unreachable},
        {Response::json(R"({"User":{"Id":"u","Name":"n"}})"), ServerError::Kind::other},
        // A token that could not be sent back in a header is refused, not stored.
        {Response::json(R"({"AccessToken":"abc\r\nX-Evil: 1","User":{"Id":"u","Name":"n"}})"),
         ServerError::Kind::other},
        {Response::json(R"({"AccessToken":"ab\"c","User":{"Id":"u","Name":"n"}})"), ServerError::Kind::other},
    };
    Session session;
    for (const Case &c : cases) {
        // Replaces the answer of the case before, so one session serves the whole table.
        session.route("POST", "/Users/AuthenticateByName", c.answer);
        EXPECT_EQ(failureOf(session.signedOut.signIn("alice", "wrong")), c.result) << c.answer.status << c.answer.body;
    }
}

// Walks through the flow in the order a client meets it: start an attempt, poll while it is
// pending, poll after it is gone, then poll once it is approved. The attempt returned by the start
// carries the code to show and the secret that later calls send.
TEST(JellyfinSignIn, quickConnectStartsPollsAndAuthenticates)
{
    Session session;
    // The same 401 that means wrong credentials in signIn means notFound here, so the mapping of a
    // status depends on the call and cannot be shared blindly.
    session.route("POST", "/QuickConnect/Initiate", Response::withStatus(401));
    EXPECT_EQ(failureOf(session.signedOut.startQuickConnect()), ServerError::Kind::notFound); // switched off
    session.route("POST", "/QuickConnect/Initiate", Response::withStatus(500));
    EXPECT_EQ(failureOf(session.signedOut.startQuickConnect()), ServerError::Kind::unreachable);
    // An answer without Secret fails the start at once. Accepting it would leave an attempt that
    // cannot be polled, since the polls below identify it by its secret.
    session.route("POST", "/QuickConnect/Initiate", Response::json(R"({"Code":"123456"})"));
    EXPECT_EQ(failureOf(session.signedOut.startQuickConnect()), ServerError::Kind::other);
    // The secret contains a space and a slash, so that the poll's query shows whether it is
    // percent-encoded.
    session.route(
        "POST", "/QuickConnect/Initiate",
        Response::json(R"({"Authenticated":false,"Secret":"s3 cr/et","Code":"123456","DeviceId":"device-1"})"));
    const QuickConnectSession attempt = run(session.signedOut.startQuickConnect());
    EXPECT_EQ(attempt, (QuickConnectSession{"123456", "s3 cr/et"}));
    // The text form shows the code but hides the secret, so an attempt can be printed without
    // giving away what completes the sign-in.
    EXPECT_EQ(attempt.description(), "QuickConnectSession(code: 123456, secret: <redacted>)");

    // Pending is no failure: the poll returns an empty optional. An answer that lacks
    // Authenticated counts as pending too, and in both cases no account is requested.
    session.route("GET", "/QuickConnect/Connect", Response::json(R"({"Authenticated":false,"Code":"123456"})"));
    EXPECT_FALSE(run(session.signedOut.pollQuickConnect(attempt)).has_value());
    session.route("GET", "/QuickConnect/Connect", Response::json(R"({"Code":"123456"})"));
    EXPECT_FALSE(run(session.signedOut.pollQuickConnect(attempt)).has_value());
    EXPECT_TRUE(session.requests("POST", "/Users/AuthenticateWithQuickConnect").empty());
    // queryValue gives the decoded text, target the raw one. The second check is needed to see
    // that the slash really travels as %2F and the space as %20.
    EXPECT_EQ(session.requests("GET", "/QuickConnect/Connect").back().queryValue("secret"), "s3 cr/et");
    EXPECT_NE(session.requests("GET", "/QuickConnect/Connect").back().target.find("secret=s3%20cr%2Fet"),
              std::string::npos);

    // Once the poll is refused with 403 the attempt is reported as notFound, not as refused, so a
    // caller can tell that it has to start a new one.
    session.route("GET", "/QuickConnect/Connect", Response::withStatus(403));
    EXPECT_EQ(failureOf(session.signedOut.pollQuickConnect(attempt)), ServerError::Kind::notFound);

    // From here a single poll call makes two requests: Connect says the attempt is approved, then
    // the secret is posted to AuthenticateWithQuickConnect for the account. A failure of the
    // second step surfaces from the same poll.
    session.route("GET", "/QuickConnect/Connect", Response::json(R"({"Authenticated":true})"));
    session.route("POST", "/Users/AuthenticateWithQuickConnect", Response::withStatus(400));
    EXPECT_EQ(failureOf(session.signedOut.pollQuickConnect(attempt)), ServerError::Kind::unauthorized);
    session.route("POST", "/Users/AuthenticateWithQuickConnect", Response::jsonFixture("jellyfin/auth-result.json"));
    const std::optional<Account> account = run(session.signedOut.pollQuickConnect(attempt));
    // An ASSERT and not an EXPECT, because the next line dereferences the optional.
    ASSERT_TRUE(account.has_value());
    EXPECT_EQ(account->token, "9f8e7d6c5b4a39281706f5e4d3c2b1a0");
    EXPECT_EQ(nlohmann::json::parse(session.requests("POST", "/Users/AuthenticateWithQuickConnect").back().body),
              (nlohmann::json{{"Secret", "s3 cr/et"}}));
}

// A 204 has no body, so signOut must not try to read JSON from the answer. A 401 is still reported
// to the caller instead of being taken as already signed out.
TEST(JellyfinSignIn, signOutSendsTheTokenAndTakesAnEmptyAnswer)
{
    Session session;
    session.route("POST", "/Sessions/Logout", Response::withStatus(204));
    EXPECT_EQ(failureOf(session.server.signOut()), std::nullopt);
    EXPECT_EQ(session.requests("POST", "/Sessions/Logout").back().header("Authorization"),
              "MediaBrowser Client=\"Ostrel\", Device=\"Desk\", DeviceId=\"device-1\", Version=\"1.2.0\", "
              "Token=\"tok123\"");
    session.route("POST", "/Sessions/Logout", Response::withStatus(401));
    EXPECT_EQ(failureOf(session.server.signOut()), ServerError::Kind::unauthorized);
}

TEST(JellyfinReads, albumTracksThroughAPathPrefix)
{
    Session session;
    session.route("GET", "/Items", Response::jsonFixture("jellyfin/album-tracks.json"));
    const std::vector<Track> tracks =
        run(session.server.albumTracks(ItemID::jellyfin("c3b2a1f0e9d84c7b6a5f4e3d2c1b0a9f")));
    // Stops the test here if the count is off, since the lines below index the vector.
    ASSERT_EQ(tracks.size(), 3u); // the unnamed item is dropped, the order kept
    EXPECT_EQ(tracks[0].title(), "Intro");
    EXPECT_EQ(tracks[1].title(), "Polar Night");
    EXPECT_EQ(tracks[2].title(), "Hidden Track");
    const auto sent = session.requests("GET", "/Items").back();
    EXPECT_EQ(sent.queryValue("parentId"), "c3b2a1f0e9d84c7b6a5f4e3d2c1b0a9f");
    // Looks at the raw target because the commas between sort keys are expected as %2C; disc
    // number, then track number, then name is the order asked of the server.
    EXPECT_NE(sent.target.find("sortBy=ParentIndexNumber%2CIndexNumber%2CSortName"), std::string::npos);
}

TEST(JellyfinReads, playlistsEntriesArtistsAndAlbums)
{
    Session session;
    // The four reads use four different paths, so a read that goes to the wrong one gets the wrong
    // fixture. Playlists are read below the user's own path, albums from plain /Items.
    session.route("GET", "/Users/" + userID + "/Items", Response::jsonFixture("jellyfin/playlists.json"));
    session.route("GET", "/Playlists/f0e1/Items", Response::jsonFixture("jellyfin/playlist-entries.json"));
    session.route("GET", "/Artists/AlbumArtists", Response::jsonFixture("jellyfin/album-artists.json"));
    session.route("GET", "/Items", Response::jsonFixture("jellyfin/albums.json"));

    const auto playlists = run(session.server.playlists());
    ASSERT_EQ(playlists.size(), 2u);
    EXPECT_EQ(playlists[0].name, "Road Trip");
    const auto entries = run(session.server.playlistEntries(ItemID::jellyfin("f0e1")));
    ASSERT_EQ(entries.size(), 2u); // the same track twice, as two entries
    // Entries are told apart by an id of their own. With the track's id in its place, the two
    // occurrences of one track could not be distinguished.
    EXPECT_NE(entries[0].id, entries[1].id);
    EXPECT_EQ(run(session.server.albumArtists()).size(), 2u);
    const AlbumList albums = run(session.server.albums(AlbumSort::name, std::nullopt));
    ASSERT_EQ(albums->size(), 2u);
    EXPECT_EQ((*albums)[1].title, "Café Society");
}

// nullopt asks for the top level. With one music library the client goes straight into it and
// returns its contents; with several it returns the libraries themselves as folders and loads
// nothing further.
TEST(JellyfinReads, folderContentsOpensASingleMusicLibraryAndListsSeveral)
{
    Session session;
    session.route("GET", "/UserViews", Response::jsonFixture("jellyfin/user-views.json"));
    session.route("GET", "/Items", Response::jsonFixture("jellyfin/folder-items.json"));
    const FolderContents single = run(session.server.folderContents(std::nullopt));
    ASSERT_EQ(single.folders.size(), 1u); // no isFolder: skipped; empty name: dropped
    EXPECT_EQ(single.folders[0].name, "Live Recordings");
    EXPECT_EQ(single.folders[0].sortName, "live recordings");
    ASSERT_EQ(single.tracks.size(), 1u); // type Audio is a track whatever its isFolder
    EXPECT_EQ(single.tracks[0].duration(), 120.0);
    // Shows that the single library was opened: the second request has that library's id as its
    // parent.
    EXPECT_EQ(session.requests("GET", "/Items").back().queryValue("parentId"), "9a8b7c6d5e4f43a2b1c0d9e8f7a6b5c4");

    // The library with the empty name is dropped, like an unnamed folder, so three views give two
    // folders and "m3" moves up to index 1.
    session.route("GET", "/UserViews",
                  Response::json(itemsJSON({{{"Id", "m1"}, {"Name", "Music"}, {"CollectionType", "music"}},
                                            {{"Id", "m2"}, {"Name", ""}, {"CollectionType", "music"}},
                                            {{"Id", "m3"}, {"Name", "More"}, {"CollectionType", "music"}}})));
    const FolderContents several = run(session.server.folderContents(std::nullopt));
    ASSERT_EQ(several.folders.size(), 2u);
    EXPECT_EQ(several.folders[1].id, ItemID::jellyfin("m3"));
    EXPECT_TRUE(several.tracks.empty());
}

// Id and name come from the public endpoint and therefore work on the signed-out client. Empty
// strings in the answer read as no value, so callers do not have to check for "" as well.
TEST(JellyfinReads, serverIdentityAndName)
{
    Session session;
    session.route("GET", "/System/Info/Public", Response::jsonFixture("jellyfin/public-info.json"));
    EXPECT_EQ(run(session.signedOut.serverID()), "6b1f2c0e9d8a4e3fa1b2c3d4e5f60718");
    EXPECT_EQ(run(session.signedOut.serverName()), "Living Room");
    EXPECT_EQ(session.requests("GET", "/System/Info/Public").back().header("Authorization")->find("Token"),
              std::string::npos);
    session.route("GET", "/System/Info/Public", Response::json(R"({"ServerName":"","Id":""})"));
    EXPECT_FALSE(run(session.server.serverID()).has_value());
    EXPECT_FALSE(run(session.server.serverName()).has_value());
}

TEST(JellyfinParallel, searchWaitsForEveryChildAndPicksOneError)
{
    // The statuses stand in child order. An unreachable child gives way to another kind of error:
    // 500 for artists and 401 for tracks give unauthorized. Otherwise the earlier child wins: 404
    // before 400 gives notFound, 400 before 403 gives unauthorized. As the artists answer is
    // delayed, that last case also shows that the order of arrival does not decide.
    struct Case {
        int artists, albums, tracks, playlists;
        std::optional<ServerError::Kind> result;
    } cases[] = {
        {200, 200, 200, 200, std::nullopt},
        {500, 200, 401, 200, ServerError::Kind::unauthorized},
        {200, 404, 400, 200, ServerError::Kind::notFound},
        {200, 200, 200, 503, ServerError::Kind::unreachable},
        {400, 200, 200, 403, ServerError::Kind::unauthorized},
    };
    for (const Case &c : cases) {
        // A new session for every case, so that requestCount() counts this case alone.
        Session session;
        session.route("GET", "/Artists/AlbumArtists", [&](const FakeJellyfin::Request &) {
            Response answer = c.artists == 200 ? Response::jsonFixture("jellyfin/album-artists.json")
                                               : Response::withStatus(c.artists);
            answer.delay = std::chrono::milliseconds(150); // the slowest child is still awaited
            return answer;
        });
        // Albums, tracks and playlists share the /Items path and differ only in includeItemTypes.
        // A type other than MusicAlbum or Audio is answered as playlists.
        session.route("GET", "/Items", [&](const FakeJellyfin::Request &request) {
            const std::string type = request.queryValue("includeItemTypes").value_or("");
            const int status = type == "MusicAlbum" ? c.albums : type == "Audio" ? c.tracks : c.playlists;
            const char *fixture = type == "MusicAlbum" ? "jellyfin/albums.json"
                                  : type == "Audio"    ? "jellyfin/album-tracks.json"
                                                       : "jellyfin/playlists.json";
            return status == 200 ? Response::jsonFixture(fixture) : Response::withStatus(status);
        });
        auto outcome = failureOf(session.server.search("aurora", 12));
        EXPECT_EQ(outcome, c.result) << test::kindName(outcome);
        // Four requests even when a child fails: an early error does not keep the other children
        // from being sent.
        EXPECT_EQ(session.fake.requestCount(), 4u);
        if (!c.result) {
            // A second search, for the results this time, since failureOf above only gives the
            // error. It has to follow the count check, because it sends four more requests.
            const SearchResults results = run(session.server.search("aurora", 12));
            EXPECT_EQ(results.artists.size(), 2u);
            EXPECT_EQ(results.albums.size(), 2u);
            EXPECT_EQ(results.tracks.size(), 3u);
            EXPECT_EQ(results.playlists.size(), 2u);
            const auto sent = session.requests("GET", "/Artists/AlbumArtists").back();
            // Compares the whole list of query items, so an additional item or another order fails
            // as well.
            EXPECT_EQ(sent.query, (std::vector<FakeJellyfin::QueryItem>{
                                      {"userId", userID}, {"searchTerm", "aurora"}, {"limit", "12"}}));
        }
    }
}

// Blanks of any script and tabs are no search: four empty lists, nothing sent. A line break, or a
// blank around a word, is text and goes to the server as typed.
TEST(JellyfinParallel, aSearchOfBlanksSendsNothing)
{
    struct Case {
        const char *query;
        bool sent;
    } cases[] = {
        {"", false},
        {" \t ", false},
        {"\u00a0\u00a0", false},               // no-break spaces
        {"\u3000", false},                     // ideographic space
        {"\u2003\t\u202f\u205f\u1680", false}, // em space, narrow no-break, medium mathematical, ogham
        {"\n", true},
        {"\u2028", true}, // a line separator is a line break
        {"\u00a0aurora\u00a0", true},
    };
    for (const Case &c : cases) {
        Session session;
        // The pages are empty, so the results are empty whether or not anything was sent. Only the
        // request count tells the two apart.
        session.route("GET", "/Artists/AlbumArtists", Response::json(itemsJSON({})));
        session.route("GET", "/Items", Response::json(itemsJSON({})));
        EXPECT_TRUE(run(session.server.search(c.query, 12)).isEmpty()) << c.query;
        EXPECT_EQ(session.fake.requestCount(), c.sent ? 4u : 0u) << c.query;
        if (c.sent) {
            // The term arrives untrimmed: the blanks around "aurora" are still there. Blanks
            // decide whether a search is sent, they do not change its text.
            EXPECT_EQ(session.requests("GET", "/Artists/AlbumArtists").back().queryValue("searchTerm"), c.query);
        }
    }
}

TEST(JellyfinParallel, favouritesAndTheirPresence)
{
    Session session;
    session.route("GET", "/Artists", Response::json(itemsJSON({}, 0)));
    // One handler serves two kinds of query. With limit=0 only the total is wanted, and tracks
    // report 1; without it the actual items are listed. hasFavourites uses the first kind,
    // favouriteItems the second.
    session.route("GET", "/Items", [](const FakeJellyfin::Request &request) {
        const bool tracks = request.queryValue("includeItemTypes") == "Audio";
        if (request.queryValue("limit") == "0")
            return Response::json(itemsJSON({}, tracks ? 1 : 0));
        return tracks ? Response::json(itemsJSON({{{"Id", "t1"}, {"Name", "Only"}}})) : Response::json(itemsJSON({}));
    });
    // Artists and albums report a total of 0 here, so the one favourite track is enough for true.
    EXPECT_TRUE(run(session.server.hasFavourites()));
    const Favourites favourites = run(session.server.favouriteItems());
    EXPECT_TRUE(favourites.artists.empty());
    EXPECT_TRUE(favourites.albums.empty());
    ASSERT_EQ(favourites.tracks.size(), 1u);

    session.route("GET", "/Artists", Response::json(R"({"Items":[]})")); // no total: counts 0
    session.route("GET", "/Items", Response::json(R"({"Items":[]})"));
    EXPECT_FALSE(run(session.server.hasFavourites()));
    // Items answer 401 and artists 500. The result is unauthorized, the same choice the search
    // makes when one child is unreachable and another fails differently.
    session.route("GET", "/Items", Response::withStatus(401));
    session.route("GET", "/Artists", Response::withStatus(500));
    EXPECT_EQ(failureOf(session.server.hasFavourites()), ServerError::Kind::unauthorized);
}

TEST(JellyfinParallel, artistAndAlbumDetail)
{
    Session session;
    std::vector<nlohmann::json> albums;
    for (int i = 0; i < 12; ++i)
        albums.push_back({{"Id", "al" + std::to_string(i)}, {"Name", "Album " + std::to_string(i)}});
    // Tells the children of both detail calls apart by their query: "ids" asks for the artist or
    // album itself, MusicAlbum for the artist's albums, and what remains for tracks. Only "ar1" is
    // found; other ids get an empty page.
    session.route("GET", "/Items", [&](const FakeJellyfin::Request &request) {
        if (request.queryValue("ids") == "ar1")
            return Response::json(itemsJSON({{{"Id", "ar1"}, {"Name", "Mira"}, {"AlbumCount", 99}}, {{"Id", "x"}}}));
        if (request.queryValue("ids"))
            return Response::json(itemsJSON({}));
        if (request.queryValue("includeItemTypes") == "MusicAlbum")
            return Response::json(itemsJSON(albums));
        return Response::jsonFixture("jellyfin/album-tracks.json");
    });
    const ArtistDetail detail = run(session.server.artistDetail(ItemID::jellyfin("ar1")));
    EXPECT_EQ(detail.artist.name, "Mira");
    EXPECT_EQ(detail.artist.albumCount, 12); // counted from the album list, not the server's figure
    EXPECT_EQ(detail.topTracks.size(), 3u);
    // The albums and tracks children would still answer with items, so it is the empty page for
    // the id that turns the result into notFound.
    EXPECT_EQ(failureOf(session.server.artistDetail(ItemID::jellyfin("nobody"))), ServerError::Kind::notFound);
    EXPECT_EQ(failureOf(session.server.albumDetail(ItemID::jellyfin("nothing"))), ServerError::Kind::notFound);

    // Now the album itself is found but its tracks are refused. The detail fails as a whole
    // instead of coming back without tracks.
    session.route("GET", "/Items", [](const FakeJellyfin::Request &request) {
        if (request.queryValue("ids"))
            return Response::jsonFixture("jellyfin/albums.json");
        return Response::withStatus(401); // the tracks child
    });
    EXPECT_EQ(failureOf(session.server.albumDetail(ItemID::jellyfin("c3b2"))), ServerError::Kind::unauthorized);
}

// The fake has 20 albums with ten tracks apiece, so a batch of eight albums yields 80 tracks. The
// client loads batches in album order until it has enough, then cuts to the number asked for.
TEST(JellyfinScope, sortedTracksComeInBatchesOfEightAlbumsInAlbumOrder)
{
    Session session;
    std::vector<nlohmann::json> albums;
    // Counts from 1, so the batches start at al1, al9 and al17; the handler recognises the second
    // batch by al9.
    for (int i = 1; i <= 20; ++i)
        albums.push_back({{"Id", "al" + std::to_string(i)}, {"Name", "Album " + std::to_string(i)}});
    // 0 means no failure; another value is the status with which the second batch is answered.
    // Atomic because the handler reads it while the test sets it between calls.
    std::atomic<int> failBatch{0};
    session.route("GET", "/Items", [&](const FakeJellyfin::Request &request) {
        if (request.queryValue("includeItemTypes") == "MusicAlbum") {
            // Honours the limit as a real server would: 50 gives all 20 albums, 0 gives none.
            // Without the std::min the end iterator would run past the vector.
            const size_t limit = std::stoul(request.queryValue("limit").value_or("0"));
            return Response::json(itemsJSON({albums.begin(), albums.begin() + std::min(limit, albums.size())}));
        }
        // Ten tracks per album, answered with the batch's albums in reverse, plus strays.
        std::vector<std::string> ids;
        std::string joined = request.queryValue("albumIds").value_or("");
        // Splits the list at its commas. For the last id comma is set to the size, so start
        // becomes size + 1 and ends the loop. A missing albumIds gives one empty id, which keeps
        // ids.front() valid below.
        for (size_t start = 0, comma; start <= joined.size(); start = comma + 1) {
            comma = joined.find(',', start);
            if (comma == std::string::npos)
                comma = joined.size();
            ids.push_back(joined.substr(start, comma - start));
        }
        if (failBatch > 0 && ids.front() == "al9")
            return Response::withStatus(failBatch);
        // Neither of these may appear in the result: one names no album, the other an album that
        // was not asked for. If they were kept, the positions checked below would shift.
        std::vector<nlohmann::json> tracks{{{"Id", "stray"}, {"Name", "No album"}},
                                           {{"Id", "other"}, {"Name", "Elsewhere"}, {"AlbumId", "al99"}}};
        // The reversed albums force the client to regroup the tracks by AlbumId; taking the answer
        // as it comes would put al8 first. Within an album the order of the answer is kept.
        for (auto id = ids.rbegin(); id != ids.rend(); ++id)
            for (int t = 1; t <= 10; ++t)
                tracks.push_back({{"Id", *id + "-" + std::to_string(t)}, {"Name", "T"}, {"AlbumId", *id}});
        return Response::json(itemsJSON(tracks));
    });

    const auto tracks = run(session.server.scopeTracks(LibraryScope::artist(ItemID::jellyfin("ar1")),
                                                       LibraryPlayOrder::sorted(AlbumSort::name), 50));
    // With ten tracks per album, index 10 is the first track of the second album and the last one,
    // index 49, is the tenth track of the fifth album.
    ASSERT_EQ(tracks.size(), 50u);
    EXPECT_EQ(tracks.front().id(), ItemID::jellyfin("al1-1"));
    EXPECT_EQ(tracks[10].id(), ItemID::jellyfin("al2-1"));
    EXPECT_EQ(tracks.back().id(), ItemID::jellyfin("al5-10"));
    const auto sent = session.requests("GET", "/Items");
    ASSERT_EQ(sent.size(), 2u); // the album query and one batch: 80 tracks are enough
    EXPECT_EQ(sent[0].queryValue("limit"), "50");
    EXPECT_EQ(sent[0].queryValue("albumArtistIds"), "ar1");
    EXPECT_EQ(sent[1].queryValue("albumIds"), "al1,al2,al3,al4,al5,al6,al7,al8");
    EXPECT_EQ(sent[1].query.back(), (FakeJellyfin::QueryItem{"sortOrder", "Ascending"}));

    // Forgets the requests so far, so the next count starts at zero.
    session.fake.clearRequests();
    EXPECT_EQ(
        run(session.server.scopeTracks(LibraryScope::all(), LibraryPlayOrder::sorted(AlbumSort::year), 100)).size(),
        100u);
    // 100 tracks need two batches, as the first gives only 80. Together with the album query that
    // makes three requests, and the 160 tracks loaded are cut to 100.
    EXPECT_EQ(session.requests("GET", "/Items").size(), 3u);

    session.fake.clearRequests();
    EXPECT_TRUE(
        run(session.server.scopeTracks(LibraryScope::all(), LibraryPlayOrder::sorted(AlbumSort::name), 0)).empty());
    // Asking for 0 tracks still sends the album query, but no batch follows it.
    EXPECT_EQ(session.requests("GET", "/Items").size(), 1u);

    // The first batch would give 80 good tracks, yet the failure of the second is reported alone.
    // A caller cannot mistake a part of the scope for all of it.
    failBatch = 500; // the second batch fails: nothing of the first is returned
    EXPECT_EQ(
        failureOf(session.server.scopeTracks(LibraryScope::all(), LibraryPlayOrder::sorted(AlbumSort::name), 100)),
        ServerError::Kind::unreachable);
}

TEST(JellyfinPlayerKey, readsAndStoresTheKeyKeepingEveryOtherPreference)
{
    Session session;
    // Guards document, which the two handlers use while a call is running and the test replaces
    // between calls.
    std::mutex documentLock;
    std::string document = test::readFixture("jellyfin/display-preferences.json").toStdString();
    session.route("GET", "/DisplayPreferences/ostrel-player", [&](const FakeJellyfin::Request &) {
        std::lock_guard lock(documentLock);
        return Response::json(document);
    });
    // Stores the body as it came, so the following GET returns what the client wrote. That makes
    // the fake behave like a server that really keeps its preferences.
    session.route("POST", "/DisplayPreferences/ostrel-player", [&](const FakeJellyfin::Request &request) {
        std::lock_guard lock(documentLock);
        document = request.body;
        return Response::withStatus(204);
    });

    const std::optional<SharedPlayerKey> stored = run(session.server.remotePlayerKey());
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->bytes(), QByteArray::fromBase64("AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8="));
    const auto read = session.requests("GET", "/DisplayPreferences/ostrel-player").back();
    EXPECT_EQ(read.query, (std::vector<FakeJellyfin::QueryItem>{{"userId", userID}, {"client", "Ostrel"}}));

    // Storing makes a new key even though one is there, and gives back the key now in force.
    const SharedPlayerKey fresh = run(session.server.storeRemotePlayerKey());
    EXPECT_NE(fresh, *stored);
    const nlohmann::json before =
        nlohmann::json::parse(test::readFixture("jellyfin/display-preferences.json").toStdString());
    nlohmann::json after = nlohmann::json::parse(document);
    EXPECT_EQ(after["CustomPrefs"]["ostrelPlayerKey"], fresh.base64());
    EXPECT_EQ(after["CustomPrefs"]["theme"], "dark");
    // Puts the old key back into the written document. If the two documents are then equal, the
    // key was the only thing that changed, including members the client knows nothing about.
    after["CustomPrefs"]["ostrelPlayerKey"] = before["CustomPrefs"]["ostrelPlayerKey"];
    EXPECT_EQ(after, before); // every other member written back as it was read
    EXPECT_EQ(session.requests("POST", "/DisplayPreferences/ostrel-player").back().header("Content-Type"),
              "application/json");

    {
        // The block ends before the next call on purpose. The GET handler takes the same mutex, so
        // holding the lock while waiting for the client would keep the answer from being sent.
        std::lock_guard lock(documentLock);
        document = R"({"SortBy":"SortName","CustomPrefs":{"ostrelPlayerKey":"AAECAwQFBgcICQoLDA0ODxAREhMUFQ=="}})";
    }
    EXPECT_FALSE(run(session.server.remotePlayerKey()).has_value()); // 16 bytes: no key
    {
        std::lock_guard lock(documentLock);
        document = R"({"SortBy":"SortName"})";
    }
    EXPECT_FALSE(run(session.server.remotePlayerKey()).has_value());
    // The document has no CustomPrefs at this point. Storing has to create the object, and the
    // comparison shows that it then holds the key and nothing else.
    const SharedPlayerKey created = run(session.server.storeRemotePlayerKey());
    EXPECT_EQ(nlohmann::json::parse(document)["CustomPrefs"], (nlohmann::json{{"ostrelPlayerKey", created.base64()}}));

    // A server that accepts the write but keeps the old document: the key it holds is returned.
    session.route("POST", "/DisplayPreferences/ostrel-player", Response::withStatus(204));
    // Storing does not trust the 204: it reads the document again and returns the key found there.
    // Here that is the earlier key, so devices that share the document agree on one key.
    const SharedPlayerKey kept = run(session.server.storeRemotePlayerKey());
    EXPECT_EQ(kept, created);
    // Valid JSON, but an array where an object is expected: it is reported as other instead of
    // being read as a document without a key.
    session.route("GET", "/DisplayPreferences/ostrel-player", Response::json("[1,2]"));
    EXPECT_EQ(failureOf(session.server.remotePlayerKey()), ServerError::Kind::other);
    // The write is still answered with 204, but the document read afterwards holds no key. There
    // is nothing to return, so the call fails.
    session.route("GET", "/DisplayPreferences/ostrel-player", Response::json(R"({"SortBy":"x"})"));
    EXPECT_EQ(failureOf(session.server.storeRemotePlayerKey()), ServerError::Kind::other); // not kept
}

TEST(JellyfinTransport, aServerThatIsGoneIsUnreachable)
{
    // Declared outside the block to outlive the fake. When the block ends the fake is destroyed
    // and its address no longer has a server behind it, which gives a real refused connection
    // instead of a simulated status.
    QString address;
    {
        FakeJellyfin gone;
        address = gone.baseUrl();
    }
    JellyfinServer server({.serverURL = QUrl(address),
                           .token = "tok",
                           .userID = userID,
                           .deviceID = "device-1",
                           .deviceName = "Desk",
                           .appVersion = "1.2.0"});
    // Covers a read with the token, the public probe and a parallel call whose children all fail;
    // the three must report the same kind.
    EXPECT_EQ(failureOf(server.albumTracks(ItemID::jellyfin("a"))), ServerError::Kind::unreachable);
    EXPECT_EQ(failureOf(server.serverInfo()), ServerError::Kind::unreachable);
    EXPECT_EQ(failureOf(server.search("x", 3)), ServerError::Kind::unreachable);
}

TEST(JellyfinThreads, resultsComeBackOnTheCallersThread)
{
    Session session;
    session.route("GET", "/Items", Response::jsonFixture("jellyfin/album-tracks.json"));
    const Qt::HANDLE caller = QThread::currentThreadId();
    Qt::HANDLE resumedOn = nullptr;
    // The lambda captures nothing and takes pointers as parameters. Parameters are copied into the
    // coroutine's frame, whereas captures live in the lambda object and are only reachable as long
    // as that object exists.
    auto probe = [](JellyfinServer *server, Qt::HANDLE *where) -> QCoro::Task<void> {
        co_await server->albumTracks(ItemID::jellyfin("a"));
        *where = QThread::currentThreadId();
    };
    // waitFor runs an event loop on this thread until the task is done. Without a running loop a
    // result that is handed back to the caller's thread could not be delivered.
    QCoro::waitFor(probe(&session.server, &resumedOn));
    EXPECT_EQ(resumedOn, caller);
}

namespace {

// Every album of a small library, as the all-albums and the classified album queries ask for them.
std::vector<nlohmann::json> classifiedAlbums()
{
    // "Now 42" is a compilation by its AlbumArtist text, although its AlbumArtists entry has an
    // empty name. "Tagged" is one by its provider id alone. "Not One" has the artist text but
    // another provider id, and the id wins. "Blade Runner" is a soundtrack by its genre, the last
    // album by its title in spite of the genre Jazz. That makes two of either kind among five
    // albums.
    return {
        {{"Id", "a1"},
         {"Name", "Now 42"},
         {"AlbumArtists", nlohmann::json::array({{{"Name", ""}}})},
         {"AlbumArtist", "Various Artists"},
         {"Genres", {"Rock", "Alternative Rock"}}},
        {{"Id", "a2"},
         {"Name", "Tagged"},
         {"AlbumArtists", {{{"Name", "Someone"}, {"Id", "s1"}}}},
         {"ProviderIds", {{"MusicBrainzAlbumArtist", "89ad4ac3-39f7-470e-963a-56509c546377"}}}},
        {{"Id", "a3"},
         {"Name", "Not One"},
         {"AlbumArtist", "Various Artists"},
         {"ProviderIds", {{"MusicBrainzAlbumArtist", "0383dadf-2a4e-4d10-a46a-e9e041da8eb3"}}}},
        {{"Id", "a4"}, {"Name", "Blade Runner"}, {"Genres", {"Film"}}},
        {{"Id", "a5"}, {"Name", "Music from the Motion Picture"}, {"Genres", {"Jazz"}}},
    };
}

} // namespace

TEST(JellyfinParallel, libraryCountsGatherEightFiguresAndPickOneError)
{
    Session session;
    // Album artists are the artists figure, 7; plain /Artists gives the favourite artists, 3.
    // Different totals everywhere make a mixed-up query show in the result.
    session.route("GET", "/Artists/AlbumArtists", Response::json(itemsJSON({}, 7)));
    session.route("GET", "/Artists", Response::json(itemsJSON({}, 3)));
    session.route("GET", "/UserViews", Response::jsonFixture("jellyfin/user-views.json"));
    std::atomic<int> favouriteTracksStatus{200};
    // The order of the tests matters. A parentId marks the folder count; the fields value marks
    // the full album list, from which compilations, soundtracks and genres are worked out; the
    // favourite tracks come next, then the two album totals, and playlists take what is left.
    session.route("GET", "/Items", [&](const FakeJellyfin::Request &request) {
        const std::string type = request.queryValue("includeItemTypes").value_or("");
        const bool favourite = request.queryValue("isFavorite") == "true";
        if (request.queryValue("parentId"))
            return Response::json(itemsJSON({}, 5));
        if (type == "MusicAlbum" && request.queryValue("fields") == "DateCreated,SortName,Genres,ProviderIds")
            return Response::json(itemsJSON(classifiedAlbums()));
        if (type == "Audio" && favourite)
            return favouriteTracksStatus == 200 ? Response::json(itemsJSON({}, 10))
                                                : Response::withStatus(favouriteTracksStatus);
        if (type == "MusicAlbum")
            return Response::json(itemsJSON({}, favourite ? 2 : 20));
        return Response::json(itemsJSON({}, 4)); // playlists
    });

    const LibraryCounts counts = run(session.server.libraryCounts());
    EXPECT_EQ(counts.artists, 7);
    EXPECT_EQ(counts.albums, 20);
    EXPECT_EQ(counts.compilations, 2);
    EXPECT_EQ(counts.soundtracks, 2);
    EXPECT_EQ(counts.playlists, 4);
    // The expected number is worked out with classify, as one genre can belong to several main
    // genres and several genres can share one. The set removes the duplicates, so a change to the
    // classification does not break this test.
    std::set<MainGenre> mainGenres;
    for (const char *genre : {"Rock", "Alternative Rock", "Film", "Jazz"})
        for (MainGenre main : classify(genre))
            mainGenres.insert(main);
    EXPECT_EQ(counts.genres, int64_t(mainGenres.size()));
    EXPECT_EQ(counts.folders, 5); // the children of the one music library
    // 3 artists, 2 albums and 10 tracks.
    EXPECT_EQ(counts.favourites, 15);
    // Six of the nine go to /Items: folder children, full album list, albums, playlists, favourite
    // albums and favourite tracks. The others are the album artists, the favourite artists and the
    // user views.
    EXPECT_EQ(session.fake.requestCount(), 9u); // eight children, the folders one asking twice

    // The folders child fails after a favourites child: the favourites failure surfaces.
    session.route("GET", "/UserViews", Response::withStatus(500));
    favouriteTracksStatus = 404;
    EXPECT_EQ(failureOf(session.server.libraryCounts()), ServerError::Kind::notFound);
    // With the favourites answering again, the failing user views are the only error left, and it
    // surfaces as unreachable.
    favouriteTracksStatus = 200;
    EXPECT_EQ(failureOf(session.server.libraryCounts()), ServerError::Kind::unreachable);
}

TEST(JellyfinReads, compilationsAndSoundtracksAreRecognisedOnTheClient)
{
    Session session;
    // The fake sends all five albums whatever the query asks, so the filtering checked here can
    // only happen in the client.
    session.route("GET", "/Items", Response::json(itemsJSON(classifiedAlbums())));
    std::vector<std::string> titles;
    const AlbumList compilations = run(session.server.albums(AlbumSort::name, AlbumFilter::compilations()));
    for (const Album &album : *compilations)
        titles.push_back(album.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Now 42", "Tagged"}));
    // Genres and ProviderIds must be requested explicitly in fields; the classification reads
    // both.
    EXPECT_EQ(session.requests("GET", "/Items").back().queryValue("fields"), "DateCreated,SortName,Genres,ProviderIds");
    titles.clear();
    const AlbumList soundtracks = run(session.server.albums(AlbumSort::artist, AlbumFilter::soundtracks()));
    for (const Album &album : *soundtracks)
        titles.push_back(album.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Blade Runner", "Music from the Motion Picture"}));
}

// The albums page asks for every album and for the compilations among them at once: one request
// with the classification fields, read once, serves both (and any other caller of the same sort
// meanwhile), each keeping what its filter asks for; the callers of every album hold the one read
// list. A finished list is not kept (a later call reads a new list and leaves the one held before as
// it was), another sort is another list, and a caller that leaves does not take the list from the
// others.
TEST(JellyfinReads, albumListsAskedAtOnceShareOneRequestAndOneRead)
{
    using jellyfin::AlbumLists;
    Session session;
    session.route("GET", "/Items", Response::json(itemsJSON(classifiedAlbums())));
    auto titles = [](const std::vector<Album> &albums) {
        std::vector<std::string> names;
        for (const Album &album : albums)
            names.push_back(album.title);
        return names;
    };
    const std::vector<std::string> everyTitle{"Now 42", "Tagged", "Not One", "Blade Runner",
                                              "Music from the Motion Picture"};

    // readCount() covers the whole process and is not reset between tests, so only the difference
    // from this value means anything.
    const std::size_t readsBefore = AlbumLists::readCount();
    // The calls are all made before the first one is awaited. A list is shared only while its
    // request is under way, so awaiting one in between would lead to a second request.
    auto all = session.server.albums(AlbumSort::name, std::nullopt);
    auto compilations = session.server.albums(AlbumSort::name, AlbumFilter::compilations());
    auto allAgain = session.server.albums(AlbumSort::name, std::nullopt);
    auto soundtracks = session.server.albums(AlbumSort::name, AlbumFilter::soundtracks());
    const AlbumList every = run(std::move(all));
    EXPECT_EQ(titles(*every), everyTitle);
    EXPECT_EQ(run(std::move(allAgain)), every) << "the callers of every album share one list";
    EXPECT_EQ(titles(*run(std::move(compilations))), (std::vector<std::string>{"Now 42", "Tagged"}));
    EXPECT_EQ(titles(*run(std::move(soundtracks))),
              (std::vector<std::string>{"Blade Runner", "Music from the Motion Picture"}));
    ASSERT_EQ(session.requests("GET", "/Items").size(), 1u);
    EXPECT_EQ(session.requests("GET", "/Items").back().queryValue("fields"), "DateCreated,SortName,Genres,ProviderIds");
    EXPECT_EQ(AlbumLists::readCount() - readsBefore, 1u) << "the answer is read once for the three callers";

    // Answers with a different, shorter list, so that a reused old list of five albums would be
    // noticed.
    session.route("GET", "/Items", Response::jsonFixture("jellyfin/albums.json"));
    const AlbumList refreshed = run(session.server.albums(AlbumSort::name, std::nullopt));
    EXPECT_EQ(session.requests("GET", "/Items").size(), 2u) << "a finished list is asked again";
    EXPECT_EQ(AlbumLists::readCount() - readsBefore, 2u);
    EXPECT_EQ(refreshed->size(), 2u);
    EXPECT_EQ(titles(*every), everyTitle) << "the list held before is left as it was";
    session.route("GET", "/Items", Response::json(itemsJSON(classifiedAlbums())));

    auto byYear = session.server.albums(AlbumSort::year, std::nullopt);
    auto byName = session.server.albums(AlbumSort::name, AlbumFilter::compilations());
    run(std::move(byYear));
    run(std::move(byName));
    const auto requests = session.requests("GET", "/Items");
    // One request from the shared read, one from the refresh and two now, because the sorts
    // differ. The new ones are at index 2 and 3.
    ASSERT_EQ(requests.size(), 4u);
    // Both are asked at once, over two connections: they may arrive in either order.
    std::set<std::string> sorts{requests[2].queryValue("sortBy").value_or(""),
                                requests[3].queryValue("sortBy").value_or("")};
    EXPECT_EQ(sorts, (std::set<std::string>{"ProductionYear,SortName", "SortName"}));

    // The caller that leaves is the one that asked first, so its call is the one that started the
    // shared request. Cancelling it must end only its own wait.
    CancelSource leaving;
    auto left = session.server.albums(AlbumSort::name, std::nullopt, leaving.token());
    auto staying = session.server.albums(AlbumSort::name, AlbumFilter::compilations());
    leaving.cancel();
    EXPECT_THROW(run(std::move(left)), CancellationError);
    EXPECT_EQ(run(std::move(staying))->size(), 2u);
    // Just one more request than before: the remaining caller did not have to ask again after the
    // cancellation.
    EXPECT_EQ(session.requests("GET", "/Items").size(), 5u);
    EXPECT_EQ(AlbumLists::readCount() - readsBefore, 5u);

    // A failed request is shared as well: both callers receive its error, and the server is asked
    // once.
    session.route("GET", "/Items", Response::withStatus(500));
    auto failing = session.server.albums(AlbumSort::name, std::nullopt);
    auto failingToo = session.server.albums(AlbumSort::name, AlbumFilter::compilations());
    EXPECT_EQ(failureOf(std::move(failing)), ServerError::Kind::unreachable);
    EXPECT_EQ(failureOf(std::move(failingToo)), ServerError::Kind::unreachable);
    EXPECT_EQ(session.requests("GET", "/Items").size(), 6u);
}

// The library's counts read their compilation, soundtrack and genre figures from the albums page's
// list: the library opened right after sign-in asks the server for every album once.
TEST(JellyfinReads, libraryCountsShareTheAlbumListAskedMeanwhile)
{
    Session session;
    session.route("GET", "/Items", [](const FakeJellyfin::Request &request) {
        // Separates pure counts, which ask with limit=0, from the full album list, which has no
        // limit. The counts get a total of 5 to match the five albums.
        if (request.queryValue("limit") == "0")
            return Response::json(itemsJSON({}, 5));
        return Response::json(itemsJSON(classifiedAlbums()));
    });
    session.route("GET", "/UserViews", Response::json(itemsJSON({})));
    session.route("GET", "/Artists/AlbumArtists", Response::json(itemsJSON({}, 1)));
    session.route("GET", "/Artists", Response::json(itemsJSON({}, 1)));
    const std::size_t readsBefore = jellyfin::AlbumLists::readCount();
    // The counts are asked first, so here the page's calls join a list started by libraryCounts
    // and not the other way round.
    auto counts = session.server.libraryCounts();
    auto page = session.server.albums(AlbumSort::name, std::nullopt);
    auto compilations = session.server.albums(AlbumSort::name, AlbumFilter::compilations());
    const LibraryCounts figures = run(std::move(counts));
    EXPECT_EQ(figures.compilations, 2);
    EXPECT_EQ(figures.soundtracks, 2);
    EXPECT_EQ(figures.albums, 5);
    EXPECT_EQ(run(std::move(page))->size(), 5u);
    EXPECT_EQ(run(std::move(compilations))->size(), 2u);
    // Counts only requests without a limit, that is, those for the full album list; the total
    // queries on the same path are left out.
    auto lists = [&] {
        std::size_t count = 0;
        for (const FakeJellyfin::Request &request : session.requests("GET", "/Items"))
            count += request.queryValue("limit") ? 0 : 1;
        return count;
    };
    EXPECT_EQ(lists(), 1u);
    EXPECT_EQ(jellyfin::AlbumLists::readCount() - readsBefore, 1u);

    EXPECT_EQ(run(session.server.libraryCounts()).compilations, 2);
    EXPECT_EQ(lists(), 2u) << "a finished list is asked again";
}

TEST(JellyfinParallel, genresGroupServerGenresAndCountTheirAlbums)
{
    Session session;
    // Rock and Alternative Rock fall into one group. Their own AlbumCount figures add up to 13,
    // but the group must show 11, the total the server gives for both ids together, as an album
    // with both genres would otherwise count twice.
    session.route("GET", "/MusicGenres",
                  Response::json(itemsJSON({{{"Id", "g1"}, {"Name", "Rock"}, {"AlbumCount", 5}},
                                            {{"Id", "g2"}, {"Name", "Alternative Rock"}, {"AlbumCount", 8}},
                                            {{"Id", "g3"}, {"Name", "Jazz"}},
                                            {{"Id", "g4"}, {"Name", ""}},
                                            {{"Id", "g5"}, {"Name", "Zzyzx"}}})));
    std::atomic<int> countStatus{200};
    session.route("GET", "/Items", [&](const FakeJellyfin::Request &request) {
        // Fails only the count for Jazz. One failed count fails the whole list, so a genre does
        // not silently go missing.
        if (countStatus != 200 && request.queryValue("genreIds") == "g3")
            return Response::withStatus(countStatus);
        return Response::json(itemsJSON({}, request.queryValue("genreIds") == "g1,g2" ? 11 : 0));
    });
    const std::vector<Genre> genres = run(session.server.genres());
    ASSERT_EQ(genres.size(), 1u); // jazz counts no album
    EXPECT_EQ(genres[0].name, "Rock");
    // The group takes the id of its first server genre and keeps the ids of all its genres in
    // members.
    EXPECT_EQ(genres[0].id, ItemID::jellyfin("g1"));
    EXPECT_EQ(genres[0].albumCount, 11);
    EXPECT_EQ(genres[0].members, (std::vector<ItemID>{ItemID::jellyfin("g1"), ItemID::jellyfin("g2")}));
    countStatus = 401;
    EXPECT_EQ(failureOf(session.server.genres()), ServerError::Kind::unauthorized);

    // A separate session, so its request count starts at zero. With no genres there is nothing to
    // count, and the genre list stays the only request.
    Session empty;
    empty.route("GET", "/MusicGenres", Response::json(itemsJSON({})));
    EXPECT_TRUE(run(empty.server.genres()).empty());
    EXPECT_EQ(empty.fake.requestCount(), 1u);
}

TEST(JellyfinParallel, artistTracksMarkAlbumsTheArtistOnlyTakesPartIn)
{
    const std::string artist = "5C2D1E0F9A8B4C7D6E5F4A3B2C1D0E9F";
    Session session;
    // An id written with hyphens is answered with notFound before anything is sent, as the count
    // of 0 shows. The form without hyphens is accepted below, upper case included, and is sent
    // unchanged.
    EXPECT_EQ(failureOf(session.server.artistTracks(ItemID::jellyfin("5c2d1e0f-9a8b-4c7d-6e5f-4a3b2c1d0e9f"))),
              ServerError::Kind::notFound);
    EXPECT_EQ(session.fake.requestCount(), 0u);
    session.route("GET", "/Items", [&](const FakeJellyfin::Request &request) {
        // The artist is among the album artists of "Own" but not of "Guest", which decides
        // appearsOnly. "Guest" also lacks ChildCount, so its track count stays empty instead of
        // becoming 0.
        if (request.queryValue("includeItemTypes") == "MusicAlbum")
            return Response::json(itemsJSON(
                {{{"Id", "own"},
                  {"Name", "Own"},
                  {"ChildCount", 9},
                  {"AlbumArtists", {{{"Id", artist}, {"Name", "Me"}}}}},
                 {{"Id", "guest"}, {"Name", "Guest"}, {"AlbumArtists", {{{"Id", "other"}, {"Name", "Other"}}}}}}));
        return Response::jsonFixture("jellyfin/album-tracks.json");
    });
    const ArtistTracks result = run(session.server.artistTracks(ItemID::jellyfin(artist)));
    ASSERT_EQ(result.albums.size(), 2u);
    EXPECT_FALSE(result.albums[0].appearsOnly);
    EXPECT_EQ(result.albums[0].trackCount, 9);
    EXPECT_TRUE(result.albums[1].appearsOnly);
    EXPECT_FALSE(result.albums[1].trackCount.has_value());
    EXPECT_EQ(result.tracks.size(), 3u);
    EXPECT_EQ(session.requests("GET", "/Items").front().queryValue("artistIds"), artist);
}

TEST(JellyfinReads, homeQueriesReadReleaseDatesAndChildCounts)
{
    Session session;
    session.route("GET", "/Items", [](const FakeJellyfin::Request &request) {
        // The release date query is recognised by its fields value; the other answer belongs to
        // childCounts.
        if (request.queryValue("fields") == "PremiereDate")
            return Response::json(
                itemsJSON({{{"Id", "a1"}, {"Name", "Dated"}, {"PremiereDate", "1999-12-31T23:00:00.0000000Z"}},
                           {{"Id", "a2"}, {"Name", "Undated"}},
                           {{"Id", "a3"}, {"Name", "Unreadable"}, {"PremiereDate", "soon"}}}));
        return Response::json(
            itemsJSON({{{"Id", "a"}, {"ChildCount", 12}}, {{"Id", "b"}}, {{"Id", "a"}, {"ChildCount", 99}}}));
    });
    const std::vector<Album> albums = run(session.server.albumReleaseDates());
    ASSERT_EQ(albums.size(), 3u); // an album without a date is kept, without one
    // 23:00 UTC on the last day of 1999 is one hour before 946684800, the start of 2000, hence
    // 946681200. The answer has seven decimals in its seconds, which the date reader must accept.
    // An unreadable date counts as none and does not fail the list.
    EXPECT_NEAR(albums[0].releaseDate->unixSeconds(), 946681200, 1e-6);
    EXPECT_FALSE(albums[1].releaseDate.has_value());
    EXPECT_FALSE(albums[2].releaseDate.has_value());

    // "b" comes back without a count and "c" does not come back at all. Neither gets an entry, so
    // a caller must take a missing key as unknown, not as zero.
    const auto counts =
        run(session.server.childCounts({ItemID::jellyfin("a"), ItemID::jellyfin("b"), ItemID::jellyfin("c")}));
    EXPECT_EQ(counts, (std::map<ItemID, int64_t>{{ItemID::jellyfin("a"), 12}})); // the first value stays
    session.fake.clearRequests();
    // With no ids there is nothing to ask, so the empty result comes without a request.
    EXPECT_TRUE(run(session.server.childCounts({})).empty());
    EXPECT_EQ(session.fake.requestCount(), 0u);
}

// A server that ignores the asked limit (or a hostile one) sends a whole library: the client keeps no
// more than it asked for, still reads the rest (a malformed item fails the page), and keeps every item
// of a list asked without a limit.
TEST(JellyfinReads, aListAskedWithALimitKeepsNoMoreThanItAskedFor)
{
    Session session;
    bool malformedTail = false;
    // Sends 40 items whatever limit was asked. With malformedTail set, a 41st item without an id
    // follows, far behind the three that the limited call keeps.
    session.route("GET", "/Items", [&](const FakeJellyfin::Request &) {
        std::vector<nlohmann::json> items;
        for (int i = 0; i < 40; ++i)
            items.push_back({{"Id", "a" + std::to_string(i)}, {"Name", "Album " + std::to_string(i)}});
        if (malformedTail)
            items.push_back({{"Name", "no id"}});
        return Response::json(itemsJSON(items, 40));
    });
    const std::vector<Album> newest = run(session.server.recentlyAddedAlbums(3));
    // The first three are kept in the order of the answer, so the last of them is a2.
    ASSERT_EQ(newest.size(), 3u);
    EXPECT_EQ(newest[2].id, ItemID::jellyfin("a2"));
    EXPECT_EQ(run(session.server.albumReleaseDates()).size(), 40u);

    malformedTail = true;
    // The broken item lies beyond the limit and would be thrown away anyway, yet it fails the
    // call. Whether a page is valid does not depend on how much of it is kept.
    EXPECT_EQ(failureOf(session.server.recentlyAddedAlbums(3)), ServerError::Kind::other);
}

TEST(JellyfinReads, askedLimitReadsOnlyAPositiveWholeLimit)
{
    const struct {
        // Only "12" gives a limit. Zero, a limit without a value, trailing letters, a negative
        // number and a query without the item all give nullopt; "12a" in particular is not read as
        // 12.
        QueryItems query;
        std::optional<std::size_t> limit;
    } cases[] = {
        {{{"userId", "u"}, {"limit", "12"}}, 12},  {{{"limit", "0"}}, std::nullopt},
        {{{"limit", std::nullopt}}, std::nullopt}, {{{"limit", "12a"}}, std::nullopt},
        {{{"limit", "-3"}}, std::nullopt},         {{{"startIndex", "5"}}, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(jellyfin::askedLimit(c.query), c.limit) << ::testing::PrintToString(c.query.front().name);
}
