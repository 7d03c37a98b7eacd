#pragma once
// A stand-in for HttpLoading that records every request and answers from a script, without a
// socket. For tests of code that sends through HttpLoading (the Jellyfin client, downloads, reports).
//
//     RecordingHttpLoader http;
//     http.answer("GET", "/System/Info", {200, {{"Content-Type", "application/json"}}, R"({"Version":"10.9.11"})"});
//     http.fail("POST", "/Sessions/Playing", HttpTransportError::Kind::timedOut);
//     http.setHandler([](const HttpRequest &request) -> HttpResponse { ... });   // for the rest
//     ... code under test ...
//     EXPECT_EQ(http.requests().size(), 2u);
//
// Answers are looked up by method and URL path (exact); then the handler; otherwise 404 with an empty
// body. A held route (hold()) keeps its callers waiting until release(), so a test can cancel them or
// order their answers. Streams (open()) hand the body out in pieces of chunkSize bytes.
// A cancelled token ends a call with CancellationError, also while it is held.
// Thread: used from the test's thread (the one running the event loop).
#include "OstrelPlatform/HttpLoading.h"

#include <QString>
#include <functional>
#include <map>
#include <memory>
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

    // Calls to method + path wait until release() (or release(method, path)).
    void hold(QByteArray method, QString path);
    void release();
    void release(const QByteArray &method, const QString &path);

    // Body pieces handed out by streams (default 4096 bytes).
    void setChunkSize(qsizetype bytes);

    // Every request so far, oldest first, and those to one method + path.
    std::vector<HttpRequest> requests() const;
    std::vector<HttpRequest> requests(const QByteArray &method, const QString &path) const;
    // Calls waiting on a held route now.
    std::size_t heldCount() const;

    QCoro::Task<HttpResponse> send(HttpRequest request, CancelToken token) override;
    std::unique_ptr<HttpStream> open(HttpRequest request, CancelToken token) override;

    struct State;

private:
    std::shared_ptr<State> state_;
};

} // namespace ostrel::test
