// EngineCore's running half: the pump that feeds the renderer, updatePlayback that drives the clock,
// and the tick that reports what is audible.
#include "OstrelAudio/engine/EngineCore.h"

#include <algorithm>

namespace ostrel {

// Mixes ahead of the playhead until the limit is reached, the renderer takes no more, or the mixer
// waits or ends. It then leaves a data request only if the renderer is full, and hands over to
// updatePlayback, which judges the clock by the m_outFrame reached here.
void EngineCore::pump()
{
    assertEngineThread();
    if (!m_renderer)
        return;
    if (m_renderer->status() == OutputRenderer::Status::failed) {
        rebuild(std::nullopt);
        return;
    }
    // With nothing to mix, a standing data request would only call back for audio that cannot
    // come, so it is withdrawn. updatePlayback still runs, because a finished mix may have queued
    // frames to start or play out.
    if (!m_mixer || m_flushing || m_mixFinished) {
        if (m_renderer->isRequestingData())
            m_renderer->stopRequestingData();
        updatePlayback();
        return;
    }

    // Output frame up to which audio is queued: with the playhead at 48000, a rate of 48000 and
    // aheadSeconds of 2 it would be 144000. The limit is tested before each step, so the last
    // chunk may run past it.
    const int64_t limit = playhead() + int64_t(double(m_format.sampleRate) * aheadSeconds);
    bool previousStill = false; // the step before left outFrame unchanged
    while (m_renderer->isReadyForMoreData() && m_outFrame < limit) {
        const int64_t start = m_outFrame;
        const MixStep step = m_mixer->next(stepFrames);
        bool stop = false;
        switch (step.kind()) {
        case MixStep::Kind::audio: {
            const auto &audio = std::get<MixStep::Audio>(step.value);
            m_renderer->enqueue(audio.samples, audio.span.outStart);
            m_timeline.append(audio.span);
            m_outFrame = audio.span.outEnd();
            break;
        }
        case MixStep::Kind::failed: {
            const auto &failed = std::get<MixStep::Failed>(step.value);
            // The index subscripts m_items below, so a failure of an item no longer in the queue
            // is dropped here.
            if (isQueued(failed.index)) {
                const AudioItemToken &token = m_items[size_t(failed.index)].token;
                const bool pending =
                    std::any_of(m_pendingFailures.begin(), m_pendingFailures.end(),
                                [&token](const PendingFailure &entry) { return entry.token == token; });
                // The failure is stamped with the frame where mixing stood, since the mixer runs
                // ahead of what is heard. Met at frame 96000 with the playhead at 48000 and a rate
                // of 48000, it is reported one second of playback later.
                if (!m_reportedFailures.contains(token) && !pending)
                    m_pendingFailures.push_back({m_outFrame, token, AudioFailure::classify(failed.error)});
            }
            break;
        }
        case MixStep::Kind::waiting:
            stop = true;
            break;
        case MixStep::Kind::finished:
            m_mixFinished = true;
            // No span exists for tick to end the queue on, so the end is recorded here. Clearing
            // m_wantsPlay lets updatePlayback settle on paused instead of waiting for audio.
            if (m_outFrame == 0) {
                // Nothing at all was mixed in this plan.
                m_queueOver = true;
                m_wantsPlay = false;
            }
            stop = true;
            break;
        }
        if (stop)
            break;
        const bool still = m_outFrame == start;
        // One step without new frames is normal, such as a single failed item, and the loop tries
        // again at once. Only a second one in a row leaves the loop.
        if (still && previousStill) {
            pumpLater(); // the mixer keeps adding nothing: back off instead of spinning
            break;
        }
        previousStill = still;
    }

    reportDueFailures();

    // A renderer that still accepts data means the loop stopped for another reason (limit,
    // waiting, finished or back-off), so readiness is not the event to wait for. Only a full
    // renderer gets a request, and only if none stands yet.
    if (m_renderer->isReadyForMoreData()) {
        if (m_renderer->isRequestingData())
            m_renderer->stopRequestingData();
    } else if (!m_renderer->isRequestingData()) {
        const int64_t id = m_rendererID;
        m_renderer->requestDataWhenReady([this, id] {
            // A callback requested from a renderer that has since been replaced finds another
            // m_rendererID and does nothing.
            if (id == m_rendererID)
                pump();
        });
    }
    updatePlayback();
}

// Derives the engine state from the wish to play, the clock rate and the frames queued ahead.
// Starting needs a reserve while stopping happens only at zero frames, so playback does not
// flicker between playing and waiting when the queue hovers near empty.
void EngineCore::updatePlayback()
{
    assertEngineThread();
    if (!m_renderer)
        return;
    const int64_t ahead = m_outFrame - playhead();
    const double full = double(m_format.sampleRate);
    const double shortWait = full * 0.4;
    const double rate = m_renderer->rate();

    AudioEngineState state = AudioEngineState::waiting;
    if (!m_wantsPlay) {
        if (rate > 0)
            m_renderer->setRate(0);
        state = AudioEngineState::paused;
    } else if (rate > 0) {
        if (ahead > 0 || m_mixFinished) {
            state = AudioEngineState::playing;
        } else {
            m_renderer->setRate(0, m_outFrame); // starved: the clock stops at the end of the queued audio
            state = AudioEngineState::waiting;
        }
    } else {
        // At a rate of 48000 a fresh start needs 19200 frames ahead (0.4 seconds), and a restart
        // after starvation needs 48000 (one second).
        const int64_t threshold = int64_t(m_freshStart ? shortWait : full);
        // After the mix has finished the reserve cannot grow, so a single frame is enough;
        // otherwise a tail shorter than the threshold would never play.
        const bool enough = ahead >= threshold || (m_mixFinished && ahead >= 1);
        if (enough) {
            m_renderer->setRate(1.0);
            m_freshStart = false;
            state = AudioEngineState::playing;
        }
    }
    // The state goes out only when it changes, and m_lastState is set first. The tick straight
    // after lets a started item and its position follow the new state, as tick reports a start
    // only while the clock runs.
    if (state != m_lastState) {
        m_lastState = state;
        emitOutput({EngineCoreOutput::State{state}});
        tick();
    }
}

// Brings the reports up to the playhead in a fixed order: item changes, due failures, position,
// then deck diagnostics.
void EngineCore::tick()
{
    assertEngineThread();
    if (!m_renderer)
        return;
    const int64_t now = playhead();
    if (const std::optional<MixSpan> span = m_timeline.span(now)) {
        // During a crossfade the incoming item counts as audible from the crossfade's first frame.
        const bool inFade = span->start.secondary.has_value();
        const int64_t index = inFade ? *span->start.secondary : span->start.primary;
        const int64_t frame = inFade ? span->start.secondaryFrame : span->start.primaryFrame;
        if (isQueued(index)) {
            m_audibleIndex = index;
            m_restartPosition.reset();
            // The span gives the item's frame at its own start, and the distance played into the
            // span is added. A span at output frame 96000 holding item frame 1000 gives 1500 when
            // the playhead is at 96500.
            m_audibleItemFrame = frame + (now - span->outStart);
            const AudioItemToken &token = m_items[size_t(index)].token;
            // With the clock stopped, the index and position above already follow the item under
            // the playhead, but it is not reported as started until the clock runs.
            if (token != m_audibleToken && m_renderer->rate() > 0) {
                if (m_audibleToken && !m_suppressEnded)
                    emitOutput({EngineCoreOutput::Ended{*m_audibleToken}});
                m_suppressEnded = false;
                m_audibleToken = token;
                emitOutput({EngineCoreOutput::Started{token}});
            }
        }
    } else if (m_mixFinished) {
        // A playhead between spans is not the end while a later span is still queued. m_queueOver
        // keeps the last item's ended from being repeated by later ticks.
        const bool laterAudio = !m_timeline.empty() && m_timeline.spans.back().outEnd() > now;
        if (!laterAudio && !m_queueOver && m_audibleToken) {
            m_queueOver = true;
            m_restartPosition.reset();
            m_wantsPlay = false;
            emitOutput({EngineCoreOutput::Ended{*m_audibleToken}});
        }
    }
    reportDueFailures();
    // Spans are kept for two seconds behind the playhead, 96000 frames at a rate of 48000.
    m_timeline.dropSpans(now - 2 * m_format.sampleRate);
    emitOutput({EngineCoreOutput::Position{m_audibleToken, double(m_audibleItemFrame) / double(m_format.sampleRate)}});
    readDecks();
}

// Works through the due entries one at a time, searching from the front again after each. An entry
// is copied and erased before its output goes out, so no iterator is held across emitOutput.
void EngineCore::reportDueFailures()
{
    const int64_t now = playhead();
    for (;;) {
        auto due = std::find_if(m_pendingFailures.begin(), m_pendingFailures.end(),
                                [now](const PendingFailure &entry) { return entry.atFrame <= now; });
        if (due == m_pendingFailures.end())
            return;
        const PendingFailure failure = *due;
        m_pendingFailures.erase(due);
        if (m_reportedFailures.insert(failure.token).second)
            emitOutput({EngineCoreOutput::Failed{failure.token, failure.reason}});
    }
}

// Copies what the decoders have learned into maps keyed by token. A snapshot without a total
// leaves an earlier total in place, and a diagnostic goes out only when it differs from the last
// one sent for that token.
void EngineCore::readDecks()
{
    if (!m_mixer)
        return;
    for (const auto &[index, deck] : m_mixer->decks()) {
        if (!isQueued(index))
            continue;
        const DeckBuffer::Snapshot snapshot = deck.buffer->snapshot();
        const AudioItemToken &token = m_items[size_t(index)].token;
        if (snapshot.totalFrames)
            m_totals[token] = *snapshot.totalFrames;
        if (!snapshot.diagnostic)
            continue;
        const auto sent = m_sentDiagnostics.find(token);
        if (sent != m_sentDiagnostics.end() && sent->second == *snapshot.diagnostic)
            continue;
        m_sentDiagnostics[token] = *snapshot.diagnostic;
        emitOutput({EngineCoreOutput::Diagnostic{token, *snapshot.diagnostic}});
    }
}

} // namespace ostrel
