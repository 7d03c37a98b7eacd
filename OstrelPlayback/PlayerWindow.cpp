// Player: the engine window (the current slot and up to two upcoming ones, one with repeat one), the
// planning pass that fills it (after the current item's first request; one pass out at a time), the swaps of streamed items to stream-cache files, and the
// stream-cache window (what to fetch ahead and which keys to keep).
#include "OstrelCore/playback/CacheTarget.h"
#include "OstrelCore/playback/CachedStreamSource.h"
#include "OstrelCore/playback/FirstRequestSignal.h"
#include "OstrelPlatform/async/Post.h"
#include "OstrelPlatform/system/Log.h"
#include "OstrelPlayback/NextTurn.h"
#include "OstrelPlayback/Player.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

namespace ostrel {

std::vector<QueueEntry> Player::playOrder() const
{
    if (!autoplayActive() || m_autoplayUpcoming.empty())
        return m_queue;
    std::vector<QueueEntry> order = m_queue;
    order.insert(order.end(), m_autoplayUpcoming.begin(), m_autoplayUpcoming.end());
    return order;
}

size_t Player::playOrderCount() const
{
    return m_queue.size() + (autoplayActive() ? m_autoplayUpcoming.size() : 0);
}

const QueueEntry &Player::playOrderAt(size_t index) const
{
    return index < m_queue.size() ? m_queue[index] : m_autoplayUpcoming[index - m_queue.size()];
}

std::vector<QueueEntry> Player::upcomingEntries(int64_t index, int64_t limit) const
{
    std::vector<QueueEntry> entries;
    for (const int64_t position : ostrel::upcoming(index, int64_t(playOrderCount()), m_repeatMode, limit))
        entries.push_back(playOrderAt(size_t(position)));
    return entries;
}

std::optional<double> Player::itemGain(const Track &track) const
{
    if (!m_settings.levelling)
        return std::nullopt;
    return levellingGain(track.gainDB());
}

TrackTransition Player::transition(const Track &from, const Track &to, bool sameEntry) const
{
    if (sameEntry)
        return TrackTransition::gapless();
    return TrackTransition::between(from, to, m_settings.sweetFades, m_settings.gaplessWithinAlbums,
                                    m_settings.fadeSeconds);
}

TrackTransition Player::transitionAfter(size_t index, const std::vector<Slot> &slotList) const
{
    if (index >= slotList.size())
        return TrackTransition::gapless();
    const Slot &slot = slotList[index];
    if (index + 1 < slotList.size())
        return transition(slot.track, slotList[index + 1].track, slot.entryID == slotList[index + 1].entryID);
    std::optional<size_t> at;
    for (size_t i = 0, count = playOrderCount(); i < count && !at; ++i)
        if (playOrderAt(i).id == slot.entryID)
            at = i;
    if (!at)
        return TrackTransition::gapless();
    const auto next = upcomingEntries(int64_t(*at), 1);
    if (next.empty())
        return TrackTransition::gapless();
    return transition(slot.track, next.front().track, next.front().id == slot.entryID);
}

std::optional<PlayerDiagnostic> Player::diagnostic() const
{
    if (m_window.empty())
        return std::nullopt;
    const Slot &slot = m_window.front();
    PlayerDiagnostic diagnostic;
    diagnostic.kind = slot.kind;
    diagnostic.delivered = slot.delivered;
    diagnostic.gainDB = itemGain(slot.track);
    const auto &reported = m_services.engine->diagnostics();
    const auto found = reported.find(slot.token);
    if (found == reported.end())
        return diagnostic;
    const AudioItemDiagnostic &engine = found->second;
    diagnostic.codec = engine.codec;
    diagnostic.sampleRate = engine.sampleRate;
    diagnostic.channels = engine.channels;
    diagnostic.primingFrames = engine.primingFrames;
    diagnostic.remainderFrames = engine.remainderFrames;
    diagnostic.decodedFrames = engine.decodedFrames;
    if (slot.track.duration() && std::isfinite(*slot.track.duration()) && std::isfinite(engine.sampleRate)) {
        const double frames = std::round(*slot.track.duration() * engine.sampleRate);
        // A duration or rate far out of range (a server's or a file's figure) gives no count.
        if (std::abs(frames) < 9.0e15)
            diagnostic.expectedFrames = int64_t(frames) + engine.primingFrames + engine.remainderFrames.value_or(0);
    }
    return diagnostic;
}

AudioItem Player::audioItem(const Slot &slot, TrackTransition transition) const
{
    return AudioItem{slot.token, slot.source, itemGain(slot.track), transition};
}

void Player::removeEntries(const std::vector<QUuid> &ids)
{
    if (ids.empty())
        return;
    const auto listed = [&](const QueueEntry &entry) {
        return std::find(ids.begin(), ids.end(), entry.id) != ids.end();
    };
    const auto current = currentEntry();
    std::vector<QueueEntry> kept;
    kept.reserve(m_queue.size());
    std::copy_if(m_queue.begin(), m_queue.end(), std::back_inserter(kept),
                 [&](const QueueEntry &e) { return !listed(e); });
    setQueue(std::move(kept));
    std::vector<QueueEntry> suggestions;
    std::copy_if(m_autoplayUpcoming.begin(), m_autoplayUpcoming.end(), std::back_inserter(suggestions),
                 [&](const QueueEntry &e) { return !listed(e); });
    setAutoplayUpcoming(std::move(suggestions));
    setCurrentIndex(current ? indexOfEntry(current->id) : std::nullopt);
}

void Player::retireSlots(size_t n)
{
    if (n == 0)
        return;
    n = std::min(n, m_window.size());
    m_departed.assign(m_window.begin(), m_window.begin() + ptrdiff_t(n));
    m_window.erase(m_window.begin(), m_window.begin() + ptrdiff_t(n));
    Q_EMIT diagnosticChanged();
}

bool Player::waitsForFirstRequest(const Slot &slot)
{
    const auto *cached = dynamic_cast<const CachedStreamSource *>(slot.source.get());
    AudioSource *base = cached ? cached->base().get() : slot.source.get();
    auto *signal = dynamic_cast<FirstRequestSignal *>(base);
    if (!signal || signal->wasAsked() || m_firstRequestWaived == slot.token) {
        m_awaitingFirstRequest.reset();
        return false;
    }
    if (m_awaitingFirstRequest == slot.token)
        return true; // asked to call back already
    m_awaitingFirstRequest = slot.token;
    QPointer<Player> self(this);
    const AudioItemToken token = slot.token;
    // Called on the engine's thread as its first read starts; the planning follows on the main thread.
    signal->whenFirstAsked([self, token] {
        postToMainThread([self, token] {
            if (!self || self->m_awaitingFirstRequest != token)
                return;
            self->m_awaitingFirstRequest.reset();
            self->afterFirstRequest();
        });
    });
    // An item whose bytes are not asked for soon (paused, read from elsewhere, an engine busy with the one
    // before) does not hold back what follows for longer than this.
    QTimer::singleShot(firstRequestPatience, this, [self, token] {
        if (!self || self->m_awaitingFirstRequest != token)
            return;
        self->m_awaitingFirstRequest.reset();
        self->m_firstRequestWaived = token;
        self->afterFirstRequest();
    });
    return true;
}

void Player::refreshUpcoming()
{
    if (m_isDead || isRemote())
        return;
    // A pass in flight plans for what was: it keeps what it made for the next pass and ends.
    ++m_epoch;
    // The current item's bytes are asked for first; the plans and copies of what follows wait for that.
    if (!m_window.empty() && waitsForFirstRequest(m_window.front()))
        return;
    updateCacheWindow();
    // A pass still out (and not cancelled) ends first: the next one takes over the plans it made rather
    // than asking the server for them again.
    if (m_planning && m_refresh && !m_refresh->isCancelled()) {
        m_planAgain = true;
        return;
    }
    startPlanning();
}

void Player::startPlanning()
{
    if (m_refresh)
        m_refresh->cancel();
    m_refresh = std::make_unique<CancelSource>(m_tasks.token());
    m_planning = true;
    m_planAgain = false;
    m_tasks.start(planUpcoming(m_refresh->token(), ++m_planPass));
}

QCoro::Task<void> Player::planUpcoming(CancelToken token, int64_t pass)
{
    QPointer<Player> self(this);
    // Started as a task of its own: it runs after the caller's turn.
    co_await nextTurn();
    // When the pass ends: the next one starts if a refresh came meanwhile.
    const auto ended = [self, pass, token] {
        if (!self || self->m_planPass != pass)
            return;
        self->m_planning = false;
        if (self->m_planAgain && !self->m_isDead && !token.isCancelled())
            self->startPlanning();
    };
    // An engine whose queue has ended is not handed items: they would play on from its last item
    // while the Player starts the entry after it anew (continueAfterRunningDry, or a jump).
    if (!self || m_isDead || token.isCancelled() || m_window.empty() || !m_currentIndex || m_engineQueueEnded) {
        ended();
        co_return;
    }
    const Slot current = m_window.front();
    const int64_t startEpoch = m_epoch;
    const size_t wanted = m_repeatMode == RepeatMode::one ? 1 : 2;
    const auto candidates = upcomingEntries(*m_currentIndex, int64_t(wanted) + 4);
    std::vector<Slot> spare(m_window.begin() + 1, m_window.end());
    // The slots an overtaken pass made (never handed to the engine): taken when still wanted, released
    // at the end otherwise.
    std::vector<Slot> stashed = std::exchange(m_plannedSpare, {});
    std::vector<Slot> chosen;
    std::vector<QUuid> skipped;
    std::vector<Slot> made;
    bool unreachable = false;
    size_t offset = 0;
    const auto stillWanted = [&] {
        return self && !m_isDead && !token.isCancelled() && m_epoch == startEpoch && !m_engineQueueEnded;
    };

    while (chosen.size() < wanted && offset < candidates.size()) {
        const size_t count = std::min(wanted - chosen.size(), candidates.size() - offset);
        std::vector<QueueEntry> batch(candidates.begin() + ptrdiff_t(offset),
                                      candidates.begin() + ptrdiff_t(offset + count));
        offset += count;
        std::vector<std::optional<SlotResult>> results(batch.size());
        std::vector<QueueEntry> missing;
        std::vector<size_t> missingAt;
        for (size_t i = 0; i < batch.size(); ++i) {
            const auto sameEntry = [&](const Slot &slot) { return slot.entryID == batch[i].id; };
            const auto reused = std::find_if(spare.begin(), spare.end(), sameEntry);
            const auto kept = std::find_if(stashed.begin(), stashed.end(), sameEntry);
            if (reused != spare.end()) {
                results[i] = *reused;
                spare.erase(reused);
            } else if (kept != stashed.end()) {
                made.push_back(*kept);
                results[i] = std::move(*kept);
                stashed.erase(kept);
            } else {
                missing.push_back(batch[i]);
                missingAt.push_back(i);
            }
        }
        if (!missing.empty()) {
            auto resolved = co_await makeSlot(missing);
            for (size_t k = 0; k < resolved.size(); ++k) {
                if (const auto *slot = std::get_if<Slot>(&resolved[k]))
                    made.push_back(*slot);
                results[missingAt[k]] = std::move(resolved[k]);
            }
            if (!stillWanted()) {
                // Overtaken: what was made waits for the next pass (released by it when not wanted).
                if (self && !m_isDead && !token.isCancelled()) {
                    made.insert(made.end(), stashed.begin(), stashed.end());
                    m_plannedSpare = std::move(made);
                    ended();
                } else {
                    made.insert(made.end(), stashed.begin(), stashed.end());
                    co_await releaseSlots(std::move(made));
                    if (self)
                        ended();
                }
                co_return;
            }
        }
        for (size_t i = 0; i < batch.size(); ++i) {
            if (auto *slot = std::get_if<Slot>(&*results[i])) {
                chosen.push_back(std::move(*slot));
                continue;
            }
            const ServerError error = std::get<ServerError>(*results[i]);
            if (error == ServerError::Kind::unauthorized) {
                const auto signOut = signOutWhileAlive();
                made.insert(made.end(), stashed.begin(), stashed.end());
                m_planAgain = false; // the sign-in is gone: nothing is planned again
                ended();
                co_await releaseSlots(std::move(made));
                signOut(ServerError::unauthorized());
                co_return;
            }
            if (error == ServerError::Kind::unreachable)
                unreachable = true;
            else
                skipped.push_back(batch[i].id);
        }
    }

    if (!skipped.empty()) {
        removeEntries(skipped);
        noteSkipped(int64_t(skipped.size()));
    }
    if (unreachable)
        setNotice(unreachableNotice);

    std::vector<Slot> window{current};
    for (Slot &slot : chosen) {
        const auto held =
            std::find_if(m_window.begin(), m_window.end(), [&](const Slot &s) { return s.token == slot.token; });
        window.push_back(held != m_window.end() ? *held : std::move(slot));
    }
    m_window = std::move(window);
    std::vector<AudioItem> items;
    for (size_t k = 1; k < m_window.size(); ++k) {
        items.push_back(audioItem(m_window[k], transitionAfter(k, m_window)));
        m_handedOut.insert(m_window[k].token);
    }
    m_services.engine->replaceUpcoming(std::move(items), transitionAfter(0, m_window));
    ended();
    if (!stashed.empty())
        co_await releaseSlots(std::move(stashed));
}

void Player::startSwap()
{
    if (m_swapRunning) {
        m_swapAgain = true; // runs once more after the pass in flight
        return;
    }
    m_swapRunning = true;
    m_tasks.start(swapInCachedFiles());
}

QCoro::Task<void> Player::swapInCachedFiles()
{
    QPointer<Player> self(this);
    const CancelToken token = m_tasks.token();
    co_await nextTurn();
    do {
        if (!self || token.isCancelled())
            co_return;
        m_swapAgain = false;
        const std::vector<Slot> snapshot = m_window;
        for (size_t i = 1; i < snapshot.size(); ++i) {
            const Slot &slot = snapshot[i];
            if (slot.kind == PlayerSourceKind::download || slot.kind == PlayerSourceKind::cache)
                continue;
            if (m_isDead)
                break;
            auto cached = cachedSlot(QueueEntry{slot.entryID, slot.track, false}, slot.token);
            if (!cached)
                continue;
            const bool swapped = co_await m_services.engine->swapSource(cached->source, slot.token);
            if (!self || token.isCancelled())
                co_return;
            if (m_isDead)
                break;
            if (!swapped)
                continue;
            const auto held =
                std::find_if(m_window.begin(), m_window.end(), [&](const Slot &s) { return s.token == slot.token; });
            if (held != m_window.end())
                *held = std::move(*cached);
        }
    } while (m_swapAgain && !m_isDead);
    m_swapRunning = false;
}

void Player::updateCacheWindow()
{
    if (!m_currentIndex || !m_services.streamCache)
        return;
    // Only the tracks the targets can name are handed over, in an order that gives the same targets:
    // the previous entry, the current one and its upcoming ones, read with repeat off from position
    // 1 (0 without a previous entry). A queue of thousands is then never copied.
    const int64_t current = *m_currentIndex;
    const int64_t count = int64_t(playOrderCount());
    std::vector<Track> tracks;
    int64_t position = 0;
    std::vector<int64_t> next;
    if (current < count) {
        if (current > 0) {
            tracks.push_back(playOrderAt(size_t(current - 1)).track);
            position = 1;
        }
        tracks.push_back(playOrderAt(size_t(current)).track);
        next = ostrel::upcoming(current, count, m_repeatMode, m_settings.cacheAhead);
        for (const int64_t at : next)
            tracks.push_back(playOrderAt(size_t(at)).track);
    }
    std::unordered_set<ItemID> held;
    if (m_services.downloads)
        for (const auto &download : m_services.downloads->downloads())
            held.insert(download.track.id());
    auto targets =
        CacheTarget::prefetchTargets(tracks, position, RepeatMode::off, int64_t(next.size()), streamQuality(), held);
    std::vector<CacheKey> pinned;
    for (const auto *slotList : {&m_window, &m_departed})
        for (const Slot &slot : *slotList)
            if (slot.cacheKey && std::find(pinned.begin(), pinned.end(), *slot.cacheKey) == pinned.end())
                pinned.push_back(*slot.cacheKey);
    m_services.streamCache->setWindow(std::move(targets), std::move(pinned));
}

void Player::onOnline()
{
    if (m_isDead || isRemote() || !m_services.network || !m_services.network->isOnline() || !m_currentIndex)
        return;
    refreshUpcoming();
}

void Player::onStreamCacheRevision()
{
    if (m_isDead || isRemote() || !m_currentIndex)
        return;
    refreshUpcoming();
    startSwap();
}

} // namespace ostrel
