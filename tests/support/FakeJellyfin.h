#pragma once
// An in-process stand-in for a Jellyfin server, for tests. It listens on 127.0.0.1 on a free port
// chosen by the system and answers on its own threads (cpp-httplib's worker pool), so a test's Qt
// event loop can run its client while the fake answers.
//
// What it answers, looked up in this order for each request:
//   1. a route set for the exact method and decoded path (route(...)): a scripted Response, or a
//      handler function that builds one from the Request;
//   2. a static file set for the path (serveFile(...)), for GET and HEAD, with byte ranges:
//        "bytes=a-b", "bytes=a-", "bytes=-n"  -> 206 with "Content-Range: bytes first-last/size";
//        a range that starts at or past the end, or "bytes=-0"  -> 416 with "Content-Range: bytes */size";
//        several ranges  -> 200 with the whole file (a server may ignore a multi-range request);
//        no Range header  -> 200 with the whole file; "Accept-Ranges: bytes" always;
//   3. the fallback handler, when one is set;
//   4. otherwise 404 with the body "no route for <METHOD> <path>".
// Paths match exactly and case-sensitively ("/Items/abc/Images/Primary"); use a handler for patterns.
// A HEAD request matches routes set for "HEAD" (cpp-httplib drops the body of its answer).
//
// Every request is logged before it is answered: method, decoded path, query items in the order
// they appeared in the URL (percent-decoded, '+' read as a blank; a value is absent for an item with
// no '='), headers and body. A Range header that cpp-httplib itself cannot parse (another unit, a
// reversed range such as "bytes=5-2", blanks, garbage) is answered by cpp-httplib with 416 before
// any route is asked; the fake still logs it and adds "Content-Range: bytes */size" for a file.
//
// Threads: every member may be called from any thread; routes may change while requests arrive.
// The destructor stops the server and waits for its threads (a delayed answer is cut short).
#include <QByteArray>
#include <QString>
#include <QUrl>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ostrel::test {

class FakeJellyfin {
public:
    struct QueryItem {
        std::string name;
        std::optional<std::string> value;
        bool operator==(const QueryItem &) const = default;
    };

    struct Request {
        std::string method;
        std::string path;   // percent-decoded
        std::string target; // as sent: path and query, not decoded
        std::vector<QueryItem> query;
        std::vector<std::pair<std::string, std::string>> headers; // ordered by name, ignoring case
        std::string body;

        // The value of the first query item with this exact name (none when missing or without value).
        std::optional<std::string> queryValue(std::string_view name) const;
        // The first header of this name, compared ignoring ASCII case.
        std::optional<std::string> header(std::string_view name) const;
    };

    struct Response {
        int status = 200;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        std::string contentType = "application/json";
        // How long the fake waits before answering (the request is logged at once).
        std::chrono::milliseconds delay{0};

        // 200 with a JSON body.
        static Response json(std::string body, int status = 200);
        // 200 with the bytes of tests/fixtures/<relative> as a JSON body (fails the test when unreadable).
        static Response jsonFixture(const QString &relative);
        // An empty body with this status (204 for "No Content", 401, 500, ...).
        static Response withStatus(int code);
    };

    using Handler = std::function<Response(const Request &)>;

    // Starts listening; fails the calling test (and throws) when no port can be bound.
    FakeJellyfin();
    ~FakeJellyfin();
    FakeJellyfin(const FakeJellyfin &) = delete;
    FakeJellyfin &operator=(const FakeJellyfin &) = delete;

    // "http://127.0.0.1:<port>", without a trailing slash.
    QString baseUrl() const;
    QUrl url(std::string_view pathAndQuery) const; // baseUrl() + pathAndQuery
    int port() const;

    // Answers method + path (method in upper case: "GET", "POST", ...). Replaces an earlier route.
    void route(std::string method, std::string path, Response response);
    void route(std::string method, std::string path, Handler handler);
    void removeRoute(const std::string &method, const std::string &path);
    // Answers what no route or file matches.
    void setFallback(Handler handler);

    // Serves bytes at path for GET and HEAD, with byte ranges.
    void serveFile(std::string path, QByteArray bytes, std::string contentType = "application/octet-stream");
    // Serves the file at filePath (read now); fails the calling test when it cannot be read.
    void serveFileFrom(std::string path, const QString &filePath, std::string contentType = "application/octet-stream");

    // The request log, oldest first.
    std::vector<Request> requests() const;
    std::vector<Request> requests(std::string_view method, std::string_view path) const;
    std::size_t requestCount() const;
    void clearRequests();

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace ostrel::test
