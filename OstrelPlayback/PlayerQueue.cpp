// Player: queue edits. Every edit keeps the current entry and the ones before it where they are,
// raises queueRevision, clears noMoreSimilar (a radio or autoplay that ran dry may try again) and
// lets the engine window, the refill and the now-playing information catch up. While another device
// plays, each edit is checked against the mirrored queue and sent as a play-on action.
#include "OstrelPlayback/Player.h"

#include <algorithm>
#include <set>

namespace ostrel {

namespace {

// Each entry gets a fresh id, so the same track added twice gives two entries that can be moved or
// removed separately.
std::vector<QueueEntry> newEntries(std::vector<Track> tracks)
{
    std::vector<QueueEntry> entries;
    entries.reserve(tracks.size());
    for (auto &track : tracks)
        entries.push_back(QueueEntry{QUuid::createUuid(), std::move(track), false});
    return entries;
}

// The offsets that name an upcoming entry, ascending, each once.
std::vector<int64_t> validOffsets(const std::vector<int64_t> &offsets, size_t count)
{
    // The set sorts and drops duplicates, which moveRows() needs for its binary search and its
    // count: offsets 3, 1, 1, 7 in a list of 4 become 1, 3.
    std::set<int64_t> valid;
    for (const int64_t offset : offsets)
        if (offset >= 0 && offset < int64_t(count))
            valid.insert(offset);
    return {valid.begin(), valid.end()};
}

// The upcoming list after moving the entries at the offsets to the destination (a position in the
// list before the move), and where the moved entries now begin.
struct MovedList {
    std::vector<QueueEntry> entries;
    // An index into the finished list; sendMove() finds the entry in front of the moved ones with
    // it.
    size_t insertedAt = 0;
};

// Splits the list into moved and staying entries, then puts the moved ones back as one block in
// their old order. With A, B, C, D, E, offsets 0, 1 and destination 4, two moved entries lie below
// 4, so the block goes to 4 - 2 = 2: C, D, A, B, E.
MovedList moveRows(const std::vector<QueueEntry> &list, const std::vector<int64_t> &offsets, int64_t destination)
{
    std::vector<QueueEntry> moved;
    std::vector<QueueEntry> rest;
    int64_t below = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const bool isMoved = std::binary_search(offsets.begin(), offsets.end(), int64_t(i));
        (isMoved ? moved : rest).push_back(list[i]);
    }
    for (const int64_t offset : offsets)
        if (offset < destination)
            ++below;
    // A destination past the end appends and a negative one goes to the front: destination 9 with
    // one moved entry below it and 4 staying gives 8, clamped to 4.
    const size_t at = size_t(std::clamp<int64_t>(destination - below, 0, int64_t(rest.size())));
    rest.insert(rest.begin() + ptrdiff_t(at), moved.begin(), moved.end());
    return {std::move(rest), at};
}

} // namespace

// Call it after setQueue(), since the steps read the new queue. The flag is cleared first because
// refillIfNeeded() returns at once while it is set.
void Player::afterQueueEdit()
{
    m_noMoreSimilar = false;
    refreshUpcoming();
    refillIfNeeded();
    updateNowPlayingInfo();
}

QCoro::Task<void> Player::addToQueue(std::vector<Track> tracks, std::optional<PlayContext> context)
{
    return addOrInsert(std::move(tracks), std::move(context), false);
}

QCoro::Task<void> Player::playNext(std::vector<Track> tracks, std::optional<PlayContext> context)
{
    return addOrInsert(std::move(tracks), std::move(context), true);
}

QCoro::Task<void> Player::addOrInsert(std::vector<Track> tracks, std::optional<PlayContext> context, bool next)
{
    if (m_isDead || tracks.empty())
        co_return;
    QPointer<Player> self(this);
    if (isRemote()) {
        // With nothing in the mirrored queue the tracks are sent as a new playback. The call waits
        // for the outcome because the history entry depends on it, and the context is copied into
        // the action so that it is still there afterwards.
        if (m_queue.empty()) {
            setNotice(std::nullopt);
            // Named: g++ 12 destroys a temporary argument of a co_await expression twice.
            PlayerCommand::Action action{PlayerCommand::Action::Play{std::move(tracks), context, false, 0}};
            const auto outcome = co_await sendToPlayerAndWait(std::move(action));
            if (self)
                recordHistory(context, outcome, true);
        } else if (next) {
            sendToPlayer({PlayerCommand::Action::PlayNext{std::move(tracks)}});
        } else {
            sendToPlayer({PlayerCommand::Action::AddToQueue{std::move(tracks)}});
        }
        // The local copy of the queue is not edited here; it changes when a state from the player
        // is mirrored.
        co_return;
    }
    // Without a current entry there is no place for "next", so the tracks start a new playback;
    // this also guarantees that the index read below is set.
    if (m_queue.empty() || (next && !m_currentIndex)) {
        co_await play(std::move(tracks), std::nullopt, false, std::move(context), true);
        co_return;
    }
    setNotice(std::nullopt);
    auto entries = newEntries(std::move(tracks));
    auto queue = m_queue;
    // With current index 1 the new tracks go in at position 2. The iterator has to come from the
    // copy, since the insert works on the copy.
    const auto at = next ? queue.begin() + *m_currentIndex + 1 : queue.end();
    queue.insert(at, std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
    setQueue(std::move(queue));
    afterQueueEdit();
}

// Offsets and destination count from the first entry behind the current one, so offset 0 is the
// next entry.
void Player::moveUpcoming(std::vector<int64_t> offsets, int64_t destination)
{
    if (m_isDead || !m_currentIndex)
        return;
    if (isRemote()) {
        sendMove(offsets, destination);
        return;
    }
    const auto upcomingList = upcoming();
    const auto valid = validOffsets(offsets, upcomingList.size());
    if (valid.empty())
        return;
    auto moved = moveRows(upcomingList, valid, destination);
    std::vector<QueueEntry> queue(m_queue.begin(), m_queue.begin() + *m_currentIndex + 1);
    queue.insert(queue.end(), std::make_move_iterator(moved.entries.begin()),
                 std::make_move_iterator(moved.entries.end()));
    setQueue(std::move(queue));
    afterQueueEdit();
}

// Performs the move on the mirrored list just to learn its result, then names it by tokens, which
// hold even if positions on the player have shifted. For the result C, D, A, B, E with A and B
// moved, it sends tokens A, B and after D.
void Player::sendMove(const std::vector<int64_t> &offsets, int64_t destination)
{
    const auto upcomingList = upcoming();
    const auto valid = validOffsets(offsets, upcomingList.size());
    if (valid.empty())
        return;
    const auto moved = moveRows(upcomingList, valid, destination);
    PlayerCommand::Action::Move move;
    for (const int64_t offset : valid)
        move.tokens.push_back(upcomingList[size_t(offset)].id);
    // At position 0 no upcoming entry lies in front, so after stays unset, which moveEntries()
    // takes as directly behind the current entry.
    if (moved.insertedAt > 0)
        move.after = moved.entries[moved.insertedAt - 1].id;
    sendToPlayer({std::move(move)});
}

void Player::remove(const QUuid &entry)
{
    if (m_isDead || !m_currentIndex || m_queue.empty())
        return;
    const auto index = indexOfEntry(entry);
    // Removing the current entry or an earlier one would shift what the current index points to.
    if (!index || *index <= *m_currentIndex)
        return;
    if (isRemote()) {
        sendToPlayer({PlayerCommand::Action::Remove{{entry}}});
        return;
    }
    auto queue = m_queue;
    queue.erase(queue.begin() + *index);
    setQueue(std::move(queue));
    afterQueueEdit();
}

void Player::clearUpcoming()
{
    // With 5 entries and current index 4, nothing follows and the queue is left untouched.
    if (m_isDead || !m_currentIndex || *m_currentIndex + 1 >= int64_t(m_queue.size()))
        return;
    if (isRemote()) {
        sendToPlayer({PlayerCommand::Action::ClearUpcoming{}});
        return;
    }
    setQueue({m_queue.begin(), m_queue.begin() + *m_currentIndex + 1});
    // Has to run after setQueue(): the ids are checked against the shortened queue, and before it
    // the cleared entries would still be found and kept in the put-back order.
    if (m_shuffleOrigin)
        std::erase_if(*m_shuffleOrigin, [&](const QUuid &id) { return !indexOfEntry(id); });
    afterQueueEdit();
}

QCoro::Task<Playlist> Player::saveQueueAsPlaylist(std::string name)
{
    std::vector<Track> tracks;
    tracks.reserve(m_queue.size());
    for (const auto &entry : m_queue)
        tracks.push_back(entry.track);
    if (tracks.empty())
        throw ServerError::notFound();
    // Fetched before the wait, so that the error path below does not touch the player, which may
    // be gone by then.
    const auto signOut = signOutWhileAlive();
    try {
        co_return co_await m_services.server->createPlaylist(std::move(name), std::move(tracks));
    } catch (const ServerError &error) {
        if (error == ServerError::Kind::unauthorized)
            signOut(error);
        // The caller gets the error even after a sign-out, so it can tell that no playlist came
        // back.
        throw;
    }
}

} // namespace ostrel
