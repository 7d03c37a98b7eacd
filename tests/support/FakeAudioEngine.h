#pragma once
// FakeAudioEngine: an AudioEngineControl for tests of the player. It records every command as one
// line of text and keeps a model of the engine's queue (the items of the last load, with
// replaceUpcoming applied), so a test can check what the player handed over; events and published
// values change only when the test says so.
//
//     test::FakeAudioEngine engine;
//     ... player.play(...) ...
//     EXPECT_EQ(engine.commands().back(), "load a 0 play 0");
//     engine.emitStarted(engine.items()[1].token);      // as the engine would, queued to the player
//     engine.setState(AudioEngineState::playing);
//
// Command lines: "load <tokens,> <start> play|pause <seconds>", "replaceUpcoming <tokens,> <transition>",
// "swapSource <token>", "setGain <token> <dB|none>", "setTransition <token> <transition>", "play",
// "pause", "seek <seconds>", "jump <token>", "stop", "volume <value>"; a transition is "gapless" or
// "fade <seconds>". Tokens appear as given (tests use readable tokens where they make them).
// swapSource answers from swapAnswer (true by default) and then replaces the item's source.
// Main thread only.
#include "OstrelAudio/engine/AudioEngineControl.h"

#include <string>
#include <vector>

namespace ostrel::test {

class FakeAudioEngine final : public AudioEngineControl {
public:
    explicit FakeAudioEngine(QObject *parent = nullptr) : AudioEngineControl(parent) {}
    ~FakeAudioEngine() override;

    AudioEngineState state() const override { return m_state; }
    const std::optional<AudioItemToken> &currentToken() const override { return m_currentToken; }
    double audibleSeconds() const override { return m_audibleSeconds; }
    const std::unordered_map<AudioItemToken, AudioItemDiagnostic> &diagnostics() const override
    {
        return m_diagnostics;
    }
    std::optional<double> outputRate() const override { return m_outputRate; }
    double volume() const override { return m_volume; }
    void setVolume(double volume) override;
    EventStream events() override;

    void load(std::vector<AudioItem> items, int64_t startIndex, bool play, double seconds) override;
    void replaceUpcoming(std::vector<AudioItem> items, TrackTransition currentTransition) override;
    QCoro::Task<bool> swapSource(std::shared_ptr<AudioSource> source, AudioItemToken token) override;
    void setGain(std::optional<double> gainDecibels, AudioItemToken token) override;
    void setTransition(TrackTransition transition, AudioItemToken token) override;
    void play() override;
    void pause() override;
    void seek(double seconds) override;
    void jump(AudioItemToken token) override;
    void stop() override;

    // --- what the test reads ---
    const std::vector<std::string> &commands() const { return m_commands; }
    void clearCommands() { m_commands.clear(); }
    // The engine's queue: the current item first (after a load, the item at its start index).
    const std::vector<AudioItem> &items() const { return m_items; }
    // How many times events() was asked for.
    int eventStreamsHandedOut() const { return m_streams; }

    // --- what the test makes happen ---
    void emitEvent(AudioEngineEvent event);
    // itemStarted also makes the token current (position 0); itemEnded and itemFailed only emit.
    void emitStarted(const AudioItemToken &token);
    void emitEnded(const AudioItemToken &token);
    void emitFailed(const AudioItemToken &token, AudioFailure failure);
    void setState(AudioEngineState state);
    void setCurrentToken(std::optional<AudioItemToken> token);
    void setAudibleSeconds(double seconds);
    void setDiagnostic(const AudioItemToken &token, AudioItemDiagnostic diagnostic);
    bool swapAnswer = true;

    static std::string describe(const TrackTransition &transition);

private:
    std::string tokens(const std::vector<AudioItem> &items) const;

    AudioEngineState m_state = AudioEngineState::paused;
    std::optional<AudioItemToken> m_currentToken;
    double m_audibleSeconds = 0;
    std::unordered_map<AudioItemToken, AudioItemDiagnostic> m_diagnostics;
    std::optional<double> m_outputRate = 44100;
    double m_volume = 1.0;
    EventStream m_events;
    int m_streams = 0;
    std::vector<std::string> m_commands;
    std::vector<AudioItem> m_items;
};

} // namespace ostrel::test
