/*
 * Builds the play-on objects of one account in a single coroutine that is tried again until it
 * succeeds. The steps that wait for an answer come first; from the creation of the browser to
 * attached() there is no await, so browser, link and host are made in one go. A key refresh asked
 * for by the link or the host runs through refreshFor(), which also passes a found key to the
 * host. stop() closes the tasks before it drops the host, so that a waiting attach does not build
 * a new one.
 */
#include "Ostrel/remote/RemoteSession.h"

#include "Ostrel/remote/RemoteRetry.h"
#include "OstrelCore/json/UuidText.h"
#include "OstrelCore/link/RemoteAccountTag.h"
#include "OstrelCore/link/RemoteSettings.h"
#include "OstrelPlatform/async/OwnerGuard.h"
#include "OstrelPlatform/system/ComputerName.h"
#include "OstrelPlatform/system/Log.h"
#include "OstrelPlayback/Player.h"
#include "OstrelRemote/NetworkRemotePlayerLink.h"
#include "OstrelRemote/RemotePlayersBrowser.h"
#include "OstrelScreens/settings/RemoteSettingsModel.h"
#include "OstrelServer/MusicServer.h"

namespace ostrel {

RemoteSession::RemoteSession(Dependencies dependencies, Options options, QObject *parent)
    : QObject(parent), m_dependencies(std::move(dependencies)), m_options(std::move(options))
{}

RemoteSession::~RemoteSession()
{
    stop();
}

const Clock &RemoteSession::clock() const
{
    static const BootClock boot;
    return m_options.clock ? *m_options.clock : boot;
}

void RemoteSession::start()
{
    // m_started stays set after stop(), so a stopped session cannot be started again.
    if (m_started)
        return;
    m_started = true;
    m_tasks.start(attachLoop(m_tasks.token()));
}

void RemoteSession::stop()
{
    m_tasks.close();
    if (m_host) {
        m_host->stop();
        m_host.reset();
    }
}

QCoro::Task<void> RemoteSession::attachLoop(CancelToken token)
{
    OwnerGuard guard(this, token);
    // failures starts at 0, so the waits are 5 s, 10 s and so on; from the twelfth failure (5 * 11
    // + 5) they stay at 60 s.
    for (int64_t failures = 0;; ++failures) {
        guard.check();
        ++m_attempts;
        if (co_await attach(token))
            co_return;
        guard.check();
        // A cancelled sleep is swallowed here; guard.check() at the top of the next turn ends the
        // loop before another attempt is counted.
        try {
            co_await sleepFor(clock(), remoteRetryDelay(failures), token);
        } catch (const CancellationError &) {
        }
    }
}

RemoteKeyring RemoteSession::keyring()
{
    QPointer<RemoteSession> self(this);
    return RemoteKeyring{
        .server = m_dependencies.server,
        .accountKey = m_dependencies.account.key(),
        .store = SharedKeyKeychainStore(m_options.keychainService),
        // Told from a posted call, whatever context the key ring runs in.
        .onServerError =
            [self](ServerError error) {
                // The session is the context object, so Qt discards the queued call if the session
                // is destroyed before delivery.
                QMetaObject::invokeMethod(
                    self.data(),
                    [self, error] {
                        if (self && self->m_dependencies.onServerError)
                            self->m_dependencies.onServerError(error);
                    },
                    Qt::QueuedConnection);
            },
    };
}

QCoro::Task<bool> RemoteSession::attach(CancelToken token)
{
    OwnerGuard guard(this, token);
    const Dependencies &deps = m_dependencies;
    const std::string accountKey = deps.account.key();

    std::optional<std::string> serverID = RemoteSettings::serverID(*deps.defaults, accountKey);
    if (!serverID) {
        try {
            serverID = co_await deps.server->serverID(token);
        } catch (const ServerError &error) {
            guard.check();
            log::debug("remote", std::string("no server id: ") + error.what());
            // The handler may stop this session, so attach() returns straight after the call and
            // attachLoop() checks its guard before going on.
            if (error.kind() == ServerError::Kind::unauthorized && deps.onServerError)
                deps.onServerError(error);
            co_return false;
        }
        guard.check();
        if (!serverID)
            co_return false;
        // Stored before the key is asked for: when the key step fails, the next attempt finds the
        // id and skips this request.
        RemoteSettings::setServerID(*deps.defaults, *serverID, accountKey);
    }
    const std::string accountTag = remoteAccountTag(*serverID, deps.account.userID);

    const RemoteKeyring ring = keyring();
    const std::optional<SharedPlayerKey> key = co_await ring.key(false);
    guard.check();
    if (!key)
        co_return false;

    std::string computer;
    if (m_options.computerName) {
        computer = *m_options.computerName;
    } else {
        computer = (co_await computerName()).toStdString();
        guard.check();
    }

    // The controller side.
    const QPointer<RemoteSession> self(this);
    // A plain lambda, not a coroutine: it passes copies of self and ring into refreshFor()'s own
    // frame, so a running refresh does not depend on the lambda or the session staying alive.
    const auto refresh = [self, ring]() { return refreshFor(self, ring); };
    m_accountTag = accountTag;
    m_browser = std::make_shared<RemotePlayersBrowser>(deps.settings->deviceID(), accountTag);
    // The link's endpoint lookup holds the browser weakly: it does not keep it alive and finds no
    // endpoint once it is gone.
    const std::weak_ptr<RemotePlayersBrowser> browser = m_browser;
    m_link = std::make_shared<NetworkRemotePlayerLink>(
        *key, accountTag, refresh, [browser](const QUuid &deviceID) -> std::optional<RemoteEndpoint> {
            if (const auto alive = browser.lock())
                return alive->endpoint(deviceID);
            return std::nullopt;
        });
    if (deps.player)
        deps.player->startRemoteServices(m_browser, m_link, accountTag);

    // The host.
    RemotePlayerHost::Options hostOptions = m_options.host;
    hostOptions.computerName = computer;
    hostOptions.refreshKey = refresh;
    auto keepAwake = m_options.keepAwake ? m_options.keepAwake : std::make_shared<DBusKeepAwake>();
    m_host = std::make_unique<RemotePlayerHost>(
        RemotePlayerHost::Dependencies{
            .player = deps.player,
            .commands = deps.commands,
            .server = deps.server,
            .edits = deps.edits,
            .settings = deps.settings,
            .accountTag = accountTag,
            .speaker = std::make_unique<SpeakerMode>(std::move(keepAwake)),
        },
        *key, std::move(hostOptions));
    // Started after m_host is set, because a key refresh finds the host through that member.
    m_host->start();
    log::debug("remote", "attached as " + m_host->playerName() + ", id " + uuidText(deps.settings->deviceID()) +
                             ", tag " + accountTag);
    emit attached();
    co_return true;
}

QCoro::Task<std::optional<SharedPlayerKey>> RemoteSession::refreshKey()
{
    return refreshFor(QPointer(this), keyring());
}

QCoro::Task<std::optional<SharedPlayerKey>> RemoteSession::refreshFor(QPointer<RemoteSession> session,
                                                                      RemoteKeyring ring)
{
    std::optional<SharedPlayerKey> key = co_await ring.key(true);
    // Without a session or a host, as before the attach or after stop(), the key is still returned
    // to the caller.
    if (key && session && session->m_host)
        session->m_host->updateKey(*key);
    co_return key;
}

} // namespace ostrel
