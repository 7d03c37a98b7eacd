// The request path without a network: exact addresses, query order and encoding, headers, bodies and
// the status table, through a recording loader.
#include "OstrelJellyfin/JellyfinServer.h"
#include "tests/jellyfin/JellyfinTestSupport.h"
#include "tests/support/RecordingHttpLoader.h"

#include <gtest/gtest.h>

using namespace ostrel;
using test::failureOf;
using test::RecordingHttpLoader;

namespace {

using Query = std::vector<std::pair<std::string, std::optional<std::string>>>;

// The default user of every Client below. The expected query lists copy it into a std::string
// named u, but the "playlists" case in libraryReadsSendTheirQueryItemsInOrder spells the same 32
// characters out inside its path, so a change here must be made there too.
const char *const userID = "0f1e2d3c4b5a49687766554433221100";

// A server wired to one recording loader, which fills all four loader slots so that each request
// lands in the same record. The order of the members matters: loader is declared first and so is
// built first, because the initializer of server copies it. The loader is shared so that a test
// can keep it after the server is destroyed.
struct Client {
    std::shared_ptr<RecordingHttpLoader> loader = std::make_shared<RecordingHttpLoader>();
    JellyfinServer server;

    // The defaults describe a signed-in user on a server below the path prefix "/jf", which is why
    // most expected paths start with "/jf". Passing std::nullopt for token or user gives a client
    // that lacks just that value.
    explicit Client(const char *url = "https://media.example.org/jf/", std::optional<std::string> token = "tok123",
                    std::optional<std::string> user = userID, std::string deviceName = "Desk")
        : server({.serverURL = QUrl(url),
                  .token = std::move(token),
                  .userID = std::move(user),
                  .deviceID = "device-1",
                  .deviceName = std::move(deviceName),
                  .appVersion = "1.2.0",
                  .loaders = {loader, loader, loader, loader}})
    {
        // An empty page is the standing answer, so list reads succeed with no further setup. A
        // later call to answer() in a test takes its place for the requests that follow.
        loader->answer(200, R"({"Items":[],"TotalRecordCount":0})");
    }

    std::string lastURL() const { return loader->lastRequest().url.toEncoded().toStdString(); }
    // The pairs come in the order they were sent, so comparing the result with a Query checks the
    // order of the items as well as their names and values.
    Query lastQuery() const { return RecordingHttpLoader::queryOf(loader->lastRequest()); }
};

// Every path the operations below send to waits until released.
void holdEveryPath(RecordingHttpLoader &loader)
{
    // Three methods times fifteen paths makes 45 holds. The paths contain the prefix "/jf" and the
    // id "a", so they match only a Client with the default address and operations called with that
    // id. A new operation in the cancellation or lifetime tests needs its path listed here;
    // otherwise its request is not held and the heldCount() check of that test fails.
    for (const char *method : {"GET", "POST", "DELETE"})
        for (const char *path :
             {"/jf/Items", "/jf/Artists/AlbumArtists", "/jf/Artists", "/jf/UserViews", "/jf/MusicGenres",
              "/jf/Playlists/a/Items", "/jf/UserItems/a/UserData", "/jf/UserPlayedItems/a", "/jf/Audio/a/Lyrics",
              "/jf/Users/AuthenticateByName", "/jf/System/Info/Public", "/jf/DisplayPreferences/ostrel-player",
              "/jf/UserFavoriteItems/a", "/jf/Songs/a/InstantMix", "/jf/Sessions/Playing"})
            loader.hold(method, path);
}

// Gives tasks of different result types the one type Task<void>, so that they fit in one table of
// operations. The task is taken by value and therefore lives in this coroutine's frame until it
// ends; an exception from it passes through the co_await unchanged to whoever runs the outer task.
template <typename T>
QCoro::Task<void> dropValue(QCoro::Task<T> task)
{
    co_await std::move(task);
}

// Builds the request through makeRequest without sending it, so the address can be checked with no
// answer prepared. The result is a copied string and does not depend on the local client.
std::string urlOf(const char *base, const char *path, const QueryItems &query = {})
{
    Client client(base);
    return client.server.makeRequest("GET", path, query, std::nullopt, true).url.toEncoded().toStdString();
}

} // namespace

// The rows with "/jf/" and "/jf" must give the same address. Just one slash is removed: the base
// path "/a//" becomes "/a/", and adding "/Users/AuthenticateByName" gives
// "/a//Users/AuthenticateByName". The query and fragment of a base address are dropped, so
// "?x=1#top" does not end up in the middle of the request's address.
TEST(RequestPath, keepsTheServerPathPrefixAndDropsOneTrailingSlash)
{
    struct Case {
        const char *base;
        const char *expected;
    } cases[] = {
        {"https://media.example.org/jf/", "https://media.example.org/jf/Users/AuthenticateByName"},
        {"https://media.example.org/jf", "https://media.example.org/jf/Users/AuthenticateByName"},
        {"https://media.example.org", "https://media.example.org/Users/AuthenticateByName"},
        {"https://media.example.org/", "https://media.example.org/Users/AuthenticateByName"},
        {"http://10.0.0.2:8096/a//", "http://10.0.0.2:8096/a//Users/AuthenticateByName"},
        {"https://media.example.org/jf/?x=1#top", "https://media.example.org/jf/Users/AuthenticateByName"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(urlOf(c.base, "/Users/AuthenticateByName"), c.expected) << c.base;
}

// Each byte outside letters, digits and "-._~" is written as a percent escape of its UTF-8 form:
// "é" is two bytes and becomes "%C3%A9". The "+" must become "%2B", because servers commonly read
// a bare plus in a query as a space. An item without a value is written as its name alone
// ("bare"), while one with an empty value keeps the equals sign ("empty="), and names are encoded
// like values.
TEST(RequestPath, queryItemsKeepTheirOrderAndOnlyTheUnreservedSetStaysUnencoded)
{
    const QueryItems query{{"sortBy", "Genres,ItemCounts"},
                           {"searchTerm", "a b&c=d+e/é"},
                           {"safe", "AZaz09-._~"},
                           {"bare", std::nullopt},
                           {"näme", "x"},
                           {"empty", ""}};
    EXPECT_EQ(urlOf("http://h:1", "/Items", query),
              "http://h:1/Items?sortBy=Genres%2CItemCounts&searchTerm=a%20b%26c%3Dd%2Be%2F%C3%A9&safe=AZaz09-._~"
              "&bare&n%C3%A4me=x&empty=");
    EXPECT_EQ(urlOf("http://h:1", "/Items"), "http://h:1/Items"); // no "?" for an empty list
}

// The bases are an empty text, a text with no scheme, a scheme with no host and a path alone.
// Constructing the server with any of them succeeds; the problem appears as the error of the
// operation, so callers handle it in the same place as a server that does not respond.
TEST(RequestPath, anAddressThatCannotFormAURLIsUnreachableAndNothingIsSent)
{
    for (const char *base : {"", "not a url", "http://", "/relative/path"}) {
        Client client(base);
        EXPECT_EQ(failureOf(client.server.albumTracks(ItemID::jellyfin("a"))), ServerError::Kind::unreachable) << base;
        EXPECT_TRUE(client.loader->requests().empty()) << base;
    }
}

// An id is put into the path as data. Without the escapes "a?b=c" would start a query, "a#frag"
// would start a fragment and "../Users" would lead to another endpoint. In the last case the
// escaped slash is enough: "..%2FUsers" is one segment, and no longer a step upwards.
TEST(RequestPath, idsAreOneEncodedPathSegmentWhateverTheyHold)
{
    struct Case {
        const char *id;
        const char *encodedPath;
    } cases[] = {
        {"c3b2a1f0", "/jf/Items/c3b2a1f0"}, {"../Users", "/jf/Items/..%2FUsers"},  {"a?b=c", "/jf/Items/a%3Fb%3Dc"},
        {"a#frag", "/jf/Items/a%23frag"},   {"a b/é", "/jf/Items/a%20b%2F%C3%A9"},
    };
    for (const Case &c : cases) {
        Client client;
        client.loader->answer(204);
        // failureOf yields the kind of the ServerError the operation ended with, or std::nullopt
        // when it succeeded, so comparing with std::nullopt asserts success.
        EXPECT_EQ(failureOf(client.server.deleteItem(ItemID::jellyfin(c.id))), std::nullopt) << c.id;
        const HttpRequest request = client.loader->lastRequest();
        // The path has to be compared in its fully encoded form. Decoded, "%2F" would look like an
        // ordinary slash and an id that was split into two segments would pass.
        EXPECT_EQ(request.url.path(QUrl::FullyEncoded).toStdString(), c.encodedPath) << c.id;
        EXPECT_FALSE(request.url.hasQuery()) << c.id;
        EXPECT_FALSE(request.url.hasFragment()) << c.id;
    }
    // A dot segment cannot be escaped (an escaped dot reads as a dot): such an id names nothing.
    for (const char *id : {".", ".."}) {
        Client client;
        // The refusal covers a write, a read and the artwork address below, each with the id at a
        // different place in the path. It is decided before sending, so the kind is notFound
        // although no server was asked.
        EXPECT_EQ(failureOf(client.server.deleteItem(ItemID::jellyfin(id))), ServerError::Kind::notFound) << id;
        EXPECT_EQ(failureOf(client.server.playlistEntries(ItemID::jellyfin(id))), ServerError::Kind::notFound) << id;
        EXPECT_TRUE(client.loader->requests().empty()) << id;
        // artworkRequest returns an optional and not a task, so an id that names nothing shows up
        // as an empty optional here and not as a ServerError.
        EXPECT_FALSE(client.server.artworkRequest(ItemID::jellyfin(id), std::string("t"), 300).has_value());
    }
}

// Double quotes, control characters and bytes outside ASCII are removed from the device name,
// while spaces and apostrophes stay. "Büro-PC" loses both bytes of its "ü" and becomes "Bro-PC".
// When nothing is left, as with "日本語" or a name of two quotes, the text "Ostrel" stands in, so the
// Device value is not empty.
TEST(RequestPath, authorizationHeaderCleansTheDeviceValues)
{
    struct Case {
        std::string deviceName;
        const char *written;
    } cases[] = {
        {"Desk", "Desk"},     {"Anna's \"Mac\"", "Anna's Mac"},       {"\"\"", "Ostrel"}, {"Büro-PC", "Bro-PC"},
        {"日本語", "Ostrel"}, {"tab\there\r\nnew\x7F", "tabherenew"}, {"", "Ostrel"},
    };
    for (const Case &c : cases) {
        Client client("http://h:1", "tok123", userID, c.deviceName);
        // The last argument asks for a request without the token. The header then ends after
        // Version, and the whole text can be compared at once.
        const HttpRequest request = client.server.makeRequest("GET", "/Items", {}, std::nullopt, false);
        EXPECT_EQ(RecordingHttpLoader::headerOf(request, "Authorization"),
                  std::string("MediaBrowser Client=\"Ostrel\", Device=\"") + c.written +
                      "\", DeviceId=\"device-1\", Version=\"1.2.0\"")
            << c.deviceName;
    }
}

// The token is the last part of the header and depends on two things: the request must be made as
// authorized, and the client must have a token. The other four parts are sent in either case.
TEST(RequestPath, theTokenGoesOnlyIntoAuthorizedRequestsAndOnlyWhenItIsSafe)
{
    Client client("http://h:1", "tok123");
    const auto authorized = client.server.makeRequest("GET", "/Items", {}, std::nullopt, true);
    EXPECT_EQ(RecordingHttpLoader::headerOf(authorized, "Authorization"),
              "MediaBrowser Client=\"Ostrel\", Device=\"Desk\", DeviceId=\"device-1\", Version=\"1.2.0\", "
              "Token=\"tok123\"");
    const auto anonymous = client.server.makeRequest("GET", "/Items", {}, std::nullopt, false);
    // The header itself must exist even on an anonymous request, since the optional is
    // dereferenced without a check; only its Token part is absent.
    EXPECT_EQ(RecordingHttpLoader::headerOf(anonymous, "Authorization")->find("Token"), std::string::npos);
    EXPECT_EQ(RecordingHttpLoader::headerOf(authorized, "Accept"), "application/json");
    EXPECT_EQ(authorized.idleTimeout, std::chrono::milliseconds(60000));

    // A client without a token can still build a request marked as authorized. It is not an error
    // at this level: the header simply has no Token part.
    Client tokenless("http://h:1", std::nullopt);
    const auto withoutToken = tokenless.server.makeRequest("GET", "/Items", {}, std::nullopt, true);
    EXPECT_EQ(RecordingHttpLoader::headerOf(withoutToken, "Authorization")->find("Token"), std::string::npos);

    // A token that would break the header is never sent.
    for (const char *token : {"tok\"en", "tok\r\nX-Evil: 1", "tok\x01", "tok\x7F"}) {
        // A double quote would end the quoted value early, and a line break would end the header
        // line. The device name is stripped of such characters and still used, but a token is not
        // altered: the operation fails with the kind other before anything reaches the loader.
        Client unsafe("http://h:1", token);
        EXPECT_EQ(failureOf(unsafe.server.albumTracks(ItemID::jellyfin("a"))), ServerError::Kind::other);
        EXPECT_TRUE(unsafe.loader->requests().empty());
    }
}

// Both requests are POST, so the method does not decide about the header. What counts is whether
// the optional body holds a value.
TEST(RequestPath, onlyARequestWithABodyCarriesAContentType)
{
    Client client;
    const auto withBody = client.server.makeRequest("POST", "/x", {}, QByteArray("{}"), true);
    EXPECT_EQ(RecordingHttpLoader::headerOf(withBody, "Content-Type"), "application/json");
    EXPECT_EQ(withBody.body, QByteArray("{}"));
    const auto withoutBody = client.server.makeRequest("POST", "/x", {}, std::nullopt, true);
    EXPECT_FALSE(RecordingHttpLoader::headerOf(withoutBody, "Content-Type").has_value());
    EXPECT_FALSE(withoutBody.body.has_value());
}

// A status from 200 to 299 is a success, 401 and 403 mean unauthorized, 404 means notFound, and
// the 5xx rows mean unreachable. The remaining rows, among them 101 and the redirect 302, become
// other. The pairs 299/302 and 499/500 stand near the borders of the ranges, so a shifted
// comparison shows up here.
TEST(RequestPath, statusTableAndTransportFailures)
{
    struct Case {
        int status;
        std::optional<ServerError::Kind> result;
    } cases[] = {
        {200, std::nullopt},
        {204, std::nullopt},
        {299, std::nullopt},
        {101, ServerError::Kind::other},
        {302, ServerError::Kind::other},
        {400, ServerError::Kind::other},
        {401, ServerError::Kind::unauthorized},
        {403, ServerError::Kind::unauthorized},
        {404, ServerError::Kind::notFound},
        {409, ServerError::Kind::other},
        {499, ServerError::Kind::other},
        {500, ServerError::Kind::unreachable},
        {503, ServerError::Kind::unreachable},
    };
    for (const Case &c : cases) {
        Client client;
        // The body is a valid page for each status, including 204, so a failure can come from the
        // status alone. It has no TotalRecordCount, which albumTracks does not need.
        client.loader->answer(c.status, R"({"Items":[]})");
        EXPECT_EQ(failureOf(client.server.albumTracks(ItemID::jellyfin("a"))), c.result) << c.status;
    }
    // These failures carry no HTTP status at all. They end in the same kind as a 5xx answer, so a
    // caller cannot tell a timeout from a failing server by the kind.
    for (auto kind : {HttpTransportError::Kind::timedOut, HttpTransportError::Kind::connectionFailed,
                      HttpTransportError::Kind::tls}) {
        Client client;
        client.loader->fail(kind);
        EXPECT_EQ(failureOf(client.server.albumTracks(ItemID::jellyfin("a"))), ServerError::Kind::unreachable);
    }
    Client undecodable;
    // The status says success but the body is not JSON, as when something between client and
    // server replies in its place. Since an answer did arrive, the kind is other and not
    // unreachable.
    undecodable.loader->answer(200, "<html>proxy error</html>");
    EXPECT_EQ(failureOf(undecodable.server.albumTracks(ItemID::jellyfin("a"))), ServerError::Kind::other);
}

// A cancelled operation ends with CancellationError, never with a ServerError or a value: cancelled
// before it sends, and cancelled while its requests (one, several in parallel, a write, a sign-in)
// wait for their answers.
TEST(RequestPath, aCancelledOperationEndsWithCancellationError)
{
    const ItemID id = ItemID::jellyfin("a");
    // Each entry takes the server and the token as arguments because it runs twice, against two
    // separate clients. The entries that need id capture it by reference, which is fine as long as
    // id is declared before the table and outlives the loop.
    const std::vector<std::pair<const char *, std::function<QCoro::Task<void>(JellyfinServer &, CancelToken)>>>
        operations{
            {"albumTracks", [&](JellyfinServer &s, CancelToken t) { return dropValue(s.albumTracks(id, t)); }},
            {"search", [](JellyfinServer &s, CancelToken t) { return dropValue(s.search("aurora", 12, t)); }},
            {"libraryCounts", [](JellyfinServer &s, CancelToken t) { return dropValue(s.libraryCounts(t)); }},
            {"albumDetail", [&](JellyfinServer &s, CancelToken t) { return dropValue(s.albumDetail(id, t)); }},
            {"addToPlaylist", [&](JellyfinServer &s, CancelToken t) { return s.addToPlaylist(id, {id}, t); }},
            {"lastPlayedDate", [&](JellyfinServer &s, CancelToken t) { return dropValue(s.lastPlayedDate(id, t)); }},
            {"lyrics", [&](JellyfinServer &s, CancelToken t) { return dropValue(s.lyrics(id, t)); }},
            {"signIn", [](JellyfinServer &s, CancelToken t) { return dropValue(s.signIn("ana", "pw", t)); }},
            {"serverInfo", [](JellyfinServer &s, CancelToken t) { return dropValue(s.serverInfo(t)); }},
        };
    // Turns the way a task ends into a word, so that a failed comparison prints what happened
    // instead, for example "success" or the name of a ServerError kind. Exceptions of other types
    // are not caught and fail the test by themselves.
    auto endsCancelled = [](QCoro::Task<void> task) {
        try {
            test::run(std::move(task));
        } catch (const CancellationError &) {
            return std::string("cancelled");
        } catch (const ServerError &error) {
            return std::string(ServerError::name(error.kind()));
        }
        return std::string("success");
    };
    for (const auto &[name, operation] : operations) {
        Client before;
        CancelSource early;
        // The source is cancelled before the operation is even called, so the token it receives is
        // already cancelled. The empty request list then shows that the token is looked at before
        // the first send.
        early.cancel();
        EXPECT_EQ(endsCancelled(operation(before.server, early.token())), "cancelled") << name << " cancelled first";
        EXPECT_TRUE(before.loader->requests().empty()) << name;

        Client waiting;
        holdEveryPath(*waiting.loader);
        CancelSource late;
        // A QCoro task starts running when it is called and not when it is awaited. Its first
        // requests are therefore already waiting in the loader on the next line, where heldCount()
        // confirms that the cancellation will hit an operation in mid-flight.
        QCoro::Task<void> task = operation(waiting.server, late.token());
        EXPECT_GT(waiting.loader->heldCount(), 0u) << name;
        late.cancel();
        // The held requests are not released in this test, so nothing but the cancellation can end
        // the wait.
        EXPECT_EQ(endsCancelled(std::move(task)), "cancelled") << name << " cancelled while waiting";
    }
}

// The operations with several requests send each one with its own items in the order of their
// Parts: search's artists without "recursive", its other lists with the item type before it; the
// favourite lists and every favourite count with "isFavorite" right after the user.
TEST(RequestPath, parallelReadsSendTheirQueryItemsInOrder)
{
    using Sent = std::pair<std::string, Query>;
    // Runs one operation to its end on a fresh client and returns what it sent, in the order the
    // loader recorded. As the result is compared as a vector, the order of the parallel requests
    // among themselves is fixed too, and not just the order of the items within one request.
    auto sentBy = [](std::function<QCoro::Task<void>(JellyfinServer &)> operation) {
        Client client;
        test::run(operation(client.server));
        std::vector<Sent> sent;
        for (const HttpRequest &request : client.loader->requests())
            sent.emplace_back(request.url.path().toStdString(), RecordingHttpLoader::queryOf(request));
        return sent;
    };
    const std::string u = userID;
    EXPECT_EQ(sentBy([](JellyfinServer &s) { return dropValue(s.search("aurora", 12)); }),
              (std::vector<Sent>{
                  {"/jf/Artists/AlbumArtists", {{"userId", u}, {"searchTerm", "aurora"}, {"limit", "12"}}},
                  {"/jf/Items",
                   {{"userId", u},
                    {"searchTerm", "aurora"},
                    {"limit", "12"},
                    {"includeItemTypes", "MusicAlbum"},
                    {"recursive", "true"}}},
                  {"/jf/Items",
                   {{"userId", u},
                    {"searchTerm", "aurora"},
                    {"limit", "12"},
                    {"includeItemTypes", "Audio"},
                    {"recursive", "true"},
                    {"fields", "MediaSources"},
                    {"enableUserData", "true"}}},
                  {"/jf/Items",
                   {{"userId", u},
                    {"searchTerm", "aurora"},
                    {"limit", "12"},
                    {"includeItemTypes", "Playlist"},
                    {"recursive", "true"},
                    {"fields", "ChildCount,DateCreated"}}},
              }));
    EXPECT_EQ(sentBy([](JellyfinServer &s) { return dropValue(s.favouriteItems()); }),
              (std::vector<Sent>{
                  {"/jf/Artists",
                   {{"userId", u},
                    {"isFavorite", "true"},
                    {"fields", "Genres,ItemCounts,SortName"},
                    {"enableUserData", "true"},
                    {"sortBy", "SortName"},
                    {"sortOrder", "Ascending"}}},
                  {"/jf/Items",
                   {{"userId", u},
                    {"isFavorite", "true"},
                    {"includeItemTypes", "MusicAlbum"},
                    {"recursive", "true"},
                    {"fields", "DateCreated,SortName"},
                    {"enableUserData", "true"},
                    {"sortBy", "SortName"},
                    {"sortOrder", "Ascending"}}},
                  {"/jf/Items",
                   {{"userId", u},
                    {"isFavorite", "true"},
                    {"includeItemTypes", "Audio"},
                    {"recursive", "true"},
                    {"fields", "MediaSources"},
                    {"enableUserData", "true"},
                    {"sortBy", "SortName"},
                    {"sortOrder", "Ascending"}}},
              }));
    // Shared by hasFavourites and libraryCounts, which must send the same three requests. A limit
    // of 0 asks for a page without items, which leaves the total as the useful part of the answer.
    const std::vector<Sent> favouriteCounts{
        {"/jf/Artists", {{"userId", u}, {"isFavorite", "true"}, {"limit", "0"}}},
        {"/jf/Items",
         {{"userId", u},
          {"isFavorite", "true"},
          {"includeItemTypes", "MusicAlbum"},
          {"recursive", "true"},
          {"limit", "0"}}},
        {"/jf/Items",
         {{"userId", u}, {"isFavorite", "true"}, {"includeItemTypes", "Audio"}, {"recursive", "true"}, {"limit", "0"}}},
    };
    EXPECT_EQ(sentBy([](JellyfinServer &s) { return dropValue(s.hasFavourites()); }), favouriteCounts);
    const std::vector<Sent> counts = sentBy([](JellyfinServer &s) { return dropValue(s.libraryCounts()); });
    // This has to be an ASSERT: the next check steps back three places from the end, which is
    // undefined for a shorter vector. The eight requests are five library counts followed by the
    // three favourite counts.
    ASSERT_EQ(counts.size(), 8u); // no music library: no folder count
    // Only the last three are compared, which also fixes that the favourite counts come after the
    // others.
    EXPECT_EQ(std::vector<Sent>(counts.end() - 3, counts.end()), favouriteCounts);
}

// A server that answers a search with more than the limit costs the reading of its answer, not a
// value per item: each list keeps the first limit items in the server's order. The items past the
// limit are still read, so a malformed one fails the search.
TEST(RequestPath, searchKeepsAtMostTheLimitOfEachList)
{
    std::string items;
    // Builds forty items, "i0" to "i39", separated by commas but without the enclosing brackets,
    // so that the same text can serve both as a whole list and as the start of the malformed one.
    for (int i = 0; i < 40; ++i)
        items += (i ? "," : "") + std::string(R"({"Id":"i)") + std::to_string(i) + R"(","Name":"n)" +
                 std::to_string(i) + R"("})";
    Client client;
    client.loader->answer(200, QByteArray::fromStdString(R"({"Items":[)" + items + "]}"));
    // The loader gives this one page to all four requests of the search, so each list is offered
    // forty items and must keep twelve.
    const SearchResults results = test::run(client.server.search("n", 12));
    for (size_t size : {results.artists.size(), results.albums.size(), results.tracks.size(), results.playlists.size()})
        EXPECT_EQ(size, 12u);
    // The first and the last kept ids together show that the list is the start of the server's
    // answer: with a limit of 12 the last index is 11, so "i11" and not "i39".
    EXPECT_EQ(results.tracks.front().id(), ItemID::jellyfin("i0"));
    EXPECT_EQ(results.tracks.back().id(), ItemID::jellyfin("i11"));
    // The cut also applies to the single-list search, and a limit of 0 leaves the results empty
    // although the server still sent forty items.
    EXPECT_EQ(test::run(client.server.searchAlbums("n", 3)).size(), 3u);
    EXPECT_TRUE(test::run(client.server.search("n", 0)).isEmpty());

    Client malformed;
    // The additional item is the forty-first, far behind the limit of 12, and its Id is a number
    // where a string is expected.
    malformed.loader->answer(200, QByteArray::fromStdString(R"({"Items":[)" + items + R"(,{"Id":7}]})"));
    EXPECT_EQ(failureOf(malformed.server.search("n", 12)), ServerError::Kind::other);
}

// The server object may be dropped while its operations wait for answers: each task holds what it
// needs, and ends as it would have (the sanitizers catch a task that reaches back into the object).
TEST(RequestPath, operationsOutliveTheServerObject)
{
    const ItemID id = ItemID::jellyfin("a");
    // The entries cover reads with one and with several requests, writes and the sign-in. They get
    // the server as a reference that is no longer valid after client.reset(), so an operation may
    // use it only before its first wait or must keep its own copy of what it needs.
    const std::vector<std::pair<const char *, std::function<QCoro::Task<void>(JellyfinServer &)>>> operations{
        {"albumDetail", [&](JellyfinServer &s) { return dropValue(s.albumDetail(id)); }},
        {"albums", [](JellyfinServer &s) { return dropValue(s.albums(AlbumSort::year, std::nullopt)); }},
        {"artistDetail", [&](JellyfinServer &s) { return dropValue(s.artistDetail(id)); }},
        {"favouriteItems", [](JellyfinServer &s) { return dropValue(s.favouriteItems()); }},
        {"search", [](JellyfinServer &s) { return dropValue(s.search("aurora", 12)); }},
        {"libraryCounts", [](JellyfinServer &s) { return dropValue(s.libraryCounts()); }},
        {"folderContents", [](JellyfinServer &s) { return dropValue(s.folderContents(std::nullopt)); }},
        {"genres", [](JellyfinServer &s) { return dropValue(s.genres()); }},
        {"scopeTracks",
         [](JellyfinServer &s) {
             return dropValue(s.scopeTracks(LibraryScope::all(), LibraryPlayOrder::sorted(AlbumSort::name), 20));
         }},
        {"playlistEntries", [&](JellyfinServer &s) { return dropValue(s.playlistEntries(id)); }},
        {"addToPlaylist", [&](JellyfinServer &s) { return s.addToPlaylist(id, {id}); }},
        {"setFavourite", [&](JellyfinServer &s) { return s.setFavourite(id, true); }},
        {"markPlayed", [&](JellyfinServer &s) { return s.markPlayed(id, Date::fromUnixSeconds(1.7e9)); }},
        {"instantMix", [&](JellyfinServer &s) { return dropValue(s.instantMix(MixSeed::track(id), 20)); }},
        {"lyrics", [&](JellyfinServer &s) { return dropValue(s.lyrics(id)); }},
        {"storeRemotePlayerKey", [](JellyfinServer &s) { return dropValue(s.storeRemotePlayerKey()); }},
        {"serverName", [](JellyfinServer &s) { return dropValue(s.serverName()); }},
        {"signIn", [](JellyfinServer &s) { return dropValue(s.signIn("ana", "pw")); }},
    };
    for (const auto &[name, operation] : operations) {
        // The client lives on the heap so that the loop can destroy it at a chosen moment. The
        // loader is copied out first, because destroying the client gives up its share and the
        // test still has to release the answers.
        auto client = std::make_unique<Client>();
        const std::shared_ptr<RecordingHttpLoader> loader = client->loader;
        holdEveryPath(*loader);
        QCoro::Task<void> task = operation(client->server);
        // Makes sure that the operation really is waiting for an answer. If it had already
        // finished, destroying the server would prove nothing.
        EXPECT_GT(loader->heldCount(), 0u) << name;
        // The order of these two steps is the point of the test: the server goes first and the
        // answers come afterwards, so all the work that follows an answer happens without the
        // object.
        client.reset();
        loader->release();
        try {
            test::run(std::move(task));
        } catch (const ServerError &) {
            // the loader's empty page is not every operation's answer
        }
        // Reaching this line is the result. Whether the operation succeeded or ended with a
        // ServerError is deliberately not compared, since both are proper endings.
        SUCCEED() << name;
    }
}

// The client has a token but no user. The operations include some whose requests do not carry the
// user, such as deleteItem and movePlaylistEntry, and these are refused as well.
TEST(RequestPath, operationsForTheUserFailUnauthorizedWithoutSendingWhenThereIsNoUser)
{
    Client client("http://h:1", "tok", std::nullopt);
    JellyfinServer &s = client.server;
    const ItemID id = ItemID::jellyfin("a");
    // All the operations share one client, so the single look at its request list at the end
    // covers them together. The calls with empty lists, such as addToPlaylist(id, {}), also fix an
    // order: the user is checked before the shortcut for empty edits, which would otherwise report
    // success.
    std::vector<std::pair<const char *, std::optional<ServerError::Kind>>> results{
        {"albumArtists", failureOf(s.albumArtists())},
        {"albums", failureOf(s.albums(AlbumSort::name, std::nullopt))},
        {"folderContents", failureOf(s.folderContents(std::nullopt))},
        {"favouriteItems", failureOf(s.favouriteItems())},
        {"hasFavourites", failureOf(s.hasFavourites())},
        {"artistDetail", failureOf(s.artistDetail(id))},
        {"albumDetail", failureOf(s.albumDetail(id))},
        {"search", failureOf(s.search("x", 5))},
        {"scopeTracks", failureOf(s.scopeTracks(LibraryScope::all(), LibraryPlayOrder::shuffled(), 5))},
        {"poolTracks", failureOf(s.poolTracks(TrackPool::library(), PoolOrder::random, 5))},
        {"childCounts", failureOf(s.childCounts({}))},
        {"playlists", failureOf(s.playlists())},
        {"playlistEntries", failureOf(s.playlistEntries(id))},
        {"addToPlaylist", failureOf(s.addToPlaylist(id, {}))},
        {"removeFromPlaylist", failureOf(s.removeFromPlaylist(id, {}))},
        {"movePlaylistEntry", failureOf(s.movePlaylistEntry(id, "e", 1))},
        {"renamePlaylist", failureOf(s.renamePlaylist(id, "n"))},
        {"deleteItem", failureOf(s.deleteItem(id))},
        {"setFavourite", failureOf(s.setFavourite(id, true))},
        {"remotePlayerKey", failureOf(s.remotePlayerKey())},
        {"storeRemotePlayerKey", failureOf(s.storeRemotePlayerKey())},
    };
    for (const auto &[operation, result] : results)
        EXPECT_EQ(result, ServerError::Kind::unauthorized) << operation;
    EXPECT_TRUE(client.loader->requests().empty());
}

TEST(RequestPath, libraryReadsSendTheirQueryItemsInOrder)
{
    Client client;
    JellyfinServer &s = client.server;
    // run starts the operation when the loop calls it, and not when the table is built. Requests
    // are therefore sent case by case, and the loader's last request belongs to the case being
    // checked. The path is written in its encoded form.
    struct Case {
        const char *name;
        std::function<QCoro::Task<void>()> run;
        const char *path;
        Query query;
    };
    // The lambda is itself a coroutine, so it must not capture anything: captures live in the
    // lambda object and could be gone when the coroutine resumes. The task comes in as a
    // parameter, which is moved into the coroutine's frame. The lambdas in the table may capture
    // by reference because they only return a task.
    auto drop = [](auto task) -> QCoro::Task<void> { co_await std::move(task); };
    const std::string u = userID;
    // Some rows hold rules that are easy to miss. playlists names the user in the path and not in
    // the query. An empty genre list still sends "genreIds" with an empty value. Where two sort
    // keys are sent with an order, each key has its own direction, as in "Descending,Ascending".
    // The decade 1990 is spelled out as ten years, 1990 to 1999. searchAlbums sends its term " a "
    // with the spaces kept.
    const std::vector<Case> cases{
        {"albumTracks",
         [&] { return drop(s.albumTracks(ItemID::jellyfin("alb"))); },
         "/jf/Items",
         {{"userId", u},
          {"parentId", "alb"},
          {"includeItemTypes", "Audio"},
          {"sortBy", "ParentIndexNumber,IndexNumber,SortName"},
          {"sortOrder", "Ascending"},
          {"fields", "MediaSources,Genres"},
          {"enableUserData", "true"}}},
        {"playlists",
         [&] { return drop(s.playlists()); },
         "/jf/Users/0f1e2d3c4b5a49687766554433221100/Items",
         {{"includeItemTypes", "Playlist"},
          {"recursive", "true"},
          {"fields", "ChildCount,DateCreated"},
          {"sortBy", "SortName"},
          {"sortOrder", "Ascending"}}},
        {"albumArtistsInGenre(empty)",
         [&] { return drop(s.albumArtistsInGenre({})); },
         "/jf/Artists/AlbumArtists",
         {{"userId", u},
          {"sortBy", "SortName"},
          {"sortOrder", "Ascending"},
          {"fields", "Genres,ItemCounts,SortName"},
          {"genreIds", ""}}},
        {"albums(year)",
         [&] { return drop(s.albums(AlbumSort::year, std::nullopt)); },
         "/jf/Items",
         {{"userId", u},
          {"includeItemTypes", "MusicAlbum"},
          {"recursive", "true"},
          {"sortBy", "ProductionYear,SortName"},
          {"sortOrder", "Descending,Ascending"},
          {"fields", "DateCreated,SortName,Genres,ProviderIds"}}},
        {"albums(genre)",
         [&] {
             // Several genre ids travel as one comma-separated value, "g1,g2", and not as a
             // repeated item. With the filter set, the fields are shorter than in the year case,
             // which has no filter and also asks for Genres and ProviderIds.
             return drop(
                 s.albums(AlbumSort::artist, AlbumFilter::genre({ItemID::jellyfin("g1"), ItemID::jellyfin("g2")})));
         },
         "/jf/Items",
         {{"userId", u},
          {"includeItemTypes", "MusicAlbum"},
          {"recursive", "true"},
          {"sortBy", "AlbumArtist,SortName"},
          {"sortOrder", "Ascending,Ascending"},
          {"fields", "DateCreated,SortName"},
          {"genreIds", "g1,g2"}}},
        {"poolTracks(decade)",
         [&] { return drop(s.poolTracks(TrackPool::decade(Decade{1990}), PoolOrder::mostPlayed, 150)); },
         "/jf/Items",
         {{"userId", u},
          {"includeItemTypes", "Audio"},
          {"recursive", "true"},
          {"fields", "MediaSources,Genres"},
          {"enableUserData", "true"},
          {"limit", "150"},
          {"years", "1990,1991,1992,1993,1994,1995,1996,1997,1998,1999"},
          {"sortBy", "PlayCount,SortName"},
          {"sortOrder", "Descending,Ascending"}}},
        {"poolTracks(library)",
         [&] { return drop(s.poolTracks(TrackPool::library(), PoolOrder::random, 50)); },
         "/jf/Items",
         {{"userId", u},
          {"includeItemTypes", "Audio"},
          {"recursive", "true"},
          {"fields", "MediaSources,Genres"},
          {"enableUserData", "true"},
          {"limit", "50"},
          {"sortBy", "Random"}}},
        {"scopeTracks(shuffled genre)",
         [&] {
             // A shuffled order is left to the server through the sort key "Random", and no
             // sortOrder goes with it. Here the limit follows the sort key, while poolTracks puts
             // it before.
             return drop(s.scopeTracks(LibraryScope::genre({ItemID::jellyfin("g1"), ItemID::jellyfin("g2")}),
                                       LibraryPlayOrder::shuffled(), 50));
         },
         "/jf/Items",
         {{"userId", u},
          {"includeItemTypes", "Audio"},
          {"recursive", "true"},
          {"fields", "MediaSources"},
          {"genreIds", "g1,g2"},
          {"sortBy", "Random"},
          {"limit", "50"}}},
        {"recentlyPlayedTracks",
         [&] { return drop(s.recentlyPlayedTracks(100)); },
         "/jf/Items",
         {{"userId", u},
          {"includeItemTypes", "Audio"},
          {"recursive", "true"},
          {"filters", "IsPlayed"},
          {"sortBy", "DatePlayed"},
          {"sortOrder", "Descending"},
          {"enableUserData", "true"},
          {"limit", "100"}}},
        {"recentlyAddedAlbums",
         [&] { return drop(s.recentlyAddedAlbums(13)); },
         "/jf/Items",
         {{"userId", u},
          {"includeItemTypes", "MusicAlbum"},
          {"recursive", "true"},
          {"sortBy", "DateCreated,SortName"},
          {"sortOrder", "Descending,Ascending"},
          {"fields", "DateCreated,SortName"},
          {"limit", "13"}}},
        {"albumReleaseDates",
         [&] { return drop(s.albumReleaseDates()); },
         "/jf/Items",
         {{"userId", u},
          {"includeItemTypes", "MusicAlbum"},
          {"recursive", "true"},
          {"fields", "PremiereDate"},
          {"enableUserData", "false"}}},
        {"childCounts",
         [&] {
             return drop(s.childCounts({ItemID::jellyfin("a"), ItemID::jellyfin("b")}));
         },
         "/jf/Items",
         {{"userId", u}, {"ids", "a,b"}, {"fields", "ChildCount"}, {"enableUserData", "false"}}},
        {"searchAlbums",
         [&] { return drop(s.searchAlbums(" a ", 7)); },
         "/jf/Items",
         {{"userId", u},
          {"searchTerm", " a "},
          {"includeItemTypes", "MusicAlbum"},
          {"recursive", "true"},
          {"limit", "7"}}},
        {"playlistEntries",
         [&] { return drop(s.playlistEntries(ItemID::jellyfin("pl"))); },
         "/jf/Playlists/pl/Items",
         {{"userId", u}, {"fields", "MediaSources,Genres"}, {"enableUserData", "true"}}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(failureOf(c.run()), std::nullopt) << c.name;
        // Only the last request is looked at, which is enough for operations that send one. An
        // operation with several requests belongs in parallelReadsSendTheirQueryItemsInOrder,
        // where the whole record is compared.
        const HttpRequest request = client.loader->lastRequest();
        EXPECT_EQ(request.method, "GET") << c.name;
        EXPECT_EQ(request.url.path(QUrl::FullyEncoded).toStdString(), c.path) << c.name;
        EXPECT_EQ(client.lastQuery(), c.query) << c.name;
    }
}

TEST(RequestPath, writesSendTheirMethodPathQueryAndBody)
{
    Client client;
    // The writes are answered with a bare 204, so they must succeed without a body to decode.
    client.loader->answer(204);
    JellyfinServer &s = client.server;
    const ItemID playlist = ItemID::jellyfin("pl");
    // The body is optional so that "no body" differs from "an empty body": std::nullopt does not
    // compare equal to an empty QByteArray.
    struct Case {
        const char *name;
        std::function<QCoro::Task<void>()> run;
        const char *method;
        const char *path;
        Query query;
        std::optional<QByteArray> body;
    };
    const std::string u = userID;
    // The target index of a move is raised to 0 when it is negative, so -1 gives "/Move/0". Entry
    // ids are encoded as path segments like item ids: "e/1" becomes "e%2F1". setFavourite uses one
    // path for both directions and picks POST for true and DELETE for false. renamePlaylist is the
    // one row with a body, and its name must be escaped as JSON.
    const std::vector<Case> cases{
        {"addToPlaylist",
         [&] {
             return s.addToPlaylist(playlist, {ItemID::jellyfin("a"), ItemID::jellyfin("b")});
         },
         "POST",
         "/jf/Playlists/pl/Items",
         {{"ids", "a,b"}, {"userId", u}},
         std::nullopt},
        {"removeFromPlaylist",
         [&] {
             // Removing takes the playlist's entry ids, which are plain strings, and not ItemID
             // values as adding does. Its query has no userId either.
             return s.removeFromPlaylist(playlist, {"e1", "e2"});
         },
         "DELETE",
         "/jf/Playlists/pl/Items",
         {{"entryIds", "e1,e2"}},
         std::nullopt},
        {"movePlaylistEntry(-1)",
         [&] { return s.movePlaylistEntry(playlist, "e1", -1); },
         "POST",
         "/jf/Playlists/pl/Items/e1/Move/0",
         {},
         std::nullopt},
        {"movePlaylistEntry(3)",
         [&] { return s.movePlaylistEntry(playlist, "e/1", 3); },
         "POST",
         "/jf/Playlists/pl/Items/e%2F1/Move/3",
         {},
         std::nullopt},
        {"renamePlaylist",
         [&] { return s.renamePlaylist(playlist, "Say \"hi\""); },
         "POST",
         "/jf/Playlists/pl",
         {},
         QByteArray(R"({"Name":"Say \"hi\""})")},
        {"deleteItem", [&] { return s.deleteItem(playlist); }, "DELETE", "/jf/Items/pl", {}, std::nullopt},
        {"setFavourite(true)",
         [&] { return s.setFavourite(ItemID::jellyfin("t"), true); },
         "POST",
         "/jf/UserFavoriteItems/t",
         {{"userId", u}},
         std::nullopt},
        {"setFavourite(false)",
         [&] { return s.setFavourite(ItemID::jellyfin("t"), false); },
         "DELETE",
         "/jf/UserFavoriteItems/t",
         {{"userId", u}},
         std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(failureOf(c.run()), std::nullopt) << c.name;
        const HttpRequest request = client.loader->lastRequest();
        EXPECT_EQ(request.method, c.method) << c.name;
        EXPECT_EQ(request.url.path(QUrl::FullyEncoded).toStdString(), c.path) << c.name;
        EXPECT_EQ(client.lastQuery(), c.query) << c.name;
        EXPECT_EQ(request.body, c.body) << c.name;
    }
    // The count is taken before the two empty edits, since the client has already recorded the
    // requests of the table. Both edits report success although no server confirmed anything.
    const size_t sent = client.loader->requests().size();
    EXPECT_EQ(failureOf(s.addToPlaylist(playlist, {})), std::nullopt);
    EXPECT_EQ(failureOf(s.removeFromPlaylist(playlist, {})), std::nullopt);
    EXPECT_EQ(client.loader->requests().size(), sent); // empty edits send nothing
}

TEST(RequestPath, manyPlaylistIDsGoInBatchesThatAServersRequestLineTakes)
{
    // 150 ids of 32 characters: one list would be about 5 KB raw and 5.3 KB encoded.
    std::vector<std::string> entries;
    std::vector<ItemID> items;
    for (int i = 0; i < 150; ++i) {
        // Padding with zeros on the left gives each number the same length of 32 characters, so
        // the ids stay distinct and the size of the list is known: 150 times 32 plus 149 commas is
        // 4949 characters, or 5247 once each comma is written as "%2C".
        std::string id = QByteArray::number(i).rightJustified(32, '0').toStdString();
        entries.push_back(id);
        items.push_back(ItemID::jellyfin(id));
    }
    // The ids joined in their original order, which is the text the batches must add up to again.
    std::string all;
    for (const auto &id : entries)
        all += (all.empty() ? "" : ",") + id;
    const ItemID playlist = ItemID::jellyfin("pl");

    for (const char *parameter : {"entryIds", "ids"}) {
        Client client;
        client.loader->answer(204);
        // The name of the query item also selects the operation: "entryIds" is what removing sends
        // and "ids" is what adding sends.
        const bool removing = std::string(parameter) == "entryIds";
        EXPECT_EQ(failureOf(removing ? client.server.removeFromPlaylist(playlist, entries)
                                     : client.server.addToPlaylist(playlist, items)),
                  std::nullopt);
        const auto &requests = client.loader->requests();
        // The count shows that the list was split. It is tied to the batch size the server class
        // uses, so a change of that size changes this number.
        ASSERT_EQ(requests.size(), 3u) << parameter;
        std::string sent;
        for (const HttpRequest &request : requests) {
            EXPECT_LT(request.url.toEncoded().size(), 8000) << parameter;
            // Adding also sends the user, so the other keys are skipped. The batches are joined
            // with a comma again before the comparison, so an id that was lost, doubled or moved
            // at the border between two batches would make the texts differ.
            for (const auto &[key, value] : RecordingHttpLoader::queryOf(request))
                if (key == parameter)
                    sent += (sent.empty() ? "" : ",") + value.value_or("");
        }
        EXPECT_EQ(sent, all) << parameter; // every id once, in order
    }

    // A failing batch stops the ones after it and is the edit's error.
    Client client;
    // Counts the requests as they are answered: the first gets 204, the second 404, and a third
    // would get 204 again. Reporting notFound therefore shows that the error was kept and not
    // overwritten by a later success.
    int answered = 0;
    client.loader->setHandler([&](const HttpRequest &) { return HttpResponse{++answered == 2 ? 404 : 204, {}, {}}; });
    EXPECT_EQ(failureOf(client.server.removeFromPlaylist(playlist, entries)), ServerError::Kind::notFound);
    // Two requests out of three also show that the batches are sent one after another, each
    // waiting for the answer before it. The first batch had already been accepted, so an edit that
    // reports a failure can still be partly carried out.
    EXPECT_EQ(client.loader->requests().size(), 2u);
}

// The status table turns 403 into unauthorized. The playlist edits and deleteItem depart from it
// and report other, so that a refusal of one edit does not look like a lost sign-in. setFavourite
// keeps the ordinary meaning.
TEST(RequestPath, aRefusedPlaylistWriteIsAnOrdinaryFailureButARefusedFavouriteIsNot)
{
    Client client;
    client.loader->answer(403);
    JellyfinServer &s = client.server;
    const ItemID id = ItemID::jellyfin("pl");
    EXPECT_EQ(failureOf(s.addToPlaylist(id, {id})), ServerError::Kind::other);
    EXPECT_EQ(failureOf(s.removeFromPlaylist(id, {"e"})), ServerError::Kind::other);
    EXPECT_EQ(failureOf(s.movePlaylistEntry(id, "e", 1)), ServerError::Kind::other);
    EXPECT_EQ(failureOf(s.renamePlaylist(id, "n")), ServerError::Kind::other);
    EXPECT_EQ(failureOf(s.deleteItem(id)), ServerError::Kind::other);
    EXPECT_EQ(failureOf(s.setFavourite(id, true)), ServerError::Kind::unauthorized);
    // The special treatment concerns the refusal and does not swallow other statuses: a 404 for
    // deleteItem is still reported as notFound.
    client.loader->answer(404);
    EXPECT_EQ(failureOf(s.deleteItem(id)), ServerError::Kind::notFound);
}

// The address is built without a user or a token and contains neither. The id is encoded as one
// path segment, "al%2Fb", and the tag comes before the width.
TEST(RequestPath, artworkAddressCarriesTagThenWidthAndNeedsNoUser)
{
    Client client("https://media.example.org/jf/", std::nullopt, std::nullopt);
    EXPECT_EQ(
        client.server.artworkRequest(ItemID::jellyfin("al/b"), std::string("t 1"), 300)->toEncoded().toStdString(),
        "https://media.example.org/jf/Items/al%2Fb/Images/Primary?tag=t%201&maxWidth=300");
    // Without a tag the item is still sent, as a bare "tag" with no equals sign, so its place
    // before maxWidth stays the same.
    EXPECT_EQ(client.server.artworkRequest(ItemID::jellyfin("a"), std::nullopt, 600)->toEncoded().toStdString(),
              "https://media.example.org/jf/Items/a/Images/Primary?tag&maxWidth=600");
    // There is no task here that could fail with unreachable, so an unusable base address gives an
    // empty optional. A caller must check the result before using it.
    Client broken("not a url");
    EXPECT_FALSE(broken.server.artworkRequest(ItemID::jellyfin("a"), std::string("t"), 300).has_value());
    // artworkRequest only puts the address together; loading the picture is left to the caller.
    EXPECT_TRUE(client.loader->requests().empty());
}

// The client is built with its defaults, so a token, a user and an address are all present when it
// is printed. Comparing the whole text, and not searching for the token alone, means that any
// value added to the output later fails the test.
TEST(RequestPath, theServerPrintsNothingSecret)
{
    Client client;
    std::ostringstream printed;
    printed << client.server;
    EXPECT_EQ(printed.str(), "JellyfinServer(<redacted>)");
}
