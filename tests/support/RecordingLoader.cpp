/*
 * Answers HTTP calls from a script held in memory and keeps a copy of each request it answers.
 * Both send() and open() go through respond(), which records and then fails or calls the handler;
 * open() wraps the result in a stream. The static helpers decode recorded requests for assertions.
 */
#include "tests/support/RecordingLoader.h"

#include <QUrlQuery>
#include <gtest/gtest.h>

namespace ostrel::test {

namespace {

class ScriptedStream final : public HttpStream {
public:
    explicit ScriptedStream(HttpResponse response) : response_(std::move(response)) {}

    QCoro::Task<HttpResponseHead> head() override { co_return HttpResponseHead{response_.statusCode, response_.headers}; }

    QCoro::Task<std::optional<QByteArray>> nextChunk() override
    {
        // An empty body ends the stream at the first call, so no empty chunk is handed out.
        if (delivered_ || response_.body.isEmpty())
            co_return std::nullopt;
        delivered_ = true;
        co_return response_.body;
    }

private:
    HttpResponse response_;
    bool delivered_ = false;
};

} // namespace

HttpRequest RecordingLoader::lastRequest() const
{
    if (requests_.empty()) {
        ADD_FAILURE() << "no request was sent";
        return {};
    }
    return requests_.back();
}

std::vector<std::pair<std::string, std::optional<std::string>>> RecordingLoader::queryOf(const HttpRequest &request)
{
    std::vector<std::pair<std::string, std::optional<std::string>>> items;
    // Stays encoded until split, so an escaped & or = inside a value does not break it apart. For
    // example, "a=x%26y&b&c=" gives a as "x&y", b without a value and c as an empty string.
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

std::optional<std::string> RecordingLoader::headerOf(const HttpRequest &request, const char *name)
{
    if (auto value = findHttpHeader(request.headers, name))
        return value->toStdString();
    return std::nullopt;
}

HttpResponse RecordingLoader::respond(const HttpRequest &request)
{
    // Recorded before the failure check, so requests that fail are listed too.
    requests_.push_back(request);
    if (failure_)
        throw HttpTransportError(*failure_, "scripted failure");
    return handler_(request);
}

QCoro::Task<HttpResponse> RecordingLoader::send(HttpRequest request, CancelToken token)
{
    // A token already cancelled ends the call here, leaving no record.
    checkCancelled(token);
    co_return respond(request);
}

std::unique_ptr<HttpStream> RecordingLoader::open(HttpRequest request, CancelToken)
{
    // A scripted failure is thrown from open() itself, not from head().
    return std::make_unique<ScriptedStream>(respond(request));
}

} // namespace ostrel::test
