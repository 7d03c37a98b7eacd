#pragma once
// JellyfinTranscodeSource: a transcode made by the server, read as one forward stream that can only
// be restarted at a time position (access() is restartAtTime; the container is always "mp4").
//
// stream(seconds): the base request, with "startTimeTicks" = round(seconds * 10 000 000) appended to
// its query when seconds > 0 (items already there keep their order). The body arrives in chunks of
// exactly 65 536 bytes (the last one shorter; an empty body gives no chunk). A failing status ends the
// stream with ServerError::fromStatus's error, a 206 answer (a part, when no range was asked) with
// ServerError::other; the request has no overall deadline or minimum rate, as it is read at the
// listener's pace; a cancelled token ends it with CancellationError; any
// other transport failure with ServerError::unreachable. Destroying the generator aborts the transfer.
// Each call opens its own request. read() always fails with ServerError::other and sends nothing.
//
// Thread: immutable but for the first-request flag that stream() sets (FirstRequestSignal.h); any
// thread that runs a Qt event loop; the stream goes through the loader given at construction on the
// calling thread (ThreadHttpLoader gives each thread its own).
// Printing never shows the request: description() is "JellyfinTranscodeSource(<redacted>)".
#include "OstrelCore/playback/AudioSource.h"
#include "OstrelCore/playback/FirstRequestSignal.h"
#include "OstrelPlatform/http/HttpLoading.h"

#include <memory>

namespace ostrel {

class JellyfinTranscodeSource final : public AudioSource, public FirstRequestSignal {
public:
    static constexpr qsizetype chunkBytes = 65536;

    JellyfinTranscodeSource(HttpRequest base, std::shared_ptr<HttpLoading> streamLoader);

    const HttpRequest &base() const { return m_base; }
    // The request stream(startSeconds) sends.
    HttpRequest requestAt(double startSeconds) const;

    std::string description() const override { return "JellyfinTranscodeSource(<redacted>)"; }
    AudioSourceAccess access() const override { return AudioSourceAccess::restartAtTime(); }
    std::optional<std::string> containerHint() const override { return "mp4"; }
    QCoro::Task<QByteArray> read(int64_t lower, int64_t upper, CancelToken token) override;
    QCoro::AsyncGenerator<QByteArray> stream(double startSeconds, CancelToken token) override;
    QCoro::Task<> close() override;
    // Set by the first stream() (FirstRequestSignal.h).
    bool wasAsked() const override { return m_asked.isSet(); }
    void whenFirstAsked(std::function<void()> then) override { m_asked.whenSet(std::move(then)); }

private:
    HttpRequest m_base;
    std::shared_ptr<HttpLoading> m_streamLoader;
    FirstRequestFlag m_asked;
};

} // namespace ostrel
