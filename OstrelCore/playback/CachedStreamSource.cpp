#include "OstrelCore/playback/CachedStreamSource.h"

namespace ostrel {

CachedStreamSource::CachedStreamSource(std::shared_ptr<AudioSource> base, CopyFunction copy)
    : m_base(std::move(base)), m_copy(std::move(copy))
{}

std::string CachedStreamSource::description() const
{
    return "CachedStreamSource(" + m_base->description() + ")";
}

// These forward the base's own task or generator (they are not coroutines themselves); the caller
// keeps this source, and so its base, alive until it finishes.
QCoro::Task<QByteArray> CachedStreamSource::read(int64_t lower, int64_t upper, CancelToken token)
{
    return m_base->read(lower, upper, std::move(token));
}

QCoro::AsyncGenerator<QByteArray> CachedStreamSource::stream(double startSeconds, CancelToken token)
{
    return m_base->stream(startSeconds, std::move(token));
}

QCoro::Task<> CachedStreamSource::close()
{
    return m_base->close();
}

std::shared_ptr<LocalFileSource> CachedStreamSource::localCopy() const
{
    return m_copy ? m_copy() : nullptr;
}

} // namespace ostrel
