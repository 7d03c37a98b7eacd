#pragma once
// A stand-in for HttpLoading that records every request and answers from a script, without a
// socket. For tests of code that sends through HttpLoading (the Jellyfin client, downloads, reports).
//
//     RecordingHttpLoader http;
//     http.answer("GET", "/System/Info", {200, {{"Content-Type", "application/json"}}, R"({"Version":"10.9.11"})"});
//     http.fail("POST", "/Sessions/Playing", HttpTransportError::Kind::timedOut);
//     http.setHandler([](const HttpRequest &request) -> HttpResponse { ... });   // for the rest
//     http.answer(200, R"({"Items":[]})");                 // or one answer for the rest
//     http.fail(HttpTransportError::Kind::timedOut);       // or the rest fail below HTTP
//     ... code under test ...
//     EXPECT_EQ(http.requests().size(), 2u);
//     RecordingHttpLoader::queryOf(http.lastRequest())     // what was sent last, query decoded
//
// Answers are looked up by method and URL path (exact); then the failure for the rest, if set; then
// the handler; otherwise 404 with an empty body. Setting a handler or an answer for the rest clears
// the failure for the rest. A send is recorded when it starts and its token is not cancelled; a
// stream is recorded when it is opened. A held route (hold()) keeps its callers waiting until release(), so a test can cancel them or
// order their answers. Streams (open()) hand the body out in pieces of chunkSize bytes.
// A cancelled token ends a call with CancellationError, also while it is held.
// Thread: used from the test's thread (the one running the event loop).
#include "OstrelPlatform/http/HttpLoading.h"

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ostrel::test {

class RecordingHttpLoader : public HttpLoading {
public:
    using Handler = std::function<HttpResponse(const HttpRequest &)>;

    RecordingHttpLoader();
    ~RecordingHttpLoader() override;

    void answer(QByteArray method, QString path, HttpResponse response);
    void fail(QByteArray method, QString path, HttpTransportError::Kind kind);
    void setHandler(Handler handler);
    // Every request without a route: this answer, or this transport failure.
    void answer(int status, QByteArray body = {});
    void fail(HttpTransportError::Kind kind);

    // Calls to method + path wait until release() (or release(method, path)).
    void hold(QByteArray method, QString path);
    void release();
    void release(const QByteArray &method, const QString &path);

    // Body pieces handed out by streams (default 4096 bytes).
    void setChunkSize(qsizetype bytes);

    // Every request so far, oldest first, and those to one method + path.
    std::vector<HttpRequest> requests() const;
    std::vector<HttpRequest> requests(const QByteArray &method, const QString &path) const;
    // The last request; fails the test (and returns an empty request) when none was sent.
    HttpRequest lastRequest() const;
    // Calls waiting on a held route now.
    std::size_t heldCount() const;

    // The query items of a request's URL in order, percent-decoded: {"name", "value"} pairs.
    static std::vector<std::pair<std::string, std::optional<std::string>>> queryOf(const HttpRequest &request);
    // The value of a header, or none.
    static std::optional<std::string> headerOf(const HttpRequest &request, const char *name);

    QCoro::Task<HttpResponse> send(HttpRequest request, CancelToken token) override;
    std::unique_ptr<HttpStream> open(HttpRequest request, CancelToken token) override;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace ostrel::test
