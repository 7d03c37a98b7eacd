/*
 * Sends HTTP requests through Qt's network manager and hands the answers to coroutines, either
 * whole (send) or piece by piece (open). Each request is a Transfer, which owns the current reply
 * and follows redirects itself. Its coroutines loop: check the reply, take what is there,
 * otherwise wait in activity() until a reply signal calls notify(), then check again. Transfers
 * work on the loader's thread; a cancellation from elsewhere is queued to it. Cancelling or
 * destroying the loader ends a waiting call with CancellationError, while network failures become
 * HttpTransportError.
 */
#include "OstrelPlatform/HttpLoader.h"

#include "OstrelPlatform/HttpRedirect.h"
#include "OstrelPlatform/Log.h"
#include "OstrelPlatform/Wakeup.h"

#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>

namespace ostrel {

// Names are compared without regard to case, as HTTP demands. If a name occurs more than once, the
// first one wins.
std::optional<QByteArray> findHttpHeader(const HttpHeaders &headers, QByteArrayView name)
{
    for (const auto &[fieldName, value] : headers)
        if (QByteArrayView(fieldName).compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return std::nullopt;
}

const char *toString(HttpTransportError::Kind kind) noexcept
{
    switch (kind) {
    case HttpTransportError::Kind::timedOut: return "timedOut";
    case HttpTransportError::Kind::connectionFailed: return "connectionFailed";
    case HttpTransportError::Kind::hostNotFound: return "hostNotFound";
    case HttpTransportError::Kind::tls: return "tls";
    case HttpTransportError::Kind::redirect: return "redirect";
    case HttpTransportError::Kind::other: return "other";
    }
    // Reached only by a value outside the enumerators.
    return "other";
}

namespace {

// Ten redirects are followed; the eleventh ends the request with an error.
constexpr int maximumRedirects = 10;
// Limits what Qt buffers for a streamed reply to 1 MiB. When the buffer is full, Qt stops reading
// from the network until the consumer takes some, so a slow reader does not pile up the body in
// memory.
constexpr qint64 streamReadAheadBytes = 1 << 20;

// One request through its redirects, driven by the coroutine that awaits it (on the loader's thread).
class Transfer : public std::enable_shared_from_this<Transfer> {
public:
    Transfer(QNetworkAccessManager *manager, HttpRequest request, CancelToken token, bool streaming)
        : manager_(manager), request_(std::move(request)), token_(std::move(token)), streaming_(streaming)
    {
    }

    ~Transfer() { dropReply(); }

    // Starts the first request and arranges for a cancellation from any thread to abort it.
    void start()
    {
        // Needs a shared_ptr owner already, so this cannot move into the constructor. The callback
        // holds a weak pointer, as a strong one would let the transfer's own registration keep it
        // alive.
        std::weak_ptr<Transfer> weak = shared_from_this();
        QPointer<QObject> context = detail::threadContext();
        cancelRegistration_ = token_.onCancel([weak, context] {
            if (context)
                QMetaObject::invokeMethod(
                    context.data(),
                    [weak] {
                        if (auto transfer = weak.lock())
                            transfer->dropReply();
                    },
                    Qt::QueuedConnection);
        });
        // With a token cancelled beforehand no reply is made, and the first checkUsable() throws
        // CancellationError.
        if (!token_.isCancelled())
            startReply();
    }

    // Status and headers of the final answer, following redirects.
    static QCoro::Task<HttpResponseHead> head(std::shared_ptr<Transfer> transfer)
    {
        // Here and in the loops below, nothing returns to the event loop between the checks and
        // activity(), so no reply signal is missed in between. A wake-up carries no result; it
        // only means that the state is worth another look.
        for (;;) {
            transfer->checkUsable();
            QNetworkReply *reply = transfer->reply_;
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            if (status.isValid()) {
                HttpResponseHead head;
                head.statusCode = status.toInt();
                for (const auto &[name, value] : reply->rawHeaderPairs())
                    head.headers.emplace_back(name, value);
                // None means that this answer is final. Otherwise it is the request to send next,
                // worked out from the current one.
                auto next = followRedirect(transfer->request_, head.statusCode, reply->rawHeader("Location"));
                if (!next) {
                    transfer->headResolved_ = true;
                    co_return head;
                }
                if (++transfer->redirects_ > maximumRedirects)
                    throw HttpTransportError(HttpTransportError::Kind::redirect, "too many redirects");
                log::debug("http", "redirected to " + next->url.toDisplayString(QUrl::RemoveQuery).toStdString());
                // request_ must be replaced before startReply(), which reads it, and it is also
                // the base for a further redirect. The old reply is dropped first, so its signals
                // cannot wake the new wait.
                transfer->request_ = std::move(*next);
                transfer->dropReply();
                transfer->startReply();
                continue;
            }
            // Finished without a status means that no HTTP answer arrived at all.
            if (reply->isFinished())
                transfer->throwTransportError();
            co_await transfer->activity();
        }
    }

    // The next piece of the body; std::nullopt at its end.
    static QCoro::Task<std::optional<QByteArray>> nextChunk(std::shared_ptr<Transfer> transfer)
    {
        if (!transfer->headResolved_)
            co_await head(transfer); // redirects are followed before any body byte is handed out
        for (;;) {
            transfer->checkUsable();
            QNetworkReply *reply = transfer->reply_;
            // Tested before isFinished(), so bytes still buffered when the reply ends are handed
            // out before the end or the error is reported.
            if (reply->bytesAvailable() > 0)
                co_return std::optional<QByteArray>(reply->readAll());
            if (reply->isFinished()) {
                transfer->throwIfFailed();
                co_return std::nullopt;
            }
            co_await transfer->activity();
        }
    }

    // The whole body.
    static QCoro::Task<QByteArray> body(std::shared_ptr<Transfer> transfer)
    {
        if (!transfer->headResolved_)
            co_await head(transfer);
        // Reads nothing until the reply is finished, so it suits only transfers that are not
        // streaming: with the read buffer capped, a longer body would stall and never finish.
        // sendTransfer is its one caller.
        for (;;) {
            transfer->checkUsable();
            QNetworkReply *reply = transfer->reply_;
            if (reply->isFinished()) {
                transfer->throwIfFailed();
                co_return reply->readAll();
            }
            co_await transfer->activity();
        }
    }

private:
    void startReply()
    {
        if (!manager_)
            throw CancellationError();
        QNetworkRequest request(request_.url);
        for (const auto &[name, value] : request_.headers)
            request.setRawHeader(name, value);
        // Qt must not follow redirects on its own, because head() counts them and builds each next
        // request.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        // Limits the time without progress, not the whole transfer. Qt aborts the reply when it
        // runs out, which throwTransportError reports as timedOut.
        request.setTransferTimeout(static_cast<int>(request_.idleTimeout.count()));

        const QByteArray &method = request_.method;
        QNetworkReply *reply = nullptr;
        // Qt's own calls serve plain GET and HEAD. Any request with a body goes out as a custom
        // one, whatever its method, so the body is sent even with GET.
        if (method == "GET" && !request_.body)
            reply = manager_->get(request);
        else if (method == "HEAD" && !request_.body)
            reply = manager_->head(request);
        else if (request_.body)
            reply = manager_->sendCustomRequest(request, method, *request_.body);
        else
            reply = manager_->sendCustomRequest(request, method);
        if (streaming_)
            reply->setReadBufferSize(streamReadAheadBytes);

        reply_ = reply;
        std::weak_ptr<Transfer> weak = shared_from_this();
        auto notify = [weak] {
            if (auto transfer = weak.lock())
                transfer->notify();
        };
        // The lambdas hold weak pointers, so a reply does not keep its transfer alive. destroyed
        // is included for the case that the loader goes away with its replies: the waiting
        // coroutine wakes, finds reply_ empty and throws CancellationError.
        connections_ = {
            QObject::connect(reply, &QNetworkReply::metaDataChanged, notify),
            QObject::connect(reply, &QNetworkReply::readyRead, notify),
            QObject::connect(reply, &QNetworkReply::finished, notify),
            QObject::connect(reply, &QObject::destroyed, notify),
        };
    }

    // Aborts and releases the current reply (when the transfer ends, is cancelled or redirected).
    void dropReply()
    {
        // abort() emits finished at once, so the connections go first and reply_ is cleared before
        // it. A coroutine woken at the end then finds no reply and reports a cancellation, not the
        // time-out that an aborted reply would be taken for.
        for (auto &connection : connections_)
            QObject::disconnect(connection);
        connections_.clear();
        if (QNetworkReply *reply = reply_.data()) {
            reply_.clear();
            if (!reply->isFinished())
                reply->abort();
            // Deferred, because this can run while one of the reply's own signals is still being
            // delivered.
            reply->deleteLater();
        }
        notify();
    }

    void notify()
    {
        // Moved out before firing, so waiting_ is already empty if the woken coroutine starts
        // another wait. With nobody waiting, a signal does nothing.
        if (auto waiting = std::move(waiting_))
            waiting->fire();
    }

    // Waits for the reply to make progress; a cancellation aborts it.
    QCoro::Task<void> activity()
    {
        // There is room for one waiter: a second call before the first wakes would replace
        // waiting_, and signals would no longer reach the first. Calls on one transfer must
        // therefore be awaited one after another.
        auto wakeup = std::make_shared<detail::Wakeup>();
        waiting_ = wakeup;
        return awaitActivity(shared_from_this(), wakeup);
    }

    // Takes both pointers by value, so the coroutine keeps the transfer and the wake-up alive
    // while it is suspended.
    static QCoro::Task<void> awaitActivity(std::shared_ptr<Transfer> transfer, std::shared_ptr<detail::Wakeup> wakeup)
    {
        try {
            co_await detail::WakeAwaiter(wakeup, transfer->token_);
        } catch (const CancellationError &) {
            transfer->dropReply();
            throw;
        }
    }

    // Throws CancellationError when cancelled or when the reply went away with its loader.
    void checkUsable()
    {
        if (token_.isCancelled()) {
            dropReply();
            throw CancellationError();
        }
        // Empty when the request was cancelled before it started, after dropReply(), or once the
        // reply was destroyed along with the loader.
        if (!reply_)
            throw CancellationError();
    }

    void throwIfFailed()
    {
        QNetworkReply *reply = reply_;
        const QNetworkReply::NetworkError code = reply->error();
        if (code == QNetworkReply::NoError)
            return;
        // A status from the server is an answer (4xx and 5xx come back as responses); only a failure
        // below HTTP, or one that cut the body short, is a transport error.
        // Qt reports 4xx and 5xx statuses as content (2xx codes), protocol (400 is
        // ProtocolInvalidOperationError) or server (4xx codes) errors; network and proxy failures are
        // below 200, and ProtocolUnknownError / ProtocolFailure mean no sound answer was read.
        const bool isHttpStatusError = code >= QNetworkReply::ContentAccessDenied && code != QNetworkReply::ProtocolUnknownError &&
                                       code != QNetworkReply::ProtocolFailure;
        // A 404 arrives as ContentNotFoundError (203) with a status and returns here as a normal
        // answer. A connection closed in mid-body is RemoteHostClosedError (2): below 201, so it
        // throws even though a 200 status was read.
        if (isHttpStatusError && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
            return;
        throwTransportError();
    }

    [[noreturn]] void throwTransportError()
    {
        QNetworkReply *reply = reply_;
        // Code and text are read before dropReply() gives up the reply. Later calls on this
        // transfer then find no reply and throw CancellationError.
        const QNetworkReply::NetworkError code = reply->error();
        const std::string message = reply->errorString().toStdString();
        using Kind = HttpTransportError::Kind;
        Kind kind = Kind::other;
        switch (code) {
        case QNetworkReply::OperationCanceledError: // Qt's transfer time-out aborts the reply
        case QNetworkReply::TimeoutError:
            kind = Kind::timedOut;
            break;
        case QNetworkReply::ConnectionRefusedError:
        case QNetworkReply::RemoteHostClosedError:
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::NetworkSessionFailedError:
        case QNetworkReply::UnknownNetworkError:
        case QNetworkReply::ProxyConnectionRefusedError:
        case QNetworkReply::ProxyConnectionClosedError:
        case QNetworkReply::ProxyNotFoundError:
        case QNetworkReply::ProxyTimeoutError:
            kind = Kind::connectionFailed;
            break;
        case QNetworkReply::HostNotFoundError:
            kind = Kind::hostNotFound;
            break;
        case QNetworkReply::SslHandshakeFailedError:
            kind = Kind::tls;
            break;
        case QNetworkReply::TooManyRedirectsError:
        case QNetworkReply::InsecureRedirectError:
            kind = Kind::redirect;
            break;
        default:
            break;
        }
        dropReply();
        throw HttpTransportError(kind, message);
    }

    // Loader's thread only.
    QPointer<QNetworkAccessManager> manager_;
    HttpRequest request_;
    const CancelToken token_;
    const bool streaming_;
    QPointer<QNetworkReply> reply_;
    std::vector<QMetaObject::Connection> connections_;
    // The wake-up of the coroutine now suspended in activity(), or null when none waits.
    std::shared_ptr<detail::Wakeup> waiting_;
    int redirects_ = 0;
    bool headResolved_ = false; // the final answer's status arrived (no redirect left to follow)
    CancelRegistration cancelRegistration_;
};

// Status and headers are resolved first, so body() finds headResolved_ set and goes straight to
// waiting for the end.
QCoro::Task<HttpResponse> sendTransfer(std::shared_ptr<Transfer> transfer)
{
    HttpResponseHead head = co_await Transfer::head(transfer);
    QByteArray body = co_await Transfer::body(transfer);
    co_return HttpResponse{head.statusCode, std::move(head.headers), std::move(body)};
}

// Lets a caller pull one transfer's answer in pieces. nextChunk() may come without head(), since
// it resolves redirects itself. Dropping the stream releases the transfer, whose destructor aborts
// an unfinished download.
class ReplyStream final : public HttpStream {
public:
    explicit ReplyStream(std::shared_ptr<Transfer> transfer) : transfer_(std::move(transfer)) {}

    QCoro::Task<HttpResponseHead> head() override { return Transfer::head(transfer_); }
    QCoro::Task<std::optional<QByteArray>> nextChunk() override { return Transfer::nextChunk(transfer_); }

private:
    std::shared_ptr<Transfer> transfer_;
};

} // namespace

// The manager is a child of the loader and dies with it, along with the replies it made.
HttpLoader::HttpLoader(QObject *parent) : QObject(parent), manager_(new QNetworkAccessManager(this))
{
    manager_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

HttpLoader::~HttpLoader() = default;

QCoro::Task<HttpResponse> HttpLoader::send(HttpRequest request, CancelToken token)
{
    Q_ASSERT_X(thread() == QThread::currentThread(), "HttpLoader::send", "called off the loader's thread");
    auto transfer = std::make_shared<Transfer>(manager_, std::move(request), std::move(token), false);
    // The request starts here, before the caller awaits the returned task.
    transfer->start();
    return sendTransfer(std::move(transfer));
}

std::unique_ptr<HttpStream> HttpLoader::open(HttpRequest request, CancelToken token)
{
    Q_ASSERT_X(thread() == QThread::currentThread(), "HttpLoader::open", "called off the loader's thread");
    // The last argument turns on streaming, which caps the read buffer of each reply in this
    // transfer.
    auto transfer = std::make_shared<Transfer>(manager_, std::move(request), std::move(token), true);
    transfer->start();
    return std::make_unique<ReplyStream>(std::move(transfer));
}

} // namespace ostrel
