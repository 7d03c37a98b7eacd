/*
 * Produces the output as a loop over the current position: next takes a snapshot of the primary
 * deck, then plays the item alone, starts or continues a crossfade, or moves on. Audio leaves
 * through emitChunk, which pairs the samples with the position they began at and advances
 * m_position and m_outFrame together. A pass that only changes the position goes round again.
 * Items without usable audio enter m_skipped, which nextPlayable passes over, and m_reported keeps
 * a failure from being returned twice.
 */
#include "OstrelAudio/mix/Mixer.h"

#include "OstrelAudio/io/AudioReadError.h"
#include "OstrelAudio/mix/MixKernel.h"

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

std::exception_ptr noAudioError()
{
    return std::make_exception_ptr(AudioReadError::malformed("the item has no audio"));
}

double fadeSeconds(const AudioItem &item)
{
    if (const auto *fade = std::get_if<TrackTransition::Fade>(&item.transition.value))
        return fade->seconds;
    return 0.0;
}

} // namespace

void Mixer::Deck::cancel()
{
    if (task)
        task->cancel();
    if (buffer)
        buffer->cancel();
}

Mixer::Mixer(Config config)
    : m_items(std::move(config.items)), m_position(config.position), m_onChange(std::move(config.onChange)),
      m_startDeck(std::move(config.startDeck)), m_outFrame(config.outFrame), m_format(config.format)
{}

Mixer::~Mixer()
{
    stop();
}

int64_t Mixer::fadeFrames(const AudioItem &item, int64_t sampleRate)
{
    const double seconds = fadeSeconds(item);
    // The negated comparison also sends NaN to 0. A fade of 2.5 s at 44100 gives 110250 frames.
    if (!(seconds > 0.0) || !std::isfinite(seconds))
        return 0;
    return std::max<int64_t>(0, std::llround(seconds * double(sampleRate)));
}

float Mixer::gain(int64_t index) const
{
    return MixKernel::gainFactor(m_items[size_t(index)].gainDecibels);
}

// Finds or starts the deck of index; startFrame counts only for a new deck. References stay valid
// while other decks are added, because std::map does not move its elements, and next relies on
// this for primaryDeck.
Mixer::Deck &Mixer::deck(int64_t index, int64_t startFrame)
{
    if (auto found = m_decks.find(index); found != m_decks.end())
        return found->second;
    const AudioItem &item = m_items[size_t(index)];
    const double seconds = fadeSeconds(item);
    const int64_t capacity = DeckBuffer::capacityFor(std::isfinite(seconds) ? seconds : 0.0, m_format.sampleRate);
    Deck deck;
    deck.index = index;
    deck.buffer = std::make_shared<DeckBuffer>(startFrame, capacity, m_onChange);
    if (m_startDeck)
        deck.task = m_startDeck(item, deck.buffer, m_format.sampleRate);
    return m_decks.emplace(index, std::move(deck)).first->second;
}

void Mixer::dropDeck(int64_t index)
{
    if (auto found = m_decks.find(index); found != m_decks.end()) {
        found->second.cancel();
        m_decks.erase(found);
    }
}

void Mixer::pruneDecks()
{
    // During a crossfade the item to prepare is the one after the incoming item. At the end of the
    // list upcoming equals count(), which matches no deck.
    const int64_t lead = m_position.secondary.value_or(m_position.primary);
    const int64_t upcoming = nextPlayable(lead);
    for (auto it = m_decks.begin(); it != m_decks.end();) {
        const int64_t index = it->first;
        const bool needed = index == m_position.primary || index == m_position.secondary || index == upcoming;
        if (needed) {
            ++it;
            continue;
        }
        it->second.cancel();
        it = m_decks.erase(it);
    }
}

int64_t Mixer::nextPlayable(int64_t after) const
{
    int64_t index = after + 1;
    while (index < count() && m_skipped.contains(index))
        ++index;
    return std::min(index, count());
}

// Starts the next deck once the primary's remaining frames are no more than the fade plus a lead.
// A 5 s fade and the 8 s lead at 44100 give 573300 frames. With the length unknown it holds off
// until the deck has ended or failed, when the buffered frames are all that is left.
void Mixer::prestartNext(const DeckBuffer::Snapshot &s)
{
    const int64_t next = nextPlayable(m_position.primary);
    if (next >= count() || m_decks.contains(next))
        return;
    int64_t remaining = 0;
    if (s.failure)
        remaining = s.buffered;
    else if (!s.totalFrames) {
        if (!s.eof)
            return;
        remaining = s.buffered;
    } else {
        remaining = std::max<int64_t>(0, *s.totalFrames - s.nextFrame);
    }
    const bool restarts = m_items[size_t(next)].source &&
                          m_items[size_t(next)].source->access().kind() == AudioSourceAccess::Kind::restartAtTime;
    const double lead = restarts ? 30.0 : 8.0;
    const double R = double(m_format.sampleRate);
    const double fade = double(fadeFrames(m_items[size_t(m_position.primary)], m_format.sampleRate));
    if ((fade / R + lead) * R >= double(remaining))
        deck(next, 0);
}

MixStep Mixer::emitChunk(std::span<const float> samples, int64_t frames)
{
    const MixSpan span{m_outFrame, frames, m_position};
    const MixPosition before = m_position;
    m_position = m_position.advanced(frames);
    const bool fadeEnded = before.secondary && !m_position.secondary;
    // The outgoing deck is about to be pruned, so its failure has to be picked up here. It is
    // queued because this step already returns audio.
    if (fadeEnded) {
        if (auto found = m_decks.find(before.primary); found != m_decks.end()) {
            const DeckBuffer::Snapshot old = found->second.buffer->snapshot();
            if (old.failure && markReported(before.primary))
                m_queuedFailures.emplace_back(before.primary, old.failure);
        }
    }
    m_outFrame += frames;
    return MixStep{MixStep::Audio{samples, span}};
}

MixStep Mixer::play(int64_t index, Deck &deck, int64_t frames)
{
    deck.buffer->take(frames, m_out);
    const int64_t taken = int64_t(m_out.size() / 2);
    std::span<float> samples(m_out.data(), size_t(taken * 2));
    MixKernel::applyGain(samples, m_items[size_t(index)].gainDecibels);
    MixKernel::softClip(samples);
    return emitChunk(samples, taken);
}

MixStep Mixer::next(int64_t maxFrames)
{
    // Queued failures go out one per call, ahead of new audio and of Finished.
    if (!m_queuedFailures.empty()) {
        auto [index, error] = m_queuedFailures.front();
        m_queuedFailures.erase(m_queuedFailures.begin());
        return MixStep{MixStep::Failed{index, error}};
    }
    if (m_position.primary >= count())
        return MixStep{MixStep::Finished{}};

    for (;;) {
        pruneDecks();
        const int64_t p = m_position.primary;
        Deck &primaryDeck = deck(p, m_position.primaryFrame);
        const DeckBuffer::Snapshot s = primaryDeck.buffer->snapshot();

        if (!m_position.secondary && s.failure && s.buffered == 0) {
            // The primary failed and nothing of it is left.
            m_position = MixPosition::plain(nextPlayable(p), 0);
            m_skipped.insert(p);
            // This destroys primaryDeck, so only the copy s is used from here on.
            dropDeck(p);
            if (markReported(p))
                return MixStep{MixStep::Failed{p, s.failure}};
        } else if (!m_position.secondary) {
            prestartNext(s);
            const int64_t e = std::min(s.buffered, maxFrames);
            const int64_t h = nextPlayable(p);
            const int64_t F = fadeFrames(m_items[size_t(p)], m_format.sampleRate);
            const bool endsGapless =
                h >= count() || m_items[size_t(p)].transition.kind() == TrackTransition::Kind::gapless;

            std::optional<int64_t> playFrames; // set: play alone; unset: start the crossfade with `left`
            int64_t left = 0;                  // c: frames of p not yet taken
            if (endsGapless) {
                playFrames = e;
            } else {
                bool known = true;
                if (s.failure || (!s.totalFrames && s.eof)) {
                    left = s.buffered;
                } else if (!s.totalFrames) {
                    // At least s.buffered frames remain, so a chunk of up to maxFrames still
                    // leaves more than F for the fade. With maxFrames 4096 and F 44100, more than
                    // 48196 must be buffered.
                    if (maxFrames + F < s.buffered)
                        playFrames = e;
                    else
                        return MixStep{MixStep::Waiting{}}; // the fade cannot be placed before the end is known
                    known = false;
                } else {
                    left = *s.totalFrames - s.nextFrame;
                    // The item ran past its stated length. If frames are still buffered, the fade
                    // below starts with left 0 and is one frame long; if not, the end check
                    // decides.
                    if (left < 0) {
                        known = false;
                        left = 0;
                        if (s.buffered <= 0)
                            playFrames = e;
                    }
                }
                if (known) {
                    // Plays alone until F frames remain: left 10000 and F 4410 allow 5590. When
                    // left is no more than F, the fade starts at once and is at most left frames
                    // long.
                    if (F < left)
                        playFrames = std::min(left - F, e);
                    else if (!(left > 0 || s.buffered > 0))
                        playFrames = e;
                }
            }

            if (!playFrames) {
                // Start the crossfade into h.
                Deck &incoming = deck(h, 0);
                const DeckBuffer::Snapshot ns = incoming.buffer->snapshot();
                if (ns.buffered > 0) {
                    // An incoming item shorter than the fade shortens it: left 4410 and a total of
                    // 2000 give 2000 frames.
                    int64_t length = left;
                    if (ns.totalFrames && std::max<int64_t>(1, *ns.totalFrames) < left)
                        length = std::max<int64_t>(1, *ns.totalFrames);
                    m_position = MixPosition{p, s.nextFrame, h, 0, 0, std::max<int64_t>(1, length)};
                } else if (!ns.failure && !ns.eof) {
                    return MixStep{MixStep::Waiting{}}; // the crossfade waits for the incoming item's audio
                } else {
                    const std::exception_ptr error = ns.failure ? ns.failure : noAudioError();
                    // With h skipped, the next pass picks the playable item after it, or lets p
                    // run to its end if there is none.
                    m_skipped.insert(h);
                    dropDeck(h);
                    if (markReported(h))
                        return MixStep{MixStep::Failed{h, error}};
                }
            } else if (*playFrames > 0) {
                return play(p, primaryDeck, *playFrames);
            } else {
                // Zero frames may only mean that decoding is behind, so the join needs an empty
                // buffer and a reached total or end of data.
                const bool finished =
                    s.buffered == 0 && (s.totalFrames ? (s.nextFrame >= *s.totalFrames || s.eof) : s.eof);
                if (!finished)
                    return MixStep{MixStep::Waiting{}};
                // A gapless join: the next item's frames follow in the next chunk.
                m_position = MixPosition::plain(h, 0);
            }
        } else {
            if (auto step = crossfadeStep(primaryDeck, s, *m_position.secondary, maxFrames))
                return std::move(*step);
        }

        // The join or skip above may have passed the last item, and deck must not be called with
        // count(), which is no index into m_items.
        if (m_position.primary >= count())
            return MixStep{MixStep::Finished{}};
    }
}

// Mixes the next part of a crossfade, or settles what happens when one side has no frames. Returns
// nullopt when only the position changed, so that next goes round again.
std::optional<MixStep> Mixer::crossfadeStep(Deck &primaryDeck, const DeckBuffer::Snapshot &s, int64_t j,
                                            int64_t maxFrames)
{
    Deck &incoming = deck(j, m_position.secondaryFrame);
    const DeckBuffer::Snapshot in = incoming.buffer->snapshot();
    const int64_t m = in.buffered;
    const bool incomingEnded = in.failure || in.eof;

    if (m > 0 && s.buffered > 0) {
        // Both decks give the same k frames, which keeps the two sides in step and stops the chunk
        // at the fade's end.
        const int64_t k = std::min({m, s.buffered, m_position.fadeTotal - m_position.fadeDone, maxFrames});
        primaryDeck.buffer->take(k, m_out);
        incoming.buffer->take(k, m_incoming);
        const size_t samples = size_t(k * 2);
        std::span<float> out(m_out.data(), samples);
        MixKernel::crossfade(out, std::span<const float>(m_incoming.data(), samples), out, m_position.fadeDone,
                             m_position.fadeTotal, gain(m_position.primary), gain(j));
        // Clipping comes after the sum, which can exceed either side: at the midpoint two samples
        // of 0.8 at gain 1 add up to about 1.13.
        MixKernel::softClip(out);
        return emitChunk(out, k);
    }
    if (s.buffered == 0 && (m > 0 || !incomingEnded)) {
        if (!s.eof && !s.failure)
            return MixStep{MixStep::Waiting{}};
        // The outgoing item ended early: the incoming item takes over.
        const int64_t oldPrimary = m_position.primary;
        m_position = MixPosition::plain(j, m_position.secondaryFrame);
        if (s.failure && markReported(oldPrimary))
            return MixStep{MixStep::Failed{oldPrimary, s.failure}};
        return std::nullopt;
    }
    if (m == 0 && !incomingEnded)
        return MixStep{MixStep::Waiting{}}; // the crossfade does not start with the outgoing item alone

    // The incoming item failed, or ended without audio.
    const std::exception_ptr error = in.failure ? in.failure : noAudioError();
    // If part of the incoming item has been mixed, it becomes the primary and its end is handled
    // there. Otherwise it is skipped, and the outgoing item goes on alone.
    if (m_position.secondaryFrame != 0) {
        m_position = MixPosition::plain(j, m_position.secondaryFrame);
    } else {
        m_skipped.insert(j);
        dropDeck(j);
        m_position = MixPosition::plain(m_position.primary, s.nextFrame);
    }
    // An incoming item that merely ended after giving audio goes unreported. A failure reported
    // here is not reported again once the item is primary.
    if ((in.failure || m_skipped.contains(j)) && markReported(j))
        return MixStep{MixStep::Failed{j, error}};
    return std::nullopt;
}

void Mixer::stop()
{
    for (auto &[index, deck] : m_decks)
        deck.cancel();
    m_decks.clear();
}

bool Mixer::replaceSource(std::shared_ptr<AudioSource> source, int64_t index)
{
    if (index < 0 || index >= count() || m_decks.contains(index) || index <= m_position.primary ||
        index <= m_position.secondary.value_or(m_position.primary))
        return false;
    m_items[size_t(index)].source = std::move(source);
    return true;
}

void Mixer::replaceItems(std::vector<AudioItem> items, bool transitionChanged)
{
    // The old list is kept for the token comparisons below, which decide index by index what
    // survives.
    std::vector<AudioItem> old = std::move(m_items);
    m_items = std::move(items);
    for (auto it = m_decks.begin(); it != m_decks.end();) {
        if (sameToken(it->first, m_items, old)) {
            ++it;
            continue;
        }
        it->second.cancel();
        it = m_decks.erase(it);
    }
    std::erase_if(m_skipped, [&](int64_t index) { return !sameToken(index, m_items, old); });
    std::erase_if(m_reported, [&](int64_t index) { return !sameToken(index, m_items, old); });
    std::erase_if(m_queuedFailures, [&](const auto &entry) { return !sameToken(entry.first, m_items, old); });
    // At fadeDone 0 nothing has been mixed, so next can plan the fade again from the new
    // transition; a begun fade keeps its length.
    if (transitionChanged && m_position.secondary && m_position.fadeDone == 0)
        m_position = m_position.withoutFade();
    m_position = m_position.validated(m_items, old);
}

} // namespace ostrel
