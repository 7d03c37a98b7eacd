#pragma once
// LocalFileSource: an AudioSource over a file on this computer (a download or a finished
// stream-cache file). Read by byte ranges; the file is opened afresh for every read, so concurrent
// reads never share a position. Immutable after construction; any thread.
#include "OstrelCore/playback/AudioSource.h"

#include <QUrl>

namespace ostrel {

class LocalFileSource final : public AudioSource {
public:
    // A source for a file URL. The container hint is the one given, else the file name's extension
    // in lower case (none without one). access() is byteRanges with the file's size (0 when the file
    // system gives no size, as for a folder). Throws std::filesystem::filesystem_error when the
    // file's size cannot be queried (the file does not exist, a folder on the way cannot be read) or
    // the URL is not a local file.
    explicit LocalFileSource(const QUrl &url, std::optional<std::string> containerHint = std::nullopt);

    const QUrl &url() const { return m_url; }

    // "LocalFileSource(<file name>)".
    std::string description() const override;
    AudioSourceAccess access() const override { return m_access; }
    std::optional<std::string> containerHint() const override { return m_containerHint; }

    // Fails with CancellationError before touching the file when the token is cancelled; with
    // std::filesystem::filesystem_error when the file cannot be opened or read. The range is limited
    // to the length measured at construction.
    QCoro::Task<QByteArray> read(int64_t lower, int64_t upper, CancelToken token) override;
    // Ends at once, without any chunk and without failure.
    QCoro::AsyncGenerator<QByteArray> stream(double startSeconds, CancelToken token) override;
    QCoro::Task<> close() override;

    // The bytes of [lower, upper) read synchronously (what read() does).
    QByteArray readRange(int64_t lower, int64_t upper, const CancelToken &token) const;

private:
    QUrl m_url;
    std::optional<std::string> m_containerHint;
    AudioSourceAccess m_access;
};

} // namespace ostrel
