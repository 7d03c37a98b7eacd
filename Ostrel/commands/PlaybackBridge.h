#pragma once
// PlaybackBridge: where automation commands find the signed-in session's command layer. One per
// process, made by the composition root before the first account state is applied and handed to the
// D-Bus commands object.
//
// The composition root tells it the account state: applyAccount(signedIn) whenever the account state
// changes (the old command layer is dropped at once), install(commands) once the signed-in session
// is built. Until the first applyAccount the application is still starting.
//
// waitForCommands(): the command layer as soon as there is one. Without one it fails at once with
// IntentFailure::signedOut when nobody is known to be signed in; otherwise (still starting, or
// signing in) it sleeps 0.1 s on the bridge's clock and looks again, and fails with signedOut right
// after the 100th sleep without one (about 10 s). Cancelling the token ends it with
// CancellationError. It never blocks the thread: the sleeps are timers on the clock.
// sessionCommands() is the same wait for the lookups, which need the SessionCommands class itself;
// any other command layer fails with signedOut.
//
// Main thread. Made with create() and held by shared pointer (a wait keeps the bridge alive).
#include "Ostrel/commands/PlaybackCommands.h"
#include "OstrelPlatform/async/Cancellation.h"
#include "OstrelPlatform/async/Clock.h"

#include <chrono>
#include <memory>
#include <optional>

namespace ostrel {

class SessionCommands;

class PlaybackBridge : public std::enable_shared_from_this<PlaybackBridge> {
    struct Passkey {};

public:
    // The clock the wait sleeps on; the boot clock (it keeps running while the computer sleeps) when none.
    static std::shared_ptr<PlaybackBridge> create(std::shared_ptr<const Clock> clock = nullptr);
    PlaybackBridge(Passkey, std::shared_ptr<const Clock> clock);

    const std::shared_ptr<PlaybackCommands> &commands() const { return m_commands; }
    std::optional<bool> isSignedIn() const { return m_isSignedIn; }

    // An account state was applied: whether an account is present; the command layer goes.
    void applyAccount(bool signedIn);
    // The signed-in session's command layer is built.
    void install(std::shared_ptr<PlaybackCommands> commands);

    QCoro::Task<std::shared_ptr<PlaybackCommands>> waitForCommands(CancelToken token = {});
    QCoro::Task<std::shared_ptr<SessionCommands>> sessionCommands(CancelToken token = {});

    static constexpr std::chrono::milliseconds lookInterval{100};
    static constexpr int maxSleeps = 100;

private:
    std::shared_ptr<const Clock> m_clock;
    std::shared_ptr<PlaybackCommands> m_commands;
    std::optional<bool> m_isSignedIn;
};

} // namespace ostrel
