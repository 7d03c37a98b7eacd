/*
 * Looks for a key in one coroutine that tries the sources in turn and returns at the first hit, so
 * a key found in the store costs no server request.
 */
#include "Ostrel/remote/RemoteKeyring.h"

#include "OstrelPlatform/async/Cancellation.h"
#include "OstrelPlatform/system/Log.h"

namespace ostrel {

namespace {

void reportFailure(const RemoteKeyring &ring, const ServerError &error)
{
    log::debug("remote", std::string("no play-on key from the server: ") + error.what());
    if (error.kind() == ServerError::Kind::unauthorized && ring.onServerError)
        ring.onServerError(error);
}

// The steps over a copy of the ring, so the caller's copy may go while they run.
QCoro::Task<std::optional<SharedPlayerKey>> findKey(RemoteKeyring ring, bool refresh)
{
    if (!refresh) {
        if (auto stored = co_await ring.store.load(ring.accountKey))
            co_return stored;
    }
    std::optional<SharedPlayerKey> key;
    try {
        key = co_await ring.server->remotePlayerKey();
        // Runs only when the server answered that it has no key. A failed read throws past this
        // line, so an unreachable server never leads to a new key being stored over an existing
        // one.
        if (!key)
            key = co_await ring.server->storeRemotePlayerKey();
    } catch (const ServerError &error) {
        reportFailure(ring, error);
        co_return std::nullopt;
    }
    co_await ring.store.save(*key, ring.accountKey);
    co_return key;
}

} // namespace

QCoro::Task<std::optional<SharedPlayerKey>> RemoteKeyring::key(bool refresh) const
{
    return findKey(*this, refresh);
}

} // namespace ostrel
