// The fake Jellyfin server of the tests: scripted routes, the request log and byte ranges.
#include "tests/support/FakeJellyfin.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <gtest/gtest.h>
#include <httplib.h>

using ostrel::test::FakeJellyfin;

namespace ostrel::test {
// googletest finds PrintTo by argument-dependent lookup, so it has to be in the namespace of
// FakeJellyfin. The output keeps a missing value apart from an empty one: "flag" prints as "flag
// (no value)", "flag=" as "flag=".
void PrintTo(const FakeJellyfin::QueryItem &item, std::ostream *out)
{
    *out << item.name << (item.value ? "=" + *item.value : std::string(" (no value)"));
}
} // namespace ostrel::test

namespace {

// The time-outs, in seconds, turn a server that does not answer into a failed request instead of a
// hanging test.
httplib::Client clientFor(const FakeJellyfin &server)
{
    httplib::Client client("127.0.0.1", server.port());
    client.set_connection_timeout(5);
    client.set_read_timeout(10);
    return client;
}

} // namespace

TEST(FakeJellyfin, answersAScriptedRouteAndLogsTheRequest)
{
    FakeJellyfin server;
    FakeJellyfin::Response answer = FakeJellyfin::Response::json(R"({"Items":[]})");
    answer.headers.emplace_back("X-Answer", "scripted");
    server.route("GET", "/Items", answer);

    auto client = clientFor(server);
    // The query mixes an escaped slash, comma and space with a name that has no "=", to cover
    // decoding and the item without a value.
    const auto result = client.Get("/Items?userId=u1&parentId=p%2Fx&sortBy=SortName%2CName&searchTerm=a%20b&flag",
                                   httplib::Headers{{"Authorization", "MediaBrowser Token=\"t\""}});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->body, R"({"Items":[]})");
    EXPECT_EQ(result->get_header_value("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(result->get_header_value("X-Answer"), "scripted");

    const auto logged = server.requests("GET", "/Items");
    ASSERT_EQ(logged.size(), 1u);
    // Items are expected decoded and in the order sent. "flag" has no value at all, which is not
    // the same as an empty one.
    const std::vector<FakeJellyfin::QueryItem> expectedQuery = {{"userId", "u1"},
                                                                {"parentId", "p/x"},
                                                                {"sortBy", "SortName,Name"},
                                                                {"searchTerm", "a b"},
                                                                {"flag", std::nullopt}};
    EXPECT_EQ(logged[0].query, expectedQuery);
    EXPECT_EQ(logged[0].queryValue("sortBy"), "SortName,Name");
    // Sent as "Authorization" and looked up in lower case: header names match whatever their case.
    EXPECT_EQ(logged[0].header("authorization"), "MediaBrowser Token=\"t\"");
    // The target keeps the text as it was sent, still escaped, so a test can also check how a
    // client encodes its query.
    EXPECT_EQ(logged[0].target, "/Items?userId=u1&parentId=p%2Fx&sortBy=SortName%2CName&searchTerm=a%20b&flag");
}

TEST(FakeJellyfin, handlersSeeTheBodyAndUnknownPathsGet404)
{
    FakeJellyfin server;
    // The handler decides per request: the first body contains "Pw" in quotes and is accepted,
    // while "{}" does not and gets 401.
    server.route("POST", "/Users/AuthenticateByName", [](const FakeJellyfin::Request &request) {
        return request.body.find("\"Pw\"") != std::string::npos ? FakeJellyfin::Response::json(R"({"AccessToken":"t"})")
                                                                : FakeJellyfin::Response::withStatus(401);
    });
    auto client = clientFor(server);

    const auto accepted = client.Post("/Users/AuthenticateByName", R"({"Username":"a","Pw":"b"})", "application/json");
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->status, 200);
    const auto refused = client.Post("/Users/AuthenticateByName", "{}", "application/json");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 401);
    // A route belongs to a method and a path together, so GET on a path scripted for POST counts
    // as unknown and gets 404.
    const auto wrongMethod = client.Get("/Users/AuthenticateByName");
    ASSERT_TRUE(wrongMethod);
    EXPECT_EQ(wrongMethod->status, 404);
    EXPECT_EQ(wrongMethod->body, "no route for GET /Users/AuthenticateByName");

    const auto log = server.requests();
    // The refused and the unrouted request are logged too, not just the successful one.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].body, R"({"Username":"a","Pw":"b"})");
    EXPECT_EQ(log[2].method, "GET");

    // The fallback takes the place of the 404 for requests that no route matches.
    server.setFallback([](const FakeJellyfin::Request &) { return FakeJellyfin::Response::withStatus(503); });
    EXPECT_EQ(client.Get("/anything")->status, 503);
    server.clearRequests();
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST(FakeJellyfin, servesByteRanges)
{
    FakeJellyfin server;
    QByteArray file;
    // Each byte's value is its own offset, so a slice cut from the wrong place cannot match.
    for (int i = 0; i < 100; ++i)
        file.append(static_cast<char>(i));
    server.serveFile("/Audio/t1/file", file, "audio/flac");

    struct Case {
        const char *range; // nullptr: no Range header
        int status;
        const char *contentRange; // "" when absent
        int first;
        int length;
    };
    // The file has offsets 0 to 99. "-5" asks for the last five bytes, from 100 - 5 = 95. "-500"
    // is longer than the file and yields all of it, still as 206. In "95-200" the end is cut to
    // 99, leaving 5 bytes. "100-" starts just past the last byte and gets 416. Two ranges in one
    // header are answered with the whole file and 200.
    const Case cases[] = {
        {nullptr, 200, "", 0, 100},
        {"bytes=0-9", 206, "bytes 0-9/100", 0, 10},
        {"bytes=90-", 206, "bytes 90-99/100", 90, 10},
        {"bytes=-5", 206, "bytes 95-99/100", 95, 5},
        {"bytes=-500", 206, "bytes 0-99/100", 0, 100},
        {"bytes=95-200", 206, "bytes 95-99/100", 95, 5},
        {"bytes=99-99", 206, "bytes 99-99/100", 99, 1},
        {"bytes=100-", 416, "bytes */100", 0, 0},
        {"bytes=150-160", 416, "bytes */100", 0, 0},
        {"bytes=-0", 416, "bytes */100", 0, 0},
        {"bytes=0-1,5-6", 200, "", 0, 100},
        {"bytes=5-2", 416, "bytes */100", 0, 0}, // refused by cpp-httplib before routing
    };
    auto client = clientFor(server);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.range ? c.range : "no range");
        httplib::Headers headers;
        if (c.range)
            headers.emplace("Range", c.range);
        const auto result = client.Get("/Audio/t1/file", headers);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, c.status);
        // An absent header reads as an empty string, which is why the table writes "" for it.
        EXPECT_EQ(result->get_header_value("Content-Range"), c.contentRange);
        EXPECT_EQ(result->get_header_value("Accept-Ranges"), "bytes");
        // The 416 rows have no slice to compare; their first and length are placeholders.
        if (c.status != 416) {
            EXPECT_EQ(result->body, file.mid(c.first, c.length).toStdString());
            EXPECT_EQ(result->get_header_value("Content-Type"), "audio/flac");
        }
    }

    const auto head = client.Head("/Audio/t1/file");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    // HEAD reports the length a GET would deliver, while the body stays empty.
    EXPECT_EQ(head->get_header_value("Content-Length"), "100");
    EXPECT_TRUE(head->body.empty());
}

TEST(FakeJellyfin, answersAQtClientAfterTheScriptedDelay)
{
    FakeJellyfin server;
    FakeJellyfin::Response slow = FakeJellyfin::Response::json(R"({"ServerName":"Den"})");
    slow.delay = std::chrono::milliseconds(50);
    server.route("GET", "/System/Info/Public", slow);

    QNetworkAccessManager network;
    // A plus sign decodes to a space, so "a+b=c+d" becomes "a b" and "c d". "%26" is decoded after
    // the query is split, so it becomes a value and does not start a new item.
    QNetworkRequest request(server.url("/System/Info/Public?a+b=c+d&x=%26"));
    request.setRawHeader("Accept", "application/json");
    QNetworkReply *reply = network.get(request);
    QEventLoop loop;
    // The reply finishes through this thread's event loop, so a connection made before exec()
    // cannot miss the signal.
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();

    EXPECT_EQ(reply->error(), QNetworkReply::NoError) << reply->errorString().toStdString();
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    EXPECT_EQ(reply->readAll(), QByteArray(R"({"ServerName":"Den"})"));
    const FakeJellyfin::Request logged = server.requests().at(0);
    EXPECT_EQ(logged.header("Accept"), "application/json");
    const std::vector<FakeJellyfin::QueryItem> expectedQuery = {{"a b", "c d"}, {"x", "&"}};
    EXPECT_EQ(logged.query, expectedQuery);
    EXPECT_EQ(server.baseUrl(), QStringLiteral("http://127.0.0.1:%1").arg(server.port()));
    reply->deleteLater();
}

TEST(FakeJellyfin, stopsPromptlyWhileAnAnswerIsDelayed)
{
    // Declared outside the block because the thread is joined, and the log read, after the server
    // has been destroyed.
    std::thread caller;
    std::vector<FakeJellyfin::Request> logged;
    {
        FakeJellyfin server;
        FakeJellyfin::Response never = FakeJellyfin::Response::json("{}");
        never.delay = std::chrono::hours(1);
        server.route("GET", "/Sessions", never);
        // Takes the port by value and not the server, which is destroyed while this thread is
        // still waiting for its answer.
        caller = std::thread([port = server.port()] {
            httplib::Client client("127.0.0.1", port);
            client.set_read_timeout(30);
            (void)client.Get("/Sessions");
        });
        // Without this wait the server could be gone before the client connects, and no delayed
        // answer would be there to cut short. It also relies on a request being logged before its
        // delay starts.
        while (server.requestCount() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        logged = server.requests();
    } // the destructor cuts the hour short; a hang here fails the test by its time-out
    caller.join();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].path, "/Sessions");
}
