#pragma once
// JellyfinStaticSource: the stored file of a track, read from the server by HTTP byte ranges, so the
// engine can read any part of it. Its total length comes from the length probe made when the plan
// is built (probeLength).
//
// Reads (read(lower, upper)):
//   - the range is clamped to 0..length; an empty range answers empty bytes without a request;
//   - the request is the base request with "Range: bytes=start-(end-1)" (the last byte, inclusive),
//     its answer at most length bytes;
//   - 206 must be the range asked for (size end - start, and a "Content-Range" naming start..end-1
//     when one is given), else ServerError::unreachable; 200 (the server ignored the range) is sliced,
//     or empty when it is too short; 416 answers empty bytes; other statuses follow
//     ServerError::fromStatus (other for an unexpected 2xx);
//   - a cancelled token gives CancellationError, before sending and when the transfer fails; an
//     answer longer than the file is ServerError::other; any other transport failure is
//     ServerError::unreachable.
// stream() ends at once; close() has nothing to release; localCopy() is none.
// After the first 200 answer to a range read, answeredWholeFile() is true (WholeFileAnswers), so the
// engine's read-ahead cache downloads the file once instead of once per chunk.
//
// The first read() sets its first-request flag (FirstRequestSignal), which the player waits for before
// it plans the items after this one.
//
// Thread: immutable but for the whole-file and first-request flags; every member may be called from
// any thread that runs a Qt event loop. Reads go through the loader given at construction on the
// calling thread (ThreadHttpLoader gives each thread its own), so the audio network thread can own the
// reads. Any number of reads may run at once.
// Printing never shows the request: description() is "JellyfinStaticSource(<redacted>)".
#include "OstrelCore/playback/AudioSource.h"
#include "OstrelCore/playback/FirstRequestSignal.h"
#include "OstrelCore/playback/WholeFileAnswers.h"
#include "OstrelPlatform/http/HttpLoading.h"

#include <atomic>
#include <memory>

namespace ostrel {

class JellyfinStaticSource final : public AudioSource, public WholeFileAnswers, public FirstRequestSignal {
public:
    // The longest audio file believed: 16 GiB, about four hours of uncompressed 24-bit 192 kHz
    // stereo, beyond any real album-length file. A server claiming more (a broken proxy, a hostile
    // server answering "bytes 0-0/9223372036854775807") would have the reader fill memory or disk.
    static constexpr int64_t maximumFileBytes = int64_t(16) << 30;
    // How long the length probe may take as a whole.
    static constexpr std::chrono::milliseconds probeDeadline{30000};

    // Throws ServerError::other for a negative length or one above maximumFileBytes (no file has
    // one; such a source could only answer nonsense ranges).
    JellyfinStaticSource(HttpRequest base, int64_t length, std::optional<std::string> containerHint,
                         std::shared_ptr<HttpLoading> loader);

    // The total size of the resource, from a one-byte request ("Range: bytes=0-0") of which only the
    // head is read (within probeDeadline): the total of a 206's "Content-Range", else a 2xx's
    // "Content-Length". Throws ServerError (a status error; other when no usable, non-negative length
    // is given, a total of "*" included, or one above maximumFileBytes; unreachable for a transport
    // failure) or CancellationError when token is cancelled.
    static QCoro::Task<int64_t> probeLength(HttpRequest request, std::shared_ptr<HttpLoading> loader,
                                            CancelToken token = {});

    const HttpRequest &base() const { return m_base; }
    int64_t length() const { return m_length; }

    std::string description() const override { return "JellyfinStaticSource(<redacted>)"; }
    AudioSourceAccess access() const override { return AudioSourceAccess::byteRanges(m_length); }
    std::optional<std::string> containerHint() const override { return m_containerHint; }
    QCoro::Task<QByteArray> read(int64_t lower, int64_t upper, CancelToken token) override;
    QCoro::AsyncGenerator<QByteArray> stream(double startSeconds, CancelToken token) override;
    QCoro::Task<> close() override;
    bool answeredWholeFile() const override { return m_wholeFile->load(std::memory_order_relaxed); }
    // Set by the first read() (FirstRequestSignal.h).
    bool wasAsked() const override { return m_asked.isSet(); }
    void whenFirstAsked(std::function<void()> then) override { m_asked.whenSet(std::move(then)); }

private:
    HttpRequest m_base;
    int64_t m_length;
    std::optional<std::string> m_containerHint;
    std::shared_ptr<HttpLoading> m_loader;
    // Shared with running reads, which never touch the source itself after a suspension.
    std::shared_ptr<std::atomic<bool>> m_wholeFile = std::make_shared<std::atomic<bool>>(false);
    FirstRequestFlag m_asked;
};

// Whether a 206 answer is the range start..end-1: its body holds end - start bytes, and its
// "Content-Range" (when present) names exactly that first and last byte.
bool isAskedPartialAnswer(const std::optional<QByteArray> &contentRange, qsizetype bodySize, int64_t start,
                          int64_t end);

} // namespace ostrel
