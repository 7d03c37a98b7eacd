#include "OstrelPlatform/http/HttpLoader.h"

#include "OstrelPlatform/async/Wakeup.h"
#include "OstrelPlatform/http/HttpRedirect.h"
#include "OstrelPlatform/system/Log.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <deque>
#include <utility>

namespace ostrel {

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
    case HttpTransportError::Kind::timedOut:
        return "timedOut";
    case HttpTransportError::Kind::connectionFailed:
        return "connectionFailed";
    case HttpTransportError::Kind::hostNotFound:
        return "hostNotFound";
    case HttpTransportError::Kind::tls:
        return "tls";
    case HttpTransportError::Kind::redirect:
        return "redirect";
    case HttpTransportError::Kind::tooLarge:
        return "tooLarge";
    case HttpTransportError::Kind::other:
        return "other";
    }
    return "other";
}

namespace {

constexpr int maximumRedirects = 10;
constexpr qint64 streamReadAheadBytes = 1 << 20;
constexpr std::chrono::milliseconds rateCheckInterval{1000};

// One request through its redirects, driven by the coroutine that awaits it (on the loader's thread).
class Transfer : public std::enable_shared_from_this<Transfer> {
public:
    Transfer(QNetworkAccessManager *manager, HttpRequest request, CancelToken token, bool streaming)
        : m_manager(manager), m_request(std::move(request)), m_token(std::move(token)), m_streaming(streaming)
    {}

    ~Transfer() { dropReply(); }

    // Starts the first request and arranges for a cancellation from any thread to abort it.
    void start()
    {
        std::weak_ptr<Transfer> weak = shared_from_this();
        QPointer<QObject> context = detail::threadContext();
        m_cancelRegistration = m_token.onCancel([weak, context] {
            if (context)
                QMetaObject::invokeMethod(
                    context.data(),
                    [weak] {
                        if (auto transfer = weak.lock())
                            transfer->dropReply();
                    },
                    Qt::QueuedConnection);
        });
        if (m_token.isCancelled())
            return;
        m_started.start();
        if (m_request.deadline > std::chrono::milliseconds::zero()) {
            m_deadlineTimer = std::make_unique<QTimer>();
            m_deadlineTimer->setSingleShot(true);
            QObject::connect(m_deadlineTimer.get(), &QTimer::timeout, m_deadlineTimer.get(), [weak] {
                if (auto transfer = weak.lock())
                    transfer->failInTime("no complete answer within " +
                                         std::to_string(transfer->m_request.deadline.count()) + " ms");
            });
            m_deadlineTimer->start(m_request.deadline);
        }
        if (m_request.minimumRate.bytesPerSecond > 0) {
            m_rateTimer = std::make_unique<QTimer>();
            QObject::connect(m_rateTimer.get(), &QTimer::timeout, m_rateTimer.get(), [weak] {
                if (auto transfer = weak.lock())
                    transfer->checkRate();
            });
            m_rateTimer->start(std::min<std::chrono::milliseconds>(m_request.minimumRate.after, rateCheckInterval));
        }
        startReply();
    }

    // Status and headers of the final answer, following redirects.
    static QCoro::Task<HttpResponseHead> head(std::shared_ptr<Transfer> transfer)
    {
        for (;;) {
            transfer->checkUsable();
            QNetworkReply *reply = transfer->m_reply;
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            if (status.isValid()) {
                HttpResponseHead head;
                head.statusCode = status.toInt();
                for (const auto &[name, value] : reply->rawHeaderPairs())
                    head.headers.emplace_back(name, value);
                auto next = followRedirect(transfer->m_request, head.statusCode, reply->rawHeader("Location"));
                if (!next) {
                    transfer->m_headResolved = true;
                    co_return head;
                }
                if (++transfer->m_redirects > maximumRedirects)
                    throw HttpTransportError(HttpTransportError::Kind::redirect, "too many redirects");
                log::debug("http", "redirected to " + next->url.toDisplayString(QUrl::RemoveQuery).toStdString());
                transfer->m_request = std::move(*next);
                transfer->dropReply();
                transfer->startReply();
                continue;
            }
            if (reply->isFinished())
                transfer->throwTransportError();
            co_await transfer->activity();
        }
    }

    // The next piece of the body; std::nullopt at its end.
    static QCoro::Task<std::optional<QByteArray>> nextChunk(std::shared_ptr<Transfer> transfer)
    {
        if (!transfer->m_headResolved)
            co_await head(transfer); // redirects are followed before any body byte is handed out
        for (;;) {
            transfer->checkUsable();
            QNetworkReply *reply = transfer->m_reply;
            if (reply->bytesAvailable() > 0)
                co_return std::optional<QByteArray>(reply->readAll());
            if (reply->isFinished()) {
                transfer->throwIfFailed();
                co_return std::nullopt;
            }
            co_await transfer->activity();
        }
    }

    // The whole body, at most the request's maximumBodyBytes.
    static QCoro::Task<QByteArray> body(std::shared_ptr<Transfer> transfer)
    {
        if (!transfer->m_headResolved)
            co_await head(transfer);
        for (;;) {
            transfer->checkUsable();
            QNetworkReply *reply = transfer->m_reply;
            if (transfer->bodyTooLong()) {
                transfer->dropReply();
                throw transfer->tooLargeError();
            }
            if (reply->isFinished()) {
                transfer->throwIfFailed();
                co_return reply->readAll();
            }
            co_await transfer->activity();
        }
    }

private:
    // The transfer broke a limit: the reply is aborted and the awaiting side reports error.
    void stop(HttpTransportError error)
    {
        QNetworkReply *reply = m_reply.data();
        if (!reply || reply->isFinished() || m_stoppedBy)
            return;
        m_stoppedBy = std::move(error);
        reply->abort();
        notify();
    }

    void failInTime(std::string message) { stop(HttpTransportError(HttpTransportError::Kind::timedOut, message)); }

    // Whether the body read whole (send) is longer than allowed, or announced so. A HEAD answer
    // announces the length of a body it does not carry.
    bool bodyTooLong() const
    {
        const QNetworkReply *reply = m_reply.data();
        if (!reply || m_streaming)
            return false;
        const qint64 limit = m_request.maximumBodyBytes;
        const QVariant announced =
            m_request.method == "HEAD" ? QVariant() : reply->header(QNetworkRequest::ContentLengthHeader);
        return reply->bytesAvailable() > limit || (announced.isValid() && announced.toLongLong() > limit);
    }

    HttpTransportError tooLargeError() const
    {
        return HttpTransportError(HttpTransportError::Kind::tooLarge, "the answer is longer than the " +
                                                                          std::to_string(m_request.maximumBodyBytes) +
                                                                          " bytes allowed");
    }

    void checkRate()
    {
        const qint64 elapsedMs = m_started.elapsed();
        const auto &minimum = m_request.minimumRate;
        if (elapsedMs < minimum.after.count())
            return;
        const bool tooSlow = m_received * 1000 < minimum.bytesPerSecond * elapsedMs;
        if (tooSlow)
            failInTime("slower than " + std::to_string(minimum.bytesPerSecond) + " bytes per second");
    }

    void startReply()
    {
        if (!m_manager)
            throw CancellationError();
        QNetworkRequest request(m_request.url);
        for (const auto &[name, value] : m_request.headers)
            request.setRawHeader(name, value);
        // Qt's queue of a host takes high-priority requests first; normal and low ones share one queue.
        request.setPriority(m_request.priority == HttpRequest::Priority::foreground ? QNetworkRequest::HighPriority
                                                                                    : QNetworkRequest::LowPriority);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setTransferTimeout(static_cast<int>(m_request.idleTimeout.count()));

        const QByteArray &method = m_request.method;
        QNetworkReply *reply = nullptr;
        if (method == "GET" && !m_request.body)
            reply = m_manager->get(request);
        else if (method == "HEAD" && !m_request.body)
            reply = m_manager->head(request);
        else if (m_request.body)
            reply = m_manager->sendCustomRequest(request, method, *m_request.body);
        else
            reply = m_manager->sendCustomRequest(request, method);
        if (m_streaming)
            reply->setReadBufferSize(streamReadAheadBytes);

        m_reply = reply;
        std::weak_ptr<Transfer> weak = shared_from_this();
        auto notify = [weak] {
            if (auto transfer = weak.lock())
                transfer->notify();
        };
        m_connections = {
            QObject::connect(reply, &QNetworkReply::metaDataChanged, notify),
            QObject::connect(reply, &QNetworkReply::readyRead, notify),
            QObject::connect(reply, &QNetworkReply::finished, notify),
            QObject::connect(reply, &QObject::destroyed, notify),
        };
        if (!m_streaming) {
            // Checked as each piece arrives, not when the reader next resumes: a fast endless answer
            // must not outgrow the limit while resumptions wait in the event queue.
            m_connections.push_back(QObject::connect(reply, &QNetworkReply::readyRead, [weak] {
                if (auto transfer = weak.lock(); transfer && transfer->bodyTooLong())
                    transfer->stop(transfer->tooLargeError());
            }));
        }
        if (m_rateTimer) {
            const qint64 before = m_received; // bytes of earlier replies (redirect pages) still count
            m_connections.push_back(
                QObject::connect(reply, &QNetworkReply::downloadProgress, [weak, before](qint64 bytes, qint64) {
                    if (auto transfer = weak.lock())
                        transfer->m_received = before + bytes;
                }));
        }
    }

    // Aborts and releases the current reply (when the transfer ends, is cancelled or redirected).
    void dropReply()
    {
        for (auto &connection : m_connections)
            QObject::disconnect(connection);
        m_connections.clear();
        if (QNetworkReply *reply = m_reply.data()) {
            m_reply.clear();
            if (!reply->isFinished())
                reply->abort();
            reply->deleteLater();
        }
        notify();
    }

    void notify()
    {
        if (auto waiting = std::move(m_waiting))
            waiting->fire();
    }

    // Waits for the reply to make progress; a cancellation aborts it.
    QCoro::Task<void> activity()
    {
        auto wakeup = std::make_shared<detail::Wakeup>();
        m_waiting = wakeup;
        return awaitActivity(shared_from_this(), wakeup);
    }

    static QCoro::Task<void> awaitActivity(std::shared_ptr<Transfer> transfer, std::shared_ptr<detail::Wakeup> wakeup)
    {
        try {
            co_await detail::WakeAwaiter(wakeup, transfer->m_token);
        } catch (const CancellationError &) {
            transfer->dropReply();
            throw;
        }
    }

    // Throws CancellationError when cancelled or when the reply went away with its loader.
    void checkUsable()
    {
        if (m_token.isCancelled()) {
            dropReply();
            throw CancellationError();
        }
        if (!m_reply)
            throw CancellationError();
    }

    void throwIfFailed()
    {
        QNetworkReply *reply = m_reply;
        const QNetworkReply::NetworkError code = reply->error();
        if (code == QNetworkReply::NoError)
            return;
        // A status from the server is an answer (4xx and 5xx come back as responses); only a failure
        // below HTTP, or one that cut the body short, is a transport error.
        // Qt reports 4xx and 5xx statuses as content (2xx codes), protocol (400 is
        // ProtocolInvalidOperationError) or server (4xx codes) errors; network and proxy failures are
        // below 200, and ProtocolUnknownError / ProtocolFailure mean no sound answer was read.
        const bool isHttpStatusError = code >= QNetworkReply::ContentAccessDenied &&
                                       code != QNetworkReply::ProtocolUnknownError &&
                                       code != QNetworkReply::ProtocolFailure;
        if (isHttpStatusError && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
            return;
        throwTransportError();
    }

    [[noreturn]] void throwTransportError()
    {
        QNetworkReply *reply = m_reply;
        const QNetworkReply::NetworkError code = reply->error();
        std::string message = reply->errorString().toStdString();
        if (code == QNetworkReply::OperationCanceledError) // Qt's words for its transfer time-out
            message = "nothing arrived for " + std::to_string(m_request.idleTimeout.count()) + " ms";
        using Kind = HttpTransportError::Kind;
        if (m_stoppedBy) {
            const HttpTransportError error = *m_stoppedBy;
            dropReply();
            throw error;
        }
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
    QPointer<QNetworkAccessManager> m_manager;
    HttpRequest m_request;
    const CancelToken m_token;
    const bool m_streaming;
    QPointer<QNetworkReply> m_reply;
    std::vector<QMetaObject::Connection> m_connections;
    std::shared_ptr<detail::Wakeup> m_waiting;
    int m_redirects = 0;
    bool m_headResolved = false;                   // the final answer's status arrived (no redirect left to follow)
    std::optional<HttpTransportError> m_stoppedBy; // the limit (deadline, rate, body) that ended it
    QElapsedTimer m_started;
    qint64 m_received = 0;                   // body bytes so far, redirect pages included
    std::unique_ptr<QTimer> m_deadlineTimer; // only with a deadline
    std::unique_ptr<QTimer> m_rateTimer;     // only with a minimum rate
    CancelRegistration m_cancelRegistration;
};

QCoro::Task<HttpResponse> sendTransfer(std::shared_ptr<Transfer> transfer)
{
    HttpResponseHead head = co_await Transfer::head(transfer);
    QByteArray body = co_await Transfer::body(transfer);
    co_return HttpResponse{head.statusCode, std::move(head.headers), std::move(body)};
}

class ReplyStream final : public HttpStream {
public:
    explicit ReplyStream(std::shared_ptr<Transfer> transfer) : m_transfer(std::move(transfer)) {}

    QCoro::Task<HttpResponseHead> head() override { return Transfer::head(m_transfer); }
    QCoro::Task<std::optional<QByteArray>> nextChunk() override { return Transfer::nextChunk(m_transfer); }

private:
    std::shared_ptr<Transfer> m_transfer;
};

} // namespace

// The background requests of one loader: at most `limit` are out at once; the others wait in the
// order they came for one of those to end. Loader's thread only.
class HttpLoader::BackgroundGate {
public:
    // A place among the requests out; given back when destroyed.
    class Slot {
    public:
        Slot() = default;
        explicit Slot(std::shared_ptr<BackgroundGate> gate) : m_gate(std::move(gate)) {}
        Slot(Slot &&other) noexcept : m_gate(std::move(other.m_gate)) {}
        Slot &operator=(Slot &&other) noexcept
        {
            if (this != &other) {
                giveBack();
                m_gate = std::move(other.m_gate);
            }
            return *this;
        }
        ~Slot() { giveBack(); }

    private:
        void giveBack()
        {
            if (auto gate = std::exchange(m_gate, nullptr))
                gate->release();
        }
        std::shared_ptr<BackgroundGate> m_gate;
    };

    explicit BackgroundGate(int limit) : m_limit(limit) {}

    // A slot, at once when one is free and nobody waits, else when one is handed on. Throws
    // CancellationError when token is cancelled first or the loader goes away.
    static QCoro::Task<Slot> acquire(std::shared_ptr<BackgroundGate> gate, CancelToken token)
    {
        if (gate->m_closed)
            throw CancellationError();
        checkCancelled(token);
        if (gate->m_running < gate->m_limit && gate->m_waiting.empty()) {
            ++gate->m_running;
            co_return Slot(gate);
        }
        auto wakeup = std::make_shared<detail::Wakeup>();
        gate->m_waiting.push_back(wakeup);
        // Fired by release() with the slot handed on, or with CancellationError (token, close()).
        co_await detail::WakeAwaiter(wakeup, token);
        co_return Slot(gate);
    }

    // The loader goes away: every waiting request ends with CancellationError.
    void close()
    {
        m_closed = true;
        auto waiting = std::move(m_waiting);
        m_waiting.clear();
        for (auto &wakeup : waiting)
            wakeup->cancel();
    }

private:
    // Hands the slot to the first waiter still waiting (a cancelled one has fired already), else frees it.
    void release()
    {
        while (!m_waiting.empty()) {
            auto next = std::move(m_waiting.front());
            m_waiting.pop_front();
            if (next->fire())
                return;
        }
        --m_running;
    }

    const int m_limit;
    int m_running = 0;
    bool m_closed = false;
    std::deque<std::shared_ptr<detail::Wakeup>> m_waiting;
};

namespace {

QCoro::Task<HttpResponse> sendInBackground(std::shared_ptr<HttpLoader::BackgroundGate> gate,
                                           QPointer<QNetworkAccessManager> manager, HttpRequest request,
                                           CancelToken token)
{
    HttpLoader::BackgroundGate::Slot slot = co_await HttpLoader::BackgroundGate::acquire(gate, token);
    if (!manager)
        throw CancellationError();
    auto transfer = std::make_shared<Transfer>(manager.data(), std::move(request), std::move(token), false);
    transfer->start();
    HttpResponse response = co_await sendTransfer(transfer);
    co_return response;
}

} // namespace

HttpLoader::HttpLoader(QObject *parent)
    : QObject(parent), m_manager(new QNetworkAccessManager(this)),
      m_background(std::make_shared<BackgroundGate>(backgroundLimit))
{
    m_manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

HttpLoader::~HttpLoader()
{
    m_background->close();
}

QCoro::Task<HttpResponse> HttpLoader::send(HttpRequest request, CancelToken token)
{
    Q_ASSERT_X(thread() == QThread::currentThread(), "HttpLoader::send", "called off the loader's thread");
    if (request.priority == HttpRequest::Priority::background)
        return sendInBackground(m_background, m_manager, std::move(request), std::move(token));
    auto transfer = std::make_shared<Transfer>(m_manager, std::move(request), std::move(token), false);
    transfer->start();
    return sendTransfer(std::move(transfer));
}

std::unique_ptr<HttpStream> HttpLoader::open(HttpRequest request, CancelToken token)
{
    Q_ASSERT_X(thread() == QThread::currentThread(), "HttpLoader::open", "called off the loader's thread");
    auto transfer = std::make_shared<Transfer>(m_manager, std::move(request), std::move(token), true);
    transfer->start();
    return std::make_unique<ReplyStream>(std::move(transfer));
}

} // namespace ostrel
