#include "OstrelJellyfin/JellyfinStaticSource.h"

#include "OstrelCore/values/ServerError.h"
#include "OstrelPlatform/system/Log.h"

#include <algorithm>
#include <charconv>

namespace ostrel {

namespace {

// A decimal integer with an optional leading sign and nothing else; none on overflow.
std::optional<int64_t> parseDecimal(QByteArrayView text)
{
    if (text.startsWith('+'))
        text = text.sliced(1);
    if (text.isEmpty() || text.startsWith('+'))
        return std::nullopt;
    const char *first = text.data();
    const char *last = first + text.size();
    int64_t value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last)
        return std::nullopt;
    return value;
}

// The pieces of text between separators, empty pieces dropped.
std::vector<QByteArrayView> pieces(QByteArrayView text, char separator)
{
    std::vector<QByteArrayView> out;
    qsizetype begin = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == separator) {
            if (i > begin)
                out.push_back(text.sliced(begin, i - begin));
            begin = i + 1;
        }
    }
    return out;
}

void setHeader(HttpRequest &request, const QByteArray &name, QByteArray value)
{
    std::erase_if(request.headers,
                  [&](const auto &field) { return field.first.compare(name, Qt::CaseInsensitive) == 0; });
    request.headers.emplace_back(name, std::move(value));
}

// Sends the request; a failed transfer is an unreachable server, unless the token was cancelled (a
// skip cancels probes and reads: that is no unreachable server) or the answer was longer than the
// file (other). what names the request in the log.
QCoro::Task<HttpResponse> sendOrUnreachable(std::shared_ptr<HttpLoading> loader, HttpRequest request, CancelToken token,
                                            const char *what)
{
    HttpResponse response;
    bool failed = false;
    bool tooLarge = false;
    try {
        response = co_await loader->send(std::move(request), token);
    } catch (const HttpTransportError &error) {
        log::debug("jellyfin", std::string(what) + " failed: " + error.what());
        failed = true;
        tooLarge = error.kind() == HttpTransportError::Kind::tooLarge;
    } catch (const std::exception &error) {
        log::debug("jellyfin", std::string(what) + " failed: " + error.what());
        failed = true;
    }
    if (failed) {
        checkCancelled(token);
        throw tooLarge ? ServerError::other() : ServerError::unreachable();
    }
    co_return response;
}

// A range read's answer may be the whole file (a server that ignores ranges), so it may be as long as
// the file and no longer. Its time limits are the base request's (JellyfinClient gives audio requests
// a minimum rate rather than a deadline).
void limitRead(HttpRequest &request, int64_t length)
{
    request.maximumBodyBytes = std::max<int64_t>(length, 1);
}

// The read itself, over copies of what it needs, so it never touches the source after a suspension.
QCoro::Task<QByteArray> readRange(HttpRequest request, int64_t length, std::shared_ptr<HttpLoading> loader,
                                  std::shared_ptr<std::atomic<bool>> wholeFile, int64_t lower, int64_t upper,
                                  CancelToken token)
{
    checkCancelled(token);
    const int64_t start = std::clamp<int64_t>(lower, 0, length);
    const int64_t end = std::min(upper, length);
    if (start >= end)
        co_return QByteArray();

    setHeader(request, "Range", "bytes=" + QByteArray::number(start) + '-' + QByteArray::number(end - 1));
    limitRead(request, length);
    HttpResponse response = co_await sendOrUnreachable(std::move(loader), std::move(request), token, "range read");

    switch (response.statusCode) {
    case 200:
        wholeFile->store(true, std::memory_order_relaxed);
        if (response.body.size() >= end)
            co_return response.body.sliced(static_cast<qsizetype>(start), static_cast<qsizetype>(end - start));
        co_return QByteArray();
    case 206:
        if (isAskedPartialAnswer(response.header("Content-Range"), response.body.size(), start, end))
            co_return std::move(response.body);
        log::debug("jellyfin", "a partial answer is not the range asked for");
        throw ServerError::unreachable();
    case 416:
        co_return QByteArray();
    default:
        break;
    }
    if (auto error = ServerError::fromStatus(response.statusCode))
        throw *error;
    throw ServerError::other();
}

QCoro::AsyncGenerator<QByteArray> endedStream()
{
    co_return;
}

} // namespace

bool isAskedPartialAnswer(const std::optional<QByteArray> &contentRange, qsizetype bodySize, int64_t start, int64_t end)
{
    if (bodySize != end - start)
        return false;
    if (!contentRange)
        return true;
    const auto words = pieces(*contentRange, ' ');
    if (words.empty())
        return false;
    const auto spanAndTotal = pieces(words.back(), '/');
    if (spanAndTotal.empty())
        return false;
    const auto bounds = pieces(spanAndTotal.front(), '-');
    if (bounds.size() != 2)
        return false;
    const auto first = parseDecimal(bounds[0]);
    const auto last = parseDecimal(bounds[1]);
    return first && last && *first == start && *last < end && *last + 1 == end;
}

JellyfinStaticSource::JellyfinStaticSource(HttpRequest base, int64_t length, std::optional<std::string> containerHint,
                                           std::shared_ptr<HttpLoading> loader)
    : m_base(std::move(base)), m_length(length), m_containerHint(std::move(containerHint)), m_loader(std::move(loader))
{
    if (m_length < 0 || m_length > maximumFileBytes) {
        log::debug("jellyfin", "a file length of " + std::to_string(m_length) + " is refused");
        throw ServerError::other();
    }
}

QCoro::Task<int64_t> JellyfinStaticSource::probeLength(HttpRequest request, std::shared_ptr<HttpLoading> loader,
                                                       CancelToken token)
{
    setHeader(request, "Range", "bytes=0-0");
    // Only the head is read: a server that ignores the range would send the whole file, which the
    // probe does not need. Closing the stream aborts the rest.
    request.deadline = probeDeadline;
    HttpResponseHead head;
    bool failed = false;
    try {
        std::unique_ptr<HttpStream> stream = loader->open(std::move(request), token);
        head = co_await stream->head();
    } catch (const std::exception &error) {
        log::debug("jellyfin", std::string("length probe failed: ") + error.what());
        failed = true;
    }
    if (failed) {
        checkCancelled(token);
        throw ServerError::unreachable();
    }
    if (auto error = ServerError::fromStatus(head.statusCode))
        throw *error;

    std::optional<int64_t> length;
    if (head.statusCode == 206) {
        if (const auto contentRange = head.header("Content-Range")) {
            const auto parts = pieces(*contentRange, '/');
            if (!parts.empty())
                length = parseDecimal(parts.back());
        }
    } else if (const auto contentLength = head.header("Content-Length")) {
        length = parseDecimal(*contentLength);
    }
    if (!length || *length < 0) {
        log::debug("jellyfin", "the length probe gave no usable length");
        throw ServerError::other();
    }
    if (*length > maximumFileBytes) {
        log::warning("jellyfin", "the server claims an audio file of " + std::to_string(*length) +
                                     " bytes, more than the " + std::to_string(maximumFileBytes) + " allowed");
        throw ServerError::other();
    }
    co_return *length;
}

QCoro::Task<QByteArray> JellyfinStaticSource::read(int64_t lower, int64_t upper, CancelToken token)
{
    m_asked.set();
    return readRange(m_base, m_length, m_loader, m_wholeFile, lower, upper, std::move(token));
}

QCoro::AsyncGenerator<QByteArray> JellyfinStaticSource::stream(double, CancelToken)
{
    return endedStream();
}

QCoro::Task<> JellyfinStaticSource::close()
{
    co_return;
}

} // namespace ostrel
