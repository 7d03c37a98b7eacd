#pragma once
// RecordingLoader: an HttpLoading for tests that records every request and answers from a script,
// without a network. Answers are made on the calling thread, before the send task returns.
//
//     auto loader = std::make_shared<RecordingLoader>();
//     loader->answer(200, R"({"Items":[]})");                  // every request
//     loader->answer([](const HttpRequest &r) { ... });         // or computed per request
//     loader->failWith(HttpTransportError::Kind::timedOut);     // or every send fails below HTTP
//     ... run the code under test ...
//     loader->requests().front().url                            // what was sent, in order
//
// open() serves the same answer as one stream (head, then the body in one chunk).
// Thread: use from one thread.
#include "OstrelPlatform/HttpLoading.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ostrel::test {

class RecordingLoader final : public HttpLoading {
public:
    using Handler = std::function<HttpResponse(const HttpRequest &)>;

    void answer(int status, QByteArray body = {}) { answer([=](const HttpRequest &) { return HttpResponse{status, {}, body}; }); }
    void answer(Handler handler)
    {
        handler_ = std::move(handler);
        failure_.reset();
    }
    void failWith(HttpTransportError::Kind kind) { failure_ = kind; }

    const std::vector<HttpRequest> &requests() const { return requests_; }
    // The last request sent; fails the test (and returns an empty request) when none was.
    HttpRequest lastRequest() const;
    // The query items of a request's URL in order, percent-decoded: {"name", "value"} pairs.
    static std::vector<std::pair<std::string, std::optional<std::string>>> queryOf(const HttpRequest &request);
    // The value of a header, or none.
    static std::optional<std::string> headerOf(const HttpRequest &request, const char *name);

    QCoro::Task<HttpResponse> send(HttpRequest request, CancelToken token) override;
    std::unique_ptr<HttpStream> open(HttpRequest request, CancelToken token) override;

private:
    HttpResponse respond(const HttpRequest &request);

    Handler handler_ = [](const HttpRequest &) { return HttpResponse{200, {}, "{}"}; };
    std::optional<HttpTransportError::Kind> failure_;
    std::vector<HttpRequest> requests_;
};

} // namespace ostrel::test
