// Player: handing the queue to a chosen player and taking it back, and the controller's teardown. The
// play target decides when (its sendTakeOver, sendHandBack and stopLocal effects); each transfer belongs
// to the target generation read before connecting, and every event it feeds carries that generation.
#include "OstrelPlatform/system/Log.h"
#include "OstrelPlayback/Player.h"

namespace ostrel {

// Gives nothing when no entry is current or the index lies outside the queue: with three entries,
// 0 to 2 pass and 3 does not. sendTakeOver then ends as not delivered without connecting.
std::optional<QueueHandoff> Player::makeHandoff()
{
    if (!m_currentIndex || *m_currentIndex < 0 || *m_currentIndex >= int64_t(m_queue.size()))
        return std::nullopt;
    QueueHandoff handoff;
    handoff.entries.reserve(m_queue.size());
    for (const auto &entry : m_queue)
        handoff.entries.push_back(RemoteEntry{entry.id, entry.track});
    handoff.currentIndex = m_currentIndex;
    handoff.position = m_services.engine->audibleSeconds();
    handoff.isPlaying = isPlaying();
    handoff.context = m_playContext;
    handoff.shuffle = m_shuffle;
    handoff.putBackOrder = m_shuffleOrigin;
    handoff.repeatMode = m_repeatMode;
    // True only when the entry last counted is the current one; a count held for another entry
    // gives false. The range check above makes the subscript valid.
    handoff.currentCounted = m_countedEntry && *m_countedEntry == m_queue[size_t(*m_currentIndex)].id;
    return handoff;
}

// A take-over that did not reach the player: local playback goes on, and connections follow the target
// again (a player no longer wanted is not kept connected and reconnected for nothing).
void Player::notDelivered(int64_t generation)
{
    // The effects are scheduled rather than awaited, since this is a plain function and not a
    // coroutine.
    scheduleRemoteEffects(feedRemoteTarget(RemoteTarget::Event::takeOverNotDelivered(generation)));
    syncConnections();
}

// Builds the queue snapshot before connecting, so edits and playback during the connect are not in
// it. After each wait it checks self before touching a member, then whether the Player is dead or
// the target has moved on.
QCoro::Task<void> Player::sendTakeOver(QUuid player)
{
    auto handoff = makeHandoff();
    if (!m_remoteServices || !handoff) {
        notDelivered(m_remoteTarget.generation);
        co_return;
    }
    QPointer<Player> self(this);
    const int64_t generation = m_remoteTarget.generation;
    // Local copies, because stopRemote may reset m_remoteServices while this coroutine is
    // suspended.
    const auto link = m_remoteServices->link;
    const std::string accountTag = m_remoteServices->accountTag;
    bool connected = true;
    try {
        co_await link->connectTo(player, generation);
    } catch (const RemoteLinkError &) {
        connected = false;
    }
    if (!self)
        co_return;
    if (!connected) {
        notDelivered(generation);
        co_return;
    }
    if (m_isDead)
        co_return;
    // The target changed during the connect: nothing has been sent yet, so the queue stays here
    // and the event carries the old generation.
    if (m_remoteTarget.generation != generation) {
        notDelivered(generation);
        co_return;
    }
    std::optional<PlayerState> answer;
    std::optional<RemoteLinkError::Kind> failure;
    try {
        PlayerCommand command = commandOf({PlayerCommand::Action::TakeOver{std::move(*handoff)}});
        answer = co_await link->send(std::move(command), player);
    } catch (const RemoteLinkError &error) {
        failure = error.kind();
    }
    if (!self || m_isDead)
        co_return;
    // A timeout leaves open whether the player took the queue, so it feeds an event of its own
    // instead of counting as not delivered.
    if (failure == RemoteLinkError::Kind::timedOut) {
        auto effects = feedRemoteTarget(RemoteTarget::Event::takeOverTimedOut(generation));
        co_await handleRemoteEvent(std::move(effects), std::nullopt);
        co_return;
    }
    if (failure) {
        // Not delivered (or the player could not play the queue and said so): this device plays on.
        log::debug("remote", "the queue was not handed over");
        notDelivered(generation);
        co_return;
    }
    auto effects = feedRemoteTarget(RemoteTarget::Event::takeOverAnswered(generation));
    // No effects means the target had nothing to do for this generation's answer. It then counts
    // only as a sign that the player answered, and the state it brought is dropped.
    if (effects.empty()) {
        scheduleRemoteEffects(feedRemoteTarget(RemoteTarget::Event::playerAnswered(player)));
        co_return;
    }
    co_await handleRemoteEvent(std::move(effects), std::nullopt);
    if (!self || m_isDead)
        co_return;
    const QUuid device = answer->deviceID;
    applyRemoteState(ReceivedPlayerState{device, generation, accountTag, std::move(*answer)});
    updateBrowsing();
}

// Whether the target waits for this hand-back is read before the connect. If it does not, the
// command is still sent, but neither success nor failure feeds an event.
QCoro::Task<void> Player::sendHandBack(QUuid player)
{
    if (!m_remoteServices)
        co_return;
    QPointer<Player> self(this);
    const int64_t generation = m_remoteTarget.generation;
    const bool pending = m_remoteTarget.pending == RemoteTarget::Pending::handBack(player);
    const auto link = m_remoteServices->link;
    // A catch block may not contain co_await, so the failure is only noted here and handled after
    // it.
    bool connected = true;
    try {
        co_await link->connectTo(player, generation);
    } catch (const RemoteLinkError &) {
        connected = false;
    }
    if (!self)
        co_return;
    if (!connected) {
        if (pending && !m_isDead) {
            auto effects = feedRemoteTarget(RemoteTarget::Event::handBackFailed(generation));
            co_await handleRemoteEvent(std::move(effects), std::nullopt);
        }
        co_return;
    }
    // Stays empty on any link error, timeouts included: unlike a take-over, they all count as a
    // failed hand-back.
    std::optional<PlayerState> answer;
    try {
        PlayerCommand command = commandOf({PlayerCommand::Action::HandBack{}});
        answer = co_await link->send(std::move(command), player);
    } catch (const RemoteLinkError &) {
    }
    if (!self)
        co_return;
    if (answer) {
        if (m_isDead || !pending) {
            syncConnections();
            co_return;
        }
        auto effects = feedRemoteTarget(RemoteTarget::Event::handBackAnswered(generation));
        // The player's answer goes along with the effects, whereas the failure paths pass none.
        co_await handleRemoteEvent(std::move(effects), std::move(answer));
    } else {
        if (m_isDead || !pending)
            co_return;
        auto effects = feedRemoteTarget(RemoteTarget::Event::handBackFailed(generation));
        co_await handleRemoteEvent(std::move(effects), std::nullopt);
    }
    if (!self)
        co_return;
    syncConnections();
    updateBrowsing();
}

// Order matters: the target is signed out first and its effects are dropped, then commands,
// browsing and tasks end, and only then are connections closed.
void Player::stopRemote()
{
    feedRemoteTarget(RemoteTarget::Event::signedOut());
    if (m_remoteCommands)
        m_remoteCommands->finish();
    m_remoteCommands.reset();
    if (m_browse)
        m_browse->cancel();
    m_browse.reset();
    if (m_remoteTasks)
        m_remoteTasks->close();
    m_remoteTasks.reset();
    if (m_remoteServices)
        for (const auto &[player, generation] : m_connected)
            m_remoteServices->link->disconnectFrom(player);
    m_connected.clear();
    setRemoteState(std::nullopt);
    setRemoteFound({});
    // Released last because the disconnects above need its link. From here on sendHandBack returns
    // at once and sendTakeOver reports not delivered.
    m_remoteServices.reset();
}

} // namespace ostrel
