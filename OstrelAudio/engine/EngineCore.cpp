// EngineCore: set-up, commands, restarts, remixes and rebuilds. The running half (pump, clock, tick
// and reports) is in EngineCorePump.cpp.
#include "OstrelAudio/engine/EngineCore.h"

#include "OstrelPlatform/async/Post.h"
#include "OstrelPlatform/system/Log.h"

#include <QTimer>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace ostrel {

using namespace std::chrono_literals;

struct EngineCore::Alive {
    std::mutex coreLock;        // guards core
    EngineCore *core = nullptr; // cleared when the core is destroyed
    std::atomic<bool> pumpPosted{false};
};

namespace {

int64_t framesAt(double seconds, int64_t sampleRate)
{
    if (!std::isfinite(seconds))
        return 0;
    return std::max<int64_t>(0, std::llround(seconds * double(sampleRate)));
}

} // namespace

EngineCore::EngineCore(Config config, QObject *parent)
    : QObject(parent), m_config(std::move(config)), m_alive(std::make_shared<Alive>())
{
    m_alive->core = this;
}

EngineCore::~EngineCore()
{
    {
        std::lock_guard lock(m_alive->coreLock);
        m_alive->core = nullptr;
    }
    m_mixer.reset(); // its destructor cancels the decks
    if (m_renderer)
        m_renderer->stop();
    m_renderer.reset();
    closeDropped(m_items, {});
    m_session.reset();
}

void EngineCore::emitOutput(EngineCoreOutput output)
{
    if (m_config.output)
        m_config.output(std::move(output));
}

void EngineCore::setUp()
{
    assertEngineThread();
    std::optional<double> initialRate = m_config.initialRate;
    if (m_config.makeSession) {
        // The controller posts its events to this thread and drops those still on their way when it
        // is destroyed (with the core), so the handler may use the core directly.
        m_session = m_config.makeSession([this](const AudioSessionEvent &event) { handleSessionEvent(event); });
        if (m_session)
            initialRate = m_session->initialRate();
    }
    setSampleRate(SessionFormat::rate(initialRate));
    makeRenderer();
}

void EngineCore::setSampleRate(int64_t rate)
{
    if (m_announcedRate && rate == m_format.sampleRate)
        return;
    m_format.sampleRate = rate;
    m_announcedRate = true;
    emitOutput({EngineCoreOutput::OutputRate{double(rate)}});
}

int64_t EngineCore::playhead() const
{
    if (!m_renderer)
        return 0;
    return std::max<int64_t>(0, m_renderer->currentFrame());
}

void EngineCore::makeRenderer()
{
    std::unique_ptr<OutputRenderer> renderer;
    try {
        if (m_config.makeRenderer)
            renderer = m_config.makeRenderer(m_format.sampleRate);
    } catch (const std::exception &error) {
        log::warning("audio", std::string("engine: the output cannot be opened: ") + error.what());
    } catch (...) {
        log::warning("audio", "engine: the output cannot be opened");
    }
    if (!renderer)
        return;
    renderer->setVolume(m_volume);
    m_renderer = std::move(renderer);
    const int64_t id = ++m_rendererID;
    m_renderer->observeTime(250ms, [this, id](int64_t) {
        if (id != m_rendererID)
            return;
        tick();
        pump();
    });
    // A failed renderer is replaced by the pump.
    m_renderer->setFailureHandler([this, id] {
        if (id == m_rendererID)
            pump();
    });
}

void EngineCore::resetRenderer()
{
    m_renderer->stopRequestingData();
    m_renderer->setRate(0, 0);
    m_renderer->flushAll();
}

void EngineCore::makeMixer(MixPosition position, int64_t outFrame)
{
    std::weak_ptr<Alive> alive = m_alive;
    Mixer::Config config;
    config.items = m_items;
    config.position = position;
    config.outFrame = outFrame;
    config.format = m_format;
    config.onChange = [alive] {
        if (auto strong = alive.lock()) {
            std::lock_guard lock(strong->coreLock);
            if (strong->core)
                strong->core->schedulePump();
        }
    };
    config.startDeck = m_config.startDeck;
    m_mixer = std::make_unique<Mixer>(std::move(config));
}

void EngineCore::schedulePump()
{
    // Any thread; called with the alive lock held, so the core exists.
    if (m_alive->pumpPosted.exchange(true))
        return;
    postTo(this, [this] {
        m_alive->pumpPosted = false;
        pump();
    });
}

void EngineCore::pumpLater()
{
    if (m_delayedPumpQueued)
        return;
    m_delayedPumpQueued = true;
    QTimer::singleShot(50ms, this, [this] {
        m_delayedPumpQueued = false;
        pump();
    });
}

void EngineCore::restart(MixPosition position, bool clearFailures)
{
    m_mixer.reset();
    if (m_renderer)
        resetRenderer();
    ++m_flushID;
    m_timeline.spans.clear();
    m_outFrame = 0;
    m_flushing = false;
    m_mixFinished = false;
    if (clearFailures)
        m_reportedFailures.clear();
    m_pendingFailures.clear();
    m_freshStart = true;
    if (isQueued(position.primary)) {
        m_restartPosition = position;
        makeMixer(position, 0);
        pump();
    } else {
        m_restartPosition.reset();
        updatePlayback();
    }
}

std::optional<int64_t> EngineCore::currentIndex() const
{
    if (m_restartPosition) {
        const int64_t index = m_restartPosition->secondary.value_or(m_restartPosition->primary);
        if (isQueued(index))
            return index;
        return std::nullopt;
    }
    if (m_audibleIndex)
        return m_audibleIndex;
    if (m_mixer)
        return m_mixer->position().primary;
    return std::nullopt;
}

MixPosition EngineCore::skipFinishedItem(MixPosition position) const
{
    if (position.secondary || !isQueued(position.primary))
        return position;
    const auto total = m_totals.find(m_items[size_t(position.primary)].token);
    if (total != m_totals.end() && position.primaryFrame >= total->second)
        return MixPosition::plain(position.primary + 1, 0);
    return position;
}

void EngineCore::remix(int64_t from, bool nothingEnqueued, bool transitionChanged, bool afterAutomaticFlush)
{
    if (!m_renderer || !m_mixer)
        return;
    const int64_t now = playhead();
    const int64_t headRoom = afterAutomaticFlush ? 0 : now + int64_t(double(m_format.sampleRate) * 0.15);
    if (nothingEnqueued) {
        m_mixFinished = false;
        m_queueOver = false;
        m_mixer->replaceItems(m_items, transitionChanged);
        pump();
        return;
    }
    const int64_t target = std::max(from, headRoom);
    int64_t cut = std::min(m_outFrame, target);
    bool dropFade = false;
    if (transitionChanged) {
        if (target >= m_outFrame) {
            dropFade = true;
        } else if (const std::optional<int64_t> fadeBegan = m_timeline.fadeStart(cut); !fadeBegan) {
            dropFade = true;
        } else if (*fadeBegan >= now) {
            cut = *fadeBegan; // the whole crossfade is mixed again
            dropFade = true;
        }
        // A crossfade already audible stays as planned.
    }
    m_mixFinished = false;
    m_queueOver = false;

    if (cut < m_outFrame && !m_timeline.empty()) {
        MixPosition position = m_timeline.position(cut).value_or(m_mixer->position());
        position = skipFinishedItem(position).validated(m_items, m_mixer->items());
        if (dropFade)
            position = position.withoutFade();
        m_mixer->stop();
        m_timeline.trim(cut);
        std::erase_if(m_pendingFailures, [cut](const PendingFailure &failure) { return failure.atFrame >= cut; });
        m_outFrame = cut;
        m_flushing = true;
        const int64_t flushID = ++m_flushID;
        m_renderer->flush(cut, [this, flushID] {
            if (flushID != m_flushID)
                return;
            m_flushing = false;
            pump();
        });
        makeMixer(position, cut);
        pump();
        return;
    }
    m_mixer->replaceItems(m_items, dropFade);
    pump();
}

void EngineCore::remixInvolving(const std::function<bool(int64_t)> &involves, bool transitionChanged,
                                std::optional<int64_t> outgoing)
{
    const int64_t now = playhead();
    std::optional<int64_t> from;
    for (const MixSpan &span : m_timeline.spans) {
        if (span.outEnd() <= now)
            continue;
        const bool affected = involves(span.start.primary) || (span.start.secondary && involves(*span.start.secondary));
        if (affected) {
            from = span.outStart;
            break;
        }
    }
    if (!from) {
        remix(0, true, transitionChanged, false);
        return;
    }
    if (outgoing && isQueued(*outgoing)) {
        // A join already mixed gapless, or with a shorter fade, that now fades over F frames changes
        // the outgoing item's last F frames too: re-plan from where the new fade begins.
        std::optional<int64_t> outgoingEnd;
        for (const MixSpan &span : m_timeline.spans) {
            if (span.start.primary == *outgoing)
                outgoingEnd = span.outEnd();
        }
        const int64_t fade = Mixer::fadeFrames(m_items[size_t(*outgoing)], m_format.sampleRate);
        if (outgoingEnd)
            from = std::min(*from, *outgoingEnd - fade);
    }
    remix(std::max(*from, now), false, transitionChanged, false);
}

void EngineCore::closeDropped(const std::vector<AudioItem> &oldItems, const std::vector<AudioItem> &newItems)
{
    // A source stays open while an item of the new list still holds that same source object; an old
    // item whose token comes back with another source object has had its source replaced.
    for (const AudioItem &old : oldItems) {
        const bool kept = std::any_of(newItems.begin(), newItems.end(), [&old](const AudioItem &item) {
            return item.token == old.token && item.source == old.source;
        });
        if (!kept && old.source && m_config.closeSource)
            m_config.closeSource(old.source);
    }
}

std::optional<int64_t> EngineCore::indexOf(const AudioItemToken &token) const
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].token == token)
            return int64_t(i);
    }
    return std::nullopt;
}

std::optional<int64_t> EngineCore::firstChangedIndex(int64_t current, bool changed,
                                                     const std::vector<AudioItem> &oldUpcoming,
                                                     const std::vector<AudioItem> &newUpcoming) const
{
    if (changed)
        return current + 1;
    size_t prefix = 0;
    while (prefix < oldUpcoming.size() && prefix < newUpcoming.size()) {
        const AudioItem &a = oldUpcoming[prefix];
        const AudioItem &b = newUpcoming[prefix];
        const bool same = a.token == b.token && a.gainDecibels == b.gainDecibels && a.transition == b.transition;
        if (!same)
            break;
        ++prefix;
    }
    if (prefix == oldUpcoming.size() && prefix == newUpcoming.size())
        return std::nullopt;
    return current + 1 + int64_t(prefix);
}

// --- commands ---

void EngineCore::load(std::vector<AudioItem> items, int64_t startIndex, bool play, double seconds)
{
    assertEngineThread();
    closeDropped(m_items, items);
    m_items = std::move(items);
    m_wantsPlay = play;
    m_queueOver = false;
    m_audibleToken.reset();
    m_audibleIndex.reset();
    m_suppressEnded = true;
    m_sentDiagnostics.clear();
    m_totals.clear();
    const int64_t frame = framesAt(seconds, m_format.sampleRate);
    const int64_t index = m_items.empty() ? 0 : std::clamp<int64_t>(startIndex, 0, int64_t(m_items.size()) - 1);
    restart(MixPosition::plain(index, frame), true);
}

void EngineCore::replaceUpcoming(std::vector<AudioItem> items, TrackTransition currentTransition)
{
    assertEngineThread();
    const std::optional<int64_t> current = currentIndex();
    if (!current || !isQueued(*current))
        return;
    const int64_t cur = *current;
    for (AudioItem &item : items) {
        // A token already queued keeps its queued source object.
        if (const auto queued = indexOf(item.token))
            item.source = m_items[size_t(*queued)].source;
    }
    const bool changed = !(m_items[size_t(cur)].transition == currentTransition);
    std::vector<AudioItem> oldUpcoming(m_items.begin() + cur + 1, m_items.end());
    const std::optional<int64_t> first = firstChangedIndex(cur, changed, oldUpcoming, items);
    closeDropped(oldUpcoming, items);
    m_items.resize(size_t(cur + 1));
    m_items.insert(m_items.end(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
    m_items[size_t(cur)].transition = currentTransition;
    if (!first)
        return;
    const int64_t from = *first;
    remixInvolving([from](int64_t index) { return index >= from; }, true,
                   changed ? std::optional<int64_t>(cur) : std::nullopt);
}

bool EngineCore::swapSource(std::shared_ptr<AudioSource> source, const AudioItemToken &token)
{
    assertEngineThread();
    const std::optional<int64_t> index = indexOf(token);
    if (!index)
        return false;
    const std::optional<int64_t> current = currentIndex();
    if (!current || *current >= *index)
        return false;
    if (m_mixer && !m_mixer->replaceSource(source, *index))
        return false;
    std::shared_ptr<AudioSource> old = std::exchange(m_items[size_t(*index)].source, std::move(source));
    if (old && m_config.closeSource)
        m_config.closeSource(std::move(old));
    return true;
}

void EngineCore::setGain(const AudioItemToken &token, std::optional<double> gainDecibels)
{
    assertEngineThread();
    const std::optional<int64_t> index = indexOf(token);
    if (!index || m_items[size_t(*index)].gainDecibels == gainDecibels)
        return;
    m_items[size_t(*index)].gainDecibels = gainDecibels;
    const int64_t affected = *index;
    remixInvolving([affected](int64_t i) { return i == affected; }, false);
}

void EngineCore::setTransition(const AudioItemToken &token, TrackTransition transition)
{
    assertEngineThread();
    const std::optional<int64_t> index = indexOf(token);
    if (!index || m_items[size_t(*index)].transition == transition)
        return;
    m_items[size_t(*index)].transition = transition;
    const int64_t affected = *index + 1; // the transition governs the hand-over into the next item
    remixInvolving([affected](int64_t i) { return i == affected; }, true, *index);
}

void EngineCore::setVolume(float volume)
{
    assertEngineThread();
    m_volume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    if (m_renderer)
        m_renderer->setVolume(m_volume);
}

void EngineCore::play()
{
    assertEngineThread();
    if (m_queueOver)
        return;
    m_wantsPlay = true;
    updatePlayback();
}

void EngineCore::pause()
{
    assertEngineThread();
    m_wantsPlay = false;
    updatePlayback();
}

void EngineCore::seek(double seconds)
{
    assertEngineThread();
    const std::optional<int64_t> current = currentIndex();
    if (!current || !isQueued(*current))
        return;
    m_queueOver = false;
    restart(MixPosition::plain(*current, framesAt(seconds, m_format.sampleRate)), true);
}

void EngineCore::jump(const AudioItemToken &token)
{
    assertEngineThread();
    const std::optional<int64_t> index = indexOf(token);
    if (!index)
        return;
    m_queueOver = false;
    m_suppressEnded = true;
    m_reportedFailures.erase(token);
    restart(MixPosition::plain(*index, 0), true);
}

void EngineCore::stop()
{
    assertEngineThread();
    closeDropped(m_items, {});
    m_items.clear();
    m_wantsPlay = false;
    m_mixer.reset();
    if (m_renderer)
        resetRenderer();
    m_timeline.spans.clear();
    m_outFrame = 0;
    m_audibleToken.reset();
    m_audibleIndex.reset();
    m_restartPosition.reset();
    m_queueOver = false;
    m_reportedFailures.clear();
    m_pendingFailures.clear();
    m_totals.clear();
    updatePlayback();
}

// --- output-device events ---

void EngineCore::handleSessionEvent(const AudioSessionEvent &event)
{
    assertEngineThread();
    switch (event.kind()) {
    case AudioSessionEvent::Kind::interruptionBegan:
        interruptionBegan();
        break;
    case AudioSessionEvent::Kind::interruptionEnded:
        interruptionEnded(std::get<AudioSessionEvent::InterruptionEnded>(event.value()).shouldResume);
        break;
    case AudioSessionEvent::Kind::routeLost:
        routeLost();
        break;
    case AudioSessionEvent::Kind::mediaServicesReset:
        mediaServicesReset();
        break;
    case AudioSessionEvent::Kind::outputRate:
        applyOutputRate(std::get<AudioSessionEvent::OutputRate>(event.value()).rate);
        break;
    case AudioSessionEvent::Kind::outputRateMayHaveChanged:
        if (m_session) {
            if (const std::optional<double> rate = m_session->currentRate())
                applyOutputRate(*rate);
        }
        break;
    }
}

void EngineCore::interruptionBegan()
{
    m_resumeAfterInterruption = m_wantsPlay;
    m_wantsPlay = false;
    updatePlayback();
}

void EngineCore::interruptionEnded(bool shouldResume)
{
    if (shouldResume && m_resumeAfterInterruption && !m_queueOver)
        m_wantsPlay = true;
    m_resumeAfterInterruption = false;
    updatePlayback();
}

void EngineCore::routeLost()
{
    m_wantsPlay = false;
    updatePlayback();
}

void EngineCore::mediaServicesReset()
{
    rebuild(std::nullopt);
}

void EngineCore::applyOutputRate(double rate)
{
    if (!std::isfinite(rate) || rate < 1.0)
        return;
    const int64_t newRate = SessionFormat::rate(rate);
    if (newRate != m_format.sampleRate)
        rebuild(newRate);
}

std::optional<MixPosition> EngineCore::currentPosition() const
{
    if (m_restartPosition)
        return m_restartPosition;
    if (m_renderer) {
        if (const std::optional<MixPosition> atPlayhead = m_timeline.position(playhead()))
            return skipFinishedItem(*atPlayhead);
    }
    if (m_mixer)
        return m_mixer->position();
    return std::nullopt;
}

void EngineCore::rebuild(std::optional<int64_t> newRate)
{
    tick();
    std::optional<MixPosition> position = currentPosition();
    if (m_renderer) {
        m_renderer->stop();
        // The old renderer may be the one whose callback brought us here: it goes on the next turn.
        std::shared_ptr<OutputRenderer> retired(std::move(m_renderer));
        QTimer::singleShot(0, this, [retired] {});
    }
    ++m_flushID;
    const int64_t oldRate = m_format.sampleRate;
    if (newRate && *newRate != oldRate) {
        const int64_t rate = *newRate;
        if (position)
            position = position->rescaled(oldRate, rate);
        for (auto &[token, total] : m_totals)
            total = SessionFormat::convert(total, oldRate, rate);
        m_audibleItemFrame = SessionFormat::convert(m_audibleItemFrame, oldRate, rate);
        setSampleRate(rate);
    }
    makeRenderer();
    if (position && isQueued(position->primary)) {
        restart(*position, false);
        return;
    }
    m_mixer.reset();
    m_flushing = false;
    m_timeline.spans.clear();
    m_outFrame = 0;
    m_pendingFailures.clear();
    m_mixFinished = true;
    m_restartPosition.reset();
}

} // namespace ostrel
