#include "tests/playback/RemoteFakes.h"

namespace ostrel::test {

QUuid entryToken(int n)
{
    return QUuid(QStringLiteral("00000000-0000-0000-0000-%1").arg(n, 12, 10, QChar('0')));
}

std::vector<QUuid> entryTokens(std::initializer_list<int> numbers)
{
    std::vector<QUuid> tokens;
    for (const int n : numbers)
        tokens.push_back(entryToken(n));
    return tokens;
}

QCoro::Task<void> FakeRemoteLink::connectTo(QUuid deviceID, int64_t generation)
{
    connects.emplace_back(deviceID, generation);
    bool succeeds = !failingConnects.contains(deviceID);
    if (succeeds && holdConnects) {
        OneShot<bool> released(false);
        m_heldConnects.push_back(released.sender());
        succeeds = co_await released.wait();
    }
    if (!succeeds)
        throw RemoteLinkError(RemoteLinkError::Kind::notDelivered);
}

QCoro::Task<PlayerState> FakeRemoteLink::send(PlayerCommand command, QUuid deviceID)
{
    sent.push_back(Sent{command, deviceID});
    std::optional<Reply> reply;
    if (respond)
        reply = respond(command, deviceID);
    if (!reply) {
        OneShot<Reply> settled(Reply(RemoteLinkError::Kind::notDelivered));
        m_heldSends.push_back(settled.sender());
        reply = co_await settled.wait();
    }
    if (const auto *kind = std::get_if<RemoteLinkError::Kind>(&*reply))
        throw RemoteLinkError(*kind);
    co_return std::get<PlayerState>(std::move(*reply));
}

bool FakeRemoteLink::settle(Reply reply)
{
    if (m_heldSends.empty())
        return false;
    auto sender = std::move(m_heldSends.front());
    m_heldSends.erase(m_heldSends.begin());
    sender.send(std::move(reply));
    return true;
}

bool FakeRemoteLink::releaseConnect(bool succeeds)
{
    if (m_heldConnects.empty())
        return false;
    auto sender = std::move(m_heldConnects.front());
    m_heldConnects.erase(m_heldConnects.begin());
    sender.send(succeeds);
    return true;
}

std::vector<PlayerCommand::Action::Kind> FakeRemoteLink::sentKinds() const
{
    std::vector<PlayerCommand::Action::Kind> kinds;
    for (const auto &s : sent)
        kinds.push_back(s.command.action.kind());
    return kinds;
}

} // namespace ostrel::test
