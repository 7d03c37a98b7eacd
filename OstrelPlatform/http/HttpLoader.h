#pragma once
// HttpLoader: HttpLoading over its own QNetworkAccessManager.
//
// Thread: the loader and every request through it live on one thread, the one that created it or
// that it was moved to (moveToThread) before first use; send() and open() are called there, and the
// returned tasks and streams are awaited there. That thread runs a Qt event loop. The main thread
// and the audio network thread each have their own loader.
//
// Behaviour:
// - HTTP/1.1 or HTTP/2 as Qt negotiates; gzip/deflate answers are decoded by Qt.
// - Redirects are followed (at most 10) unless they lead from https to http. A redirect to another
//   host does not carry the credential header fields (Authorization, Cookie, X-Emby-Token,
//   X-Emby-Authorization, X-MediaBrowser-Token) along. 301/302/303 turn a POST into a GET without body.
// - request.idleTimeout becomes Qt's transfer time-out: no byte moving for that long fails with
//   HttpTransportError::Kind::timedOut. A streaming reader that stops reading for that long also
//   times out (the reply reads ahead at most 1 MiB while nobody takes it).
// - request.deadline bounds the whole transfer (timedOut), request.maximumBodyBytes what send() holds
//   (tooLarge, checked as the body arrives and against an announced Content-Length).
// - A redirect to another server is refused for a request with a body or marked
//   sameServerRedirectsOnly (HttpRedirect.h).
// - Cancelling the token aborts the QNetworkReply and ends the await with CancellationError.
// - Destroying the loader aborts its transfers; their awaits end with CancellationError.
// - Priority (HttpRequest::priority): Qt sends at most six requests at once to one host over HTTP/1.1
//   and queues the rest. At most backgroundLimit background requests of send() are out at once; the
//   others wait here, in the order they were sent, until one of those ends, so a foreground request
//   always finds a connection free and leaves at once however many background ones are queued.
//   Foreground requests also go ahead of every request waiting in Qt's own queue. A background
//   request cancelled while it waits here ends with CancellationError without being sent. Streams
//   (open) always leave at once.
#include "OstrelPlatform/http/HttpLoading.h"

#include <QObject>

#include <memory>

class QNetworkAccessManager;

namespace ostrel {

class HttpLoader final : public QObject, public HttpLoading {
    Q_OBJECT
public:
    // Background requests out at once: two of Qt's six connections to a host stay for foreground ones.
    static constexpr int backgroundLimit = 4;

    explicit HttpLoader(QObject *parent = nullptr);
    ~HttpLoader() override;

    QCoro::Task<HttpResponse> send(HttpRequest request, CancelToken token) override;
    std::unique_ptr<HttpStream> open(HttpRequest request, CancelToken token) override;

    class BackgroundGate;

private:
    QNetworkAccessManager *m_manager; // child of this loader
    std::shared_ptr<BackgroundGate> m_background;
};

} // namespace ostrel
