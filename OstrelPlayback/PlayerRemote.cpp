// Player: the play-on controller's core: the play target and the state kept for the link.
#include "OstrelPlayback/Player.h"

namespace ostrel {

std::vector<RemoteTarget::Effect> Player::feedRemoteTarget(const RemoteTarget::Event &event)
{
    const RemoteTarget before = m_remoteTarget;
    auto effects = m_remoteTarget.handle(event);
    if (m_remoteTarget != before) {
        Q_EMIT remoteTargetChanged();
        Q_EMIT remoteChanged();
    }
    return effects;
}

void Player::setRemoteState(std::optional<PlayerState> state)
{
    if (state == m_remoteState)
        return;
    m_remoteState = std::move(state);
    Q_EMIT remoteStateChanged();
    Q_EMIT remoteChanged();
}

void Player::syncConnections() {}

void Player::updateBrowsing() {}

} // namespace ostrel
