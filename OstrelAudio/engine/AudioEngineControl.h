#pragma once
// AudioEngineControl: what the player sees of the audio engine: its commands, its published values
// with their change signals, and its stream of item events. AudioEngine is the implementation; tests
// of the player use a fake that records commands and emits events on demand.
//
// Contract (the same for every implementation):
//   - Used on the main thread only. Commands are fire-and-forget except swapSource, which suspends
//     its caller until the engine answers.
//   - load() clears the diagnostics and the current token and shows `seconds` as the audible position
//     at once; stop() empties the engine, clears the current token and diagnostics and shows 0.
//   - replaceUpcoming() keeps the current item, sets its transition and makes the given items the
//     ones after it; an item whose token is already queued keeps its source.
//   - setGain/setTransition change the queued item with that token; nothing when none has it.
//   - play() has no effect once the engine's queue is over.
//   - Published values notify only when they change, except a diagnostic, which always notifies.
//   - events() finishes the stream handed out before and returns a new unbounded one; events
//     produced before the first call are dropped.
#include "OstrelAudio/engine/AudioEngineEvent.h"
#include "OstrelAudio/engine/AudioItem.h"
#include "OstrelAudio/engine/AudioItemDiagnostic.h"
#include "OstrelPlatform/async/AsyncQueue.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace ostrel {

class AudioEngineControl : public QObject {
    Q_OBJECT
public:
    using EventStream = std::shared_ptr<AsyncQueue<AudioEngineEvent>>;

    explicit AudioEngineControl(QObject *parent = nullptr) : QObject(parent) {}
    ~AudioEngineControl() override = default;

    // --- published values ---
    virtual AudioEngineState state() const = 0;
    virtual const std::optional<AudioItemToken> &currentToken() const = 0;
    virtual double audibleSeconds() const = 0;
    virtual const std::unordered_map<AudioItemToken, AudioItemDiagnostic> &diagnostics() const = 0;
    virtual std::optional<double> outputRate() const = 0;
    virtual double volume() const = 0;
    // Non-finite gives 1; clamped into [0, 1].
    virtual void setVolume(double volume) = 0;

    virtual EventStream events() = 0;

    // --- commands ---
    virtual void load(std::vector<AudioItem> items, int64_t startIndex, bool play, double seconds) = 0;
    virtual void replaceUpcoming(std::vector<AudioItem> items, TrackTransition currentTransition) = 0;
    // True when the source of that queued item (after the current one, not yet decoding) was replaced.
    virtual QCoro::Task<bool> swapSource(std::shared_ptr<AudioSource> source, AudioItemToken token) = 0;
    virtual void setGain(std::optional<double> gainDecibels, AudioItemToken token) = 0;
    virtual void setTransition(TrackTransition transition, AudioItemToken token) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void seek(double seconds) = 0;
    virtual void jump(AudioItemToken token) = 0;
    virtual void stop() = 0;

Q_SIGNALS:
    void stateChanged();
    void currentTokenChanged();
    void audibleSecondsChanged();
    void diagnosticsChanged();
    void outputRateChanged();
    void volumeChanged();
};

} // namespace ostrel
