// Player: this device as the player a controller hands its queue to. takeOver() plays a handed queue
// with its tokens unchanged (so the controller and this device name entries alike), handBack() gives
// the queue up, moveEntries() reorders upcoming entries named by token; stopLocal() stops playback here
// and keeps the queue.
#include "OstrelPlayback/Player.h"

#include <algorithm>

namespace ostrel {

QCoro::Task<void> Player::takeOver(QueueHandoff handoff)
{
    if (m_isDead)
        co_return;
    // Refuses the handoff before any state changes: with 3 entries the index may be 0 to 2, and an
    // empty list has no valid index.
    if (!handoff.currentIndex || *handoff.currentIndex < 0 || *handoff.currentIndex >= int64_t(handoff.entries.size()))
        co_return;
    QPointer<Player> self(this);
    settleTargetHere();
    setNotice(std::nullopt);
    // Work begun earlier holds a smaller number and can tell that it is outdated; the check at the
    // end compares against this one.
    const int64_t revision = ++m_revision;
    setIsLoading(true);

    std::vector<QueueEntry> entries;
    entries.reserve(handoff.entries.size());
    for (auto &entry : handoff.entries)
        entries.push_back(QueueEntry{entry.token, std::move(entry.track), false});
    setRepeatMode(handoff.repeatMode);
    std::optional<std::vector<QUuid>> shuffleOrigin;
    if (handoff.shuffle) {
        if (handoff.putBackOrder) {
            shuffleOrigin = std::move(handoff.putBackOrder);
        } else {
            // A shuffled queue handed without its put-back order gets the handed order as its
            // origin: tokens C, A, B are recorded as C, A, B.
            shuffleOrigin.emplace();
            for (const auto &entry : entries)
                shuffleOrigin->push_back(entry.id);
        }
    }
    // Kept as an id because skipped entries are taken out below, which shifts the indexes.
    const QUuid handedCurrent = entries[size_t(*handoff.currentIndex)].id;
    const std::optional<QUuid> counted = handoff.currentCounted ? std::optional(handedCurrent) : std::nullopt;

    Playable answer = co_await findPlayable(entries, *handoff.currentIndex, revision);
    if (!self)
        co_return;
    if (answer.kind == Playable::Kind::found) {
        noteFound(answer);
        std::vector<QueueEntry> kept = withoutSkipped(std::move(entries), answer.skipped);
        setQueue(std::move(kept));
        setAutoplayUpcoming({});
        m_radioSource.reset();
        m_noMoreSimilar = false;
        const bool shuffledNow = shuffleOrigin.has_value();
        m_shuffleOrigin = std::move(shuffleOrigin);
        storeShuffle(shuffledNow);
        const auto &context = handoff.context;
        setPlayingFrom(context ? std::optional(context->title) : std::nullopt);
        m_playContext = context;
        setPlayingSubject(context ? context->subject : std::nullopt);
        Slot slot = std::move(*answer.slot);
        // The counted mark holds for the handed current entry alone; if that one was skipped, the
        // entry that starts instead carries no mark.
        m_alreadyCountedEntry = counted && *counted == slot.entryID ? counted : std::nullopt;
        const bool isHandedCurrent = slot.entryID == handedCurrent;
        // Looked up in the queue just set: if entry 2 was skipped and entry 3 is playable, entry 3
        // now sits at index 2.
        const int64_t index = indexOfEntry(slot.entryID).value_or(0);
        // The handed position and play state belong to the handed entry, so a substitute starts
        // playing from 0.
        if (isHandedCurrent)
            startSlot(std::move(slot), index, handoff.isPlaying, handoff.position);
        else
            startSlot(std::move(slot), index, true, 0);
    } else {
        noteNotFound(answer);
    }
    // A newer takeOver() or a stopLocal() during the wait has raised m_revision, and the loading
    // flag is then no longer this call's to clear.
    if (m_revision == revision)
        setIsLoading(false);
}

void Player::settleTargetHere()
{
    if (m_remoteTarget.place.kind() == RemoteChoice::Kind::thisDevice &&
        m_remoteTarget.pending.kind() == RemoteTarget::Pending::Kind::none)
        return;
    feedRemoteTarget(RemoteTarget::Event::returnedHere());
    setRemoteState(std::nullopt);
    // Has to follow the event: this and updateBrowsing() work from the target as the event left
    // it.
    syncConnections();
    updateBrowsing();
}

void Player::handBack()
{
    if (m_isDead)
        return;
    settleTargetHere();
    stopLocal();
    m_radioSource.reset();
    m_shuffleOrigin.reset();
    m_playContext.reset();
    setQueue({});
    setAutoplayUpcoming({});
    setCurrentIndex(std::nullopt);
    storeShuffle(false);
    setPlayingFrom(std::nullopt);
    setPlayingSubject(std::nullopt);
    setFormatBadge(std::nullopt);
    setLyrics(std::nullopt);
    setLyricsUnavailable(false);
    // stopLocal() reported while the current entry was still set; with no entry left, this call
    // reports stopped.
    updateNowPlayingInfo();
}

// Moved entries keep their queue order, not the order of the tokens: with A, B, C, D upcoming,
// tokens D, B and after C, the result is A, C, B, D. Tokens of the current, earlier or unknown
// entries have no effect.
void Player::moveEntries(const std::vector<QUuid> &tokens, std::optional<QUuid> after)
{
    if (m_isDead || isRemote() || !m_currentIndex)
        return;
    const auto upcomingList = upcoming();
    std::vector<QueueEntry> moving;
    std::vector<QueueEntry> remaining;
    for (const auto &entry : upcomingList) {
        const bool named = std::find(tokens.begin(), tokens.end(), entry.id) != tokens.end();
        (named ? moving : remaining).push_back(entry);
    }
    if (moving.empty())
        return;
    // Stays 0, directly behind the current entry, when no anchor is given or the anchor is not
    // among the remaining entries, for instance because it is being moved itself.
    size_t at = 0;
    if (after) {
        const auto anchor = std::find_if(remaining.begin(), remaining.end(),
                                         [&](const QueueEntry &entry) { return entry.id == *after; });
        if (anchor != remaining.end())
            at = size_t(anchor - remaining.begin()) + 1;
    }
    remaining.insert(remaining.begin() + ptrdiff_t(at), std::make_move_iterator(moving.begin()),
                     std::make_move_iterator(moving.end()));
    std::vector<QueueEntry> queue(m_queue.begin(), m_queue.begin() + *m_currentIndex + 1);
    queue.insert(queue.end(), std::make_move_iterator(remaining.begin()), std::make_move_iterator(remaining.end()));
    setQueue(std::move(queue));
    afterQueueEdit();
}

std::optional<std::vector<QUuid>> Player::putBackOrder() const
{
    if (!m_shuffle)
        return std::nullopt;
    return m_shuffleOrigin;
}

std::optional<AudioFormat> Player::deliveredFormat() const
{
    // front() on an empty window would be undefined behavior; stopLocal() leaves it empty.
    if (m_window.empty())
        return std::nullopt;
    return m_window.front().delivered;
}

void Player::stopLocal()
{
    // Outdates what is still under way: a takeOver() waiting for its track leaves the loading flag
    // alone, and applyRefill() drops an answer that carries the old revision.
    ++m_revision;
    ++m_epoch;
    ++m_jumpID;
    m_pendingEntry.reset();
    for (auto *source : {m_refresh.get(), m_refill.get(), m_lyricsFetch.get()})
        if (source)
            source->cancel();
    m_refill.reset();
    // refillIfNeeded() does nothing while an id is set, and a cancelled refill ends without
    // clearing it, so a leftover id would block later refills.
    m_refillID.reset();
    // The cancelled lyrics request will not answer: the next load asks again.
    setIsLoadingLyrics(false);
    setIsLoading(false);
    finishActive(std::nullopt);
    m_services.engine->stop();
    if (m_services.streamCache)
        m_services.streamCache->setWindow({}, {});
    m_window.clear();
    Q_EMIT diagnosticChanged();
    m_departed.clear();
    m_finishedTokens.clear();
    setEngineQueueEnded(false);
    m_alreadyCountedEntry.reset();
    // The queue and the current index are kept, so a current entry is still shown here.
    updateNowPlayingInfo();
}

} // namespace ostrel
