/*
 * Builds the services that last for the whole process, then puts one account's session on top of
 * them and swaps it when the account changes. The constructor's first call and the store's queued
 * signal both go through apply, which compares account keys, runs teardown and then build; quit
 * and the destructor run teardown alone. m_live, m_session and m_commands are the state these
 * steps set and clear, and m_sessionSerial ties late server errors to the session they came from.
 * Teardown takes the commands away before it shuts the services down, and build offers them only
 * once the session exists.
 */
#include "Ostrel/session/AppModel.h"

#include "Ostrel/session/LaunchContext.h"
#include "OstrelAudio/engine/AudioEngine.h"
#include "OstrelJellyfin/JellyfinServer.h"
#include "OstrelJellyfin/RequestText.h"
#include "OstrelPlatform/settings/FileSettingsStore.h"
#include "OstrelPlatform/system/Log.h"
#include "OstrelPlayback/mpris/RouteWatch.h"
#include "OstrelPlayback/mpris/SleepWatcher.h"
#include "OstrelScreens/root/RootLaunch.h"
#include "OstrelScreens/settings/AppIcon.h"
#include "OstrelStore/account/AccountStore.h"
#include "OstrelStore/artwork/ArtworkDiskCache.h"
#include "OstrelStore/downloads/BackgroundDownloader.h"
#include "OstrelStore/downloads/DownloadStore.h"
#include "OstrelStore/history/ListeningHistoryStore.h"
#include "OstrelStore/index/OfflineIndex.h"
#include "OstrelStore/network/SystemNetworkMonitor.h"
#include "OstrelStore/outbox/OutboxStore.h"

#include <QPointer>
#include <QTimer>

#include <stdexcept>

namespace ostrel {

namespace {

constexpr const char *area = "app";

} // namespace

std::string AppModel::appVersion()
{
    return OSTREL_VERSION;
}

AppModel::AppModel(Options options, QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_menu(std::make_unique<OstrelMenuState>())
{
    LaunchContext::recordLaunch();
    const AppPaths &paths = m_options.paths;
    m_deviceName = m_options.deviceName;
    m_bridge = m_options.bridge ? m_options.bridge : PlaybackBridge::create();

    m_defaults = m_options.defaults;
    if (!m_defaults)
        m_defaults = std::make_shared<FileSettingsStore>(paths.settingsFile());
    m_store = std::make_unique<AccountStore>(KeychainCredentialStore(m_options.keychainService), *m_defaults);
    m_remoteSettings = std::make_shared<RemoteSettingsModel>(m_defaults);
    m_remoteSettings->setComputerName(QString::fromStdString(m_deviceName));
    if (!m_options.remote.computerName)
        m_options.remote.computerName = m_deviceName;

    try {
        m_index = OfflineIndex::openOrFallback(paths.dataDir());
    } catch (const std::exception &error) {
        // The cause goes to the log because the exception thrown next carries only the fixed text.
        log::warning(area, std::string("offline index: ") + error.what());
        throw std::runtime_error(offlineIndexFailure);
    }
    m_network = m_options.network ? m_options.network : std::make_shared<SystemNetworkMonitor>();

    BackgroundDownloader::Options queue;
    queue.allowsCellular = true;
    queue.maxConcurrent = 4;
    queue.retry = DownloadRetry{.maxAttempts = 3, .base = 0.25};
    // Tasks of an earlier run resume only with the signed-in account's credentials.
    queue.credentials = [self = QPointer<AppModel>(this)](const std::string &accountKey) -> std::optional<HttpHeaders> {
        // The account is looked up at each call instead of being captured, so a sign-out or an
        // account switch since the queue was made is seen here.
        if (!self || !self->m_store->account() || self->m_store->account()->key() != accountKey)
            return std::nullopt;
        const Account &account = *self->m_store->account();
        return HttpHeaders{{"Authorization",
                            QByteArray::fromStdString(authorizationValue(self->m_deviceName, self->m_store->deviceID(),
                                                                         appVersion(), account.token))}};
    };
    m_downloader = std::make_unique<BackgroundDownloader>(*m_index, std::move(queue));
    ArtworkDiskCache::Setup artwork;
    artwork.directory = paths.artworkCacheDir();
    m_artwork = std::make_unique<ArtworkDiskCache>(std::move(artwork));
    m_watchLink = std::make_unique<PhoneWatchLink>(*m_store);

    // With no account held, both keys in apply are none and it returns early, so the bridge is
    // told nothing yet; load does that once the keyring has been read.
    apply(m_store->account());
    // The store raises its generation after telling of the new account: apply one turn later, so the
    // new session's server errors are counted against the new account.
    connect(
        m_store.get(), &AccountStore::accountChanged, this, [this] { apply(m_store->account()); },
        Qt::QueuedConnection);
}

AppModel::~AppModel()
{
    // Runs in the destructor's body, while the engine, index and downloader that the session was
    // given still exist. After quit it finds no session left, which the null checks in teardown
    // allow for.
    teardown(false);
}

QCoro::Task<void> AppModel::load()
{
    // The model may be destroyed while the keyring is read, so no member may be touched after the
    // wait until this pointer has been checked.
    QPointer<AppModel> self(this);
    co_await m_store->load();
    if (!self)
        co_return;
    // An account found is applied one turn later and tells the bridge itself; nobody found is known now.
    if (!m_bridge->isSignedIn().has_value() && !m_store->account())
        m_bridge->applyAccount(false);
    if (!m_loaded) {
        m_loaded = true;
        Q_EMIT loadedChanged();
    }
}

QObject *AppModel::storeObject() const
{
    return m_store.get();
}

std::shared_ptr<AccountService> AppModel::makeSignInService(const QUrl &serverURL)
{
    JellyfinServerOptions client;
    client.serverURL = serverURL;
    client.deviceID = m_store->deviceID();
    client.deviceName = m_deviceName;
    client.appVersion = appVersion();
    return std::make_shared<JellyfinServer>(std::move(client));
}

bool AppModel::splashPlays() const
{
    return RootLaunch::splashPlays(LaunchContext::currentLaunch());
}

bool AppModel::isPlaying() const
{
    return m_live && m_live->player()->isPlaying();
}

SessionCore::ServerErrorHandler AppModel::serverErrorHandler()
{
    return [self = QPointer<AppModel>(this), serial = m_sessionSerial](const ServerError &error) {
        if (!self)
            return;
        // Both checks are needed: teardown leaves the serial as it is, so after a sign-out only
        // the missing m_live tells that the session ended. After a switch m_live is set again, but
        // the serial has gone from, say, 1 to 2, and an error carrying 1 is dropped.
        if (!self->m_live || self->m_sessionSerial != serial) {
            log::debug(area, std::string("dropped ") + error.what() + " from a session that has ended");
            return;
        }
        self->m_store->handleServerError(error);
    };
}

void AppModel::apply(const std::optional<Account> &account)
{
    if (m_quitting)
        return;
    // Only the keys are compared, so a repeated signal for the applied account does not rebuild
    // its session, nor does a change that leaves the key as it was.
    const std::optional<std::string> newKey = account ? std::optional(account->key()) : std::nullopt;
    const std::optional<std::string> oldKey = m_live ? std::optional(m_live->key()) : std::nullopt;
    if (newKey == oldKey)
        return;
    // On a switch this passes true, so the window sees signed in without commands until build has
    // set the new ones.
    teardown(account.has_value());
    if (account)
        build(*account);
}

QCoro::Task<void> AppModel::quit(std::chrono::milliseconds wait)
{
    if (m_quitting)
        co_return;
    // Set before the teardown and the wait, so an account change delivered by the event loop
    // meanwhile is turned away in apply.
    m_quitting = true;
    // Taken before the teardown, whose Player shutdown makes the stop report of the item that played.
    std::shared_ptr<Player> player = m_live ? m_live->player() : nullptr;
    teardown(false);
    if (!player)
        co_return;
    // Asked for after the teardown, so that the stop report made by the shutdown is among the
    // reports waited for.
    OneShot<bool> settled = player->reportsSettled();
    player.reset();
    CancelSource timeUp;
    QTimer timer;
    timer.setSingleShot(true);
    // The lambda refers to timeUp, which is declared before the timer and so outlives it. When the
    // reports settle first, leaving the coroutine destroys the timer and its connection with it.
    connect(&timer, &QTimer::timeout, &timer, [&timeUp] { timeUp.cancel(); });
    timer.start(wait);
    try {
        co_await settled.wait(timeUp.token());
    } catch (const CancellationError &) {
        log::info(area, "the server did not answer the last play reports in time: the outbox sends them at the "
                        "next launch");
    }
}

void AppModel::teardown(bool signedIn)
{
    if (m_nowPlaying) {
        m_nowPlaying->stop();
        m_nowPlaying.reset();
    }
    disconnect(m_shortcutsWatcher);
    if (m_live)
        m_live->stopRemote();
    // The bridge and the window let go of the commands before the services shut down, so neither
    // hands out a command layer whose Player is ending.
    m_bridge->applyAccount(signedIn);
    setCommands(signedIn, nullptr);
    if (m_live) {
        m_live->stopCommands();
        // Cut before the shutdown, so the Player's stop does not announce a change halfway
        // through; the one signal at the end comes when m_live is gone and isPlaying() returns
        // false.
        disconnect(m_playingConnection);
        m_live->shutdown();
        m_live.reset();
    }
    if (m_session)
        m_session->tearDown();
    setSession(nullptr);
    m_watchPlaylists.reset();
    if (m_watchLink)
        m_watchLink->onPlaylistStarts = nullptr;
    Q_EMIT isPlayingChanged();
}

void AppModel::build(const Account &account)
{
    // Raised before the handler is made, because serverErrorHandler copies the current value.
    ++m_sessionSerial;
    const auto onServerError = serverErrorHandler();

    if (!m_engine)
        m_engine = m_options.makeEngine ? m_options.makeEngine() : std::make_shared<AudioEngine>();
    startVolumeWatcher();

    // The raw pointers handed over here (downloader, artwork cache, watch link) stay owned by this
    // model, so the session has to end before they do.
    SessionCore::Shared shared;
    shared.defaults = m_defaults;
    shared.index = m_index;
    shared.downloader = m_downloader.get();
    shared.network = m_network;
    shared.engine = m_engine;
    shared.streamCacheDir = m_options.paths.streamCacheDir();
    shared.deviceID = m_store->deviceID();
    shared.deviceName = m_deviceName;
    shared.appVersion = appVersion();
    if (m_options.systemWatches) {
        shared.watchRoute = watchOutputRoute;
        shared.watchSleep = watchWillSleep;
    }
    shared.mpris = m_options.mpris;
    shared.artwork = m_artwork.get();
    shared.watchLink = m_watchLink.get();
    m_live = std::make_unique<SessionCore>(account, shared, onServerError);
    m_playingConnection = connect(m_live->player().get(), &Player::isPlayingChanged, this, &AppModel::isPlayingChanged);

    m_watchPlaylists = m_live->watchPlaylists();
    setSession(std::make_shared<SessionModel>(SessionModel::Setup{
        .server = m_live->server(),
        .player = m_live->player(),
        .history = m_live->history(),
        .homeSnapshots = m_live->homeSnapshots(),
        .defaults = m_defaults,
        .downloads = m_live->downloads(),
        .account = account,
        .watchPlaylists = m_watchPlaylists,
        .remoteSettings = m_remoteSettings.get(),
        .signOut =
            [self = QPointer<AppModel>(this)] {
                if (self)
                    self->signOut();
            },
        .onServerError = onServerError,
        .artworkCache = m_artwork.get(),
        .library = m_live->library(),
        .applyIcon = applyAppIcon,
    }));

    QPointer<AppModel> self(this);
    // The session is held weakly and compared with m_session when the callback runs: it may have
    // been replaced by then, and a strong pointer would keep the old one alive.
    m_live->startCommands(m_remoteSettings, [self, session = std::weak_ptr(m_session)] {
        const auto current = session.lock();
        if (self && current && current == self->m_session)
            current->nowPlaying()->open();
    });
    m_bridge->install(m_live->commands());
    setCommands(true, m_live->commands());
    m_live->startRemote(m_remoteSettings.get(), m_options.remote);
    Q_EMIT shortcutParametersChanged();
    m_shortcutsWatcher = connect(m_live->edits().get(), &LibraryEdits::playlistsRevisionChanged, this,
                                 &AppModel::shortcutParametersChanged);

    // The weak pointer keeps this callback from prolonging the history store's life beyond its
    // session.
    m_watchLink->onPlaylistStarts = [history =
                                         std::weak_ptr(m_live->history())](const std::vector<PlaylistStart> &starts) {
        if (const auto store = history.lock())
            store->recordPlaylistStarts(starts);
    };
    m_live->sendOutbox();
    m_live->syncDownloads();
    Q_EMIT isPlayingChanged();
}

void AppModel::startVolumeWatcher()
{
    if (m_volumeWatcher)
        return;
    // The flag matches the engine's lifetime: the engine is kept across accounts, so connecting
    // again at each build would save every volume change several times.
    m_volumeWatcher = true;
    if (const auto stored = m_defaults->doubleValue(outputVolumeKey))
        m_engine->setVolume(*stored); // the engine maps a value that is not finite to 1 and clamps
    // The engine is held weakly because the connection belongs to the engine: a strong pointer in
    // its own slot would keep it alive for good.
    const auto save = [engine = std::weak_ptr(m_engine), defaults = m_defaults] {
        if (const auto live = engine.lock())
            defaults->setDouble(outputVolumeKey, live->volume());
    };
    // Writes back what the engine really uses, so a stored value it had to clamp is replaced, and
    // a first run without a stored value gets one.
    save();
    connect(m_engine.get(), &AudioEngineControl::volumeChanged, this, save);
}

void AppModel::setSession(std::shared_ptr<SessionModel> session)
{
    if (session == m_session)
        return;
    m_session = std::move(session);
    // Attached before the signal, so whoever reacts to sessionChanged finds the menu state already
    // on the new session.
    m_menu->attach(m_session.get());
    Q_EMIT sessionChanged();
}

void AppModel::setCommands(bool signedIn, std::shared_ptr<SessionCommands> commands)
{
    // The pair is compared as a whole and told by one signal. A switch gives two: signed in
    // without commands from teardown, then signed in with the new ones from build.
    if (signedIn == m_signedIn && commands == m_commands)
        return;
    m_signedIn = signedIn;
    m_commands = std::move(commands);
    Q_EMIT commandsChanged();
}

void AppModel::signOut()
{
    // This refers to the store's own account, so everything needed from it is copied into the
    // client before the store's sign-out starts. The session is not torn down here; that follows
    // from the store's accountChanged signal.
    const auto &account = m_store->account();
    if (!account)
        return;
    auto client = JellyfinServerOptions::forAccount(*account);
    client.deviceID = m_store->deviceID();
    client.deviceName = m_deviceName;
    client.appVersion = appVersion();
    auto service = std::make_shared<JellyfinServer>(std::move(client));
    // The store keeps the task until it has asked the server.
    m_signOuts.start(m_store->signOut(std::move(service)));
}

void AppModel::applicationBecameActive()
{
    if (!m_live)
        return;
    m_live->sendOutbox();
    m_live->syncDownloads();
}

} // namespace ostrel
