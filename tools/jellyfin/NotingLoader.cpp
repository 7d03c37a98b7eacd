/*
 * Wraps an HTTP loader so that a tool can later tell what went wrong: requests and answers pass
 * through unchanged, while the latest transport failure and the latest status outside 200 to 299
 * are kept in two shared slots. Whole responses go through a coroutine and streamed ones through a
 * wrapping stream, and both write the same slots. Errors are rethrown after being noted, so
 * callers still have to handle them. A success writes neither slot, so an earlier note stays in
 * place.
 */
#include "tools/jellyfin/NotingLoader.h"

namespace ostrel::tool {

namespace {

using Failure = NotingLoader::Failure;
using Status = NotingLoader::Status;

// Keeps scheme, host and port only, so user names, paths and query values stay out of the notes.
std::string addressOf(const QUrl &url)
{
    return url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
        .toStdString();
}

// Qt's and the loader's messages start with a capital ("Connection refused"); in the middle of a
// sentence they read better without.
std::string inWords(const std::string &message)
{
    std::string words = message;
    // The second letter must be lower case, so "SSL handshake failed" keeps its capitals. The
    // casts matter because a negative char is undefined behaviour in these functions.
    if (words.size() > 1 && std::isupper(static_cast<unsigned char>(words[0])) &&
        std::islower(static_cast<unsigned char>(words[1])))
        words[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(words[0])));
    return words;
}

void note(std::optional<Failure> &into, const std::string &address, const HttpTransportError &error)
{
    into = Failure{address, error.kind(), inWords(error.what())};
}

void noteStatus(std::optional<Status> &into, const std::string &address, int code)
{
    if (code < 200 || code > 299)
        into = Status{address, code};
}

// Takes everything by value: the coroutine's frame then owns the loader and the slots while it is
// suspended, even if the NotingLoader is gone by then.
QCoro::Task<HttpResponse> sendNoting(std::shared_ptr<HttpLoader> loader, std::shared_ptr<std::optional<Failure>> noted,
                                     std::shared_ptr<std::optional<Status>> status, HttpRequest request,
                                     CancelToken token)
{
    const std::string address = addressOf(request.url);
    try {
        HttpResponse response = co_await loader->send(std::move(request), std::move(token));
        noteStatus(*status, address, response.statusCode);
        co_return response;
    } catch (const HttpTransportError &error) {
        note(*noted, address, error);
        throw;
    }
}

// Shares ownership of the slots, so it may outlive the loader that opened it. A transfer can still
// fail after a good head, hence the noting in both methods.
class NotingStream final : public HttpStream {
public:
    NotingStream(std::unique_ptr<HttpStream> stream, std::shared_ptr<std::optional<Failure>> noted,
                 std::shared_ptr<std::optional<Status>> status, std::string address)
        : m_stream(std::move(stream)), m_noted(std::move(noted)), m_status(std::move(status)),
          m_address(std::move(address))
    {}

    QCoro::Task<HttpResponseHead> head() override
    {
        try {
            HttpResponseHead head = co_await m_stream->head();
            noteStatus(*m_status, m_address, head.statusCode);
            co_return head;
        } catch (const HttpTransportError &error) {
            note(*m_noted, m_address, error);
            throw;
        }
    }

    QCoro::Task<std::optional<QByteArray>> nextChunk() override
    {
        try {
            // Awaited inside the try, so that an error raised on resuming is caught here.
            co_return co_await m_stream->nextChunk();
        } catch (const HttpTransportError &error) {
            note(*m_noted, m_address, error);
            throw;
        }
    }

private:
    std::unique_ptr<HttpStream> m_stream;
    std::shared_ptr<std::optional<Failure>> m_noted;
    std::shared_ptr<std::optional<Status>> m_status;
    std::string m_address;
};

} // namespace

QCoro::Task<HttpResponse> NotingLoader::send(HttpRequest request, CancelToken token)
{
    return sendNoting(m_loader, m_lastFailure, m_lastStatus, std::move(request), std::move(token));
}

std::unique_ptr<HttpStream> NotingLoader::open(HttpRequest request, CancelToken token)
{
    // Read before the call below, since the request is moved from there and the order in which
    // arguments are evaluated is unspecified.
    std::string address = addressOf(request.url);
    return std::make_unique<NotingStream>(m_loader->open(std::move(request), std::move(token)), m_lastFailure,
                                          m_lastStatus, std::move(address));
}

} // namespace ostrel::tool
