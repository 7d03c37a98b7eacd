#pragma once
// The HTTP interface the rest of the code sends requests through, and its values.
//
// HttpLoader (HttpLoader.h) implements it over Qt Network; tests substitute a recording loader.
// An HTTP error status (404, 500, ...) is a response, not an error: the caller decides what it means.
// Only transport failures throw HttpTransportError; cancellation throws CancellationError.
#include "OstrelPlatform/async/Cancellation.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCoro/QCoroTask>
#include <QUrl>
#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {

// Header fields in order, names as given (compared case-insensitively).
using HttpHeaders = std::vector<std::pair<QByteArray, QByteArray>>;

// The first field named name (ASCII case-insensitive), if any.
std::optional<QByteArray> findHttpHeader(const HttpHeaders &headers, QByteArrayView name);

struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    HttpHeaders headers;
    std::optional<QByteArray> body;
    // The transfer is aborted (HttpTransportError::Kind::timedOut) when no byte moves for this long.
    std::chrono::milliseconds idleTimeout{60000};
};

// Status and header fields of a response, in arrival order.
struct HttpResponseHead {
    int statusCode = 0;
    HttpHeaders headers;

    std::optional<QByteArray> header(QByteArrayView name) const { return findHttpHeader(headers, name); }
};

struct HttpResponse {
    int statusCode = 0;
    HttpHeaders headers;
    QByteArray body;

    std::optional<QByteArray> header(QByteArrayView name) const { return findHttpHeader(headers, name); }
};

// A transfer that failed below HTTP: no usable response arrived.
class HttpTransportError : public std::runtime_error {
public:
    enum class Kind {
        timedOut,         // nothing moved within the idle time-out
        connectionFailed, // refused, reset or closed early
        hostNotFound,     // name resolution failed
        tls,              // handshake or certificate failure
        redirect,         // too many redirects, or one to a less safe scheme
        other,
    };

    HttpTransportError(Kind kind, const std::string &message) : std::runtime_error(message), m_kind(kind) {}
    Kind kind() const noexcept { return m_kind; }

private:
    Kind m_kind;
};

// "timedOut", "connectionFailed", ...
const char *toString(HttpTransportError::Kind kind) noexcept;

// A response read as it arrives. Await head() first, then nextChunk() until it returns std::nullopt.
// Destroying the stream aborts the transfer. Used on the thread that opened it, one await at a time.
class HttpStream {
public:
    virtual ~HttpStream() = default;
    // Status and headers (once they arrived). Throws HttpTransportError or CancellationError.
    virtual QCoro::Task<HttpResponseHead> head() = 0;
    // The next piece of the body as it arrives; std::nullopt at the end. Throws HttpTransportError
    // when the transfer fails midway, CancellationError when cancelled.
    virtual QCoro::Task<std::optional<QByteArray>> nextChunk() = 0;
};

class HttpLoading {
public:
    virtual ~HttpLoading() = default;
    // Sends request and reads the whole response. Cancelling token aborts the transfer.
    virtual QCoro::Task<HttpResponse> send(HttpRequest request, CancelToken token) = 0;
    // Starts request and returns at once; the response is read through the stream.
    virtual std::unique_ptr<HttpStream> open(HttpRequest request, CancelToken token) = 0;
};

} // namespace ostrel
