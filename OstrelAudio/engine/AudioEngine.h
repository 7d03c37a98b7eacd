#pragma once
// AudioEngine: the only door into the audio engine. It lives on the main thread, publishes what is
// audible now (state, current token, audible seconds, diagnostics, output rate, volume), hands every
// command to the engine core on the audio engine thread, and turns the core's outputs back into
// published values and one stream of events (item started, ended, failed; output failed).
//
// Lifecycle and threads
//   - One engine per process, created and used on the main thread (a QCoreApplication exists). The
//     constructor starts the audio engine thread ("app.ostrel.audio.engine") and the audio network
//     thread, and queues the core's set-up; the destructor stops the core there, waits for it and
//     joins both threads.
//   - Commands are fire-and-forget: each does its immediate part here (load, seek and stop update the
//     published values at once), then queues one job on the engine thread and returns; jobs run in
//     the order issued. Only swapSource waits, suspending its caller until the core answers.
//   - The core's outputs arrive here in the order produced, one main-thread turn later; outputs already
//     on their way when a command is issued are still applied afterwards.
//   - Published values change only when the new value differs (each has a *Changed signal), except a
//     diagnostic, which always notifies, and volume, whose steps always reach the core.
//
// Events: events() ends the previous stream (its reader's loop ends) and returns a new unbounded
// stream; events produced before the first call are dropped.
#include "OstrelAudio/engine/AudioEngineControl.h"
#include "OstrelAudio/engine/EngineCoreOutput.h"
#include "OstrelAudio/output/OutputRenderer.h"
#include "OstrelPlatform/async/AsyncQueue.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

class QThread;
class QThreadPool;

namespace ostrel {

class AudioNetworkThread;
class EngineCore;

class AudioEngine : public AudioEngineControl {
    Q_OBJECT
public:
    struct Options {
        // Makes the renderer at a rate, on the engine thread. Empty: the PulseAudio output.
        std::function<std::unique_ptr<OutputRenderer>(int64_t sampleRate)> makeRenderer;
        // Follow the default output device: start at its rate, rebuild when it changes, pause when the
        // route is lost.
        bool followOutputDevice = true;
        // The output rate to start at when the device is not followed (44100 when none).
        std::optional<double> initialRate;
    };

    // The engine of the application: PulseAudio output following the default device.
    AudioEngine();
    explicit AudioEngine(Options options, QObject *parent = nullptr);
    ~AudioEngine() override;

    // --- published values ---
    AudioEngineState state() const override { return m_state; }
    const std::optional<AudioItemToken> &currentToken() const override { return m_currentToken; }
    double audibleSeconds() const override { return m_audibleSeconds; }
    const std::unordered_map<AudioItemToken, AudioItemDiagnostic> &diagnostics() const override
    {
        return m_diagnostics;
    }
    std::optional<double> outputRate() const override { return m_outputRate; }
    double volume() const override { return m_volume; }
    // Non-finite gives 1; clamped into [0, 1]; the core always takes the final value.
    void setVolume(double volume) override;

    EventStream events() override;

    // --- commands ---
    void load(std::vector<AudioItem> items, int64_t startIndex, bool play, double seconds) override;
    void replaceUpcoming(std::vector<AudioItem> items, TrackTransition currentTransition) override;
    // True when the source of that queued item (after the current one, not yet decoding) was replaced.
    QCoro::Task<bool> swapSource(std::shared_ptr<AudioSource> source, AudioItemToken token) override;
    void setGain(std::optional<double> gainDecibels, AudioItemToken token) override;
    void setTransition(TrackTransition transition, AudioItemToken token) override;
    void play() override;
    void pause() override;
    void seek(double seconds) override;
    void jump(AudioItemToken token) override;
    void stop() override;

    // Applies one core output (main thread; the core's outputs arrive through it).
    void apply(const EngineCoreOutput &output);

private:
    // Queues fn(core) on the engine thread.
    void onCore(std::function<void(EngineCore &)> fn);
    void setDiagnostics(std::unordered_map<AudioItemToken, AudioItemDiagnostic> diagnostics);
    void setCurrentToken(std::optional<AudioItemToken> token);
    void setAudibleSeconds(double seconds);

    // Main thread only.
    AudioEngineState m_state = AudioEngineState::paused;
    std::optional<AudioItemToken> m_currentToken;
    double m_audibleSeconds = 0;
    std::unordered_map<AudioItemToken, AudioItemDiagnostic> m_diagnostics;
    std::optional<double> m_outputRate;
    EventStream m_events;
    double m_volume = 1.0;

    // Immutable after construction; the core lives on m_engineThread.
    std::unique_ptr<AudioNetworkThread> m_network;
    std::unique_ptr<QThreadPool> m_reaper; // destroys dropped decode threads off the engine thread
    std::unique_ptr<QThread> m_engineThread;
    EngineCore *m_core = nullptr;
};

} // namespace ostrel
