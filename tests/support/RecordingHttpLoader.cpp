/*
 * Answers HTTP requests from a script held in memory, with no network, and keeps a log of them for
 * tests to inspect. Whole sends and streams both go through respond(), which first parks a request
 * while its method and path are held and then asks the state for the answer. The state is shared
 * with running coroutines and open streams, so these may outlive the loader. It has no locks, so
 * the loader and its callers belong on one thread.
 */
#include "tests/support/RecordingHttpLoader.h"

#include "OstrelPlatform/async/Wakeup.h"

#include <gtest/gtest.h>
#include <set>
#include <variant>

namespace ostrel::test {

namespace {
using RouteKey = std::pair<QByteArray, QString>;
using Scripted = std::variant<HttpResponse, HttpTransportError::Kind>;
} // namespace

// held names the routes that block, while waiting has one entry for each request parked on them,
// so a held route nobody has asked for does not count in heldCount().
struct RecordingHttpLoader::State {
    std::map<RouteKey, Scripted> routes;
    Handler handler;
    std::optional<HttpTransportError::Kind> failure;
    std::set<RouteKey> held;
    std::vector<std::pair<RouteKey, std::shared_ptr<detail::Wakeup>>> waiting;
    std::vector<HttpRequest> requests;
    qsizetype chunkSize = 4096;

    // Precedence: the route for this method and path, then the general failure, then the handler,
    // then 404. The query plays no part in the match, so "/Items?a=1" and "/Items?a=2" get the
    // same route.
    HttpResponse answerFor(const HttpRequest &request) const
    {
        const auto found = routes.find({request.method, request.url.path()});
        if (found != routes.end()) {
            if (const auto *kind = std::get_if<HttpTransportError::Kind>(&found->second))
                throw HttpTransportError(*kind, std::string("scripted failure: ") + toString(*kind));
            return std::get<HttpResponse>(found->second);
        }
        if (failure)
            throw HttpTransportError(*failure, std::string("scripted failure: ") + toString(*failure));
        if (handler)
            return handler(request);
        return HttpResponse{404, {}, {}};
    }

    // Matching entries leave waiting before any is fired, so whatever a resumed caller does to the
    // list, such as parking again, cannot disturb the iteration.
    void wake(const std::function<bool(const RouteKey &)> &matches)
    {
        std::vector<std::shared_ptr<detail::Wakeup>> woken;
        std::erase_if(waiting, [&](const auto &entry) {
            if (!matches(entry.first))
                return false;
            woken.push_back(entry.second);
            return true;
        });
        for (auto &wakeup : woken)
            wakeup->fire();
    }
};

namespace {

// The answer is looked up only after the hold ends, so a test may hold a route, see the request
// arrive, and script its answer before releasing it. The parameters are taken by value because a
// coroutine may still need them after its caller has returned.
QCoro::Task<HttpResponse> respond(std::shared_ptr<RecordingHttpLoader::State> state, HttpRequest request,
                                  CancelToken token)
{
    const RouteKey key{request.method, request.url.path()};
    checkCancelled(token);
    // A loop, since the route may be held again by the time this request resumes.
    while (state->held.contains(key)) {
        auto wakeup = std::make_shared<detail::Wakeup>();
        state->waiting.emplace_back(key, wakeup);
        try {
            co_await detail::WakeAwaiter(wakeup, token);
        } catch (const CancellationError &) {
            // Found by its wakeup and not by key, as several requests may wait on the same route.
            // Without this, heldCount() would still count the cancelled request.
            std::erase_if(state->waiting, [&wakeup](const auto &entry) { return entry.second == wakeup; });
            throw;
        }
    }
    co_return state->answerFor(request);
}

// Plays a scripted answer as a stream: the first call to head() or nextChunk() fetches the whole
// response, and later calls read from that copy. Scripted failures therefore surface at that first
// call and not when the stream is opened.
class ScriptedStream final : public HttpStream {
public:
    ScriptedStream(std::shared_ptr<RecordingHttpLoader::State> state, HttpRequest request, CancelToken token)
        : m_shared(std::make_shared<Shared>(std::move(state), std::move(request), std::move(token)))
    {}

    QCoro::Task<HttpResponseHead> head() override { return headOf(m_shared); }
    QCoro::Task<std::optional<QByteArray>> nextChunk() override { return nextOf(m_shared); }

private:
    // Kept apart from the stream so that each coroutine can own it, and destroying the stream
    // while a call is suspended leaves that call's data alive.
    struct Shared {
        Shared(std::shared_ptr<RecordingHttpLoader::State> state, HttpRequest request, CancelToken token)
            : state(std::move(state)), request(std::move(request)), token(std::move(token))
        {}
        std::shared_ptr<RecordingHttpLoader::State> state;
        HttpRequest request;
        CancelToken token;
        std::optional<HttpResponse> response;
        qsizetype offset = 0;
    };

    static QCoro::Task<HttpResponseHead> headOf(std::shared_ptr<Shared> shared)
    {
        if (!shared->response)
            shared->response = co_await respond(shared->state, shared->request, shared->token);
        co_return HttpResponseHead{shared->response->statusCode, shared->response->headers};
    }

    static QCoro::Task<std::optional<QByteArray>> nextOf(std::shared_ptr<Shared> shared)
    {
        if (!shared->response)
            co_await headOf(shared);
        // Checked for each piece, so cancelling half-way through a body ends the stream even
        // though all its bytes are already here.
        checkCancelled(shared->token);
        const QByteArray &body = shared->response->body;
        if (shared->offset >= body.size())
            co_return std::nullopt;
        // With the default 4096, a body of 10000 bytes comes as 4096, 4096 and 1808, then nullopt.
        // An empty body gives nullopt at once.
        const qsizetype length = std::min(shared->state->chunkSize, body.size() - shared->offset);
        QByteArray piece = body.mid(shared->offset, length);
        shared->offset += length;
        co_return std::optional<QByteArray>(std::move(piece));
    }

    std::shared_ptr<Shared> m_shared;
};

} // namespace

RecordingHttpLoader::RecordingHttpLoader() : m_state(std::make_shared<State>()) {}

RecordingHttpLoader::~RecordingHttpLoader()
{
    // Held callers end with CancellationError rather than waiting forever.
    for (auto &entry : m_state->waiting)
        entry.second->cancel();
    m_state->waiting.clear();
}

void RecordingHttpLoader::answer(QByteArray method, QString path, HttpResponse response)
{
    m_state->routes[{std::move(method), std::move(path)}] = std::move(response);
}

void RecordingHttpLoader::fail(QByteArray method, QString path, HttpTransportError::Kind kind)
{
    m_state->routes[{std::move(method), std::move(path)}] = kind;
}

void RecordingHttpLoader::setHandler(Handler handler)
{
    m_state->handler = std::move(handler);
    // answerFor() asks failure before handler, so a failure left set would hide the new handler.
    m_state->failure.reset();
}

void RecordingHttpLoader::answer(int status, QByteArray body)
{
    setHandler([status, body = std::move(body)](const HttpRequest &) { return HttpResponse{status, {}, body}; });
}

void RecordingHttpLoader::fail(HttpTransportError::Kind kind)
{
    // Overrides the handler without removing it; routes set for a method and path still win.
    m_state->failure = kind;
}

void RecordingHttpLoader::hold(QByteArray method, QString path)
{
    // Affects requests that reach the hold check from now on; one already answered is not called
    // back.
    m_state->held.insert({std::move(method), std::move(path)});
}

void RecordingHttpLoader::release()
{
    // Must come before wake(): a resumed request checks held again and would park once more if its
    // route were still there.
    m_state->held.clear();
    m_state->wake([](const RouteKey &) { return true; });
}

void RecordingHttpLoader::release(const QByteArray &method, const QString &path)
{
    const RouteKey key{method, path};
    m_state->held.erase(key);
    m_state->wake([&key](const RouteKey &candidate) { return candidate == key; });
}

void RecordingHttpLoader::setChunkSize(qsizetype bytes)
{
    // At least 1, because with 0 nextOf() would return empty pieces without ever moving its
    // offset.
    m_state->chunkSize = std::max<qsizetype>(1, bytes);
}

std::vector<HttpRequest> RecordingHttpLoader::requests() const
{
    return m_state->requests;
}

std::vector<HttpRequest> RecordingHttpLoader::requests(const QByteArray &method, const QString &path) const
{
    std::vector<HttpRequest> matching;
    for (const auto &request : m_state->requests)
        if (request.method == method && request.url.path() == path)
            matching.push_back(request);
    return matching;
}

HttpRequest RecordingHttpLoader::lastRequest() const
{
    if (m_state->requests.empty()) {
        ADD_FAILURE() << "no request was sent";
        return {};
    }
    return m_state->requests.back();
}

std::size_t RecordingHttpLoader::heldCount() const
{
    return m_state->waiting.size();
}

// Splits the encoded query first and decodes each part afterwards, so an encoded '&' or '=' stays
// inside its value. "a=1%262&b&c=" gives a with "1&2", b without a value and c with an empty one.
// A '+' stays a plus.
std::vector<std::pair<std::string, std::optional<std::string>>> RecordingHttpLoader::queryOf(const HttpRequest &request)
{
    std::vector<std::pair<std::string, std::optional<std::string>>> items;
    const QByteArray query = request.url.query(QUrl::FullyEncoded).toUtf8();
    if (query.isEmpty())
        return items;
    for (const QByteArray &part : query.split('&')) {
        const qsizetype equals = part.indexOf('=');
        const QByteArray name = equals < 0 ? part : part.left(equals);
        std::optional<std::string> value;
        if (equals >= 0)
            value = QByteArray::fromPercentEncoding(part.mid(equals + 1)).toStdString();
        items.emplace_back(QByteArray::fromPercentEncoding(name).toStdString(), value);
    }
    return items;
}

std::optional<std::string> RecordingHttpLoader::headerOf(const HttpRequest &request, const char *name)
{
    if (auto value = findHttpHeader(request.headers, name))
        return value->toStdString();
    return std::nullopt;
}

namespace {

// Recorded when the send starts with a live token, as a real loader sends nothing for a cancelled one.
QCoro::Task<HttpResponse> recordAndRespond(std::shared_ptr<RecordingHttpLoader::State> state, HttpRequest request,
                                           CancelToken token)
{
    checkCancelled(token);
    // Logged before any hold, so a test can inspect a request that is still waiting for its
    // answer.
    state->requests.push_back(request);
    HttpResponse response = co_await respond(state, std::move(request), std::move(token));
    co_return response;
}

} // namespace

QCoro::Task<HttpResponse> RecordingHttpLoader::send(HttpRequest request, CancelToken token)
{
    return recordAndRespond(m_state, std::move(request), std::move(token));
}

std::unique_ptr<HttpStream> RecordingHttpLoader::open(HttpRequest request, CancelToken token)
{
    // Logged on opening, even if the stream is never read.
    m_state->requests.push_back(request);
    return std::make_unique<ScriptedStream>(m_state, std::move(request), std::move(token));
}

} // namespace ostrel::test
