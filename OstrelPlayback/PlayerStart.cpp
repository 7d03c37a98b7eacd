// Player: starting playback. play() builds the queue, looks for the first playable entry among at
// most five from the start, adopts it and loads it into the engine as the only item; the planning
// pass that follows adds the upcoming items. A slot read from the server asks for its audio first: its
// lyrics, the planning pass and suggestions wait for that first request (afterFirstRequest).
#include "OstrelPlayback/Player.h"

#include <QRandomGenerator>

#include <algorithm>

namespace ostrel {

// A count below one leaves the present notice as it is, so callers can pass the size of an empty
// skipped list.
void Player::noteSkipped(int64_t count)
{
    if (count < 1)
        return;
    if (count == 1)
        setNotice("Skipped a track that could not be fetched.");
    else
        setNotice("Skipped " + std::to_string(count) + " tracks that could not be fetched.");
}

void Player::noteNothingPlayable(const std::optional<ServerError> &error)
{
    // With no error at all, as when there was no entry to try, the general could-not-play notice
    // is used.
    const bool unreachable = error && *error == ServerError::Kind::unreachable;
    setNotice(unreachable ? unreachableNotice : couldNotPlayNotice);
}

// A local start takes a new revision before it waits. Of two overlapping calls the later one
// therefore wins: the earlier search comes back superseded, and actOn then changes nothing.
QCoro::Task<void> Player::play(std::vector<Track> tracks, std::optional<int64_t> startIndex, bool shuffled,
                               std::optional<PlayContext> context, bool recordsHistory)
{
    if (m_isDead || tracks.empty())
        co_return;
    // The Player can be destroyed while this coroutine waits, so self is checked after each
    // co_await before a member is touched.
    QPointer<Player> self(this);
    if (isRemote()) {
        setNotice(std::nullopt);
        const int64_t last = int64_t(tracks.size()) - 1;
        int64_t start = startIndex.value_or(0);
        if (!startIndex && shuffled)
            start = int64_t(QRandomGenerator::global()->bounded(quint64(tracks.size())));
        start = std::clamp<int64_t>(start, 0, last);
        // Named: g++ 12 destroys a temporary argument of a co_await expression twice.
        PlayerCommand::Action action{PlayerCommand::Action::Play{std::move(tracks), context, shuffled, start}};
        const auto outcome = co_await sendToPlayerAndWait(std::move(action));
        if (self)
            recordHistory(context, outcome, recordsHistory);
        co_return;
    }
    setNotice(std::nullopt);
    // Outdates every search still running under an earlier revision.
    const int64_t revision = ++m_revision;
    setIsLoading(true);

    std::vector<QueueEntry> entries;
    entries.reserve(tracks.size());
    // Each entry gets its own id, so a track listed twice makes two entries that can be skipped,
    // found and ordered separately.
    for (auto &track : tracks)
        entries.push_back(QueueEntry{QUuid::createUuid(), std::move(track), false});
    const int64_t last = int64_t(entries.size()) - 1;
    std::optional<std::vector<QUuid>> shuffleOrigin;
    int64_t start = 0;
    if (shuffled) {
        // Taken before the reordering below: setShuffle(false) later sorts the upcoming entries by
        // this order.
        shuffleOrigin.emplace();
        for (const auto &entry : entries)
            shuffleOrigin->push_back(entry.id);
        auto *random = QRandomGenerator::global();
        const int64_t first =
            startIndex ? std::clamp<int64_t>(*startIndex, 0, last) : int64_t(random->bounded(quint64(entries.size())));
        // The chosen entry is taken out, the rest are shuffled, and it goes back in front, so
        // start stays 0. With A B C D and first = 2, C is removed, A B D may become D A B, and the
        // queue is C D A B.
        QueueEntry head = entries[size_t(first)];
        entries.erase(entries.begin() + first);
        // Each round settles place i - 1 with one of the first i entries, possibly the one already
        // there. With fewer than two entries left the loop does not run.
        for (size_t i = entries.size(); i > 1; --i)
            std::swap(entries[i - 1], entries[size_t(random->bounded(quint64(i)))]);
        entries.insert(entries.begin(), std::move(head));
    } else {
        // An index outside the list is brought to its nearest end: 12 in a list of 10 starts at 9,
        // and -1 starts at 0.
        start = std::clamp<int64_t>(startIndex.value_or(0), 0, last);
    }

    // Only the five entries from the start are tried: the search gets those, not a copy of the list.
    const auto from = entries.begin() + start;
    // Near the end there are fewer: 8 entries with start 6 give two candidates.
    std::vector<QueueEntry> candidates(from, from + std::min<ptrdiff_t>(5, entries.end() - from));
    Playable answer = co_await findPlayable(std::move(candidates), 0, revision);
    if (!self)
        co_return;
    actOn(std::move(answer), std::move(entries), std::move(shuffleOrigin), std::nullopt, std::move(context),
          recordsHistory);
    // A newer start has its own loading state, which an outdated call must not switch off.
    if (m_revision == revision)
        setIsLoading(false);
}

QCoro::Task<void> Player::startRadio(RadioSource source, PlayContext context, bool recordsHistory)
{
    if (m_isDead)
        co_return;
    QPointer<Player> self(this);
    if (isRemote()) {
        // The notice keeps its value: what the other device makes of the radio comes with its state.
        PlayerCommand::Action action{PlayerCommand::Action::StartRadio{std::move(source), context}};
        const auto outcome = co_await sendToPlayerAndWait(std::move(action));
        if (self)
            recordHistory(context, outcome, recordsHistory);
        co_return;
    }
    setNotice(std::nullopt);
    const int64_t revision = ++m_revision;
    setIsLoading(true);
    // The copy lives in the coroutine's frame, so the request keeps its object even if the Player
    // goes during the wait.
    const RadioService radio = m_radio;
    std::vector<Track> batch;
    std::optional<ServerError> failure;
    try {
        batch = co_await radio.batch(source, {});
    } catch (const ServerError &error) {
        failure = error;
    }
    if (!self)
        co_return;
    // An outdated request reports neither its failure nor an empty batch, since the notice now
    // belongs to the newer start.
    const bool current = !m_isDead && m_revision == revision;
    if (current && failure) {
        if (*failure == ServerError::Kind::unauthorized)
            signOutWhileAlive()(*failure);
        else
            noteNothingPlayable(failure);
    } else if (current && batch.empty()) {
        setNotice(noMoreSimilarNotice);
    } else if (current) {
        std::vector<QueueEntry> entries;
        entries.reserve(batch.size());
        for (auto &track : batch)
            entries.push_back(QueueEntry{QUuid::createUuid(), std::move(track), false});
        std::vector<QueueEntry> candidates(entries.begin(), entries.begin() + std::min<ptrdiff_t>(5, entries.size()));
        Playable answer = co_await findPlayable(std::move(candidates), 0, revision);
        if (!self)
            co_return;
        // There is no shuffle order to pass, so adopting a radio switches shuffle off.
        actOn(std::move(answer), std::move(entries), std::nullopt, source, std::move(context), recordsHistory);
    }
    if (m_revision == revision)
        setIsLoading(false);
}

// The radio source and the queue are replaced only once something playable was found; a failed
// start leaves both as they were.
void Player::actOn(Playable answer, std::vector<QueueEntry> entries, std::optional<std::vector<QUuid>> shuffleOrigin,
                   std::optional<RadioSource> radio, std::optional<PlayContext> context, bool recordsHistory)
{
    if (answer.kind != Playable::Kind::found)
        return noteNotFound(answer);
    m_radioSource = std::move(radio);
    adoptFound(std::move(answer), std::move(entries), std::move(shuffleOrigin), std::move(context), recordsHistory);
}

// Matches by entry id, so another entry of the same track stays in the queue.
std::vector<QueueEntry> Player::withoutSkipped(std::vector<QueueEntry> entries, const std::vector<QUuid> &skipped)
{
    std::erase_if(entries, [&](const QueueEntry &entry) {
        return std::find(skipped.begin(), skipped.end(), entry.id) != skipped.end();
    });
    return entries;
}

void Player::noteFound(const Playable &found)
{
    noteSkipped(int64_t(found.skipped.size()));
    // Set last, so it takes the place of the skipped count: with two entries skipped and one
    // passed over, the unreachable notice is what remains.
    if (found.passedOver > 0)
        setNotice(unreachableNotice);
}

// A superseded answer matches neither case and passes silently.
void Player::noteNotFound(const Playable &answer)
{
    if (answer.kind == Playable::Kind::none)
        noteNothingPlayable(answer.error);
    else if (answer.kind == Playable::Kind::unauthorized)
        signOutWhileAlive()(ServerError::unauthorized());
}

// Needs an answer that holds a slot. The entry may have left the queue meanwhile, which gives no
// index and changes nothing.
std::optional<int64_t> Player::placeResolved(const Playable &found)
{
    if (!indexOfEntry(found.slot->entryID))
        return std::nullopt;
    setQueue(withoutSkipped(m_queue, found.skipped));
    noteFound(found);
    // Looked up again because removing skipped entries moves it: from index 5, with 3 and 4
    // skipped, it comes to 3.
    return indexOfEntry(found.slot->entryID);
}

void Player::adoptFound(Playable found, std::vector<QueueEntry> entries,
                        std::optional<std::vector<QUuid>> shuffleOrigin, std::optional<PlayContext> context,
                        bool recordsHistory)
{
    noteFound(found);
    setQueue(withoutSkipped(std::move(entries), found.skipped));
    setAutoplayUpcoming({});
    m_noMoreSimilar = false;
    // The presence of an order decides the shuffle state, so an unshuffled play also switches
    // shuffle off.
    const bool shuffledNow = shuffleOrigin.has_value();
    m_shuffleOrigin = std::move(shuffleOrigin);
    storeShuffle(shuffledNow);
    setPlayingFrom(context ? std::optional(context->title) : std::nullopt);
    m_playContext = context;
    setPlayingSubject(context ? context->subject : std::nullopt);
    if (recordsHistory)
        recordContext(context);
    m_alreadyCountedEntry.reset();
    Slot slot = std::move(*found.slot);
    // The index is taken from the queue after the skipped entries were removed, not from the start
    // that was asked for.
    const int64_t index = indexOfEntry(slot.entryID).value_or(0);
    startSlot(std::move(slot), index, true, 0);
}

// Sorts failures into two groups: skipped entries will leave the queue, while those passed over
// because the server was unreachable stay in it. The caller applies this; the search itself
// changes no queue.
QCoro::Task<Player::Playable> Player::findPlayable(std::vector<QueueEntry> entries, int64_t startIndex,
                                                   int64_t revision)
{
    QPointer<Player> self(this);
    Playable answer;
    const int64_t limit = std::min<int64_t>(startIndex + 5, int64_t(entries.size()));
    if (startIndex >= limit) {
        answer.kind = Playable::Kind::none;
        co_return answer;
    }
    std::optional<ServerError> firstError;
    for (int64_t i = startIndex; i < limit; ++i) {
        // One entry at a time, because makeSlot starts the requests for all the entries it is
        // given at once, and later ones are not needed if this one plays.
        std::vector<QueueEntry> one{entries[size_t(i)]};
        auto results = co_await makeSlot(std::move(one));
        SlotResult result = std::move(results.front());
        // self is tested first, since the other two conditions read members. A slot that arrives
        // too late is released, which closes the source of a planned stream.
        if (!self || m_isDead || m_revision != revision) {
            if (auto *slot = std::get_if<Slot>(&result)) {
                std::vector<Slot> unwanted{*slot};
                co_await releaseSlots(std::move(unwanted));
            }
            answer.kind = Playable::Kind::superseded;
            co_return answer;
        }
        if (auto *slot = std::get_if<Slot>(&result)) {
            answer.kind = Playable::Kind::found;
            answer.slot = std::move(*slot);
            co_return answer;
        }
        const ServerError error = std::get<ServerError>(result);
        // Ends the search at once; noteNotFound then signs out.
        if (error == ServerError::Kind::unauthorized) {
            answer.kind = Playable::Kind::unauthorized;
            co_return answer;
        }
        // The first failure decides the notice: not found followed by unreachable gives the
        // could-not-play notice.
        if (!firstError)
            firstError = error;
        if (error == ServerError::Kind::unreachable)
            ++answer.passedOver;
        else
            answer.skipped.push_back(entries[size_t(i)].id);
    }
    answer.kind = Playable::Kind::none;
    answer.error = firstError;
    // When nothing plays, no entry is to be dropped, and only the error is reported.
    answer.skipped.clear();
    answer.passedOver = 0;
    co_return answer;
}

void Player::startSlot(Slot slot, int64_t index, bool play, double seconds)
{
    m_pendingEntry.reset();
    setEngineQueueEnded(false);
    // Runs before the index and the window change, while they still describe the entry being left.
    finishActive(std::nullopt);
    setCurrentIndex(index);
    m_window = {slot};
    Q_EMIT diagnosticChanged();
    m_departed.clear();
    m_finishedTokens.clear();
    setFormatBadge(FormatBadge::forPlayback(slot.delivered, slot.stored, slot.isTranscode));
    m_lastPosition = seconds;
    // A refill still running was planned for the previous window, so it is cancelled and its id
    // forgotten before the new item is loaded.
    if (m_refill)
        m_refill->cancel();
    m_refill.reset();
    m_refillID.reset();
    m_handedOut.insert(slot.token);
    m_services.engine->load({audioItem(slot, TrackTransition::gapless())}, 0, play, seconds);
    updateNowPlayingInfo();
    refreshUpcoming();
    // A slot read from the server asks for its audio before anything else goes out (lyrics, suggestions,
    // what follows): afterFirstRequest does the rest then.
    if (!m_awaitingFirstRequest)
        afterFirstRequest();
}

void Player::afterFirstRequest()
{
    loadLyrics();
    refreshUpcoming();
    refillIfNeeded();
}

void Player::recordContext(const std::optional<PlayContext> &context)
{
    if (!context || !m_services.history)
        return;
    if (auto entry = context->historyEntry(m_services.clock()))
        m_services.history->record(std::move(*entry));
}

// A command that was dropped leaves no history entry. A local start records in adoptFound instead,
// once a playable entry is known.
void Player::recordHistory(const std::optional<PlayContext> &context, RemoteSendOutcome outcome, bool records)
{
    if (records && outcome != RemoteSendOutcome::dropped)
        recordContext(context);
}

} // namespace ostrel
