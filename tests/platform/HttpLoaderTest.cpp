// HttpLoader against local servers on 127.0.0.1: the fake Jellyfin for plain answers, and a raw
// cpp-httplib server for answers that arrive in pieces or stall.
#include "OstrelPlatform/http/HttpLoader.h"
#include "OstrelPlatform/async/Post.h"
#include "tests/platform/AsyncTestSupport.h"
#include "tests/support/FakeJellyfin.h"
#include "tests/support/HostileServer.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <QTcpServer>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

using namespace ostrel;
using namespace ostrel::test;
using namespace std::chrono_literals;

namespace {

// A cpp-httplib server on 127.0.0.1 with a gate that chunked answers wait on, and a record of
// whether the client went away while an answer was being written.
class PieceServer {
public:
    // Binding comes before the thread starts, so m_port is set by the time url() can be called and
    // is not written again. The socket already listens after the bind, so a request sent before
    // listen_after_bind() runs waits in the backlog instead of being refused.
    PieceServer()
    {
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
    }
    // A handler may be parked on the gate or in the pause of trickle(), and the listening thread
    // cannot end while one is. So m_stopping is set and announced first, which makes those waits
    // return, then the server is stopped and its thread joined. The handlers use this object
    // through this, so the join has to finish before the members go.
    ~PieceServer()
    {
        {
            std::lock_guard lock(m_lock);
            m_stopping = true;
        }
        m_changed.notify_all();
        m_server.stop();
        m_thread.join();
    }

    QUrl url(const std::string &path) const
    {
        return QUrl(QString::fromStdString("http://127.0.0.1:" + std::to_string(m_port) + path));
    }

    // Serves path as chunks; before each chunk after the first it waits until the gate was opened
    // that far (open(n)). Writing stops early when the client is gone.
    void chunked(const std::string &path, std::vector<std::string> chunks)
    {
        // The chunks are captured by value twice, in the handler and in the provider, because both
        // run on server threads after chunked() has returned.
        m_server.Get(path, [this, chunks](const httplib::Request &, httplib::Response &response) {
            response.set_chunked_content_provider("application/octet-stream",
                                                  [this, chunks](std::size_t, httplib::DataSink &sink) {
                                                      // One call of the provider writes the whole answer,
                                                      // so the offset argument is not needed. Returning
                                                      // false breaks the answer off without the closing
                                                      // chunk, which the client can tell from a complete
                                                      // one.
                                                      for (std::size_t i = 0; i < chunks.size(); ++i) {
                                                          // The first chunk goes out at once and chunk i needs
                                                          // m_gate >= i. With {"one", "two", "three"}, "one"
                                                          // leaves with the gate at 0, and open(2) frees both
                                                          // "two" (2 >= 1) and "three" (2 >= 2).
                                                          if (i > 0 && !waitForGate(i))
                                                              return false;
                                                          if (!sink.write(chunks[i].data(), chunks[i].size())) {
                                                              // A lost client shows only in a failed write. A
                                                              // provider parked on the gate does not notice it, so
                                                              // tests that wait for clientGone() use trickle(),
                                                              // which keeps writing.
                                                              m_clientGone = true;
                                                              return false;
                                                          }
                                                          m_started = true;
                                                      }
                                                      // Ends the chunked answer. Without it cpp-httplib
                                                      // would call the provider again and the pieces would
                                                      // be sent a second time.
                                                      sink.done();
                                                      return true;
                                                  });
        });
    }

    // Serves path as a slow, endless answer: one byte every 20 ms until the client is gone.
    void trickle(const std::string &path)
    {
        m_server.Get(path, [this](const httplib::Request &, httplib::Response &response) {
            response.set_chunked_content_provider(
                "application/octet-stream", [this](std::size_t, httplib::DataSink &sink) {
                    for (;;) {
                        if (!sink.write("x", 1)) {
                            m_clientGone = true;
                            return false;
                        }
                        m_started = true;
                        std::unique_lock lock(m_lock);
                        // The wait sets the pace of 20 ms and also lets the destructor end the
                        // loop at once. The predicate keeps a notification from open() from
                        // cutting the pause short. The lock lives for one turn of the loop, so it
                        // is not held during the write.
                        if (m_changed.wait_for(lock, 20ms, [this] { return m_stopping; }))
                            return false;
                    }
                });
        });
    }

    // Lets the next piece of every chunked answer go.
    void open(std::size_t pieces)
    {
        {
            std::lock_guard lock(m_lock);
            // Sets the level of the gate rather than adding to it: every chunk with an index up to
            // pieces may go, in all chunked answers of this server. A later call with a smaller
            // number would close the gate again for chunks not yet sent.
            m_gate = pieces;
        }
        m_changed.notify_all();
    }

    bool started() const { return m_started; }
    bool clientGone() const { return m_clientGone; }

private:
    // Waits until the gate reaches piece; false when the server stops.
    bool waitForGate(std::size_t piece)
    {
        std::unique_lock lock(m_lock);
        // The condition is checked again after each wake-up, since the same condition variable
        // also announces stopping and may wake without cause. Stopping wins over an open gate: the
        // result is then false even if the piece was allowed.
        while (!m_stopping && m_gate < piece)
            m_changed.wait_for(lock, 20ms);
        return !m_stopping;
    }

    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    std::mutex m_lock; // guards m_gate and m_stopping
    std::condition_variable m_changed;
    std::size_t m_gate = 0;
    bool m_stopping = false;
    // These two flags are set on server threads and read by the test thread without m_lock, so
    // they are atomic. They stay set once raised and do not tell one path or request from another.
    std::atomic<bool> m_started{false};
    std::atomic<bool> m_clientGone{false};
};

// A cpp-httplib server on 127.0.0.1 that holds every GET /held until released, recording the order in
// which the requests arrived (by their query "n") and how many were held at once.
class HoldingServer {
public:
    HoldingServer()
    {
        // The route is in place before the server listens. Each held request occupies one of
        // cpp-httplib's worker threads, so the size of its pool bounds how many can be held at
        // once.
        m_server.Get("/held", [this](const httplib::Request &request, httplib::Response &response) {
            std::unique_lock lock(m_lock);
            // Recorded on arrival, before the wait, so a test can see a request that is still
            // unanswered. The order is the one in which handlers get m_lock.
            m_arrived.push_back(request.get_param_value("n"));
            // The count is raised first and then compared, so the request being handled is
            // included: with two already held, the third makes m_mostHeld 3.
            m_mostHeld = std::max(m_mostHeld, ++m_held);
            // Waiting gives up m_lock, which lets further requests enter and be counted. It is
            // held again on return, so lowering m_held needs no new lock.
            m_changed.wait(lock, [this] { return m_released || m_stopping; });
            --m_held;
            response.set_content("ok", "text/plain");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
    }
    // Held handlers have to be let go before the join, or it would wait for them for ever. Setting
    // m_stopping does that even when a test returns early without calling release().
    ~HoldingServer()
    {
        {
            std::lock_guard lock(m_lock);
            m_stopping = true;
        }
        m_changed.notify_all();
        m_server.stop();
        m_thread.join();
    }

    // The name goes into the query unescaped, so it must not hold characters with a meaning there,
    // such as & or #.
    QUrl url(const std::string &name) const
    {
        return QUrl(QString::fromStdString("http://127.0.0.1:" + std::to_string(m_port) + "/held?n=" + name));
    }
    // Works once and for good: m_released is not set back, so requests arriving later are answered
    // without being held.
    void release()
    {
        {
            std::lock_guard lock(m_lock);
            m_released = true;
        }
        m_changed.notify_all();
    }
    // Returns a copy taken under the lock, so the caller can compare it while handlers go on
    // adding. Answered requests stay in the list.
    std::vector<std::string> arrived() const
    {
        std::lock_guard lock(m_lock);
        return m_arrived;
    }
    int mostHeld() const
    {
        std::lock_guard lock(m_lock);
        return m_mostHeld;
    }

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    // It is mutable so that the const readers arrived() and mostHeld() can lock it.
    mutable std::mutex m_lock; // guards what follows
    std::condition_variable m_changed;
    std::vector<std::string> m_arrived;
    int m_held = 0;
    int m_mostHeld = 0;
    bool m_released = false;
    bool m_stopping = false;
};

// Sets nothing but the URL. Method, priority, time-outs and limits keep the defaults of
// HttpRequest, and the tests rely on that default method being GET.
HttpRequest get(QUrl url)
{
    HttpRequest request;
    request.url = std::move(url);
    return request;
}

// Rethrows the stored exception to get at its type. The pointer must not be null, which is why
// callers assert that there is an error first.
HttpTransportError::Kind transportKind(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const HttpTransportError &transport) {
        return transport.kind();
    } catch (...) {
        // ADD_FAILURE records the failure and goes on. The fatal FAIL() contains a plain return
        // and would not compile in a function that returns a value.
        ADD_FAILURE() << "not a transport error";
        return HttpTransportError::Kind::other;
    }
}

// The stream is taken by value so that the coroutine's own frame keeps it alive across each
// co_await, even if the caller lets go of it. An error in head() or nextChunk() leaves through the
// task and ends up in the observed outcome.
QCoro::Task<std::vector<QByteArray>> readAll(std::shared_ptr<HttpStream> stream)
{
    std::vector<QByteArray> chunks;
    co_await stream->head();
    // The loop ends on an optional without a value, not on a chunk of zero bytes.
    while (auto chunk = co_await stream->nextChunk())
        chunks.push_back(*chunk);
    co_return chunks;
}

} // namespace

TEST(HttpLoader, statusHeadersAndBodyComeBackAndErrorStatusesAreResponses)
{
    FakeJellyfin fake;
    auto ok = FakeJellyfin::Response::json(R"({"Items":[]})");
    ok.headers = {{"X-Server-Note", "first"}, {"ETag", "\"abc\""}};
    fake.route("GET", "/Items", ok);
    fake.route("GET", "/Broken", FakeJellyfin::Response::json(R"({"error":"boom"})", 500));
    fake.route("GET", "/Users/Me", FakeJellyfin::Response::withStatus(401));
    fake.route("GET", "/Bad", FakeJellyfin::Response::json(R"({"error":"bad id"})", 400));
    fake.route("GET", "/Gone", FakeJellyfin::Response::withStatus(410));
    fake.route("GET", "/Busy", FakeJellyfin::Response::withStatus(503));

    // Error statuses must come back as ordinary responses with their bodies, so each row expects a
    // value and no exception. /Missing has no route, and its 404 text is the fake server's own
    // answer.
    struct Case {
        const char *path;
        int status;
        QByteArray body;
    };
    const std::vector<Case> cases{
        {"/Items", 200, R"({"Items":[]})"},
        {"/Broken", 500, R"({"error":"boom"})"},
        {"/Users/Me", 401, ""},
        {"/Bad", 400, R"({"error":"bad id"})"},
        {"/Gone", 410, ""},
        {"/Busy", 503, ""},
        {"/Missing", 404, "no route for GET /Missing"},
    };
    HttpLoader loader;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        HttpRequest request = get(fake.url(c.path));
        request.headers = {{"X-Emby-Token", "secret-token"}, {"Accept", "application/json"}};
        auto response = observe(loader.send(request, {}));
        ASSERT_TRUE(finishes(response));
        ASSERT_FALSE(response->error);
        EXPECT_EQ(response->value->statusCode, c.status);
        EXPECT_EQ(response->value->body, c.body);
    }
    auto answer = QCoro::waitFor(loader.send(get(fake.url("/Items")), {}));
    // The names are looked up in a different case from the one the server sent, since header names
    // do not depend on case. An absent header gives no value rather than an empty one.
    EXPECT_EQ(answer.header("x-server-note"), QByteArray("first"));
    EXPECT_EQ(answer.header("ETAG"), QByteArray("\"abc\""));
    EXPECT_EQ(answer.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
    EXPECT_FALSE(answer.header("X-Absent").has_value());

    const auto logged = fake.requests("GET", "/Items");
    ASSERT_FALSE(logged.empty());
    // By now /Items was asked for twice: first in the loop with headers, then without. The front
    // entry is the one that carried them.
    EXPECT_EQ(logged.front().header("X-Emby-Token"), "secret-token");
    EXPECT_EQ(logged.front().header("accept"), "application/json");
}

TEST(HttpLoader, postSendsItsBody)
{
    FakeJellyfin fake;
    fake.route("POST", "/Sessions/Playing", [](const FakeJellyfin::Request &request) {
        return FakeJellyfin::Response::json(R"({"length":)" + std::to_string(request.body.size()) + "}");
    });
    HttpLoader loader;
    HttpRequest request;
    request.method = "POST";
    request.url = fake.url("/Sessions/Playing");
    request.headers = {{"Content-Type", "application/json"}};
    request.body = QByteArray(R"({"ItemId":"abc","PositionTicks":1200000})");
    auto response = QCoro::waitFor(loader.send(request, {}));
    EXPECT_EQ(response.statusCode, 200);
    // The server answers with the number of bytes it received. The JSON text sent is 40 characters
    // long, so a cut or altered body would show here as well as in the log below.
    EXPECT_EQ(response.body, QByteArray(R"({"length":40})"));
    const auto logged = fake.requests("POST", "/Sessions/Playing");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged.front().body, R"({"ItemId":"abc","PositionTicks":1200000})");
    EXPECT_EQ(logged.front().header("Content-Type"), "application/json");
}

TEST(HttpLoader, followsRedirectsOnTheSameServerAndTurnsPostIntoGetOn303)
{
    FakeJellyfin fake;
    FakeJellyfin::Response moved = FakeJellyfin::Response::withStatus(302);
    // This Location is a bare path that has to be resolved against the request's URL, while the
    // 303 below gives a full URL.
    moved.headers = {{"Location", "/Items/new"}};
    fake.route("GET", "/Items/old", moved);
    fake.route("GET", "/Items/new", FakeJellyfin::Response::json("[1]"));
    FakeJellyfin::Response seeOther = FakeJellyfin::Response::withStatus(303);
    seeOther.headers = {{"Location", fake.url("/Items/new").toString().toStdString()}};
    fake.route("POST", "/Items/submit", seeOther);
    FakeJellyfin::Response loop = FakeJellyfin::Response::withStatus(307);
    loop.headers = {{"Location", "/loop"}};
    fake.route("GET", "/loop", loop);

    HttpLoader loader;
    HttpRequest request = get(fake.url("/Items/old"));
    request.headers = {{"X-Emby-Token", "secret-token"}};
    auto response = QCoro::waitFor(loader.send(request, {}));
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(response.body, QByteArray("[1]"));
    auto followed = fake.requests("GET", "/Items/new");
    ASSERT_EQ(followed.size(), 1u);
    EXPECT_EQ(followed.front().header("X-Emby-Token"), "secret-token"); // same server keeps it

    HttpRequest post;
    post.method = "POST";
    post.url = fake.url("/Items/submit");
    post.headers = {{"Content-Type", "application/json"}};
    post.body = QByteArray("{}");
    auto afterPost = QCoro::waitFor(loader.send(post, {}));
    EXPECT_EQ(afterPost.statusCode, 200);
    followed = fake.requests("GET", "/Items/new");
    // The log still holds the GET from the 302 above, so the redirected POST makes it two. The
    // back entry is the newer one, and it must have lost the POST's body.
    ASSERT_EQ(followed.size(), 2u);
    EXPECT_TRUE(followed.back().body.empty());

    auto looping = observe(loader.send(get(fake.url("/loop")), {}));
    ASSERT_TRUE(finishes(looping));
    ASSERT_TRUE(looping->error);
    EXPECT_EQ(transportKind(looping->error), HttpTransportError::Kind::redirect);
    EXPECT_EQ(fake.requests("GET", "/loop").size(), 11u); // the first request and ten redirects
}

TEST(HttpLoader, streamDeliversChunksAsTheyArrive)
{
    PieceServer server;
    server.chunked("/Audio/stream", {"one", "two", "three"});
    HttpLoader loader;
    std::shared_ptr<HttpStream> stream = loader.open(get(server.url("/Audio/stream")), {});
    auto head = QCoro::waitFor(stream->head());
    EXPECT_EQ(head.statusCode, 200);
    EXPECT_EQ(head.header("Transfer-Encoding"), QByteArray("chunked"));

    // The first piece is readable while the server still holds back the rest.
    auto first = QCoro::waitFor(stream->nextChunk());
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(*first, QByteArray("one"));

    // Lets both remaining chunks go. They are joined before the comparison because the sizes in
    // which bytes reach the reader need not match the server's chunks: "two" and "three" may come
    // as one piece.
    server.open(2);
    auto rest = observe(readAll(stream));
    ASSERT_TRUE(finishes(rest));
    ASSERT_FALSE(rest->error);
    QByteArray joined;
    for (const auto &chunk : *rest->value)
        joined += chunk;
    EXPECT_EQ(joined, QByteArray("twothree"));
}

TEST(HttpLoader, largeBodiesArriveWholeThroughSendAndStream)
{
    FakeJellyfin fake;
    // The odd 17 bytes keep the size, 5242897, from being a multiple of a round buffer size. The
    // pattern repeats only every 251 bytes, so a lost, doubled or swapped block of such a size
    // changes the content and not just the length.
    QByteArray bytes(5 * 1024 * 1024 + 17, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 7919) % 251);
    fake.serveFile("/Items/a/Download", bytes);
    HttpLoader loader;

    auto whole = QCoro::waitFor(loader.send(get(fake.url("/Items/a/Download")), {}));
    EXPECT_EQ(whole.body.size(), bytes.size());
    // Comparing inside EXPECT_TRUE keeps a failure from printing megabytes of bytes, as EXPECT_EQ
    // would try to.
    EXPECT_TRUE(whole.body == bytes);

    // The stream reads ahead at most 1 MiB; a reader that takes its time still gets every byte.
    std::shared_ptr<HttpStream> stream = loader.open(get(fake.url("/Items/a/Download")), {});
    auto pieces = observe(readAll(stream));
    ASSERT_TRUE(finishes(pieces));
    ASSERT_FALSE(pieces->error);
    QByteArray joined;
    for (const auto &piece : *pieces->value)
        joined += piece;
    EXPECT_TRUE(joined == bytes);
}

TEST(HttpLoader, destroyingAStreamAbortsItsTransfer)
{
    PieceServer server;
    server.trickle("/Audio/slow");
    HttpLoader loader;
    auto stream = loader.open(get(server.url("/Audio/slow")), {});
    QCoro::waitFor(stream->head());
    // Having read a byte proves that the transfer is running, so the reset below ends a live
    // transfer and not one still being set up.
    ASSERT_TRUE(QCoro::waitFor(stream->nextChunk()).has_value());
    stream.reset();
    ASSERT_TRUE(runEventsUntil([&] { return server.clientGone(); }));
}

TEST(HttpLoader, streamReadWithoutHeadStillFollowsRedirects)
{
    FakeJellyfin fake;
    FakeJellyfin::Response moved = FakeJellyfin::Response::withStatus(307);
    moved.headers = {{"Location", "/Audio/real"}};
    // The redirect has a body of its own, which must not appear as the first chunk. The stream has
    // to settle the redirect by itself here, as nobody awaits head().
    moved.body = "redirect page";
    fake.route("GET", "/Audio/moved", moved);
    fake.serveFile("/Audio/real", QByteArray("RIFFdata"));
    HttpLoader loader;
    std::shared_ptr<HttpStream> stream = loader.open(get(fake.url("/Audio/moved")), {});
    auto first = QCoro::waitFor(stream->nextChunk());
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(*first, QByteArray("RIFFdata"));
    EXPECT_FALSE(QCoro::waitFor(stream->nextChunk()).has_value());
}

TEST(HttpLoader, cancellationAbortsASlowTransfer)
{
    PieceServer server;
    server.trickle("/Audio/slow");
    HttpLoader loader;
    CancelSource source;
    auto response = observe(loader.send(get(server.url("/Audio/slow")), source.token()));
    // Cancelling only after the server has written a byte makes sure that a transfer under way is
    // aborted, not a request that has yet to leave.
    ASSERT_TRUE(runEventsUntil([&] { return server.started(); }));
    source.cancel();
    ASSERT_TRUE(finishes(response));
    EXPECT_TRUE(response->cancelled());
    // The reply was aborted: the server sees the connection closed while it waits to write.
    ASSERT_TRUE(runEventsUntil([&] { return server.clientGone(); }));
}

TEST(HttpLoader, cancellationFromAnotherThreadAbortsAStream)
{
    PieceServer server;
    server.trickle("/Audio/slow");
    HttpLoader loader;
    CancelSource source;
    std::shared_ptr<HttpStream> stream = loader.open(get(server.url("/Audio/slow")), source.token());
    QCoro::waitFor(stream->head());
    ASSERT_TRUE(QCoro::waitFor(stream->nextChunk()).has_value());
    // The lambda cancels through its own copy of the source, so copies have to share one state
    // with the token. The test thread is blocked in join() meanwhile, so cancel() must return
    // without needing this thread's event loop.
    std::thread([source]() mutable { source.cancel(); }).join();
    // Nobody awaits the stream now; the cancellation still aborts the reply.
    ASSERT_TRUE(runEventsUntil([&] { return server.clientGone(); }));
    // A read after the cancellation must report it. An ordinary end would make a cut-off stream
    // look complete.
    auto next = observe(stream->nextChunk());
    ASSERT_TRUE(finishes(next));
    EXPECT_TRUE(next->cancelled());
}

TEST(HttpLoader, idleTimeOutIsATransportError)
{
    PieceServer server;
    // The gate is not opened in this test, so the answer stalls after "start" with the connection
    // still up, and only the idle time-out can end it.
    server.chunked("/Audio/stall", {"start", "never sent"});
    HttpLoader loader;
    HttpRequest request = get(server.url("/Audio/stall"));
    request.idleTimeout = 300ms;
    auto response = observe(loader.send(request, {}));
    ASSERT_TRUE(finishes(response));
    ASSERT_TRUE(response->error);
    EXPECT_EQ(transportKind(response->error), HttpTransportError::Kind::timedOut);
}

TEST(HttpLoader, refusedConnectionIsATransportError)
{
    // The system picks a free port for the probe, and closing the probe leaves a port number that
    // refuses connections.
    quint16 port = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    } // closed: nothing listens on the port now
    HttpLoader loader;
    auto response = observe(loader.send(get(QUrl(QStringLiteral("http://127.0.0.1:%1/System/Info").arg(port))), {}));
    ASSERT_TRUE(finishes(response));
    ASSERT_TRUE(response->error);
    EXPECT_EQ(transportKind(response->error), HttpTransportError::Kind::connectionFailed);

    auto stream = loader.open(get(QUrl(QStringLiteral("http://127.0.0.1:%1/Audio").arg(port))), {});
    // Opening a stream to a dead port does not fail by itself. The error reaches the caller
    // through head().
    auto head = observe(stream->head());
    ASSERT_TRUE(finishes(head));
    ASSERT_TRUE(head->error);
    EXPECT_EQ(transportKind(head->error), HttpTransportError::Kind::connectionFailed);
}

TEST(HttpLoader, destroyingTheLoaderEndsItsTransfersWithCancellation)
{
    PieceServer server;
    server.chunked("/Audio/slow", {"start", "never sent"});
    auto loader = std::make_unique<HttpLoader>();
    auto response = observe(loader->send(get(server.url("/Audio/slow")), {}));
    ASSERT_TRUE(runEventsUntil([&] { return server.started(); }));
    // The request is still being awaited when its loader goes. The loader has to end it, or the
    // waiting coroutine would never resume.
    loader.reset();
    ASSERT_TRUE(finishes(response));
    EXPECT_TRUE(response->cancelled());
}

TEST(HttpLoader, worksOnTheThreadItWasMovedTo)
{
    FakeJellyfin fake;
    fake.route("GET", "/System/Info", FakeJellyfin::Response::json(R"({"Version":"10.9.11"})"));
    QThread networkThread;
    networkThread.start();
    // Created without a parent, because Qt does not move an object that has one to another thread.
    // Its deletion is therefore tied to the end of the thread below.
    auto *loader = new HttpLoader;
    loader->moveToThread(&networkThread);
    QObject::connect(&networkThread, &QThread::finished, loader, &QObject::deleteLater);

    std::mutex resultLock;
    std::shared_ptr<Outcome<HttpResponse>> outcome;
    const QUrl url = fake.url("/System/Info");
    // The request has to be started on the loader's thread, so the call is posted there. The
    // lambda refers to locals of this test, which stay alive because the test waits for the
    // outcome. The lock covers handing over the pointer between the two threads.
    postTo(loader, [loader, url, &resultLock, &outcome] {
        auto started = observe(loader->send(get(url), {}));
        std::lock_guard lock(resultLock);
        outcome = started;
    });
    auto ended = [&] {
        std::lock_guard lock(resultLock);
        return outcome && outcome->done;
    };
    ASSERT_TRUE(runEventsUntil(ended));
    {
        std::lock_guard lock(resultLock);
        ASSERT_FALSE(outcome->error);
        EXPECT_EQ(outcome->value->body, QByteArray(R"({"Version":"10.9.11"})"));
        // The awaiting coroutine must resume on the loader's thread and not on the one that runs
        // the test.
        EXPECT_NE(outcome->resumedOn, QThread::currentThreadId());
    }
    networkThread.quit();
    networkThread.wait();
}

// An answer read whole is held in memory: past its limit it fails instead of growing for ever, both
// when the answer announces its length and when it never ends.
TEST(HttpLoader, aBodyPastItsLimitFailsAsTooLarge)
{
    HostileServer hostile;
    hostile.endlessBody("/System/Info/Public");
    FakeJellyfin fake;
    // The body is 5000 spaces and "{}", 5002 bytes in all: above the limit of 4096 in the table,
    // and exactly at the limit used at the end of the test.
    fake.route("GET", "/Items", FakeJellyfin::Response::json(std::string(5000, ' ') + "{}"));

    struct Case {
        const char *name;
        QUrl url;
        qint64 limit;
    };
    const std::vector<Case> cases{
        {"endless chunked answer", hostile.url("/System/Info/Public"), 100 * 1024},
        {"announced length above the limit", fake.url("/Items"), 4096},
    };
    HttpLoader loader;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HttpRequest request = get(c.url);
        request.maximumBodyBytes = c.limit;
        auto response = observe(loader.send(request, {}));
        ASSERT_TRUE(finishes(response, 60s)); // a loaded sanitizer build moves local bytes slowly
        ASSERT_TRUE(response->error);
        EXPECT_EQ(transportKind(response->error), HttpTransportError::Kind::tooLarge);
    }
    ASSERT_TRUE(runEventsUntil([&] { return hostile.clientGone(); })) << "the endless answer was not aborted";

    HttpRequest within = get(fake.url("/Items"));
    // The limit itself is still allowed: 5002 bytes pass with a maximum of 5002.
    within.maximumBodyBytes = 5002;
    EXPECT_EQ(QCoro::waitFor(loader.send(within, {})).body.size(), 5002);
}

// One byte now and then keeps the idle time-out from firing; an overall deadline or a minimum rate
// ends such a transfer, buffered or streamed, while a transfer that ends in time is answered as usual.
TEST(HttpLoader, aDeadlineOrAMinimumRateEndsATransferThatTricklesForEver)
{
    HostileServer hostile;
    hostile.trickle("/Users/AuthenticateByName", 20ms);
    FakeJellyfin fake;
    fake.route("GET", "/System/Info", FakeJellyfin::Response::json("{}"));

    struct Case {
        const char *name;
        std::chrono::milliseconds deadline;
        HttpRequest::MinimumRate minimumRate;
    };
    // Each row sets one of the two limits and leaves the other off; a deadline of 0 ms means none.
    // At one byte every 20 ms about 15 bytes arrive in 300 ms, far below 64 * 1024 = 65536.
    const std::vector<Case> cases{
        {"deadline", 400ms, {}},
        {"minimum rate", 0ms, {64 * 1024, 300ms}},
    };
    HttpLoader loader;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HttpRequest request = get(hostile.url("/Users/AuthenticateByName"));
        request.deadline = c.deadline;
        request.minimumRate = c.minimumRate;
        auto response = observe(loader.send(request, {}));
        ASSERT_TRUE(finishes(response));
        ASSERT_TRUE(response->error);
        EXPECT_EQ(transportKind(response->error), HttpTransportError::Kind::timedOut);

        std::shared_ptr<HttpStream> stream = loader.open(request, {});
        auto pieces = observe(readAll(stream));
        ASSERT_TRUE(finishes(pieces));
        ASSERT_TRUE(pieces->error);
        EXPECT_EQ(transportKind(pieces->error), HttpTransportError::Kind::timedOut);

        // The same limits must not harm a normal answer. Its body is just two bytes, so a short
        // transfer that is over in time must not be taken for a slow one.
        HttpRequest quick = get(fake.url("/System/Info"));
        quick.deadline = c.deadline;
        quick.minimumRate = c.minimumRate;
        EXPECT_EQ(QCoro::waitFor(loader.send(quick, {})).statusCode, 200);
    }
}

// A password must never be posted to a server the user did not name: the redirect is refused
// before anything reaches the other server.
TEST(HttpLoader, aPostIsNeverRedirectedToAnotherServer)
{
    FakeJellyfin named;
    FakeJellyfin other;
    other.route("POST", "/Users/AuthenticateByName", FakeJellyfin::Response::json(R"({"AccessToken":"x"})"));
    // Clients commonly turn a POST into a GET on 302, while 307 and 308 repeat it with its body.
    // All three must be refused when they lead to another server.
    for (int status : {302, 307, 308}) {
        SCOPED_TRACE(status);
        FakeJellyfin::Response moved = FakeJellyfin::Response::withStatus(status);
        moved.headers = {{"Location", other.url("/Users/AuthenticateByName").toString().toStdString()}};
        named.route("POST", "/Users/AuthenticateByName", moved);
        HttpLoader loader;
        HttpRequest request;
        request.method = "POST";
        request.url = named.url("/Users/AuthenticateByName");
        request.body = QByteArray(R"({"Username":"ana","Pw":"secret"})");
        auto response = observe(loader.send(request, {}));
        ASSERT_TRUE(finishes(response));
        ASSERT_TRUE(response->error);
        EXPECT_EQ(transportKind(response->error), HttpTransportError::Kind::redirect);
    }
    // Counts requests of every kind over all three statuses, so even a GET without the body would
    // fail the test.
    EXPECT_EQ(other.requestCount(), 0u);
}

// A page the person opens must not wait behind loads nobody waits on: at most backgroundLimit
// background requests are out at once (fewer than Qt's six connections to a host), so a foreground
// request sent after many background ones reaches the server while they are all still unanswered.
TEST(HttpLoader, aForegroundRequestLeavesAheadOfQueuedBackgroundOnes)
{
    HoldingServer server;
    HttpLoader loader;
    constexpr int backgroundCount = 10;
    std::vector<std::shared_ptr<Outcome<HttpResponse>>> background;
    for (int i = 0; i < backgroundCount; ++i) {
        HttpRequest request = get(server.url("b" + std::to_string(i)));
        request.priority = HttpRequest::Priority::background;
        background.push_back(observe(loader.send(request, {})));
    }
    ASSERT_TRUE(runEventsUntil([&] { return server.arrived().size() == std::size_t(HttpLoader::backgroundLimit); }));
    // The condition is never true, so this runs events for the full 200 ms and gives a background
    // request beyond the limit time to show up. The result is of no interest.
    runEventsUntil([] { return false; }, 200ms);
    EXPECT_EQ(server.arrived().size(), std::size_t(HttpLoader::backgroundLimit)) << "more background requests left";

    auto foreground = observe(loader.send(get(server.url("f")), {}));
    ASSERT_TRUE(runEventsUntil([&] { return server.arrived().size() == std::size_t(HttpLoader::backgroundLimit) + 1; }))
        << "the foreground request waits behind the background ones";
    EXPECT_EQ(server.arrived().back(), "f");

    server.release();
    ASSERT_TRUE(finishes(foreground));
    ASSERT_FALSE(foreground->error);
    EXPECT_EQ(foreground->value->body, QByteArray("ok"));
    for (const auto &response : background) {
        ASSERT_TRUE(finishes(response));
        ASSERT_FALSE(response->error);
        EXPECT_EQ(response->value->statusCode, 200);
    }
    // Once released, the server answers at once, so the queued requests follow as places become
    // free. All 10 background requests and the foreground one must have arrived, 11 in all.
    EXPECT_EQ(server.arrived().size(), std::size_t(backgroundCount) + 1);
    // Even while the queue empties, no more than the background limit plus the one foreground
    // request may be out together.
    EXPECT_LE(server.mostHeld(), HttpLoader::backgroundLimit + 1);
}

// A background request still waiting for its turn is never sent once cancelled, nor once its
// loader is gone; either way it ends with CancellationError.
TEST(HttpLoader, aWaitingBackgroundRequestEndsWithItsCancellationOrItsLoader)
{
    HoldingServer server;
    auto loader = std::make_unique<HttpLoader>();
    // Uses the loader through a reference to the local pointer, so it must not be called after
    // loader.reset(). An empty token means that the request is not cancelled from outside.
    auto sendInBackground = [&](const std::string &name, CancelToken token) {
        HttpRequest request = get(server.url(name));
        request.priority = HttpRequest::Priority::background;
        return observe(loader->send(request, std::move(token)));
    };
    std::vector<std::shared_ptr<Outcome<HttpResponse>>> out;
    // Fills every background place with requests the server holds, so the next ones have to wait
    // inside the loader.
    for (int i = 0; i < HttpLoader::backgroundLimit; ++i)
        out.push_back(sendInBackground("out" + std::to_string(i), {}));
    ASSERT_TRUE(runEventsUntil([&] { return server.arrived().size() == std::size_t(HttpLoader::backgroundLimit); }));

    CancelSource source;
    auto cancelled = sendInBackground("cancelled", source.token());
    auto dropped = sendInBackground("dropped", {});
    // Gives both waiting requests the chance to leave by mistake before one is cancelled; the
    // counts at the end would show it.
    drainEvents();
    source.cancel();
    ASSERT_TRUE(finishes(cancelled));
    EXPECT_TRUE(cancelled->cancelled());
    // Cancelling one waiting request must leave the other in the queue, untouched.
    EXPECT_FALSE(dropped->done);

    // Destroying the loader has to end both kinds of request with a cancellation: the one still
    // queued and those the server is holding.
    loader.reset();
    ASSERT_TRUE(finishes(dropped));
    EXPECT_TRUE(dropped->cancelled());
    for (const auto &response : out) {
        ASSERT_TRUE(finishes(response));
        EXPECT_TRUE(response->cancelled());
    }
    const auto arrived = server.arrived();
    EXPECT_EQ(std::count(arrived.begin(), arrived.end(), "cancelled"), 0);
    EXPECT_EQ(std::count(arrived.begin(), arrived.end(), "dropped"), 0);
    server.release();
}
