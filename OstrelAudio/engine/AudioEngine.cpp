/*
 * Fronts an EngineCore that lives on a thread of its own. Commands are posted to the core as jobs
 * through onCore(), and what the core puts out is posted back to apply(), which updates the
 * properties or writes to the event stream. The properties are thus changed on this object's
 * thread only, and no lock guards them. Some commands also set properties at once, ahead of the
 * core's answer. The constructor builds the helpers before the core that uses them, and the
 * destructor takes them down after it.
 */
#include "OstrelAudio/engine/AudioEngine.h"

#include "OstrelAudio/engine/EngineCore.h"
#include "OstrelAudio/engine/EngineDecks.h"
#include "OstrelAudio/io/AudioNetworkThread.h"
#include "OstrelAudio/output/PulseOutputSink.h"
#include "OstrelPlatform/async/OneShot.h"
#include "OstrelPlatform/async/Post.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cmath>

namespace ostrel {

AudioEngine::AudioEngine() : AudioEngine(Options{}) {}

AudioEngine::AudioEngine(Options options, QObject *parent)
    : AudioEngineControl(parent), m_network(std::make_unique<AudioNetworkThread>()),
      m_reaper(std::make_unique<QThreadPool>())
{
    m_reaper->setObjectName(QStringLiteral("app.ostrel.audio.reaper"));
    m_engineThread = std::make_unique<QThread>();
    m_engineThread->setObjectName(QStringLiteral("app.ostrel.audio.engine"));

    EngineCore::Config config;
    // The core runs on the engine thread, so its output is moved into a job for this object's
    // thread rather than applied on the spot.
    config.output = [this](EngineCoreOutput output) {
        postTo(this, [this, output = std::move(output)] { apply(output); });
    };
    config.makeRenderer = std::move(options.makeRenderer);
    // Without a renderer factory from the caller, sound goes to a PulseOutputSink made for the
    // requested rate.
    if (!config.makeRenderer) {
        config.makeRenderer = [](int64_t rate) -> std::unique_ptr<OutputRenderer> {
            return std::make_unique<PulseOutputSink>(int(rate));
        };
    }
    // When the option is off, makeSession stays unset and the engine makes no session controller
    // here.
    if (options.followOutputDevice) {
        config.makeSession = [](AudioSessionController::Handler handler) {
            return std::make_unique<AudioSessionController>(std::move(handler));
        };
    }
    // The deck functions are given the network context and the reaper pool, which is why the
    // destructor releases both only after the engine thread has ended.
    config.startDeck = EngineDecks::starter(m_network->context(), m_reaper.get());
    config.closeSource = EngineDecks::closer(m_network->context());
    config.initialRate = options.initialRate;
    // Created without a parent, since Qt refuses to move an object that has one to another thread.
    // It is a raw pointer because the destructor hands it to deleteLater() instead of deleting it
    // here.
    m_core = new EngineCore(std::move(config));
    m_core->moveToThread(m_engineThread.get());
    m_engineThread->start(QThread::TimeCriticalPriority);
    // Posted rather than called, so that the set-up runs on the engine thread, and queued before a
    // caller can queue a command.
    onCore([](EngineCore &core) { core.setUp(); });
}

AudioEngine::~AudioEngine()
{
    // The core is deleted on its own thread once the jobs queued before are done (deferred deletes run
    // before the thread finishes); outputs it sends meanwhile are dropped with this object.
    std::exchange(m_core, nullptr)->deleteLater();
    m_engineThread->quit();
    // Blocks until the engine thread has finished; the pool and the network below can then be
    // taken down without the core still using them.
    m_engineThread->wait();
    m_engineThread.reset();
    m_reaper->waitForDone();
    m_network.reset();
    if (m_events)
        m_events->finish();
}

void AudioEngine::onCore(std::function<void(EngineCore &)> fn)
{
    // The job captures the pointer's value, not this object, so it does not read m_core from the
    // engine thread; the destructor sets that member to null.
    EngineCore *core = m_core;
    postTo(core, [core, fn = std::move(fn)] { fn(*core); });
}

AudioEngine::EventStream AudioEngine::events()
{
    // One stream is live at a time: a second call finishes the earlier stream, and later events go
    // only to the new one.
    if (m_events)
        m_events->finish();
    m_events = std::make_shared<AsyncQueue<AudioEngineEvent>>();
    return m_events;
}

void AudioEngine::setVolume(double volume)
{
    // Any value that is not finite becomes full volume, which also keeps NaN out of std::clamp. So
    // 1.7 gives 1.0, -0.2 gives 0.0 and NaN gives 1.0.
    const double finite = std::isfinite(volume) ? volume : 1.0;
    const double clamped = std::clamp(finite, 0.0, 1.0);
    // Sent to the core even when the value is unchanged; only the signal depends on a change.
    onCore([clamped](EngineCore &core) { core.setVolume(float(clamped)); });
    if (clamped != m_volume) {
        m_volume = clamped;
        Q_EMIT volumeChanged();
    }
}

void AudioEngine::setDiagnostics(std::unordered_map<AudioItemToken, AudioItemDiagnostic> diagnostics)
{
    if (diagnostics == m_diagnostics)
        return;
    m_diagnostics = std::move(diagnostics);
    Q_EMIT diagnosticsChanged();
}

void AudioEngine::setCurrentToken(std::optional<AudioItemToken> token)
{
    if (token == m_currentToken)
        return;
    m_currentToken = std::move(token);
    Q_EMIT currentTokenChanged();
}

void AudioEngine::setAudibleSeconds(double seconds)
{
    if (seconds == m_audibleSeconds)
        return;
    m_audibleSeconds = seconds;
    Q_EMIT audibleSecondsChanged();
}

void AudioEngine::load(std::vector<AudioItem> items, int64_t startIndex, bool play, double seconds)
{
    // Cleared before the core has taken the job, so readers do not see the previous item's token
    // and diagnostics while the new items load.
    setDiagnostics({});
    setCurrentToken(std::nullopt);
    setAudibleSeconds(seconds);
    // The lambda is mutable so that the items can be moved out of it; the job is therefore good
    // for one run only.
    onCore([items = std::move(items), startIndex, play, seconds](EngineCore &core) mutable {
        core.load(std::move(items), startIndex, play, seconds);
    });
}

void AudioEngine::replaceUpcoming(std::vector<AudioItem> items, TrackTransition currentTransition)
{
    onCore([items = std::move(items), currentTransition](EngineCore &core) mutable {
        core.replaceUpcoming(std::move(items), currentTransition);
    });
}

QCoro::Task<bool> AudioEngine::swapSource(std::shared_ptr<AudioSource> source, AudioItemToken token)
{
    OneShot<bool> answer(false);
    // A std::function needs a copyable callable, so the job holds the sender through a shared
    // pointer, whether or not the sender itself can be copied.
    auto sender = std::make_shared<OneShot<bool>::Sender>(answer.sender());
    // The swap runs on the engine thread and its result travels back through the sender; the
    // coroutine suspends meanwhile instead of blocking its caller.
    onCore([source = std::move(source), token = std::move(token), sender](EngineCore &core) {
        sender->send(core.swapSource(source, token));
    });
    // Awaited into a name, not inside the co_return expression (GCC 12 destroys the temporaries of a
    // co_await there twice).
    const bool swapped = co_await answer.wait();
    co_return swapped;
}

void AudioEngine::setGain(std::optional<double> gainDecibels, AudioItemToken token)
{
    onCore([gainDecibels, token = std::move(token)](EngineCore &core) { core.setGain(gainDecibels, token); });
}

void AudioEngine::setTransition(TrackTransition transition, AudioItemToken token)
{
    onCore([transition, token = std::move(token)](EngineCore &core) { core.setTransition(transition, token); });
}

void AudioEngine::play()
{
    onCore([](EngineCore &core) { core.play(); });
}

void AudioEngine::pause()
{
    onCore([](EngineCore &core) { core.pause(); });
}

void AudioEngine::seek(double seconds)
{
    // Shows the target position at once; the positions the core reports later replace it.
    setAudibleSeconds(seconds);
    onCore([seconds](EngineCore &core) { core.seek(seconds); });
}

void AudioEngine::jump(AudioItemToken token)
{
    onCore([token = std::move(token)](EngineCore &core) { core.jump(token); });
}

void AudioEngine::stop()
{
    onCore([](EngineCore &core) { core.stop(); });
    setCurrentToken(std::nullopt);
    setAudibleSeconds(0);
    setDiagnostics({});
}

void AudioEngine::apply(const EngineCoreOutput &output)
{
    // Events that arrive before events() was first called are dropped, not stored.
    auto write = [this](AudioEngineEvent event) {
        if (m_events)
            m_events->push(std::move(event));
    };
    // The branch is picked at compile time for each alternative of the output. There is no final
    // else, so a new alternative without a branch would compile and be ignored.
    std::visit(
        [&](const auto &value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, EngineCoreOutput::State>) {
                if (value.state != m_state) {
                    m_state = value.state;
                    Q_EMIT stateChanged();
                }
            } else if constexpr (std::is_same_v<T, EngineCoreOutput::Position>) {
                // The token goes first, so a listener to the seconds signal already sees the item
                // they belong to.
                setCurrentToken(value.token);
                setAudibleSeconds(value.seconds);
            } else if constexpr (std::is_same_v<T, EngineCoreOutput::Started>) {
                write(AudioEngineEvent::itemStarted(value.token));
            } else if constexpr (std::is_same_v<T, EngineCoreOutput::Ended>) {
                write(AudioEngineEvent::itemEnded(value.token));
            } else if constexpr (std::is_same_v<T, EngineCoreOutput::Failed>) {
                write(AudioEngineEvent::itemFailed(value.token, value.failure));
            } else if constexpr (std::is_same_v<T, EngineCoreOutput::Diagnostic>) {
                // Adds the token's entry or replaces it, leaving other items' diagnostics in place
                // until load() or stop() clears the map.
                m_diagnostics[value.token] = value.diagnostic;
                Q_EMIT diagnosticsChanged(); // always notified
            } else if constexpr (std::is_same_v<T, EngineCoreOutput::OutputRate>) {
                // Repeated reports of the same rate stay silent.
                if (m_outputRate != value.rate) {
                    m_outputRate = value.rate;
                    Q_EMIT outputRateChanged();
                }
            } else if constexpr (std::is_same_v<T, EngineCoreOutput::OutputFailed>) {
                write(AudioEngineEvent::outputFailed(value.reason));
            }
        },
        output.value);
}

} // namespace ostrel
