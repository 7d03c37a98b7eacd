#pragma once
// ScriptedDecks: a DeckStarter for mixer and engine tests. Each item's audio is scripted by its token
// instead of decoded: a number of frames whose left sample names the item (level) and whose right
// sample counts the frame (frame × frameStep), an optional known length, and how the deck ends. Audio
// is written when the deck starts, or later by the test (deferred).
#include "OstrelAudio/engine/AudioItem.h"
#include "OstrelAudio/io/AudioReadError.h"
#include "OstrelAudio/mix/Mixer.h"
#include "OstrelCore/playback/AudioSource.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ostrel::test {

inline constexpr float frameStep = 1e-6f;

struct DeckScript {
    int64_t frames = 0;
    float level = 0.25f;
    bool knownLength = true;              // setTotalFrames(frames) before writing
    std::exception_ptr failure = nullptr; // after the frames: fail instead of finish
    bool deferred = false;                // write nothing at start; the test calls ScriptedDecks::write
    bool constant = false;                // right channel also `level` (for gain curves)
};

class ScriptedDecks {
public:
    std::map<std::string, DeckScript> scripts;
    // Every deck started, in order: the token and its buffer.
    struct Started {
        std::string token;
        int64_t startFrame = 0;
        std::shared_ptr<DeckBuffer> buffer;
        std::shared_ptr<bool> cancelled;
    };
    std::vector<Started> started;

    DeckStarter starter();
    // Writes the scripted audio of the latest deck of token from its start frame (for deferred ones),
    // at most maxFrames of it; ends the deck when everything is written and end is true.
    void write(const std::string &token, int64_t maxFrames = -1, bool end = true);
    const Started *latest(const std::string &token) const;
    int startCount(const std::string &token) const;

    // The samples an item's frame carries.
    static float left(const DeckScript &script) { return script.level; }
    static float right(const DeckScript &script, int64_t frame)
    {
        return script.constant ? script.level : float(frame) * frameStep;
    }

private:
    void writeFrom(Started &deck, const DeckScript &script, int64_t maxFrames, bool end);
    std::map<std::string, int64_t> m_written; // frames written into the latest deck of each token
};

// A source that is never read (the scripted decks ignore it); access as given.
class ScriptSource : public AudioSource {
public:
    explicit ScriptSource(bool restartAtTime = false) : m_restart(restartAtTime) {}
    std::string description() const override { return "ScriptSource"; }
    AudioSourceAccess access() const override
    {
        return m_restart ? AudioSourceAccess::restartAtTime() : AudioSourceAccess::byteRanges(1);
    }
    std::optional<std::string> containerHint() const override { return std::nullopt; }
    QCoro::Task<QByteArray> read(int64_t, int64_t, CancelToken) override { co_return QByteArray(); }
    QCoro::AsyncGenerator<QByteArray> stream(double, CancelToken) override { co_return; }
    QCoro::Task<> close() override
    {
        ++closed;
        co_return;
    }
    int closed = 0;

private:
    bool m_restart;
};

AudioItem scriptedItem(const std::string &token, TrackTransition transition = TrackTransition::gapless(),
                       std::optional<double> gainDecibels = std::nullopt);

} // namespace ostrel::test
