#pragma once
// Mixer: turns the engine core's items into one stream of output frames, one step at a time. It owns a
// deck for each item it plays or prepares (the item's decode work and its DeckBuffer), takes frames out
// of the decks, places crossfades and gapless joins, applies each item's gain, soft-clips, and hands
// each chunk back with the span that says which item frames it holds. It decides when an item has
// failed and reports each failure once.
//
// Steps (next):
//   audio(samples, span)  a chunk of span.frames frames to be played at output frame span.outStart; the
//                         samples stay valid until the next call on the mixer
//   failed(index, error)  an item failed or had no audio; it is skipped from now on
//   waiting               nothing can be mixed now; onChange is called when a deck writes or ends
//   finished              every item has been played
//
// Decks: at most three are alive after each step (the primary's, the incoming item's during a
// crossfade, and the next playable item's). A deck is started through the DeckStarter (the engine's
// starts a DeckLoader thread; tests script the buffer themselves) and cancelled when dropped; the
// mixer never waits for decode work to end.
//
// Thread: the engine thread only. The decks' decode work meets the mixer only through the buffers'
// locked operations; onChange is called from that work and must only schedule work on the engine
// thread.
#include "OstrelAudio/decode/DeckBuffer.h"
#include "OstrelAudio/engine/AudioItem.h"
#include "OstrelAudio/mix/MixPosition.h"
#include "OstrelAudio/mix/SessionFormat.h"
#include "OstrelAudio/mix/Timeline.h"

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <variant>
#include <vector>

namespace ostrel {

// The decode work of one deck. Cancelling it asks it to stop (it then writes nothing more and leaves
// its buffer unmarked); destroying it must not wait long.
class DeckTask {
public:
    virtual ~DeckTask() = default;
    virtual void cancel() = 0;
};

// Starts the decode work of a deck for item (its source) into buffer at the session rate.
using DeckStarter = std::function<std::unique_ptr<DeckTask>(const AudioItem &item, std::shared_ptr<DeckBuffer> buffer,
                                                            int64_t sampleRate)>;

struct MixStep {
    struct Audio {
        std::span<const float> samples; // 2 × span.frames interleaved samples, owned by the mixer
        MixSpan span;
    };
    struct Failed {
        int64_t index = 0;
        std::exception_ptr error;
    };
    struct Waiting {};
    struct Finished {};
    enum class Kind { audio, failed, waiting, finished };

    std::variant<Audio, Failed, Waiting, Finished> value;

    Kind kind() const { return Kind(value.index()); }
};

class Mixer {
public:
    struct Deck {
        int64_t index = 0;
        std::shared_ptr<DeckBuffer> buffer;
        std::unique_ptr<DeckTask> task;
        void cancel();
    };

    struct Config {
        std::vector<AudioItem> items;
        MixPosition position;
        int64_t outFrame = 0;
        SessionFormat format;
        std::function<void()> onChange; // callable from any thread
        DeckStarter startDeck;
    };
    explicit Mixer(Config config);
    ~Mixer();
    Mixer(const Mixer &) = delete;
    Mixer &operator=(const Mixer &) = delete;

    // The next step, of at most maxFrames frames.
    MixStep next(int64_t maxFrames);
    // Cancels every deck.
    void stop();
    // Replaces the source of an item whose deck has not been started and that comes after the
    // primary (and the incoming item); false otherwise.
    bool replaceSource(std::shared_ptr<AudioSource> source, int64_t index);
    // Changes the items in place: decks, skips and reports of indexes whose token changed are dropped;
    // with transitionChanged a crossfade planned but not begun is planned again.
    void replaceItems(std::vector<AudioItem> items, bool transitionChanged);

    const MixPosition &position() const { return m_position; }
    int64_t outFrame() const { return m_outFrame; }
    const std::vector<AudioItem> &items() const { return m_items; }
    const std::map<int64_t, Deck> &decks() const { return m_decks; }

    // fadeFrames(i): max(0, round(seconds × R)) for a fade out of item i; 0 for gapless.
    static int64_t fadeFrames(const AudioItem &item, int64_t sampleRate);

private:
    int64_t count() const { return int64_t(m_items.size()); }
    Deck &deck(int64_t index, int64_t startFrame);
    void pruneDecks();
    void dropDeck(int64_t index);
    int64_t nextPlayable(int64_t after) const;
    void prestartNext(const DeckBuffer::Snapshot &primary);
    std::optional<MixStep> crossfadeStep(Deck &primaryDeck, const DeckBuffer::Snapshot &s, int64_t incoming,
                                         int64_t maxFrames);
    MixStep emitChunk(std::span<const float> samples, int64_t frames);
    MixStep play(int64_t index, Deck &deck, int64_t frames);
    bool markReported(int64_t index) { return m_reported.insert(index).second; }
    float gain(int64_t index) const;

    // Engine thread only.
    std::vector<AudioItem> m_items;
    MixPosition m_position;
    std::map<int64_t, Deck> m_decks;
    std::set<int64_t> m_skipped;
    std::set<int64_t> m_reported;
    std::vector<std::pair<int64_t, std::exception_ptr>> m_queuedFailures;
    std::function<void()> m_onChange;
    DeckStarter m_startDeck;
    int64_t m_outFrame = 0;
    SessionFormat m_format;

    // The samples of the last step (taken out of the deck buffers and mixed in place).
    std::vector<float> m_out;
    std::vector<float> m_incoming;
};

} // namespace ostrel
