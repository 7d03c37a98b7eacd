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
    // A deck's news (audio written, an end, a length) wakes the engine only while the last pump may wait
    // for it: one that stopped on a mixer waiting for its decks. A pump that filled the renderer or
    // reached the limit ahead is woken by the renderer's room or the clock's tick instead.
    std::atomic<bool> decksAwaited{true};
};

namespace {

int64_t framesAt(double seconds, int64_t sampleRate)
{
    if (!std::isfinite(seconds))
        return 0;
    return std::max<int64_t>(0, std::llround(seconds * double(sampleRate)));
}

// Audio this close after the running playhead is never re-planned.
constexpr double remixHeadRoomSeconds = 0.15;
// Starting after a restart needs this much queued; resuming otherwise a whole second.
constexpr double freshStartSeconds = 0.4;

} // namespace

void EngineCore::MixPlan::reset()
{
    mixer.reset();
    timeline.spans.clear();
    outFrame = 0;
    flushing = false;
    finished = false;
    heardUpTo = 0;
    freshStart = true;
    failures.dropPending();
    restartPosition.reset();
}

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
    m_plan.mixer.reset(); // its destructor cancels the decks
    if (m_output.renderer)
        m_output.renderer->stop();
    m_output.reset();
    closeDropped(m_items, {});
    m_session.reset();
}

void EngineCore::emitOutput(EngineCoreOutput output)
{
    if (m_config.output)
        m_config.output(std::move(output));
}

void EngineCore::emitAll(std::vector<EngineCoreOutput> outputs)
{
    for (EngineCoreOutput &output : outputs)
        emitOutput(std::move(output));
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
    if (m_output.announcedRate && rate == m_output.format.sampleRate)
        return;
    m_output.format.sampleRate = rate;
    m_output.announcedRate = true;
    emitOutput({EngineCoreOutput::OutputRate{double(rate)}});
}

int64_t EngineCore::playhead() const
{
    if (!m_output.renderer)
        return 0;
    return std::max<int64_t>(0, m_output.renderer->currentFrame());
}

void EngineCore::makeRenderer()
{
    std::unique_ptr<OutputRenderer> renderer;
    std::string why = "no renderer was made";
    try {
        if (m_config.makeRenderer)
            renderer = m_config.makeRenderer(m_output.format.sampleRate);
    } catch (const std::exception &error) {
        why = error.what();
    } catch (...) {
        why = "unknown error";
    }
    if (!renderer) {
        log::warning("audio", "engine: the output cannot be opened: " + why);
        emitOutput({EngineCoreOutput::OutputFailed{"the output cannot be opened: " + why}});
        return;
    }
    renderer->setVolume(m_output.volume);
    m_output.renderer = std::move(renderer);
    const int64_t id = ++m_output.rendererID;
    m_output.renderer->observeTime(250ms, [this, id](int64_t) {
        if (id != m_output.rendererID)
            return;
        tick();
        const bool mixing = m_plan.mixer && !m_plan.flushing && !m_plan.finished;
        const double aheadNow = double(m_plan.outFrame - playhead()) / double(m_output.format.sampleRate);
        if (mixing && m_output.renderer->status() == OutputRenderer::Status::ready &&
            aheadNow > aheadSeconds - refillSeconds)
            updatePlayback();
        else
            pump();
    });
    // A failed renderer is replaced by the pump.
    m_output.renderer->setFailureHandler([this, id] {
        if (id == m_output.rendererID)
            pump();
    });
    m_output.renderer->setUnavailableHandler([this, id](const std::string &reason) {
        if (id == m_output.rendererID)
            emitOutput({EngineCoreOutput::OutputFailed{reason}});
    });
}

void EngineCore::resetRenderer()
{
    m_output.renderer->stopRequestingData();
    m_output.renderer->setRate(0, 0);
    m_output.renderer->flushAll();
}

void EngineCore::makeMixer(MixPosition position, int64_t outFrame)
{
    std::weak_ptr<Alive> alive = m_alive;
    Mixer::Config config;
    config.items = m_items;
    config.position = position;
    config.outFrame = outFrame;
    config.format = m_output.format;
    config.onChange = [alive] {
        if (auto strong = alive.lock()) {
            if (!strong->decksAwaited.load())
                return;
            std::lock_guard lock(strong->coreLock);
            if (strong->core)
                strong->core->schedulePump();
        }
    };
    config.startDeck = m_config.startDeck;
    m_plan.mixer = std::make_unique<Mixer>(std::move(config));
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
    m_plan.reset();
    if (m_output.renderer)
        resetRenderer();
    ++m_plan.flushID;
    if (clearFailures)
        m_plan.failures.reset();
    if (isQueued(position.primary)) {
        m_plan.restartPosition = position;
        makeMixer(position, 0);
        pump();
    } else {
        updatePlayback();
    }
}

std::optional<int64_t> EngineCore::currentIndex() const
{
    if (const std::optional<MixPosition> &restart = m_plan.restartPosition) {
        const int64_t index = restart->secondary.value_or(restart->primary);
        if (isQueued(index))
            return index;
        return std::nullopt;
    }
    if (m_audible.index)
        return m_audible.index;
    if (m_plan.mixer)
        return m_plan.mixer->position().primary;
    return std::nullopt;
}

MixPosition EngineCore::skipFinishedItem(MixPosition position) const
{
    if (position.secondary || !isQueued(position.primary))
        return position;
    const std::optional<int64_t> total = m_decks.total(m_items[size_t(position.primary)].token);
    if (total && position.primaryFrame >= *total)
        return MixPosition::plain(position.primary + 1, 0);
    return position;
}

void EngineCore::remix(const RemixRequest &request)
{
    if (!m_output.renderer || !m_plan.mixer)
        return;
    // While the clock stands still (paused, or waiting for audio) nothing is about to be heard: the
    // audio from the playhead on may be planned again, so no frame of a changed or removed item
    // reaches the listener.
    const bool clockRuns = m_output.renderer->rate() > 0;
    const RemixCut cut = cutForRemix({
        .request = request,
        .playhead = playhead(),
        .outFrame = m_plan.outFrame,
        .headRoomFrames = clockRuns ? int64_t(double(m_output.format.sampleRate) * remixHeadRoomSeconds) : 0,
        .timeline = &m_plan.timeline,
    });
    m_plan.finished = false;
    m_playback.queueOver = false;
    if (!cut.flushFrom) {
        m_plan.mixer->replaceItems(m_items, cut.dropFade);
        pump();
        return;
    }
    const int64_t from = *cut.flushFrom;
    MixPosition position = m_plan.timeline.position(from).value_or(m_plan.mixer->position());
    position = skipFinishedItem(position).validated(m_items, m_plan.mixer->items());
    if (cut.dropFade)
        position = position.withoutFade();
    m_plan.mixer->stop();
    m_plan.timeline.trim(from);
    m_plan.failures.dropFrom(from);
    m_plan.outFrame = from;
    m_plan.flushing = true;
    const int64_t flushID = ++m_plan.flushID;
    m_output.renderer->flush(from, [this, flushID] {
        if (flushID != m_plan.flushID)
            return;
        m_plan.flushing = false;
        pump();
    });
    makeMixer(position, from);
    pump();
}

void EngineCore::remixInvolving(const std::function<bool(int64_t)> &involves, bool transitionChanged,
                                std::optional<int64_t> outgoing)
{
    RemixStartInput input{.timeline = &m_plan.timeline,
                          .playhead = playhead(),
                          .involves = involves,
                          .outgoing = std::nullopt,
                          .outgoingFadeFrames = 0};
    if (outgoing && isQueued(*outgoing)) {
        input.outgoing = outgoing;
        input.outgoingFadeFrames = Mixer::fadeFrames(m_items[size_t(*outgoing)], m_output.format.sampleRate);
    }
    remix({.fromFrame = remixStart(input), .transitionChanged = transitionChanged});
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
    m_playback.ranOut = false;
    m_playback.wantsPlay = play;
    m_playback.queueOver = false;
    m_audible.reset();
    m_audible.suppressEnded = true;
    m_decks.reset();
    const int64_t frame = framesAt(seconds, m_output.format.sampleRate);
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
    // The caller names the upcoming items from the item it last saw start; the engine may have moved
    // on since (an output faster than real time, or a quick skip). The items it has already reached
    // are not queued again: what follows the last of them in the list follows the current item, and
    // the list's transition out of the current item, when it names it, is the current transition.
    std::optional<size_t> reached;
    for (size_t k = 0; k < items.size(); ++k) {
        const std::optional<int64_t> queued = indexOf(items[k].token);
        if (queued && *queued <= cur)
            reached = k;
    }
    if (reached) {
        currentTransition = items[*reached].token == m_items[size_t(cur)].token ? items[*reached].transition
                                                                                : m_items[size_t(cur)].transition;
        items.erase(items.begin(), items.begin() + ptrdiff_t(*reached + 1));
    }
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
    // New items that reach an engine that ran out of items while playing was wanted play on, as after
    // a wait for audio: the caller handed them before it learnt that the last one had ended.
    if (m_playback.ranOut && int64_t(m_items.size()) > cur + 1) {
        m_playback.ranOut = false;
        m_playback.wantsPlay = true;
    }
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
    if (m_plan.mixer && !m_plan.mixer->replaceSource(source, *index))
        return false;
    std::shared_ptr<AudioSource> old = std::exchange(m_items[size_t(*index)].source, std::move(source));
    if (old && m_config.closeSource)
        m_config.closeSource(std::move(old));
    return true;
}

void EngineCore::setGain(std::optional<double> gainDecibels, const AudioItemToken &token)
{
    assertEngineThread();
    const std::optional<int64_t> index = indexOf(token);
    if (!index || m_items[size_t(*index)].gainDecibels == gainDecibels)
        return;
    m_items[size_t(*index)].gainDecibels = gainDecibels;
    const int64_t affected = *index;
    remixInvolving([affected](int64_t i) { return i == affected; }, false);
}

void EngineCore::setTransition(TrackTransition transition, const AudioItemToken &token)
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
    m_output.volume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    if (m_output.renderer)
        m_output.renderer->setVolume(m_output.volume);
}

void EngineCore::play()
{
    assertEngineThread();
    if (m_playback.queueOver)
        return;
    m_playback.wantsPlay = true;
    updatePlayback();
}

void EngineCore::pause()
{
    assertEngineThread();
    m_playback.ranOut = false;
    m_playback.wantsPlay = false;
    updatePlayback();
}

void EngineCore::seek(double seconds)
{
    assertEngineThread();
    const std::optional<int64_t> current = currentIndex();
    if (!current || !isQueued(*current))
        return;
    m_playback.ranOut = false;
    m_playback.queueOver = false;
    restart(MixPosition::plain(*current, framesAt(seconds, m_output.format.sampleRate)), true);
}

void EngineCore::jump(const AudioItemToken &token)
{
    assertEngineThread();
    const std::optional<int64_t> index = indexOf(token);
    if (!index)
        return;
    m_playback.ranOut = false;
    m_playback.queueOver = false;
    m_audible.suppressEnded = true;
    m_plan.failures.forget(token);
    restart(MixPosition::plain(*index, 0), true);
}

void EngineCore::stop()
{
    assertEngineThread();
    closeDropped(m_items, {});
    m_items.clear();
    m_playback.ranOut = false;
    m_playback.wantsPlay = false;
    m_playback.queueOver = false;
    m_plan.reset();
    if (m_output.renderer)
        resetRenderer();
    m_plan.failures.reset();
    m_audible.reset();
    m_decks.reset();
    updatePlayback();
}

// --- output-device events ---

void EngineCore::handleSessionEvent(const AudioSessionEvent &event)
{
    assertEngineThread();
    switch (event.kind()) {
    case AudioSessionEvent::Kind::interruptionBegan:
        m_playback.ranOut = false;
        m_playback.resumeAfterInterruption = m_playback.wantsPlay;
        m_playback.wantsPlay = false;
        updatePlayback();
        break;
    case AudioSessionEvent::Kind::interruptionEnded: {
        const bool shouldResume = std::get<AudioSessionEvent::InterruptionEnded>(event.value()).shouldResume;
        if (shouldResume && m_playback.resumeAfterInterruption && !m_playback.queueOver)
            m_playback.wantsPlay = true;
        m_playback.resumeAfterInterruption = false;
        updatePlayback();
        break;
    }
    case AudioSessionEvent::Kind::routeLost:
        m_playback.ranOut = false;
        m_playback.wantsPlay = false; // sound resumes only on a new play
        updatePlayback();
        break;
    case AudioSessionEvent::Kind::mediaServicesReset:
        rebuild(std::nullopt);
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

void EngineCore::applyOutputRate(double rate)
{
    if (!std::isfinite(rate) || rate < 1.0)
        return;
    const int64_t newRate = SessionFormat::rate(rate);
    if (newRate != m_output.format.sampleRate)
        rebuild(newRate);
}

std::optional<MixPosition> EngineCore::currentPosition() const
{
    if (m_plan.restartPosition)
        return m_plan.restartPosition;
    if (m_output.renderer) {
        if (const std::optional<MixPosition> atPlayhead = m_plan.timeline.position(playhead()))
            return skipFinishedItem(*atPlayhead);
    }
    if (m_plan.mixer)
        return m_plan.mixer->position();
    return std::nullopt;
}

void EngineCore::rebuild(std::optional<int64_t> newRate)
{
    tick();
    std::optional<MixPosition> position = currentPosition();
    if (m_output.renderer) {
        m_output.renderer->stop();
        // The old renderer may be the one whose callback brought us here: it goes on the next turn.
        std::shared_ptr<OutputRenderer> retired(std::move(m_output.renderer));
        QTimer::singleShot(0, this, [retired] {});
    }
    ++m_plan.flushID;
    const int64_t oldRate = m_output.format.sampleRate;
    if (newRate && *newRate != oldRate) {
        const int64_t rate = *newRate;
        if (position)
            position = position->rescaled(oldRate, rate);
        m_decks.rescale(oldRate, rate);
        m_audible.itemFrame = SessionFormat::convert(m_audible.itemFrame, oldRate, rate);
        setSampleRate(rate);
    }
    makeRenderer();
    if (position && isQueued(position->primary)) {
        restart(*position, false);
        return;
    }
    m_plan.reset();
    m_plan.finished = true;
}

// --- the running half: pump, clock and tick ---

void EngineCore::pump()
{
    assertEngineThread();
    OutputRenderer *renderer = m_output.renderer.get();
    if (!renderer)
        return;
    if (renderer->status() == OutputRenderer::Status::failed) {
        rebuild(std::nullopt);
        return;
    }
    if (!m_plan.mixer || m_plan.flushing || m_plan.finished) {
        m_alive->decksAwaited = false; // a flush's completion or a new plan pumps again
        if (renderer->isRequestingData())
            renderer->stopRequestingData();
        updatePlayback();
        return;
    }

    const int64_t limit = playhead() + int64_t(double(m_output.format.sampleRate) * aheadSeconds);
    bool previousStill = false; // the step before left outFrame unchanged
    // Set before the mixer is asked, so that news from a deck while it is asked is not lost.
    m_alive->decksAwaited = true;
    bool awaitingDecks = false;
    while (renderer->isReadyForMoreData() && m_plan.outFrame < limit) {
        const int64_t start = m_plan.outFrame;
        const MixStep step = m_plan.mixer->next(stepFrames);
        bool stop = false;
        switch (step.kind()) {
        case MixStep::Kind::audio: {
            const auto &audio = std::get<MixStep::Audio>(step.value);
            renderer->enqueue(audio.samples, audio.span.outStart);
            m_plan.timeline.append(audio.span);
            m_plan.outFrame = audio.span.outEnd();
            break;
        }
        case MixStep::Kind::failed: {
            const auto &failed = std::get<MixStep::Failed>(step.value);
            if (isQueued(failed.index))
                m_plan.failures.note(m_plan.outFrame, m_items[size_t(failed.index)].token,
                                     AudioFailure::classify(failed.error));
            break;
        }
        case MixStep::Kind::waiting:
            stop = true;
            awaitingDecks = true;
            break;
        case MixStep::Kind::finished:
            m_plan.finished = true;
            if (m_plan.outFrame == 0) {
                // Nothing at all was mixed in this plan.
                m_playback.queueOver = true;
                m_playback.wantsPlay = false;
            }
            stop = true;
            break;
        }
        if (stop)
            break;
        const bool still = m_plan.outFrame == start;
        if (still && previousStill) {
            pumpLater(); // the mixer keeps adding nothing: back off instead of spinning
            awaitingDecks = true;
            break;
        }
        previousStill = still;
    }
    m_alive->decksAwaited = awaitingDecks;

    emitAll(m_plan.failures.due(playhead()));

    if (renderer->isReadyForMoreData()) {
        if (renderer->isRequestingData())
            renderer->stopRequestingData();
    } else if (!renderer->isRequestingData()) {
        const int64_t id = m_output.rendererID;
        renderer->requestDataWhenReady([this, id] {
            if (id == m_output.rendererID)
                pump();
        });
    }
    updatePlayback();
}

void EngineCore::updatePlayback()
{
    assertEngineThread();
    OutputRenderer *renderer = m_output.renderer.get();
    if (!renderer)
        return;
    const int64_t ahead = m_plan.outFrame - playhead();
    const double second = double(m_output.format.sampleRate);
    const double rate = renderer->rate();

    AudioEngineState state = AudioEngineState::waiting;
    if (!m_playback.wantsPlay) {
        if (rate > 0)
            renderer->setRate(0);
        state = AudioEngineState::paused;
    } else if (rate > 0) {
        if (ahead > 0 || m_plan.finished) {
            state = AudioEngineState::playing;
        } else {
            renderer->setRate(0, m_plan.outFrame); // starved: the clock stops at the end of the queued audio
            state = AudioEngineState::waiting;
        }
    } else if (m_plan.finished && ahead <= 0 && !m_playback.queueOver) {
        // The clock stopped exactly at the end of the last queued audio before the plan knew it was
        // the end: everything has been heard, and no running clock will tick again to report it.
        tick();
        if (!m_playback.wantsPlay)
            state = AudioEngineState::paused;
    } else {
        const int64_t threshold = int64_t(m_plan.freshStart ? second * freshStartSeconds : second);
        const bool enough = ahead >= threshold || (m_plan.finished && ahead >= 1);
        if (enough) {
            renderer->setRate(1.0);
            m_plan.freshStart = false;
            state = AudioEngineState::playing;
        }
    }
    if (state != m_playback.lastState) {
        m_playback.lastState = state;
        emitOutput({EngineCoreOutput::State{state}});
        tick();
    }
}

void EngineCore::reportHeardItems(int64_t now)
{
    const bool atEnd = now >= m_plan.outFrame; // nothing mixed lies ahead of the playhead
    const bool playedOut = m_plan.finished && atEnd;
    if (const std::optional<MixSpan> span = m_plan.timeline.span(now)) {
        // During a crossfade the incoming item counts as audible from the crossfade's first frame.
        const bool inFade = span->start.secondary.has_value();
        const int64_t index = inFade ? *span->start.secondary : span->start.primary;
        const int64_t frame = inFade ? span->start.secondaryFrame : span->start.primaryFrame;
        if (isQueued(index)) {
            m_audible.index = index;
            m_plan.restartPosition.reset();
            m_audible.itemFrame = frame + (now - span->outStart);
        }
    } else if (const std::optional<MixPosition> end = m_plan.timeline.position(now); atEnd && end) {
        // The playhead stopped at the end of the last mixed audio (played out, or waiting for the next
        // item's audio): it stands at the end of the last item mixed, even one heard whole since the last
        // tick, so items handed meanwhile follow that one rather than replace it.
        const int64_t index = end->secondary.value_or(end->primary);
        if (isQueued(index)) {
            m_audible.index = index;
            m_plan.restartPosition.reset();
            m_audible.itemFrame = end->secondary ? end->secondaryFrame : end->primaryFrame;
        }
    }
    // While the clock stands still no change is reported; the next tick with a running clock reports
    // everything heard since the last report.
    if (m_output.renderer->rate() <= 0 && !playedOut)
        return;
    std::vector<AudioItemToken> heard;
    const std::optional<int64_t> reported = m_audible.token ? indexOf(*m_audible.token) : std::nullopt;
    for (const int64_t index : itemsHeard(m_plan.timeline, m_plan.heardUpTo, now, reported)) {
        if (isQueued(index))
            heard.push_back(m_items[size_t(index)].token);
    }
    m_plan.heardUpTo = now;
    emitAll(m_audible.moveThrough(heard));
}

void EngineCore::tick()
{
    assertEngineThread();
    if (!m_output.renderer)
        return;
    const int64_t now = playhead();
    reportHeardItems(now);
    if (!m_plan.timeline.span(now) && m_plan.finished) {
        const bool laterAudio = !m_plan.timeline.empty() && m_plan.timeline.spans.back().outEnd() > now;
        if (!laterAudio && !m_playback.queueOver && m_audible.token) {
            m_playback.queueOver = true;
            m_playback.ranOut = m_playback.wantsPlay;
            m_plan.restartPosition.reset();
            m_playback.wantsPlay = false;
            // Its end is told now; items handed later start without telling it again.
            m_audible.suppressEnded = true;
            emitOutput({EngineCoreOutput::Ended{*m_audible.token}});
        }
    }
    emitAll(m_plan.failures.due(now));
    m_plan.timeline.dropSpans(now - 2 * m_output.format.sampleRate);
    const double seconds = double(m_audible.itemFrame) / double(m_output.format.sampleRate);
    emitOutput({EngineCoreOutput::Position{m_audible.token, seconds}});
    if (m_plan.mixer)
        emitAll(m_decks.read(*m_plan.mixer, m_items));
}

} // namespace ostrel
