#pragma once
// DeckLoader: one item's decode thread. It reads the item's AudioSource through a byte reader,
// sniffs the container, opens a packet source, decodes and resamples into the deck's DeckBuffer in
// the output format (interleaved stereo float at the session rate), from the item frame the buffer
// starts at. It trims the encoder's priming and remainder frames so that items join without gaps,
// publishes the item's diagnostic and total length, and waits whenever the buffer is full. Audio
// past the playable length known so far is cut; the item ends there only when the next batch brings
// no longer length (a fragmented stream learns its length one fragment at a time).
//
// Retries: when the server cannot be reached (ServerError::unreachable) it resumes from the frame
// it had reached: at once from the source's local copy when there is one, otherwise after waits of
// 1, 2 and 4 seconds on the given continuous clock; the count restarts after an attempt that wrote
// audio; after the third retry without progress the next such failure is final. Every other error
// fails the deck at once.
//
// Once every playable frame of a known length was written, the one batch read past it decides only
// whether the length grew: when that read finds damaged data (AudioReadError, such as a truncated
// packet after the playable end) the item ends normally; the reader's own errors count as anywhere. An attempt from the item's first frame that decodes no playable frame at all fails
// with AudioReadError::malformed("no playable frames").
//
// Ending: DeckBuffer::finish() when the item ended, DeckBuffer::fail(error) when it failed, and
// neither when the deck was dropped (the thread's stop was requested). A reader closed under a read
// (ReadAbandoned) or a cancellation that did not come from the stop is a failure, never mistaken for
// the deck being dropped.
//
// Threads: DeckLoader owns one std::jthread (ARCHITECTURE §3: one per loaded item). Destroying it,
// or stop(), requests the stop: every wait of the thread wakes (the buffer is cancelled, reads and
// retry waits end) and the destructor joins. Fetches and retry waits run on the audio network
// thread (networkContext); the thread touches the buffer only through its locked operations.
#include "OstrelAudio/decode/DeckBuffer.h"
#include "OstrelPlatform/async/Clock.h"

#include <QObject>
#include <memory>
#include <stop_token>
#include <thread>

namespace ostrel {

class AudioSource;

struct DeckLoadContext {
    std::shared_ptr<AudioSource> source;
    std::shared_ptr<DeckBuffer> buffer;
    int64_t sampleRate = 44100;         // the session rate R
    QObject *networkContext = nullptr;  // an object on the audio network thread
    std::shared_ptr<const Clock> clock; // the continuous clock of the retry waits (BootClock when empty)
};

// The restart rules, in frames at the session rate R.
struct DeckRestart {
    // How far before the reached frame a restarted attempt begins: round(R × 4096 / 44100).
    static int64_t backoffFrames(int64_t sampleRate);
    // Restart positions are multiples of 40 ms.
    static int64_t quantumFrames(int64_t sampleRate);
    // max(0, trunc((reached - B) / Q) × Q).
    static int64_t startFrame(int64_t reachedFrame, int64_t sampleRate);
    // The wait before retry i (0, 1, 2): 1, 2 and 4 seconds.
    static Clock::Duration retryDelay(int index);
};

// The body of a deck's thread; returns when the item ended, failed or was dropped. Never throws.
void loadDeck(const DeckLoadContext &context, std::stop_token stop);

class DeckLoader {
public:
    explicit DeckLoader(DeckLoadContext context);
    ~DeckLoader();
    DeckLoader(const DeckLoader &) = delete;
    DeckLoader &operator=(const DeckLoader &) = delete;

    // Asks the thread to stop without waiting for it; the buffer gets no mark.
    void stop();

private:
    std::jthread m_thread;
};

} // namespace ostrel
