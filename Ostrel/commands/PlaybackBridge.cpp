/*
 * Holds the current session's command layer and lets callers wait for it by polling.
 * applyAccount() and install() set the shared state, and waitForCommands() reads it afresh at each
 * look, so a change made during a sleep is seen at the next one.
 */
#include "Ostrel/commands/PlaybackBridge.h"

#include "Ostrel/commands/IntentFailure.h"
#include "Ostrel/commands/SessionCommands.h"
#include "OstrelPlatform/async/Clock.h"

namespace ostrel {

std::shared_ptr<PlaybackBridge> PlaybackBridge::create(std::shared_ptr<const Clock> clock)
{
    return std::make_shared<PlaybackBridge>(Passkey{}, std::move(clock));
}

PlaybackBridge::PlaybackBridge(Passkey, std::shared_ptr<const Clock> clock) : m_clock(std::move(clock))
{
    if (!m_clock)
        m_clock = std::make_shared<BootClock>();
}

void PlaybackBridge::applyAccount(bool signedIn)
{
    m_isSignedIn = signedIn;
    m_commands.reset();
}

void PlaybackBridge::install(std::shared_ptr<PlaybackCommands> commands)
{
    m_isSignedIn = true;
    m_commands = std::move(commands);
}

QCoro::Task<std::shared_ptr<PlaybackCommands>> PlaybackBridge::waitForCommands(CancelToken token)
{
    const auto self = shared_from_this();
    for (int sleeps = 0;; ++sleeps) {
        if (m_commands)
            co_return std::shared_ptr<PlaybackCommands>(m_commands); // a copy: co_return moves from an lvalue
        // An empty optional, the state before the first applyAccount(), does not equal false, so
        // the wait goes on.
        if (m_isSignedIn == false)
            throw IntentFailure::signedOut();
        co_await sleepFor(*m_clock, lookInterval, token);
        // With maxSleeps at 100 there are 100 looks, at sleeps 0 to 99; the last sleep is followed
        // by the throw, not by another look.
        if (sleeps + 1 == maxSleeps)
            throw IntentFailure::signedOut();
    }
}

QCoro::Task<std::shared_ptr<SessionCommands>> PlaybackBridge::sessionCommands(CancelToken token)
{
    const std::shared_ptr<PlaybackCommands> commands = co_await waitForCommands(std::move(token));
    auto session = std::dynamic_pointer_cast<SessionCommands>(commands);
    if (!session)
        throw IntentFailure::signedOut();
    co_return session;
}

} // namespace ostrel
