#pragma once
// JellyfinClient: the immutable state of a JellyfinServer and the request path every operation
// takes: compose (makeRequest), send over the injected loader, judge the status, decode.
//
// Lifetime: a JellyfinServer holds its client in a shared pointer and every operation's coroutine
// takes its own copy of that pointer, so a running operation never touches the JellyfinServer
// object after a suspension and keeps what it needs alive by itself.
// Thread: the fields never change after construction; the loaders are used on the thread that
// calls the operation (an HttpLoader lives on one thread, see HttpLoader.h).
#include "OstrelCore/values/Account.h"
#include "OstrelCore/values/ServerError.h"
#include "OstrelJellyfin/RequestText.h"
#include "OstrelJellyfin/Wire.h"
#include "OstrelJellyfin/WireDecode.h"
#include "OstrelPlatform/async/Cancellation.h"
#include "OstrelPlatform/async/RunOnWorker.h"
#include "OstrelPlatform/http/HttpLoading.h"
#include "OstrelPlatform/system/FreshMemory.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace ostrel {

// The loaders a JellyfinServer sends through. The stream loaders are used through HttpLoading::open.
struct JellyfinLoaders {
    std::shared_ptr<HttpLoading> loader{};            // JSON requests
    std::shared_ptr<HttpLoading> streamLoader{};      // byte streams
    std::shared_ptr<HttpLoading> audioLoader{};       // audio range reads and length probes
    std::shared_ptr<HttpLoading> audioStreamLoader{}; // transcoded audio streams
};

// The body and status of an answer, status not yet judged.
struct JellyfinAnswer {
    int status = 0;
    QByteArray body;
};

// What a request is for, which sets how long its answer may take and how large it may be.
enum class JellyfinRequestKind {
    anonymous, // sent without the token: the address probe, sign-in, Quick Connect
    list,      // an authorized GET: item pages, details, lyrics, preferences
    action,    // an authorized POST or DELETE: reports, favourites, playlist edits, sign-out
    media,     // an authorized GET of audio bytes (/Audio/...): playback, downloads
};

// The limits of one kind of request.
struct JellyfinRequestLimits {
    qint64 maximumBodyBytes;
    std::chrono::milliseconds deadline;
    HttpRequest::MinimumRate minimumRate;
    bool sameServerRedirectsOnly;
};

// anonymous: 1 MiB, 30 s, redirects kept to the server (a sign-in answer is a few kilobytes);
// list: 512 MiB, 10 min; action: 4 MiB, 60 s; media: the largest audio file, no deadline but at
// least 32 KiB/s after the first 30 s (a file's time grows with its length). The definition says why.
JellyfinRequestLimits limitsFor(JellyfinRequestKind kind);

// What a JellyfinServer is made from, fixed for its lifetime. The sign-in steps use an address
// alone (no token, no user id); a signed-in session takes the three from its Account (forAccount).
struct JellyfinServerOptions {
    QUrl serverURL{};
    std::optional<std::string> token{};
    std::optional<std::string> userID{};
    std::string deviceID{};
    std::string deviceName{};
    std::string appVersion{};
    JellyfinLoaders loaders{}; // each one left empty gets its default (JellyfinServer.h)

    // The address, token and user id of the account; the device fields and loaders are left empty.
    static JellyfinServerOptions forAccount(const Account &account);
};

struct JellyfinClient : JellyfinServerOptions {
    static constexpr std::chrono::milliseconds requestTimeout{60000};

    // The priority of every request made here: background for a server's background face
    // (JellyfinServer::backgroundServer), whose requests yield to the foreground ones (HttpLoader.h).
    HttpRequest::Priority priority = HttpRequest::Priority::foreground;

    // The address of an endpoint: the server address with its path prefix kept (one trailing "/"
    // dropped), then encodedPath, then the query items percent-encoded in the given order (no "?"
    // for an empty list). The server address's own query and fragment are dropped.
    // Throws ServerError::unreachable when no address can be formed.
    QUrl makeURL(const QByteArray &encodedPath, const QueryItems &query) const;

    // A request with "Accept: application/json", the Authorization header (the token only when
    // authorized and held), the 60 s idle time-out, the client's priority, and with a body
    // "Content-Type: application/json" (a POST or DELETE without a body says "Content-Length: 0").
    // Its deadline, minimum rate, body limit and redirect rule are those of its kind: anonymous
    // unless authorized, else media for a GET under /Audio/, list for another GET and action for any
    // other method.
    // encodedPath is built with endpointPath()/pathSegment(). Throws ServerError::unreachable when no
    // address can be formed, and ServerError::other when the token held cannot be written into the
    // header (a control character or a double quote in it): it is never sent broken.
    HttpRequest makeRequest(QByteArray method, const QByteArray &encodedPath, const QueryItems &query,
                            std::optional<QByteArray> body, bool authorized) const;

    // The user id, or ServerError::unauthorized when the client has none.
    const std::string &requireUserID() const;
};

using JellyfinClientPtr = std::shared_ptr<const JellyfinClient>;

namespace jellyfin {

// Sends request through the client's loader. An answer past the request's body limit is
// ServerError::other; every other loader failure (transport, time-out, a refused redirect) becomes
// ServerError::unreachable, logged with its cause and the server's address; a cancellation ends it
// with CancellationError. The status is not judged here.
QCoro::Task<JellyfinAnswer> send(JellyfinClientPtr client, HttpRequest request, CancelToken token);

// send, then the status rule (ServerError::fromStatus): a failing status is thrown.
QCoro::Task<QByteArray> sendChecked(JellyfinClientPtr client, HttpRequest request, CancelToken token);

// An authorized GET of an endpoint; the body of a 2xx answer.
QCoro::Task<QByteArray> getBody(JellyfinClientPtr client, QByteArray encodedPath, QueryItems query, CancelToken token);

// The shortest item that converts to a value ({"Id":"","Name":"a"}): room is made for at most one
// item per this many bytes of a body, however many items its list claims.
inline constexpr std::size_t minimumItemBytes = 20;

// An item list's body read into a Result{} on the calling thread: each item is handed to
// onItem(result, item) as soon as it is read (Wire::forEachItem), so no page is held as records.
// With reserveAll, a Result with reserve() (a list that keeps every item) first makes room for every
// item of the list, so it never grows by copying itself: its peak is its final size. A large room is
// mapped at once (reserveMapped), not a page at a time as the values fill it.
// With keepAtMost, only the list's first keepAtMost items are handed over (the rest are still read: a
// malformed one fails the body), and room is made for no more than those.
template <typename Result, typename OnItem>
Result readItems(const QByteArray &body, OnItem &onItem, bool reserveAll,
                 std::size_t keepAtMost = std::numeric_limits<std::size_t>::max())
{
    Result result{};
    std::function<void(std::size_t)> onCount;
    if constexpr (requires { result.reserve(std::size_t{}); }) {
        if (reserveAll)
            onCount = [&](std::size_t count) {
                reserveMapped(result, std::min({count, keepAtMost, std::size_t(body.size()) / minimumItemBytes}));
            };
    }
    std::size_t handed = 0;
    Wire::forEachItem(
        body,
        [&](Wire::Item &&item) {
            if (handed < keepAtMost) {
                ++handed;
                onItem(result, std::move(item));
            }
        },
        onCount);
    return result;
}

// readItems on the worker pool.
template <typename Result, typename OnItem>
QCoro::Task<Result> readPage(QByteArray body, OnItem onItem, bool reserveAll, CancelToken token,
                             std::size_t keepAtMost = std::numeric_limits<std::size_t>::max())
{
    // A named job, not a temporary of the co_await expression (GCC 12 mishandles those).
    auto job = [body = std::move(body), onItem = std::move(onItem), reserveAll, keepAtMost]() mutable {
        return readItems<Result>(body, onItem, reserveAll, keepAtMost);
    };
    Result result = co_await runOnWorker(std::move(job), token);
    co_return result;
}

// The item count a query's positive "limit" asks for; none without one. A server that answers with
// more items than asked is not followed past it.
std::optional<std::size_t> askedLimit(const QueryItems &query);

// An authorized GET of an item list, read on the worker pool by readItems; the task's value is the
// result onItem built, starting from Result{}. A query with a limit keeps at most that many items.
template <typename Result, typename OnItem>
QCoro::Task<Result> getPage(JellyfinClientPtr client, QByteArray encodedPath, QueryItems query, OnItem onItem,
                            CancelToken token, bool reserveAll = false)
{
    const std::size_t keepAtMost = askedLimit(query).value_or(std::numeric_limits<std::size_t>::max());
    QByteArray body = co_await getBody(std::move(client), std::move(encodedPath), std::move(query), token);
    Result result = co_await readPage<Result>(std::move(body), std::move(onItem), reserveAll, token, keepAtMost);
    co_return result;
}

// getPage into a list: items that convert to nothing are dropped, the rest keep the server's order.
template <typename T>
using ItemConversion = std::optional<T> (*)(const Wire::Item &);
template <typename T>
QCoro::Task<std::vector<T>> getConverted(JellyfinClientPtr client, QByteArray encodedPath, QueryItems query,
                                         ItemConversion<T> convert, CancelToken token)
{
    return getPage<std::vector<T>>(
        std::move(client), std::move(encodedPath), std::move(query),
        [convert](std::vector<T> &values, Wire::Item &&item) {
            if (auto value = convert(item))
                values.push_back(std::move(*value));
        },
        std::move(token), true);
}

// An authorized GET of an item list whose totalRecordCount is the answer (0 when absent).
QCoro::Task<int64_t> getCount(JellyfinClientPtr client, QByteArray encodedPath, QueryItems query, CancelToken token);

// An anonymous GET of the server's public information (/System/Info/Public), decoded.
QCoro::Task<Wire::PublicInfo> getPublicInfo(JellyfinClientPtr client, CancelToken token);

} // namespace jellyfin

} // namespace ostrel
