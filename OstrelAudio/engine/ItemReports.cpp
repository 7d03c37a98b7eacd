/*
 * Turns the mixed timeline, noted failures and deck snapshots into ordered lists of outputs.
 * itemsHeard yields queue indexes; moveThrough takes tokens, so the caller maps one to the other
 * in between. Failures and deck facts are remembered per token, which is what keeps them from
 * being reported twice.
 */
#include "OstrelAudio/engine/ItemReports.h"

#include "OstrelAudio/mix/Mixer.h"
#include "OstrelAudio/mix/SessionFormat.h"

#include <algorithm>

namespace ostrel {

std::vector<int64_t> itemsHeard(const Timeline &timeline, int64_t fromFrame, int64_t toFrame,
                                std::optional<int64_t> reported)
{
    std::vector<int64_t> heard;
    for (const MixSpan &span : timeline.spans) {
        // A span's end is exclusive while the range includes both ends. For the range 200 to 300,
        // a span covering 100 up to 200 is out and one starting at 300 is in.
        const bool overlaps = span.outEnd() > fromFrame && span.outStart <= toFrame;
        if (!overlaps || span.frames <= 0)
            continue;
        // During a crossfade the incoming item counts as audible from the crossfade's first frame. The
        // outgoing item was heard before it, even when the whole of it lies inside the crossfade (an
        // item no longer than the fade): the crossfade's first chunk lists it first, unless the
        // incoming item is the one reported already (a tick on that chunk's first frame listed both).
        const auto add = [&heard](int64_t index) {
            // Only neighbours are merged, so spans of items 1, 1, 2, 1 give 1, 2, 1.
            if (heard.empty() || heard.back() != index)
                heard.push_back(index);
        };
        // For a crossfade from 1 to 2 opening the range, reported 1 gives 1, 2, while reported 2
        // gives just 2; listing 1 again would move the audible item backwards.
        const bool incomingReported = heard.empty() && reported == span.start.secondary;
        if (span.start.secondary && span.start.fadeDone == 0 && !incomingReported)
            add(span.start.primary);
        add(span.start.secondary.value_or(span.start.primary));
    }
    return heard;
}

// With A audible and B, C heard, the outputs are ended A, started B, ended B, started C.
// suppressEnded removes only the first ended, and stays set until a different token arrives. The
// index and itemFrame are left to the caller.
std::vector<EngineCoreOutput> AudibleItem::moveThrough(const std::vector<AudioItemToken> &heard)
{
    std::vector<EngineCoreOutput> outputs;
    for (const AudioItemToken &next : heard) {
        if (next == token)
            continue;
        if (token && !suppressEnded)
            outputs.push_back({EngineCoreOutput::Ended{*token}});
        suppressEnded = false;
        token = next;
        outputs.push_back({EngineCoreOutput::Started{next}});
    }
    return outputs;
}

void FailureReports::note(int64_t atFrame, const AudioItemToken &token, AudioFailure reason)
{
    const bool waiting = std::any_of(m_pending.begin(), m_pending.end(),
                                     [&token](const Pending &entry) { return entry.token == token; });
    if (!m_reported.contains(token) && !waiting)
        m_pending.push_back({atFrame, token, reason});
}

// A token moves from waiting to reported here, which is what makes note ignore its later failures
// until forget or reset.
std::vector<EngineCoreOutput> FailureReports::due(int64_t playhead)
{
    std::vector<EngineCoreOutput> outputs;
    for (;;) {
        auto reached = std::find_if(m_pending.begin(), m_pending.end(),
                                    [playhead](const Pending &entry) { return entry.atFrame <= playhead; });
        if (reached == m_pending.end())
            return outputs;
        const Pending failure = *reached;
        m_pending.erase(reached);
        if (m_reported.insert(failure.token).second)
            outputs.push_back({EngineCoreOutput::Failed{failure.token, failure.reason}});
    }
}

// The bound is inclusive: dropFrom(1000) keeps a failure at 999 and drops one at 1000. Tokens
// already reported stay reported.
void FailureReports::dropFrom(int64_t frame)
{
    std::erase_if(m_pending, [frame](const Pending &failure) { return failure.atFrame >= frame; });
}

void FailureReports::reset()
{
    m_reported.clear();
    m_pending.clear();
}

std::vector<EngineCoreOutput> DeckReports::read(const Mixer &mixer, const std::vector<AudioItem> &items)
{
    std::vector<EngineCoreOutput> outputs;
    for (const auto &[index, deck] : mixer.decks()) {
        // Decks are keyed by queue index and may not match the list passed in, so the index is
        // checked before it subscripts items.
        if (index < 0 || index >= int64_t(items.size()))
            continue;
        const DeckBuffer::Snapshot snapshot = deck.buffer->snapshot();
        const AudioItemToken &token = items[size_t(index)].token;
        if (snapshot.totalFrames)
            m_totals[token] = *snapshot.totalFrames;
        if (!snapshot.diagnostic)
            continue;
        const auto sent = m_sent.find(token);
        if (sent != m_sent.end() && sent->second == *snapshot.diagnostic)
            continue;
        m_sent[token] = *snapshot.diagnostic;
        outputs.push_back({EngineCoreOutput::Diagnostic{token, *snapshot.diagnostic}});
    }
    return outputs;
}

std::optional<int64_t> DeckReports::total(const AudioItemToken &token) const
{
    const auto found = m_totals.find(token);
    if (found == m_totals.end())
        return std::nullopt;
    return found->second;
}

// Totals are frame counts, so they change with the rate: 480000 frames at 48000 become 441000 at
// 44100.
void DeckReports::rescale(int64_t oldRate, int64_t newRate)
{
    for (auto &[token, total] : m_totals)
        total = SessionFormat::convert(total, oldRate, newRate);
}

void DeckReports::reset()
{
    m_totals.clear();
    m_sent.clear();
}

} // namespace ostrel
