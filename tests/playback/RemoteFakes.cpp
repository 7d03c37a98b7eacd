/*
 * Parks each unanswered call on a one-shot channel and queues its sender, so a suspended coroutine
 * waits until the test acts. Senders are taken from the front of the queue, so held calls finish
 * in the order they were made. The player browser's streams each give a snapshot first and then
 * follow a watcher on the latest value, sharing one count of open streams.
 */
#include "tests/playback/RemoteFakes.h"

namespace ostrel::test {

// n is written in decimal and padded to 12 digits: 12 ends the token in 000000000012. It must not
// be negative, since the minus sign makes the text no UUID and QUuid would be null.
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
    // failingConnects wins over holdConnects: a listed device fails at once and never enters the
    // queue, so releaseConnect() cannot reach it.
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
        // After this wait only locals are used, because it can end through the link's own
        // destruction.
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
    // Leaves the queue before the reply is sent: a waiter that resumes may call send() again and
    // change m_heldSends.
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

namespace {

class Stream final : public RemotePlayersUpdateStream {
public:
    Stream(RemotePlayersUpdate current, LatestValue<RemotePlayersUpdate>::Watcher watcher, std::shared_ptr<int> open)
        : m_current(std::move(current)), m_watcher(std::move(watcher)), m_open(std::move(open))
    {
        ++*m_open;
    }
    ~Stream() override { --*m_open; }

    QCoro::Task<std::optional<RemotePlayersUpdate>> next(CancelToken token) override
    {
        if (m_current) {
            auto first = std::move(m_current);
            // A moved-from optional still counts as holding a value, so without the reset later
            // calls would return the emptied first update again.
            m_current.reset();
            return ready(std::move(first));
        }
        return m_watcher.next(std::move(token));
    }

private:
    static QCoro::Task<std::optional<RemotePlayersUpdate>> ready(std::optional<RemotePlayersUpdate> update)
    {
        co_return update;
    }
    std::optional<RemotePlayersUpdate> m_current;
    LatestValue<RemotePlayersUpdate>::Watcher m_watcher;
    // Shared with FakeRemotePlayers, so a stream that outlives it can still count itself out.
    std::shared_ptr<int> m_open;
};

} // namespace

std::unique_ptr<RemotePlayersUpdateStream> FakeRemotePlayers::updates()
{
    return std::make_unique<Stream>(m_latest.get(), m_latest.watch(), m_open);
}

} // namespace ostrel::test
