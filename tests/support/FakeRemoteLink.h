#pragma once
// Fakes of the play-on link and browser interfaces for controller tests (header only; link OstrelCore).
//
// FakeRemotePlayerLink: records every connect, disconnect and send; answers sends from a script per
// player (a PlayerState, or a RemoteLinkError kind to throw), in order. A send without a scripted answer
// fails with notDelivered when the player is not connected and with timedOut when it is. connectTo fails
// with notDelivered for players listed in refuseConnect. push() sends a link event to every subscriber.
//
// FakeRemotePlayers: publish() replaces the current update; every stream delivers the current update
// first, then only the newest one after each change. openStreams() tells whether browsing would run.
// Main thread only.
#include "OstrelCore/link/RemotePlayerLink.h"
#include "OstrelCore/link/RemotePlayers.h"
#include "OstrelPlatform/async/LatestValue.h"

#include <QCoro/QCoroTask>

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <variant>
#include <vector>

namespace ostrel::test {

class FakeRemotePlayerLink final : public RemotePlayerLink {
public:
    using Answer = std::variant<PlayerState, RemoteLinkError::Kind>;

    struct Sent {
        PlayerCommand command;
        QUuid deviceID;
    };

    EventStream events() override { return m_events.subscribe(); }

    QCoro::Task<void> connectTo(QUuid deviceID, int64_t generation) override
    {
        connectCalls.push_back({deviceID, generation});
        if (refuseConnect.contains(deviceID))
            throw RemoteLinkError(RemoteLinkError::Kind::notDelivered);
        connected[deviceID] = generation;
        co_return;
    }

    void disconnectFrom(QUuid deviceID) override
    {
        disconnectCalls.push_back(deviceID);
        connected.erase(deviceID);
    }

    QCoro::Task<PlayerState> send(PlayerCommand command, QUuid deviceID) override
    {
        sent.push_back({command, deviceID});
        auto &script = answers[deviceID];
        if (script.empty()) {
            const bool isConnected = connected.contains(deviceID);
            throw RemoteLinkError(isConnected ? RemoteLinkError::Kind::timedOut : RemoteLinkError::Kind::notDelivered);
        }
        Answer answer = std::move(script.front());
        script.pop_front();
        if (const auto *kind = std::get_if<RemoteLinkError::Kind>(&answer))
            throw RemoteLinkError(*kind);
        co_return std::get<PlayerState>(std::move(answer));
    }

    void push(const RemoteLinkEvent &event) { m_events.send(event); }

    std::map<QUuid, std::deque<Answer>> answers;
    std::set<QUuid> refuseConnect;
    std::map<QUuid, int64_t> connected; // player -> generation of its last connect
    std::vector<std::pair<QUuid, int64_t>> connectCalls;
    std::vector<QUuid> disconnectCalls;
    std::vector<Sent> sent;

private:
    BroadcastStream<RemoteLinkEvent> m_events;
};

class FakeRemotePlayers final : public RemotePlayers {
public:
    std::unique_ptr<RemotePlayersUpdateStream> updates() override
    {
        return std::make_unique<Stream>(m_current.watch(), m_current.get(), m_open);
    }

    void publish(RemotePlayersUpdate update) { m_current.set(std::move(update)); }
    // The number of streams not yet destroyed.
    int openStreams() const { return *m_open; }

private:
    class Stream final : public RemotePlayersUpdateStream {
    public:
        Stream(LatestValue<RemotePlayersUpdate>::Watcher watcher, RemotePlayersUpdate first, std::shared_ptr<int> open)
            : m_watcher(std::move(watcher)), m_first(std::move(first)), m_open(std::move(open))
        {
            ++*m_open;
        }
        ~Stream() override { --*m_open; }

        QCoro::Task<std::optional<RemotePlayersUpdate>> next(CancelToken token) override
        {
            if (m_first) {
                auto first = std::move(m_first);
                m_first.reset();
                return ready(std::move(first));
            }
            return m_watcher.next(std::move(token));
        }

    private:
        static QCoro::Task<std::optional<RemotePlayersUpdate>> ready(std::optional<RemotePlayersUpdate> value)
        {
            co_return value;
        }
        LatestValue<RemotePlayersUpdate>::Watcher m_watcher;
        std::optional<RemotePlayersUpdate> m_first;
        std::shared_ptr<int> m_open;
    };

    LatestValue<RemotePlayersUpdate> m_current;
    std::shared_ptr<int> m_open = std::make_shared<int>(0);
};

} // namespace ostrel::test
