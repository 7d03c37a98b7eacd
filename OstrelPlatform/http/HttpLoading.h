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
    // The body limit of a request that sets none. Every answer read whole is held in memory, so each
    // has a limit; 16 MiB is far above any answer of a JSON endpoint that is not a list of items,
    // which set their own (see JellyfinClient).
    static constexpr qint64 defaultMaximumBodyBytes = qint64(16) << 20;

    QByteArray method = "GET";
    QUrl url;
    HttpHeaders headers;
    std::optional<QByteArray> body;
    // The transfer is aborted (HttpTransportError::Kind::timedOut) when no byte moves for this long.
    std::chrono::milliseconds idleTimeout{60000};
    // The whole transfer, redirects and body included, must end within this, or it fails with
    // HttpTransportError::Kind::timedOut: a server that sends one byte now and then never trips the
    // idle time-out. For a stream (HttpLoading::open) it counts until the last byte. Zero: no deadline.
    std::chrono::milliseconds deadline{0};
    // Once `after` has passed, the transfer fails with HttpTransportError::Kind::timedOut whenever
    // fewer than bytesPerSecond per second (on average since the start) have arrived: the limit of
    // a transfer whose length varies, such as a range read that the server answers with the whole
    // file. bytesPerSecond 0: no minimum. Not for streams read at a listener's pace.
    struct MinimumRate {
        int64_t bytesPerSecond = 0;
        std::chrono::milliseconds after{30000};
    } minimumRate;
    // send() fails with HttpTransportError::Kind::tooLarge once the body grows past this (or when the
    // answer announces a longer Content-Length). Streams are read piece by piece and ignore it.
    qint64 maximumBodyBytes = defaultMaximumBodyBytes;
    // A redirect to another server (HttpRedirect.h) fails with HttpTransportError::Kind::redirect
    // instead of being followed. Always the case for a request with a body.
    bool sameServerRedirectsOnly = false;
    // Who waits for the answer. A foreground request (what the person just asked for) leaves at once
    // and goes ahead of every request still queued; a background request (a load nobody is waiting
    // on yet, such as the home page's refresh) may wait for others to finish (HttpLoader.h).
    enum class Priority { foreground, background };
    Priority priority = Priority::foreground;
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
        redirect,         // too many redirects, one to a less safe scheme, or one to another server refused
        tooLarge,         // the body is longer than the request's maximumBodyBytes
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
