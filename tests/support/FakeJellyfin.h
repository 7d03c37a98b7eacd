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
// Served files may also carry an ETag and honour If-Range, or ignore Range altogether
// (setFileOptions). Every answer may be made to wait (setAnswerDelay). Any answer's body may be paced (Response::pacing): sent in pieces with pauses,
// cut short after some bytes while Content-Length still names the whole body, or held after some bytes
// until the test releases it (releaseHeldBodies), which lets a test look at a download half-way
// without depending on timing.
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
        std::chrono::steady_clock::time_point arrived{}; // when the fake read it

        // The value of the first query item with this exact name (none when missing or without value).
        std::optional<std::string> queryValue(std::string_view name) const;
        // The first header of this name, compared ignoring ASCII case.
        std::optional<std::string> header(std::string_view name) const;
    };

    // How an answer's body is sent. By default: all at once.
    struct BodyPacing {
        std::size_t pieceBytes = 0;           // the body is written in pieces of this size (0: at once)
        std::chrono::milliseconds pause{0};   // a pause after each piece (throttled bodies)
        std::optional<std::size_t> cutAfter;  // the connection closes after this many body bytes
        std::optional<std::size_t> holdAfter; // the body stops here until releaseHeldBodies()
        bool operator==(const BodyPacing &) const = default;
    };

    // How a served file answers beyond plain byte ranges.
    struct FileOptions {
        // Sent as ETag ("\"<etag>\""). A request with Range and If-Range gets the range only when If-Range
        // equals that ETag, and the whole file (200) otherwise.
        std::optional<std::string> etag;
        bool ignoresRange = false; // 200 with the whole file whatever Range asks, and no Accept-Ranges
        // 404 to a request without this query item (a file served only to a playback session).
        std::optional<std::string> requiredQuery;
        BodyPacing pacing;
    };

    struct Response {
        int status = 200;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        // As Jellyfin types its answers. cpp-httplib compresses a body typed exactly "application/json"
        // at Brotli's highest quality when the client accepts it, which takes seconds for a large list.
        std::string contentType = "application/json; charset=utf-8";
        // How long the fake waits before answering (the request is logged at once).
        std::chrono::milliseconds delay{0};
        BodyPacing pacing;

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

    // Changes how the file at path answers (kept when the file is served again).
    void setFileOptions(std::string path, FileOptions options);

    // Every answer (routes, files, the fallback) waits this long before it is sent, on top of its own
    // delay: a slow server. A delay of hours stands for a stopped server (the destructor still ends at
    // once). Zero by default; a change applies to the requests that arrive after it.
    void setAnswerDelay(std::chrono::milliseconds delay);

    // How many bodies are held at their holdAfter point now.
    std::size_t heldBodyCount() const;
    // Blocks until at least count bodies are held, or the timeout passes; true when they are.
    bool waitForHeldBodies(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;
    // Lets every held body go on; a body is held at most once.
    void releaseHeldBodies();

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
