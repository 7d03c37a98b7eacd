// Player: the play-on controller's core. The play target (RemoteTarget) decides where commands go; the
// link's events, the browser's updates and the queued command jobs reach the Player through tasks that
// hold it weakly; choose() feeds the user's pick to the target and performs the effects it returns, one
// after another. Every answer carries the target generation it was asked under, so answers of an
// earlier choice never act on a newer one.
#include "OstrelPlatform/system/Log.h"
#include "OstrelPlayback/NextTurn.h"
#include "OstrelPlayback/Player.h"

namespace ostrel {

// --- observed values ------------------------------------------------------------------------------------

std::vector<RemoteTarget::Effect> Player::feedRemoteTarget(const RemoteTarget::Event &event)
{
    // handle() changes the target in place, so the old target and the old play state are kept to
    // find out which signals are due.
    const RemoteTarget before = m_remoteTarget;
    const bool wasPlaying = isPlaying();
    auto effects = m_remoteTarget.handle(event);
    if (m_remoteTarget != before) {
        Q_EMIT remoteTargetChanged();
        Q_EMIT remoteChanged();
    }
    if (isPlaying() != wasPlaying)
        Q_EMIT isPlayingChanged();
    // The effects are handed back unperformed: choose() runs them at once, applyRemoteState()
    // schedules them for a later turn.
    return effects;
}

void Player::setRemoteState(std::optional<PlayerState> state)
{
    if (state == m_remoteState)
        return;
    // Read before the change, because whether something plays can depend on the mirrored state.
    const bool wasPlaying = isPlaying();
    m_remoteState = std::move(state);
    Q_EMIT remoteStateChanged();
    Q_EMIT remoteChanged();
    if (isPlaying() != wasPlaying)
        Q_EMIT isPlayingChanged();
}

void Player::setRemoteFound(std::vector<RemotePlayerInfo> found)
{
    if (found == m_remoteFound)
        return;
    m_remoteFound = std::move(found);
    Q_EMIT remoteChanged();
}

void Player::setLocalNetworkDenied(bool denied)
{
    if (denied == m_localNetworkDenied)
        return;
    m_localNetworkDenied = denied;
    Q_EMIT remoteChanged();
}

void Player::setSpeakerModeOf(const QUuid &player, bool on)
{
    // A player without an entry is unknown, not off: its first report of off is stored and
    // signalled too, and remotePlayers() shows nullopt until then.
    const auto found = m_speakerModes.find(player);
    if (found != m_speakerModes.end() && found->second == on)
        return;
    m_speakerModes[player] = on;
    Q_EMIT remoteChanged();
}

// --- the chooser's list ---------------------------------------------------------------------------------

std::vector<RemotePlayerInfo> Player::remotePlayers() const
{
    // Merges three sources: the players the browser found, the speaker modes learned from answers,
    // and the target's own view of the chosen player. With A and B found and C chosen, the list is
    // A, B, C as long as a state of C is held.
    const std::optional<QUuid> chosen = m_remoteTarget.place.playerID();
    std::vector<RemotePlayerInfo> players;
    bool chosenListed = false;
    for (RemotePlayerInfo info : m_remoteFound) {
        const auto mode = m_speakerModes.find(info.deviceID);
        info.speakerMode = mode != m_speakerModes.end() ? std::optional(mode->second) : std::nullopt;
        if (chosen && info.deviceID == *chosen) {
            // For the chosen player the target's reachability replaces the browser's value, as the
            // target is fed with the link's reports.
            info.reachability = m_remoteTarget.reachability;
            chosenListed = true;
        }
        players.push_back(std::move(info));
    }
    // Keeps the chosen player listed when the browser has not found it. Name and speaker mode come
    // from its last state, so without a state it is left out.
    if (chosen && !chosenListed && m_remoteState)
        players.push_back(RemotePlayerInfo{m_remoteState->playerName, *chosen, m_remoteTarget.reachability,
                                           m_remoteState->speakerMode});
    return players;
}

std::optional<RemotePlayerInfo> Player::currentRemotePlayer() const
{
    const std::optional<QUuid> chosen = m_remoteTarget.place.playerID();
    if (!chosen)
        return std::nullopt;
    // Searches the merged list, not m_remoteFound, so a chosen player known just by its state is
    // found as well.
    for (auto &info : remotePlayers())
        if (info.deviceID == *chosen)
            return info;
    return std::nullopt;
}

// --- starting the services --------------------------------------------------------------------------------

void Player::startRemoteServices(std::shared_ptr<RemotePlayers> players, std::shared_ptr<RemotePlayerLink> link,
                                 std::string accountTag)
{
    // The services start once; a second call changes nothing, even with another account tag.
    if (m_isDead || m_remoteServices || !players || !link)
        return;
    // The link is copied, not moved, because its event stream is opened below.
    m_remoteServices = RemoteServices{std::move(players), link, std::move(accountTag)};
    m_remoteTasks = std::make_unique<TaskScope>(m_tasks.token());
    QPointer<Player> self(this);
    m_remoteTasks->start(linkEventLoop(self, link->events(), m_remoteTasks->token()));
    // Until this queue exists, sendToPlayer() does nothing and sendToPlayerAndWait() answers
    // dropped.
    m_remoteCommands = std::make_shared<AsyncQueue<RemoteJob>>();
    m_tasks.start(jobLoop(self, m_remoteCommands));
    // A beginBrowsing() made before the services were there could just be counted; its browsing
    // starts here.
    updateBrowsing();
}

QCoro::Task<void> Player::linkEventLoop(QPointer<Player> self, RemotePlayerLink::EventStream stream, CancelToken token)
{
    // Runs until the stream yields no further event. The player is held weakly and checked after
    // each wait, since it can be destroyed or the scope cancelled in between.
    while (auto event = co_await stream.next(token)) {
        if (!self || token.isCancelled())
            co_return;
        self->handleLinkEvent(*event);
    }
}

void Player::handleLinkEvent(const RemoteLinkEvent &event)
{
    if (m_isDead)
        return;
    if (const auto *state = std::get_if<RemoteLinkEvent::State>(&event.value)) {
        applyRemoteState(state->_0);
        return;
    }
    const auto &reachability = std::get<RemoteLinkEvent::Reachability>(event.value);
    // Just the loss of the chosen player matters here; reports about other players or of better
    // reachability leave the target alone.
    if (reachability._1 != RemoteReachability::notReachable ||
        m_remoteTarget.place.playerID() != std::optional(reachability.deviceID))
        return;
    feedRemoteTarget(RemoteTarget::Event::silence(RemoteSilenceStep::notReachable));
}

// --- command jobs -------------------------------------------------------------------------------------

QCoro::Task<void> Player::jobLoop(QPointer<Player> self, std::shared_ptr<AsyncQueue<RemoteJob>> jobs)
{
    // Taken before the loop, because later rounds may run without a player to ask for it.
    const CancelToken token = self ? self->m_tasks.token() : CancelToken();
    while (auto job = co_await jobs->pop(token)) {
        // The queue can outlive the player. Jobs popped after that are answered as dropped, so a
        // caller waiting for its reply is not left hanging.
        if (!self) {
            if (job->reply)
                job->reply->send(RemoteSendOutcome::dropped);
            continue;
        }
        // Awaited before the next pop, so commands go out one at a time and in the order they were
        // pushed.
        co_await self->runRemoteJob(std::move(*job));
    }
}

// Stamps the command with the current time, so it is built right before sending and not when the
// job is queued.
PlayerCommand Player::commandOf(PlayerCommand::Action action)
{
    return PlayerCommand{remoteProtocolVersion, std::move(action), Date::now()};
}

// Wraps a direct answer like a state reported by the link, so that applyRemoteState() puts both
// through the same checks. The generation is the one the question was asked under.
ReceivedPlayerState Player::received(PlayerState state, int64_t generation) const
{
    const QUuid device = state.deviceID;
    return ReceivedPlayerState{device, generation, m_remoteServices ? m_remoteServices->accountTag : std::string(),
                               std::move(state)};
}

QCoro::Task<void> Player::runRemoteJob(RemoteJob job)
{
    // Jobs from sendToPlayer() carry no reply, so for them this does nothing.
    const auto finish = [&job](RemoteSendOutcome outcome) {
        if (job.reply)
            job.reply->send(outcome);
    };
    // A job queued under generation 4 is dropped unsent once the target has moved on to 5, so a
    // command meant for an earlier choice does not reach a player through a newer one.
    if (!m_remoteServices || job.generation != m_remoteTarget.generation ||
        m_remoteTarget.place.playerID() != std::optional(job.player)) {
        finish(RemoteSendOutcome::dropped);
        co_return;
    }
    QPointer<Player> self(this);
    // The coroutine keeps its own share of the link, which stays alive during the wait even if the
    // player goes.
    const auto link = m_remoteServices->link;
    std::optional<PlayerState> answer;
    try {
        PlayerCommand command = commandOf(job.action);
        answer = co_await link->send(std::move(command), job.player);
    } catch (const RemoteLinkError &error) {
        // After a timeout the player may have carried out the command and just the answer is lost,
        // so the caller learns mayHaveRun instead of dropped.
        finish(error.kind() == RemoteLinkError::Kind::timedOut ? RemoteSendOutcome::mayHaveRun
                                                               : RemoteSendOutcome::dropped);
        co_return;
    }
    // The waiting caller continues on a later turn, with the answer already mirrored.
    finish(RemoteSendOutcome::answered);
    // The job's generation is passed on, not the current one: if the user chose anew during the
    // wait, the acceptance check turns this answer away.
    if (self && !m_isDead)
        applyRemoteState(received(std::move(*answer), job.generation));
}

void Player::sendToPlayer(PlayerCommand::Action action)
{
    const auto player = m_remoteTarget.place.playerID();
    if (!player || !m_remoteCommands)
        return;
    // Player and generation are fixed at the push; runRemoteJob() compares them with the target
    // when the job's turn comes.
    m_remoteCommands->push(RemoteJob{std::move(action), *player, m_remoteTarget.generation, std::nullopt});
}

QCoro::Task<RemoteSendOutcome> Player::sendToPlayerAndWait(PlayerCommand::Action action)
{
    const auto player = m_remoteTarget.place.playerID();
    if (!player || !m_remoteCommands)
        co_return RemoteSendOutcome::dropped;
    OneShot<RemoteSendOutcome> reply(RemoteSendOutcome::dropped);
    // The sender travels with the job through the queue, and this coroutine sleeps until
    // runRemoteJob() or jobLoop() reports the outcome.
    m_remoteCommands->push(RemoteJob{std::move(action), *player, m_remoteTarget.generation, reply.sender()});
    co_return co_await reply.wait();
}

// --- browsing and connections -----------------------------------------------------------------------------

void Player::beginBrowsing()
{
    // A count, not a flag: with two users browsing, the first endBrowsing() leaves the search
    // running for the second.
    ++m_browseRequests;
    updateBrowsing();
}

void Player::endBrowsing()
{
    // Stops at 0, because a surplus end that led to -1 would make the next beginBrowsing() reach
    // just 0 and start nothing.
    m_browseRequests = std::max<int64_t>(0, m_browseRequests - 1);
    updateBrowsing();
}

// Brings the search in line with the current need and can be called at any time. Besides explicit
// requests, a remote or pending target or a player that still owes its queue keeps it going.
void Player::updateBrowsing()
{
    const bool needed = !m_isDead && (m_browseRequests >= 1 || isRemote() || isRemotePending() ||
                                      m_remoteTarget.owedHandBack.has_value());
    if (needed) {
        // An existing m_browse means that a loop was already started, so repeated calls do not
        // start a second one.
        if (m_remoteServices && !m_browse && m_remoteTasks) {
            m_browse = std::make_unique<CancelSource>(m_remoteTasks->token());
            m_remoteTasks->start(
                browseLoop(QPointer<Player>(this), m_remoteServices->players->updates(), m_browse->token()));
        }
        return;
    }
    if (m_browse)
        m_browse->cancel();
    // Without the reset, the next need would take the cancelled search for a running one and start
    // none.
    m_browse.reset();
    setRemoteFound({});
    setLocalNetworkDenied(false);
}

QCoro::Task<void> Player::browseLoop(QPointer<Player> self, std::unique_ptr<RemotePlayersUpdateStream> stream,
                                     CancelToken token)
{
    while (auto update = co_await stream->next(token)) {
        if (!self || token.isCancelled())
            co_return;
        // Each update carries the whole list and replaces the previous one, so vanished players
        // drop out.
        self->setRemoteFound(std::move(update->players));
        self->setLocalNetworkDenied(update->accessDenied);
    }
}

// Compares the players the target involves with those in m_connected, closes what is no longer
// wanted, and connects what is new or was connected under an older generation.
void Player::syncConnections()
{
    if (!m_remoteServices)
        return;
    std::vector<QUuid> wanted;
    for (const auto &player :
         {m_remoteTarget.place.playerID(), m_remoteTarget.pending.playerID(), m_remoteTarget.owedHandBack})
        if (player)
            wanted.push_back(*player);
    const auto isWanted = [&](const QUuid &player) {
        return std::find(wanted.begin(), wanted.end(), player) != wanted.end();
    };
    // erase() returns the next element, so the iterator is advanced by hand just for the
    // connections that stay.
    for (auto it = m_connected.begin(); it != m_connected.end();) {
        if (isWanted(it->first)) {
            ++it;
            continue;
        }
        m_remoteServices->link->disconnectFrom(it->first);
        it = m_connected.erase(it);
    }
    const int64_t generation = m_remoteTarget.generation;
    for (const QUuid &player : wanted) {
        // A player held at generation 3 is connected again when the target is at 4, so that its
        // states come under the new number. One listed twice, say as chosen and as owing its
        // queue, is skipped the second time.
        const auto found = m_connected.find(player);
        if (found != m_connected.end() && found->second == generation)
            continue;
        // Recorded before the connection stands, so an entry means that it was asked for, not that
        // it succeeded; a second call meanwhile does not ask again.
        m_connected[player] = generation;
        m_remoteTasks->start(connectQuietly(m_remoteServices->link, player, generation));
    }
}

// Turns a link error into false so that callers need no handler of their own; other exceptions
// pass through.
QCoro::Task<bool> Player::connects(std::shared_ptr<RemotePlayerLink> link, QUuid player, int64_t generation)
{
    try {
        co_await link->connectTo(player, generation);
    } catch (const RemoteLinkError &error) {
        log::debug("remote", std::string("could not connect to the player: ") + error.what());
        co_return false;
    }
    co_return true;
}

// Drops the bool of connects(), as syncConnections() starts the task without waiting for a result.
QCoro::Task<void> Player::connectQuietly(std::shared_ptr<RemotePlayerLink> link, QUuid player, int64_t generation)
{
    // A failure is left to the link, which keeps reconnecting; reachability follows its reports.
    co_await connects(std::move(link), player, generation);
}

// --- choosing -----------------------------------------------------------------------------------------

QCoro::Task<void> Player::choose(RemoteChoice choice)
{
    if (m_isDead || !m_remoteServices)
        co_return;
    // A current track is enough, even a paused one: it means there is something here to hand over.
    const bool localPlays = currentTrack().has_value();
    auto effects = feedRemoteTarget(RemoteTarget::Event::chose(choice, localPlays));
    // Connections and browsing are adjusted after the event, since they read the new target, and
    // before the effects, which talk to the players.
    syncConnections();
    updateBrowsing();
    co_await handleRemoteEvent(std::move(effects), std::nullopt);
}

// Performs the effects strictly in order, each awaited before the next. The answer matters to
// resumeHere() alone; both callers seen here, choose() and effectsLater(), pass none.
QCoro::Task<void> Player::handleRemoteEvent(std::vector<RemoteTarget::Effect> effects,
                                            std::optional<PlayerState> answer)
{
    QPointer<Player> self(this);
    for (auto &effect : effects) {
        // Checked before each effect, because the player can be destroyed or shut down while an
        // earlier one waits.
        if (!self || m_isDead)
            co_return;
        switch (effect.kind()) {
        case RemoteTarget::Effect::Kind::sendTakeOver:
            co_await sendTakeOver(std::get<RemoteTarget::Effect::SendTakeOver>(effect.value).deviceID);
            break;
        case RemoteTarget::Effect::Kind::askForState:
            co_await askForState(std::get<RemoteTarget::Effect::AskForState>(effect.value).deviceID);
            break;
        case RemoteTarget::Effect::Kind::sendHandBack:
            co_await sendHandBack(std::get<RemoteTarget::Effect::SendHandBack>(effect.value).deviceID);
            break;
        case RemoteTarget::Effect::Kind::resumeHere:
            co_await resumeHere(std::get<RemoteTarget::Effect::ResumeHere>(effect.value).source, answer);
            break;
        case RemoteTarget::Effect::Kind::stopLocal:
            stopLocal();
            break;
        }
    }
}

// Asks over the link directly, not through the command queue, and connects first so that the
// question does not depend on syncConnections() having finished.
QCoro::Task<void> Player::askForState(QUuid player)
{
    if (!m_remoteServices)
        co_return;
    QPointer<Player> self(this);
    // Read before the waits, so an answer that arrives after a newer choice carries the old number
    // and is not applied.
    const int64_t generation = m_remoteTarget.generation;
    const auto link = m_remoteServices->link;
    std::optional<PlayerState> answer;
    try {
        co_await link->connectTo(player, generation);
        PlayerCommand command = commandOf({PlayerCommand::Action::AskForState{}});
        answer = co_await link->send(std::move(command), player);
    } catch (const RemoteLinkError &error) {
        log::debug("remote", std::string("could not ask for the player's state: ") + error.what());
        co_return;
    }
    if (self)
        applyRemoteState(received(std::move(*answer), generation));
}

QCoro::Task<void> Player::resumeHere(RemoteTarget::ResumeSource source, std::optional<PlayerState> answer)
{
    // Has to be copied before the next line clears m_remoteState, which may be the very state to
    // resume from.
    std::optional<PlayerState> from = source == RemoteTarget::ResumeSource::lastApplied ? m_remoteState : answer;
    setRemoteState(std::nullopt);
    std::optional<QueueHandoff> handoff = from ? from->handoff(m_services.clock()) : std::nullopt;
    // With a queue to hand over, playback continues here under the same tokens; otherwise the
    // mirrored queue of the other device is cleared, so it does not stay behind as if it were this
    // device's own.
    if (handoff)
        co_await takeOver(std::move(*handoff));
    else
        clearRemoteMirror();
}

void Player::scheduleRemoteEffects(std::vector<RemoteTarget::Effect> effects)
{
    if (effects.empty() || !m_remoteTasks)
        return;
    // applyRemoteState() is an ordinary function and cannot await the effects, so they run as a
    // task of the remote scope.
    m_remoteTasks->start(effectsLater(QPointer<Player>(this), std::move(effects), m_remoteTasks->token()));
}

QCoro::Task<void> Player::effectsLater(QPointer<Player> self, std::vector<RemoteTarget::Effect> effects,
                                       CancelToken token)
{
    // Lets the code that applied the state finish its turn before the effects change the target or
    // the queue.
    co_await nextTurn();
    if (!self || token.isCancelled())
        co_return;
    co_await self->handleRemoteEvent(std::move(effects), std::nullopt);
}

// --- speaker mode -------------------------------------------------------------------------------------

QCoro::Task<void> Player::setSpeakerMode(bool on, QUuid player)
{
    if (m_isDead || !m_remoteServices)
        co_return;
    QPointer<Player> self(this);
    const auto link = m_remoteServices->link;
    bool openedHere = false;
    // The player need not be the chosen one. Without a connection one is opened for this command
    // alone and is not entered in m_connected.
    if (!m_connected.contains(player)) {
        const bool connected = co_await connects(link, player, m_remoteTarget.generation);
        if (!connected || !self)
            co_return;
        openedHere = true;
    }
    std::optional<PlayerState> answer;
    try {
        PlayerCommand command = commandOf({PlayerCommand::Action::SetSpeakerMode{on}});
        answer = co_await link->send(std::move(command), player);
    } catch (const RemoteLinkError &error) {
        // No return here: a connection opened for this command still has to be closed below.
        log::debug("remote", std::string("the speaker mode was not set: ") + error.what());
    }
    if (!self)
        co_return;
    if (answer && !m_isDead && answer->deviceID == player) {
        setSpeakerModeOf(player, answer->speakerMode);
        // For the chosen player the answer is a full state and is mirrored; for another player
        // just the speaker mode is taken from it.
        if (m_remoteTarget.place.playerID() == std::optional(player))
            applyRemoteState(received(std::move(*answer), m_remoteTarget.generation));
    }
    // If the user chose this player during the wait, syncConnections() has entered it in
    // m_connected, and the connection must then stay open.
    if (openedHere && !m_connected.contains(player))
        link->disconnectFrom(player);
}

} // namespace ostrel
