#pragma once
// The stores one signed-in account's session gives the Player: the application's own offline index,
// outbox, listening history, stream cache, network monitor and settings, kept in a state folder laid
// out the way AppPaths lays out a home folder (config/ostrel/defaults.json, data/ostrel/Offline.store, cache/ostrel/
// StreamCache). Downloads are the account's own, kept by the download store (what `ostrel-offline
// download` fetched into the same data folder plays from disk, and unfinished ones go on). Every outbox step
// the Player takes, and every report the server answered for, is told to an observer (the tool prints
// it).
//
// The account's stores are the ones the application's session core makes (AccountStores); the folder,
// the index, the network monitor and the download queue are the tool's own. A tool moves onto the whole
// core (SessionCore, which builds the Player too) by giving it these shared pieces.
//
// Lifetime: made before the Player and destroyed after it; the outbox and history stores hold the
// index and the network monitor by reference, so those are declared first. Main thread only.
#include "OstrelCore/values/Account.h"
#include "OstrelPlatform/http/HttpLoading.h"
#include "OstrelPlatform/settings/FileSettingsStore.h"
#include "OstrelPlayback/Player.h"
#include "OstrelStore/downloads/BackgroundDownloader.h"
#include "OstrelStore/downloads/DownloadStore.h"
#include "OstrelStore/history/ListeningHistoryStore.h"
#include "OstrelStore/index/OfflineIndex.h"
#include "OstrelStore/network/SystemNetworkMonitor.h"
#include "OstrelStore/outbox/OutboxStore.h"
#include "OstrelStore/streamcache/StreamCache.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace ostrel {

// step: "hold", "drop", "release", "enqueue", "send" or "sent"; item: the report's item (none for "send"
// and "sent").
using OutboxObserver = std::function<void(const std::string &step, const std::optional<ItemID> &item)>;

// The outbox store as the Player calls it, telling the observer of each step first.
class ObservedOutbox final : public ReportOutbox {
public:
    ObservedOutbox(std::shared_ptr<OutboxStore> store, OutboxObserver observer);

    PlayReport hold(ItemID item, Date playedAt) override;
    void drop(QUuid id) override;
    void release(PlayReport report) override;
    void enqueue(ItemID item, Date playedAt) override;
    QCoro::Task<void> send() override;

private:
    std::shared_ptr<OutboxStore> m_store;
    OutboxObserver m_observer;
    std::map<QUuid, ItemID> m_held; // the items of the reports held now, to name the one dropped
};

class SessionStores {
public:
    // Opens (or creates) every store under stateDir for the account; credentials are the header fields
    // that sign the account's downloads. Throws std::runtime_error saying what could not be opened and
    // why.
    SessionStores(const QString &stateDir, const Account &account, std::shared_ptr<MusicServer> server,
                  HttpHeaders credentials, std::function<void(const ServerError &)> onServerError,
                  OutboxObserver observer);
    ~SessionStores();

    // Fills the services' store members (downloads, stream cache, outbox, history, network, defaults).
    void provide(Player::Services &services) const;

    // A send pass of the outbox store is running.
    bool isSending() const { return m_outboxStore->isSending(); }

private:
    std::shared_ptr<FileSettingsStore> m_settings;
    std::shared_ptr<OfflineIndex> m_index;
    std::shared_ptr<SystemNetworkMonitor> m_network;
    std::shared_ptr<OutboxStore> m_outboxStore;
    std::shared_ptr<ObservedOutbox> m_outbox;
    std::shared_ptr<ListeningHistoryStore> m_history;
    std::shared_ptr<StreamCache> m_streamCache;
    std::unique_ptr<BackgroundDownloader> m_downloader;
    std::shared_ptr<DownloadStore> m_downloads; // before the downloader it uses goes
};

} // namespace ostrel
