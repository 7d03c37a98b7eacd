#pragma once
// CachedStreamSource: a server stream that a finished copy in the stream cache can take over.
// Everything but localCopy() is the base source's: access, container hint, reads (the range passed
// unchanged, failing as the base fails), streams and close. localCopy() calls the copy function at
// that moment (the player supplies one that asks the stream cache). Immutable; any thread.
#include "OstrelCore/playback/AudioSource.h"
#include "OstrelCore/playback/LocalFileSource.h"

#include <functional>

namespace ostrel {

class CachedStreamSource final : public AudioSource {
public:
    // Gives the local copy of the item when it exists at the time of the call; callable from any thread.
    using CopyFunction = std::function<std::shared_ptr<LocalFileSource>()>;

    CachedStreamSource(std::shared_ptr<AudioSource> base, CopyFunction copy);

    const std::shared_ptr<AudioSource> &base() const { return m_base; }

    // "CachedStreamSource(<base description>)".
    std::string description() const override;
    AudioSourceAccess access() const override { return m_base->access(); }
    std::optional<std::string> containerHint() const override { return m_base->containerHint(); }
    QCoro::Task<QByteArray> read(int64_t lower, int64_t upper, CancelToken token) override;
    QCoro::AsyncGenerator<QByteArray> stream(double startSeconds, CancelToken token) override;
    QCoro::Task<> close() override;
    std::shared_ptr<LocalFileSource> localCopy() const override;

private:
    std::shared_ptr<AudioSource> m_base;
    CopyFunction m_copy;
};

} // namespace ostrel
