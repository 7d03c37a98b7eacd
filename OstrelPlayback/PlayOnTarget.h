#pragma once
// PlayOnTarget: where the Player's operations go when another device plays. Every queue and transport
// operation of the Player first asks isRemote(); while it is true the operation sends the matching
// play-on action through this interface instead of touching the local engine, and its checks run
// against the mirrored state the play-on control writes into the Player.
//
// ThisDevice is the target until the play-on control provides its own: nothing is ever remote and
// nothing is sent.
//
// Contract (main thread):
//   - send(action): queues the action for the chosen device and returns at once; does nothing when
//     no device is chosen or the command stream is closed.
//   - sendAndWait(action): queues it with a reply slot; answered, mayHaveRun (sent, no answer) or
//     dropped (never sent).
//   - remoteState(): the last state the chosen device published, none before the first.
#include "OstrelCore/link/PlayerCommand.h"
#include "OstrelCore/link/PlayerState.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace ostrel {

enum class RemoteSendOutcome { answered, mayHaveRun, dropped };

class PlayOnTarget {
public:
    virtual ~PlayOnTarget() = default;

    virtual bool isRemote() const = 0;
    virtual void send(PlayerCommand::Action action) = 0;
    virtual QCoro::Task<RemoteSendOutcome> sendAndWait(PlayerCommand::Action action) = 0;
    virtual const std::optional<PlayerState> &remoteState() const = 0;
};

// This device plays: never remote; a send is dropped.
class ThisDevice final : public PlayOnTarget {
public:
    bool isRemote() const override { return false; }
    void send(PlayerCommand::Action) override {}
    QCoro::Task<RemoteSendOutcome> sendAndWait(PlayerCommand::Action action) override;
    const std::optional<PlayerState> &remoteState() const override { return m_none; }

private:
    std::optional<PlayerState> m_none;
};

} // namespace ostrel
