// Player: mirroring the chosen player's state. While another device plays, the queue, the current
// index, the modes, the context and the format badge are copies of that player's last accepted
// PlayerState, so the views read the same properties as for playback here; entry ids are the player's
// entry tokens. States of another device, another generation or account, or older than the last one
// never reach the mirror.
#include "OstrelPlayback/Player.h"

namespace ostrel {

namespace {

std::vector<QueueEntry> entriesOf(const std::vector<RemoteEntry> &remote, bool isAutoplay)
{
    std::vector<QueueEntry> entries;
    entries.reserve(remote.size());
    for (const auto &entry : remote)
        entries.push_back(QueueEntry{entry.token, entry.track, isAutoplay});
    return entries;
}

} // namespace

std::optional<FormatBadge> remoteFormatBadge(const AudioFormat &delivered, const std::optional<Track> &current)
{
    const std::optional<AudioFormat> stored = current ? current->format() : std::nullopt;
    bool transcoded = false;
    if (delivered.container == std::optional<std::string>("mp4"))
        transcoded = stored && stored->container ? *stored->container != "mp4" : true;
    return FormatBadge::forPlayback(delivered, stored, transcoded);
}

void Player::applyRemoteState(const ReceivedPlayerState &received)
{
    if (m_isDead || !m_remoteServices)
        return;
    const std::string &tag = m_remoteServices->accountTag;
    const auto chosen = m_remoteTarget.place.playerID();
    if (!chosen) {
        // Here: only a player that still owes us its queue back is listened to.
        const auto owed = m_remoteTarget.owedHandBack;
        if (!owed || !received.isAcceptable(owed, m_remoteTarget.generation, tag, std::nullopt))
            return;
        scheduleRemoteEffects(feedRemoteTarget(RemoteTarget::Event::playerAnswered(*owed)));
        return;
    }
    if (!received.isAcceptable(chosen, m_remoteTarget.generation, tag, m_remoteState))
        return;
    setSpeakerModeOf(*chosen, received.state.speakerMode);
    mirrorRemoteState(PlayerState::keepingQueue(received.state, m_remoteState));
    scheduleRemoteEffects(feedRemoteTarget(RemoteTarget::Event::playerAnswered(*chosen)));
}

void Player::mirrorRemoteState(PlayerState state)
{
    setRemoteState(state);
    if (!state.queue) {
        sendToPlayer({PlayerCommand::Action::AskForState{}});
        return;
    }
    auto entries = entriesOf(*state.queue, false);
    if (entries != m_queue)
        setQueue(std::move(entries));
    setAutoplayUpcoming(entriesOf(state.autoplayPreview, true));
    std::optional<int64_t> index;
    if (state.currentToken)
        index = indexOfEntry(*state.currentToken);
    setCurrentIndex(index);
    storeShuffle(state.shuffle);
    setRepeatMode(state.repeatMode);
    setPlayingFrom(state.context ? std::optional(state.context->title) : std::nullopt);
    setPlayingSubject(state.context ? state.context->subject : std::nullopt);
    m_playContext = std::move(state.context);
    setFormatBadge(state.delivered ? remoteFormatBadge(*state.delivered, currentTrack()) : std::nullopt);
    loadLyrics();
    updateNowPlayingInfo();
}

void Player::clearRemoteMirror()
{
    setQueue({});
    setCurrentIndex(std::nullopt);
    setAutoplayUpcoming({});
    m_playContext.reset();
    setPlayingFrom(std::nullopt);
    setPlayingSubject(std::nullopt);
    setFormatBadge(std::nullopt);
    updateNowPlayingInfo();
}

} // namespace ostrel
