/*
 * Prepares the folders and shared objects that a session core is built over, and wraps the core's
 * outbox so that an observer hears of its calls. The wrapper reports a step and then passes it to
 * the real store, remembering held items by report id. observe puts that wrapper into the
 * services, while "sent" comes through the store's own callback.
 */
#include "Ostrel/session/SessionStores.h"

#include "OstrelPlatform/system/AppPaths.h"

#include <stdexcept>

namespace ostrel {

ObservedOutbox::ObservedOutbox(std::shared_ptr<OutboxStore> store, OutboxObserver observer)
    : m_store(std::move(store)), m_observer(std::move(observer))
{}

PlayReport ObservedOutbox::hold(ItemID item, Date playedAt)
{
    // The observer is called first because the next line moves the item away.
    m_observer("hold", item);
    PlayReport report = m_store->hold(std::move(item), playedAt);
    m_held.emplace(report.id, report.item);
    return report;
}

void ObservedOutbox::drop(QUuid id)
{
    // A drop carries only an id, so the item's name comes from m_held. An id not held through this
    // wrapper is reported without an item and still passed to the store.
    const auto found = m_held.find(id);
    m_observer("drop", found != m_held.end() ? std::optional(found->second) : std::nullopt);
    if (found != m_held.end())
        m_held.erase(found);
    m_store->drop(id);
}

void ObservedOutbox::release(PlayReport report)
{
    m_observer("release", report.item);
    m_held.erase(report.id);
    m_store->release(std::move(report));
}

void ObservedOutbox::enqueue(ItemID item, Date playedAt)
{
    m_observer("enqueue", item);
    m_store->enqueue(std::move(item), playedAt);
}

PlayReport ObservedOutbox::holdStop(ItemID item, SessionStop stop, Date at)
{
    m_observer("holdStop", item);
    PlayReport report = m_store->holdStop(std::move(item), std::move(stop), at);
    m_held.emplace(report.id, report.item);
    return report;
}

QCoro::Task<void> ObservedOutbox::send()
{
    // This is a plain function, not a coroutine, so the observer hears of the step at the call,
    // before the returned task is awaited.
    m_observer("send", std::nullopt);
    return m_store->send();
}

SessionStores::SessionStores(const QString &stateDir, const Account &account, HttpHeaders credentials)
{
    const AppPaths paths(stateDir);
    for (const QString &folder : {paths.configDir(), paths.dataDir(), paths.cacheDir()})
        if (!AppPaths::ensureDirectory(folder))
            throw std::runtime_error("cannot create " + folder.toStdString());
    m_settings = std::make_shared<FileSettingsStore>(paths.settingsFile());
    try {
        m_index = std::make_shared<OfflineIndex>(paths.dataDir());
    } catch (const OfflineIndexError &error) {
        throw std::runtime_error("cannot open the offline index in " + paths.dataDir().toStdString() + ": " +
                                 error.what());
    }
    m_network = std::make_shared<SystemNetworkMonitor>();
    BackgroundDownloader::Options queueOptions;
    // Answers only for this account's key; any other key gets none, so one account's headers are
    // not used for another's downloads.
    queueOptions.credentials = [accountKey = account.key(), credentials](const std::string &key) {
        return key == accountKey ? std::optional<HttpHeaders>(credentials) : std::nullopt;
    };
    // Takes the index by reference. m_index is declared before m_downloader, so the downloader is
    // destroyed first.
    m_downloader = std::make_unique<BackgroundDownloader>(*m_index, std::move(queueOptions));
    m_streamCacheDir = paths.streamCacheDir();
}

SessionStores::~SessionStores() = default;

SessionCore::Shared SessionStores::shared() const
{
    SessionCore::Shared shared;
    shared.defaults = m_settings;
    shared.index = m_index;
    shared.downloader = m_downloader.get();
    shared.network = m_network;
    shared.streamCacheDir = m_streamCacheDir;
    return shared;
}

void SessionStores::observe(Player::Services &services, SessionCore &core, OutboxObserver observer) const
{
    // The lambda copies the observer before the next line moves it into the wrapper; swapped, it
    // would capture an emptied one.
    core.outbox()->onServerReached = [observer] { observer("sent", std::nullopt); };
    services.outbox = std::make_shared<ObservedOutbox>(core.outbox(), std::move(observer));
}

} // namespace ostrel
