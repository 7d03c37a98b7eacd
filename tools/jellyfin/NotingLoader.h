#pragma once
// An HttpLoading for ostrel-jellyfin that sends through an HttpLoader and notes why the last transfer
// failed below HTTP, so the tool can say more than the client's one-word ServerError:
// "cannot reach http://127.0.0.1:9: connection refused".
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

    const std::optional<Failure> &lastFailure() const { return *m_lastFailure; }

private:
    std::shared_ptr<HttpLoader> m_loader = std::make_shared<HttpLoader>();
    std::shared_ptr<std::optional<Failure>> m_lastFailure = std::make_shared<std::optional<Failure>>();
};

} // namespace ostrel::tool
