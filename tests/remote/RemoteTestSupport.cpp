#include "RemoteTestSupport.h"

namespace ostrel::test {

PlayerState stateOf(const QUuid &deviceID, int64_t version, const std::string &name)
{
    PlayerState state;
    state.version = version;
    state.deviceID = deviceID;
    state.playerName = name;
    state.sentAt = Date::now();
    state.elapsedAt = state.sentAt;
    return state;
}

FakePlayer::FakePlayer(SharedPlayerKey key, QUuid deviceID) : m_key(std::move(key)), m_deviceID(deviceID)
{
    answer = [this](uint64_t id, const PlayerCommand &) -> std::optional<RemoteMessage> {
        return RemoteMessage::reply(id, stateOf(m_deviceID));
    };
    listen(QHostAddress::LocalHost, 0);
}

std::vector<uint64_t> FakePlayer::commandIDs() const
{
    std::vector<uint64_t> ids;
    for (const auto &entry : received)
        if (const auto *command = std::get_if<RemoteMessage::Command>(&entry.message.value))
            ids.push_back(command->id.value);
    return ids;
}

void FakePlayer::sendToCurrent(const RemoteMessage &message)
{
    if (m_current)
        m_current->send(message);
}

void FakePlayer::sendRawToCurrent(const QByteArray &bytes)
{
    if (m_current)
        m_current->sendFrame(bytes);
}

void FakePlayer::abortAll()
{
    for (auto &connection : m_connections)
        if (connection)
            connection->abort();
}

void FakePlayer::incomingConnection(qintptr socketDescriptor)
{
    auto *framed = FramedConnection::accept(socketDescriptor, m_key, {}, this);
    const int index = connectionsAccepted++;
    m_connections.push_back(framed);
    m_current = framed;
    connect(framed, &FramedConnection::ready, this, [this] { ++readyConnections; });
    connect(framed, &FramedConnection::messageReceived, this, [this, index, framed](const RemoteMessage &message) {
        received.push_back({index, message});
        if (const auto *command = std::get_if<RemoteMessage::Command>(&message.value))
            if (auto reply = answer(command->id.value, command->_1))
                framed->send(*reply);
    });
    connect(framed, &FramedConnection::closed, this, [this](FramedConnection::Close why) { closes.push_back(why); });
}

} // namespace ostrel::test
