/*
 * Holds what the sinks share: the data request, the time observer, the volume and the posting of
 * callbacks to the renderer's thread. A sink reports room or failure from its own thread; an
 * atomic flag folds repeated reports into one posted call, which checks the current state again
 * before it runs the handler. Changes made by the engine reach the sink through the virtual change
 * hooks.
 */
#include "OstrelAudio/output/OutputRenderer.h"

#include "OstrelAudio/io/AudioReadError.h"
#include "OstrelPlatform/async/Post.h"

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {
constexpr int maxSampleRate = 384000;
}

OutputRenderer::OutputRenderer(int sampleRate) : m_sampleRate(sampleRate), m_context(std::make_unique<QObject>())
{
    if (sampleRate < 1 || sampleRate > maxSampleRate)
        throw AudioReadError::unsupported("the session format");
}

OutputRenderer::~OutputRenderer() = default;

void OutputRenderer::post(std::function<void()> fn)
{
    postTo(m_context.get(), std::move(fn));
}

void OutputRenderer::requestDataWhenReady(std::function<void()> onReady)
{
    m_onReady = std::move(onReady);
    // Room that is already there may bring no later report from the sink, so the first wake-up is
    // posted here.
    if (m_onReady && isReadyForMoreData())
        postReadyWakeUp();
    dataRequestChanged();
}

void OutputRenderer::stopRequestingData()
{
    const bool had = static_cast<bool>(m_onReady);
    m_onReady = nullptr;
    if (had)
        dataRequestChanged();
}

void OutputRenderer::postReadyWakeUp()
{
    if (m_wakeUpPosted.exchange(true))
        return;
    post([this] {
        // Cleared before the callback runs, so that room reported during onReady() posts a new
        // wake-up instead of being swallowed.
        m_wakeUpPosted = false;
        if (!m_onReady || !isReadyForMoreData())
            return;
        auto onReady = m_onReady; // the callback may replace or clear the request
        onReady();
    });
}

void OutputRenderer::postFailure()
{
    if (m_failurePosted.exchange(true))
        return;
    post([this] {
        if (m_failureReported)
            return;
        // Set even when no handler is installed: a handler set after this point is not called for
        // the failure.
        m_failureReported = true;
        if (m_onFailure) {
            auto onFailure = m_onFailure;
            onFailure();
        }
    });
}

void OutputRenderer::postUnavailable(std::string reason)
{
    post([this, reason = std::move(reason)] {
        if (m_onUnavailable) {
            auto onUnavailable = m_onUnavailable;
            onUnavailable(reason);
        }
    });
}

void OutputRenderer::stop()
{
    // The request goes first, so a wake-up already posted finds m_onReady empty and does not
    // refill the queue after the flush.
    stopRequestingData();
    removeTimeObserver();
    setRate(0);
    flushAll();
}

void OutputRenderer::observeTime(std::chrono::milliseconds interval, std::function<void(int64_t)> handler)
{
    m_timeInterval = std::max(interval, std::chrono::milliseconds(1));
    m_timeHandler = std::move(handler);
    timeObserverChanged();
}

void OutputRenderer::removeTimeObserver()
{
    const bool had = static_cast<bool>(m_timeHandler);
    m_timeHandler = nullptr;
    if (had)
        timeObserverChanged();
}

void OutputRenderer::fireTimeObserver()
{
    if (!m_timeHandler)
        return;
    auto handler = m_timeHandler; // the handler may replace the observer
    handler(currentFrame());
}

void OutputRenderer::setVolume(float volume)
{
    // NaN is tested apart because std::clamp would pass it through.
    const float clamped = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    // Compares clamped values: setting 1.5 while the volume is 1 changes nothing and calls no
    // hook.
    if (m_volume.exchange(clamped) != clamped)
        volumeChanged();
}

float OutputRenderer::volume() const
{
    return m_volume;
}

float OutputRenderer::volumeForDevice() const
{
    return m_volume.load(std::memory_order_relaxed);
}

} // namespace ostrel
