/*
 * Runs a real HTTP server on a loopback port and answers from what the test has registered. Each
 * routed request goes through State::handle, which logs it, picks a route, a file or the fallback
 * under the lock, and builds the answer after releasing the lock. The answer then waits out its
 * delay and is written whole or, when it has pacing, piece by piece through a content provider
 * that can pause, hold or cut the body. Test threads and server threads share State: its mutex
 * guards the registrations, the log and the hold counters, and two condition variables carry
 * holds, releases and the stop between them. The destructor has to wake sleeping answers before it
 * joins the server thread.
 */
#include "tests/support/FakeJellyfin.h"

#include "tests/support/Fixtures.h"

#include <QFile>

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <variant>

namespace ostrel::test {

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    // The casts matter because std::tolower is undefined for negative values, which a plain char
    // above 127 can be.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // The value -1 marks a character that is no hex digit; callers test for it before combining
    // two digits.
    return -1;
}

// Percent-decoding of a query name or value; '+' is a blank, a malformed escape stays as it is.
std::string decodeQueryText(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            // Both digits must be present and valid: "%2F" becomes "/", while "%4" at the end or
            // "%zz" is copied through unchanged.
            result += ' ';
        } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            result += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            result += c;
        }
    }
    return result;
}

// Splits the raw target, so escaped separators inside a value survive until decoding.
// "/x?a=1&&b&c=" gives a with "1", b with no value and c with an empty one; the empty field
// between the ampersands is skipped.
std::vector<FakeJellyfin::QueryItem> parseQuery(std::string_view target)
{
    std::vector<FakeJellyfin::QueryItem> items;
    const std::size_t questionMark = target.find('?');
    if (questionMark == std::string_view::npos)
        return items;
    std::string_view query = target.substr(questionMark + 1);
    if (const std::size_t hash = query.find('#'); hash != std::string_view::npos)
        query = query.substr(0, hash);
    while (!query.empty()) {
        const std::size_t ampersand = query.find('&');
        const std::string_view field = query.substr(0, ampersand);
        query = ampersand == std::string_view::npos ? std::string_view() : query.substr(ampersand + 1);
        if (field.empty())
            continue;
        // Only the first "=" separates, so "a=b=c" gives the value "b=c".
        const std::size_t equals = field.find('=');
        if (equals == std::string_view::npos)
            items.push_back({decodeQueryText(field), std::nullopt});
        else
            items.push_back({decodeQueryText(field.substr(0, equals)), decodeQueryText(field.substr(equals + 1))});
    }
    return items;
}

std::optional<uint64_t> parseDigits(std::string_view text)
{
    // The digit check comes first because from_chars would stop quietly at the first other
    // character. A number too large for 64 bits also yields nullopt.
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// The three outcomes of a Range header, which answerFile turns into status 200, 416 and 206.
struct WholeFile {};
struct Unsatisfiable {};
struct ByteRange {
    uint64_t first;
    uint64_t last; // inclusive
};
using RangeAnswer = std::variant<WholeFile, Unsatisfiable, ByteRange>;

// What a Range header asks of a file of size bytes. Headers the fake does not serve as ranges
// (another unit, several ranges, a malformed or reversed range) get the whole file, as RFC 9110 allows.
RangeAnswer answerRange(const std::optional<std::string> &header, uint64_t size)
{
    if (!header)
        return WholeFile{};
    std::string_view value = trimmed(*header);
    constexpr std::string_view unit = "bytes=";
    if (value.size() < unit.size() || !equalsIgnoringCase(value.substr(0, unit.size()), unit))
        return WholeFile{};
    value = trimmed(value.substr(unit.size()));
    if (value.find(',') != std::string_view::npos)
        return WholeFile{};
    const std::size_t dash = value.find('-');
    if (dash == std::string_view::npos)
        return WholeFile{};
    const std::string_view firstText = trimmed(value.substr(0, dash));
    const std::string_view lastText = trimmed(value.substr(dash + 1));

    // For 1000 bytes, "bytes=-200" gives 800 to 999, and "bytes=-5000" is cut to the whole file, 0
    // to 999.
    if (firstText.empty()) { // suffix: the last n bytes
        const auto length = parseDigits(lastText);
        if (!length)
            return WholeFile{};
        // An empty file has no last byte, and size - 1 would wrap around.
        if (*length == 0 || size == 0)
            return Unsatisfiable{};
        return ByteRange{size - std::min(*length, size), size - 1};
    }
    const auto first = parseDigits(firstText);
    if (!first)
        return WholeFile{};
    std::optional<uint64_t> last;
    if (!lastText.empty()) {
        last = parseDigits(lastText);
        if (!last || *last < *first)
            return WholeFile{};
    }
    // This also catches size 0, so size - 1 below cannot wrap. For 1000 bytes, "bytes=1000-" is
    // unsatisfiable and "bytes=900-2000" becomes 900 to 999.
    if (*first >= size)
        return Unsatisfiable{};
    return ByteRange{*first, last ? std::min(*last, size - 1) : size - 1};
}

} // namespace

// MARK: values

std::optional<std::string> FakeJellyfin::Request::queryValue(std::string_view name) const
{
    // The first match wins. A name without "=" gives nullopt just like an absent one, while
    // "name=" gives an empty string.
    for (const QueryItem &item : query) {
        if (item.name == name)
            return item.value;
    }
    return std::nullopt;
}

std::optional<std::string> FakeJellyfin::Request::header(std::string_view name) const
{
    for (const auto &[key, value] : headers) {
        if (equalsIgnoringCase(key, name))
            return value;
    }
    return std::nullopt;
}

FakeJellyfin::Response FakeJellyfin::Response::json(std::string body, int status)
{
    Response response;
    response.status = status;
    response.body = std::move(body);
    return response;
}

FakeJellyfin::Response FakeJellyfin::Response::jsonFixture(const QString &relative)
{
    return json(readFixture(relative).toStdString());
}

FakeJellyfin::Response FakeJellyfin::Response::withStatus(int code)
{
    Response response;
    response.status = code;
    // With body and content type both empty, writeResponse sets no content at all.
    response.contentType.clear();
    return response;
}

// MARK: server

struct FakeJellyfin::State {
    // The bytes are shared, so handle() can copy a File cheaply under the lock and go on reading
    // it after the test has replaced the entry.
    struct File {
        std::shared_ptr<const QByteArray> bytes;
        std::string contentType;
    };

    httplib::Server server;
    std::thread thread;
    // Written before the server thread starts and not changed afterwards, so it is read without
    // the lock.
    int port = -1;

    mutable std::mutex lock; // guards the fields below
    // Keyed by method and path, both matched exactly.
    std::map<std::pair<std::string, std::string>, Handler> routes;
    std::map<std::string, File> files;
    std::map<std::string, FileOptions> fileOptions;
    Handler fallback;
    // Bodies waiting in hold() right now.
    std::size_t heldBodies = 0;
    // A counter rather than a flag: each hold compares it with the value at its own start, so one
    // release frees all current holds and none that begin later.
    uint64_t releases = 0;
    // Signals changes of heldBodies to the test; stoppingChanged wakes server threads for both a
    // stop and a release.
    mutable std::condition_variable heldChanged;
    std::vector<Request> log;
    std::chrono::milliseconds answerDelay{0};
    bool stopping = false;
    std::condition_variable stoppingChanged;

    void handle(const httplib::Request &raw, httplib::Response &out);
    Response answerFile(const Request &request, const File &file, const FileOptions &options) const;
    void waitFor(std::chrono::milliseconds delay);
    // Holds a body until the next release (or the stop); false when the server stops.
    bool hold();
    void writePaced(const Response &response, httplib::Response &out);
};

namespace {

FakeJellyfin::Request toRequest(const httplib::Request &raw)
{
    FakeJellyfin::Request request;
    request.method = raw.method;
    request.path = raw.path;
    request.target = raw.target;
    request.query = parseQuery(raw.target);
    for (const auto &[name, value] : raw.headers)
        request.headers.emplace_back(name, value);
    request.body = raw.body;
    request.arrived = std::chrono::steady_clock::now();
    return request;
}

void writeResponse(const FakeJellyfin::Response &response, httplib::Response &out)
{
    out.status = response.status;
    for (const auto &[name, value] : response.headers)
        out.set_header(name, value);
    if (!response.body.empty() || !response.contentType.empty())
        out.set_content(response.body, response.contentType.c_str());
}

} // namespace

FakeJellyfin::Response FakeJellyfin::State::answerFile(const Request &request, const File &file,
                                                       const FileOptions &options) const
{
    // A name without "=" counts as missing here: with "key" required, "?key" gets 404 and "?key="
    // is served.
    if (options.requiredQuery && !request.queryValue(*options.requiredQuery))
        return Response::withStatus(404);
    const auto size = static_cast<uint64_t>(file.bytes->size());
    Response response;
    response.contentType = file.contentType;
    response.pacing = options.pacing;
    if (!options.ignoresRange)
        response.headers.emplace_back("Accept-Ranges", "bytes");
    std::optional<std::string> range = request.header("Range");
    if (options.etag) {
        const std::string quoted = "\"" + *options.etag + "\"";
        response.headers.emplace_back("ETag", quoted);
        // If-Range asks for the part only if the file is unchanged. Any value other than the
        // current quoted tag, a date included, drops the range and the whole file is sent.
        const std::optional<std::string> ifRange = request.header("If-Range");
        if (ifRange && trimmed(*ifRange) != quoted)
            range.reset();
    }
    if (options.ignoresRange)
        range.reset();
    const RangeAnswer answer = answerRange(range, size);
    if (std::holds_alternative<Unsatisfiable>(answer)) {
        response.status = 416;
        response.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
        response.body = "range not satisfiable";
        response.contentType = "text/plain";
        return response;
    }
    if (const auto *range = std::get_if<ByteRange>(&answer)) {
        response.status = 206;
        response.headers.emplace_back("Content-Range", "bytes " + std::to_string(range->first) + "-" +
                                                           std::to_string(range->last) + "/" + std::to_string(size));
        // Both ends are inclusive, hence the + 1: 900 to 999 is 100 bytes.
        response.body.assign(file.bytes->constData() + range->first, range->last - range->first + 1);
        return response;
    }
    response.body.assign(file.bytes->constData(), file.bytes->size());
    return response;
}

void FakeJellyfin::State::waitFor(std::chrono::milliseconds delay)
{
    if (delay <= std::chrono::milliseconds::zero())
        return;
    // Waiting on the condition instead of sleeping lets the destructor cut a long delay short. The
    // caller must not hold the lock, which is not recursive.
    std::unique_lock guard(lock);
    stoppingChanged.wait_for(guard, delay, [this] { return stopping; });
}

void FakeJellyfin::State::handle(const httplib::Request &raw, httplib::Response &out)
{
    // The fake answers ranges itself; left in place, cpp-httplib would cut the answer a second time.
    const_cast<httplib::Request &>(raw).ranges.clear();

    Request request = toRequest(raw);
    Handler handler;
    std::optional<File> file;
    FileOptions options;
    std::chrono::milliseconds delay{0};
    {
        // Everything needed is copied out in this block. The handler runs after it, so it may call
        // the fake's own methods, such as route() or requests(), without deadlock.
        std::lock_guard guard(lock);
        // Logged before the answer is made, so a test can see a request whose answer is still
        // delayed or held.
        log.push_back(request);
        delay = answerDelay;
        if (const auto found = fileOptions.find(request.path); found != fileOptions.end())
            options = found->second;
        // A route beats a file at the same path, and a file beats the fallback. HEAD is accepted
        // too because cpp-httplib sends it through the Get handlers.
        if (const auto found = routes.find({request.method, request.path}); found != routes.end())
            handler = found->second;
        else if (const auto served = files.find(request.path);
                 served != files.end() && (request.method == "GET" || request.method == "HEAD"))
            file = served->second;
        else
            handler = fallback;
    }

    Response response;
    // An unset fallback is an empty function, which leads to the 404 below.
    if (handler) {
        response = handler(request);
    } else if (file) {
        response = answerFile(request, *file, options);
    } else {
        response = Response::withStatus(404);
        response.body = "no route for " + request.method + " " + request.path;
        response.contentType = "text/plain";
    }
    // The response's own delay and the general one add up: 20 ms and 50 ms make 70 ms.
    waitFor(response.delay + delay);
    if (response.pacing == BodyPacing{} || response.body.empty())
        writeResponse(response, out);
    else
        writePaced(response, out);
}

bool FakeJellyfin::State::hold()
{
    std::unique_lock guard(lock);
    // Read under the same lock that raises heldBodies, so a test that sees the body held and then
    // releases it cannot have its release missed.
    const uint64_t releasesBefore = releases;
    ++heldBodies;
    heldChanged.notify_all();
    // The predicate covers spurious wake-ups, and the wait gives up the lock so that other
    // requests go on.
    stoppingChanged.wait(guard, [&] { return stopping || releases != releasesBefore; });
    --heldBodies;
    heldChanged.notify_all();
    return !stopping;
}

void FakeJellyfin::State::writePaced(const Response &response, httplib::Response &out)
{
    out.status = response.status;
    for (const auto &[name, value] : response.headers)
        out.set_header(name, value);
    // The provider runs after handle() has returned and its Response is gone, so the body and the
    // hold flag live in shared pointers.
    auto body = std::make_shared<const std::string>(response.body);
    auto held = std::make_shared<bool>(false);
    const BodyPacing pacing = response.pacing;
    out.set_content_provider(
        body->size(), response.contentType.empty() ? "application/octet-stream" : response.contentType.c_str(),
        [this, body, held, pacing](std::size_t offset, std::size_t length, httplib::DataSink &sink) {
            // Checked before the hold, so a body with both limits at the same offset is cut
            // without being held.
            if (pacing.cutAfter && offset >= *pacing.cutAfter)
                return false; // the connection closes with the body incomplete
            // The flag makes the hold happen once; later calls are also past holdAfter and would
            // stop again.
            if (pacing.holdAfter && offset >= *pacing.holdAfter && !*held) {
                *held = true;
                if (!hold())
                    return false;
            }
            std::size_t count = std::min(length, body->size() - offset);
            if (pacing.pieceBytes > 0)
                count = std::min(count, pacing.pieceBytes);
            // Pieces end exactly at a limit still ahead. With 100 bytes, pieces of 40 and a cut
            // after 50, the writes are 40 and 10 bytes, and the next call at offset 50 closes the
            // connection.
            for (const std::optional<std::size_t> &stop : {pacing.cutAfter, pacing.holdAfter}) {
                if (stop && offset < *stop)
                    count = std::min(count, *stop - offset);
            }
            // A failed write means the client no longer takes data, so the provider gives up.
            if (!sink.write(body->data() + offset, count))
                return false;
            waitFor(pacing.pause);
            return true;
        });
}

FakeJellyfin::FakeJellyfin() : m_state(std::make_shared<State>())
{
    // The handlers capture a plain pointer: a shared one, stored in the server that State owns,
    // would keep State alive in a cycle.
    State *state = m_state.get();
    const auto handle = [state](const httplib::Request &raw, httplib::Response &out) { state->handle(raw, out); };
    const std::string everyPath = ".*";
    state->server.Get(everyPath, handle);
    state->server.Post(everyPath, handle);
    state->server.Put(everyPath, handle);
    state->server.Patch(everyPath, handle);
    state->server.Delete(everyPath, handle);
    state->server.Options(everyPath, handle);
    // A Range header cpp-httplib cannot parse is refused before routing; log it and name the size.
    state->server.set_error_handler([state](const httplib::Request &raw, httplib::Response &out) {
        // A 416 from answerFile already has Content-Range and was logged in handle(); returning
        // here keeps it from being logged twice.
        if (out.status != 416 || out.has_header("Content-Range"))
            return;
        std::lock_guard guard(state->lock);
        state->log.push_back(toRequest(raw));
        if (const auto served = state->files.find(raw.path); served != state->files.end()) {
            out.set_header("Accept-Ranges", "bytes");
            out.set_header("Content-Range", "bytes */" + std::to_string(served->second.bytes->size()));
        }
    });
    // An idle connection is dropped after one second, which limits how long a server worker waits
    // on it.
    state->server.set_keep_alive_timeout(1);

    // Binding before the thread starts makes the port known, and baseUrl() usable, once the
    // constructor returns.
    state->port = state->server.bind_to_any_port("127.0.0.1");
    if (state->port <= 0) {
        ADD_FAILURE() << "the fake Jellyfin server cannot bind a port on 127.0.0.1";
        throw std::runtime_error("fake Jellyfin: no port");
    }
    state->thread = std::thread([state] { state->server.listen_after_bind(); });
    // Connections queue on the bound socket already; wait only so that stop() never races the start.
    for (int i = 0; i < 5000 && !state->server.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeJellyfin::~FakeJellyfin()
{
    {
        // Set under the lock so that a thread between testing its predicate and falling asleep
        // cannot miss the change.
        std::lock_guard guard(m_state->lock);
        m_state->stopping = true;
    }
    // Must come before the join: held and delayed answers occupy server threads, and the join
    // would wait for them.
    m_state->stoppingChanged.notify_all();
    m_state->server.stop();
    if (m_state->thread.joinable())
        m_state->thread.join();
}

QString FakeJellyfin::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_state->port);
}

QUrl FakeJellyfin::url(std::string_view pathAndQuery) const
{
    // The text is appended directly to the port, so it has to begin with "/".
    return QUrl(baseUrl() + QString::fromUtf8(pathAndQuery.data(), static_cast<qsizetype>(pathAndQuery.size())));
}

int FakeJellyfin::port() const
{
    return m_state->port;
}

void FakeJellyfin::route(std::string method, std::string path, Response response)
{
    // A fixed response becomes a handler that returns a fresh copy for each request.
    route(std::move(method), std::move(path), Handler([response](const Request &) { return response; }));
}

void FakeJellyfin::route(std::string method, std::string path, Handler handler)
{
    std::lock_guard guard(m_state->lock);
    // A second registration for the same method and path replaces the first.
    m_state->routes[{std::move(method), std::move(path)}] = std::move(handler);
}

void FakeJellyfin::removeRoute(const std::string &method, const std::string &path)
{
    std::lock_guard guard(m_state->lock);
    m_state->routes.erase({method, path});
}

void FakeJellyfin::setFallback(Handler handler)
{
    std::lock_guard guard(m_state->lock);
    m_state->fallback = std::move(handler);
}

void FakeJellyfin::serveFile(std::string path, QByteArray bytes, std::string contentType)
{
    std::lock_guard guard(m_state->lock);
    // Requests already being answered keep the old bytes through their shared pointer.
    m_state->files[std::move(path)] = {std::make_shared<const QByteArray>(std::move(bytes)), std::move(contentType)};
}

void FakeJellyfin::serveFileFrom(std::string path, const QString &filePath, std::string contentType)
{
    QFile file(filePath);
    // A file that cannot be read fails the test but does not end it, and the path stays as it was.
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "fake Jellyfin cannot read " << filePath.toStdString();
        return;
    }
    // The content is read once, here; later changes on disk are not served.
    serveFile(std::move(path), file.readAll(), std::move(contentType));
}

void FakeJellyfin::setFileOptions(std::string path, FileOptions options)
{
    std::lock_guard guard(m_state->lock);
    // Kept apart from the files, so options may be set before or after serveFile. They replace the
    // earlier set as a whole and have no effect on routes.
    m_state->fileOptions[std::move(path)] = std::move(options);
}

void FakeJellyfin::setAnswerDelay(std::chrono::milliseconds delay)
{
    std::lock_guard guard(m_state->lock);
    // Applies to requests that arrive from now on; those already handled have taken their copy.
    m_state->answerDelay = delay;
}

std::size_t FakeJellyfin::heldBodyCount() const
{
    std::lock_guard guard(m_state->lock);
    return m_state->heldBodies;
}

bool FakeJellyfin::waitForHeldBodies(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock guard(m_state->lock);
    // Returns at once if enough bodies are held already, and gives false when the timeout passes
    // first.
    return m_state->heldChanged.wait_for(guard, timeout, [&] { return m_state->heldBodies >= count; });
}

void FakeJellyfin::releaseHeldBodies()
{
    {
        std::lock_guard guard(m_state->lock);
        // With nothing held this has no lasting effect: a body that reaches its hold later still
        // waits for the next release.
        ++m_state->releases;
    }
    m_state->stoppingChanged.notify_all();
}

std::vector<FakeJellyfin::Request> FakeJellyfin::requests() const
{
    std::lock_guard guard(m_state->lock);
    // A copy, so the test can go through it while new requests are being logged.
    return m_state->log;
}

std::vector<FakeJellyfin::Request> FakeJellyfin::requests(std::string_view method, std::string_view path) const
{
    std::lock_guard guard(m_state->lock);
    std::vector<Request> matching;
    for (const Request &request : m_state->log) {
        // The path is compared without its query, and the method is case-sensitive.
        if (request.method == method && request.path == path)
            matching.push_back(request);
    }
    return matching;
}

std::size_t FakeJellyfin::requestCount() const
{
    std::lock_guard guard(m_state->lock);
    return m_state->log.size();
}

void FakeJellyfin::clearRequests()
{
    std::lock_guard guard(m_state->lock);
    m_state->log.clear();
}

} // namespace ostrel::test
