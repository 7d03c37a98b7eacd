#pragma once
// EngineCore: everything that happens to audio after the facade hands a command over: the queued
// items, the mixer that turns them into one stereo stream, the output renderer, the timeline that maps
// output frames back to items, and the bookkeeping from which item events are derived.
//
// Lifecycle and threads
//   - One core per engine, a QObject living on the audio engine thread (a QThread with its own event
//     loop). Every member is called there, and every field below is touched only there: the facade
//     posts each command to the core's thread in the order issued; nothing in the core waits for the
//     main thread.
//   - setUp() runs first (the facade posts it): it reads the initial output rate and makes the renderer.
//   - Outside callbacks hop to the engine thread and hold the core weakly: the decks' change callback
//     (from decode threads) and the renderer's wake-ups, time observer, flush completions and failure
//     notice (on the engine thread already). Generation numbers (rendererID, flushID) make callbacks of
//     an older renderer or mix plan do nothing.
//   - Outputs go through the output callback, on the engine thread, in order.
//
// Running: the pump pulls 4096-frame steps from the mixer into the renderer while less than 45 s is
// queued ahead of the playhead (a deck's news wakes it only when it last stopped on the mixer waiting
// for its decks; otherwise the renderer's room and the tick wake it); updatePlayback starts and stops
// the renderer clock from what the caller wants and how much is queued; the tick (every 0.25 s while
// the clock runs) reports every item the playhead crossed since the last tick (ended of the item left,
// started and ended of each item heard in between, started of the one under the playhead), the end of
// the queue, due failures, the position, diagnostics and item lengths. A gain, transition or queue change re-plans already queued
// audio (remix, cut where RemixCut.h decides) from 150 ms after the playhead on, or from the playhead
// itself while the clock stands still (nothing is about to be heard then); a rate change or a failed
// renderer rebuilds the renderer and carries on from the listening position.
//
// State comes in small groups, each with one reset: the output (renderer, rate, volume), the mix plan
// (mixer, timeline, what is queued, failures waiting for the playhead), the playback intent, and the
// reports (ItemReports.h: the audible item, failures, deck lengths and diagnostics).
//
// Without a renderer (creation failed) commands still update the items, but nothing is mixed, no clock
// runs and no state or position is sent; the owner is told (outputFailed) and the next rebuild tries
// again. A renderer that cannot reach its output for now (no sound server) is reported the same way.
#include "OstrelAudio/engine/AudioItem.h"
#include "OstrelAudio/engine/AudioSessionController.h"
#include "OstrelAudio/engine/AudioSessionEvent.h"
#include "OstrelAudio/engine/EngineCoreOutput.h"
#include "OstrelAudio/engine/ItemReports.h"
#include "OstrelAudio/engine/RemixCut.h"
#include "OstrelAudio/mix/Mixer.h"
#include "OstrelAudio/mix/SessionFormat.h"
#include "OstrelAudio/mix/Timeline.h"
#include "OstrelAudio/output/OutputRenderer.h"

#include <QObject>
#include <QPointer>
#include <QThread>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ostrel {

class EngineCore : public QObject {
    Q_OBJECT
public:
    using OutputHandler = std::function<void(EngineCoreOutput)>;
    // Makes a renderer at a sample rate on the engine thread; may throw (the core then has none).
    using RendererFactory = std::function<std::unique_ptr<OutputRenderer>(int64_t sampleRate)>;
    // Closes a dropped source without being awaited (the engine's runs close() on its network thread).
    using SourceCloser = std::function<void(std::shared_ptr<AudioSource>)>;
    // Makes the output-device observer on the engine thread; its handler runs there.
    using SessionFactory = std::function<std::unique_ptr<AudioSessionController>(AudioSessionController::Handler)>;

    struct Config {
        OutputHandler output;
        RendererFactory makeRenderer;
        DeckStarter startDeck;
        SourceCloser closeSource;
        SessionFactory makeSession;        // none: no device observation (tests, a fixed output rate)
        std::optional<double> initialRate; // the rate to start at without a session
    };

    // The mix steps and the clock's thresholds.
    static constexpr int64_t stepFrames = 4096;
    static constexpr double aheadSeconds = 45.0;
    // The clock's ticks mix more only once this much of what is kept ahead was heard, so the engine
    // wakes to mix a few seconds at a time rather than a little at every tick.
    static constexpr double refillSeconds = 5.0;

    explicit EngineCore(Config config, QObject *parent = nullptr);
    ~EngineCore() override;

    void setUp();

    // --- commands (engine thread) ---
    void load(std::vector<AudioItem> items, int64_t startIndex, bool play, double seconds);
    void replaceUpcoming(std::vector<AudioItem> items, TrackTransition currentTransition);
    bool swapSource(std::shared_ptr<AudioSource> source, const AudioItemToken &token);
    void setGain(std::optional<double> gainDecibels, const AudioItemToken &token);
    void setTransition(TrackTransition transition, const AudioItemToken &token);
    void setVolume(float volume);
    void play();
    void pause();
    void seek(double seconds);
    void jump(const AudioItemToken &token);
    void stop();

    // --- output-device events ---
    void handleSessionEvent(const AudioSessionEvent &event);
    void applyOutputRate(double rate);

    // --- the running half ---
    void pump();
    void updatePlayback();
    void tick();

    // --- read-only views (engine thread; for tests and tools) ---
    int64_t sampleRate() const { return m_output.format.sampleRate; }
    OutputRenderer *renderer() const { return m_output.renderer.get(); }
    const std::vector<AudioItem> &items() const { return m_items; }
    const Timeline &timeline() const { return m_plan.timeline; }
    int64_t outFrame() const { return m_plan.outFrame; }
    bool wantsPlay() const { return m_playback.wantsPlay; }
    bool queueOver() const { return m_playback.queueOver; }
    AudioEngineState lastState() const { return m_playback.lastState; }
    const Mixer *mixer() const { return m_plan.mixer.get(); }

private:
    struct Alive; // lets decode threads post to the core only while it exists

    // The output: the renderer and what every renderer is made with.
    struct Output {
        std::unique_ptr<OutputRenderer> renderer;
        int64_t rendererID = 0; // generation of the current renderer
        SessionFormat format;   // the output rate; every frame count of the core is at this rate
        bool announcedRate = false;
        float volume = 1.0f;
        // Forgets the renderer (its late callbacks carry an older generation); keeps rate and volume.
        void reset() { renderer.reset(); }
    };

    // The mix plan: from a restart or a remix to the next one. Frames are output frames of the current
    // renderer.
    struct MixPlan {
        std::unique_ptr<Mixer> mixer;
        Timeline timeline;       // one span per chunk handed to the renderer
        int64_t outFrame = 0;    // mixed audio is enqueued up to here
        bool flushing = false;   // a partial flush of the renderer is in progress
        bool finished = false;   // the mixer has reported that no item is left
        int64_t flushID = 0;     // generation of the plan; never reset
        int64_t heardUpTo = 0;   // the playhead at the last tick that reported item changes
        bool freshStart = true;  // the next clock start follows a restart (shorter threshold)
        FailureReports failures; // reported tokens survive reset(); failures waiting do not
        // Where the plan started, until the playhead reaches mixed audio.
        std::optional<MixPosition> restartPosition;

        // An empty plan (the mixer, whose destructor cancels its decks, is dropped first).
        void reset();
    };

    // What the caller wants.
    struct Playback {
        bool wantsPlay = false;
        bool queueOver = false; // the last item has been heard to its end
        // The queue ran out while playing was wanted, and no command has said otherwise since: items
        // handed after the current one play on (replaceUpcoming).
        bool ranOut = false;
        bool resumeAfterInterruption = false;
        AudioEngineState lastState = AudioEngineState::paused;
    };

    void emitOutput(EngineCoreOutput output);
    void emitAll(std::vector<EngineCoreOutput> outputs);
    // Debug builds check that the engine thread is the caller.
    void assertEngineThread() const { Q_ASSERT(QThread::currentThread() == thread()); }
    int64_t playhead() const;
    // Takes rate as the session rate and sends it, unless it is the rate already sent.
    void setSampleRate(int64_t rate);
    void makeRenderer();
    void resetRenderer();
    void restart(MixPosition position, bool clearFailures);
    void makeMixer(MixPosition position, int64_t outFrame);
    std::optional<int64_t> currentIndex() const;
    // Whether index names an item of the queue.
    bool isQueued(int64_t index) const { return index >= 0 && index < int64_t(m_items.size()); }
    void remix(const RemixRequest &request);
    // Remixes from the first queued span that involves an item matching `involves` (never before the
    // playhead). With a changed transition out of item `outgoing`, from the start of its new fade
    // when that comes earlier.
    void remixInvolving(const std::function<bool(int64_t)> &involves, bool transitionChanged,
                        std::optional<int64_t> outgoing = std::nullopt);
    MixPosition skipFinishedItem(MixPosition position) const;
    void closeDropped(const std::vector<AudioItem> &oldItems, const std::vector<AudioItem> &newItems);
    std::optional<int64_t> firstChangedIndex(int64_t current, bool changed, const std::vector<AudioItem> &oldUpcoming,
                                             const std::vector<AudioItem> &newUpcoming) const;
    std::optional<int64_t> indexOf(const AudioItemToken &token) const;
    void rebuild(std::optional<int64_t> newRate);
    std::optional<MixPosition> currentPosition() const;
    // Reports the items the playhead crossed since the last report, and finds the audible one.
    void reportHeardItems(int64_t now);
    void schedulePump();
    void pumpLater();

    // Immutable after construction.
    const Config m_config;
    std::shared_ptr<Alive> m_alive;

    // Engine thread only.
    std::unique_ptr<AudioSessionController> m_session;
    Output m_output;
    std::vector<AudioItem> m_items;
    MixPlan m_plan;
    Playback m_playback;
    AudibleItem m_audible;
    DeckReports m_decks;
    bool m_delayedPumpQueued = false;
};

} // namespace ostrel
