#pragma once
// An HttpLoading for ostrel-jellyfin that sends through an HttpLoader and notes why the last transfer
// failed below HTTP, and the last status outside 200 to 299 a server answered with, so the tool can say
// more than the client's one-word ServerError: "cannot reach http://127.0.0.1:9: connection refused",
// "http://127.0.0.1:8096 answered with a server error (status 503)".
//
// Thread: the tool's main thread only (one HttpLoader, used where it was made).
#include "OstrelPlatform/http/HttpLoader.h"

#include <memory>
#include <optional>
#include <string>

namespace ostrel::tool {

class NotingLoader final : public HttpLoading {
public:
    // The cause of the last transport failure, in words ("connection refused"), and the address it
    // was sent to (scheme, host and port), or none when no transfer failed.
    struct Failure {
        std::string address;
        HttpTransportError::Kind kind;
        std::string cause;
    };

    QCoro::Task<HttpResponse> send(HttpRequest request, CancelToken token) override;
    std::unique_ptr<HttpStream> open(HttpRequest request, CancelToken token) override;

    // A status outside 200 to 299, and the address (scheme, host and port) that answered it.
    struct Status {
        std::string address;
        int code = 0;
    };

    const std::optional<Failure> &lastFailure() const { return *m_lastFailure; }
    const std::optional<Status> &lastStatus() const { return *m_lastStatus; }

private:
    std::shared_ptr<HttpLoader> m_loader = std::make_shared<HttpLoader>();
    std::shared_ptr<std::optional<Failure>> m_lastFailure = std::make_shared<std::optional<Failure>>();
    std::shared_ptr<std::optional<Status>> m_lastStatus = std::make_shared<std::optional<Status>>();
};

} // namespace ostrel::tool
