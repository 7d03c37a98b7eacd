#pragma once
// What a headless tool's session core (SessionCore, the one the application builds per account) stands
// on: a state folder laid out the way AppPaths lays out a home folder (config/ostrel/defaults.json,
// data/ostrel/Offline.store, cache/ostrel/StreamCache) with its settings, offline index, network monitor
// and download queue. The core makes the account's stores over them; downloads are the account's own
// (what `ostrel-offline download` fetched into the same data folder plays from disk, and unfinished ones
// go on). Every outbox step the Player takes, and every report the server answered for, can be told to
// an observer (the tool prints it).
//
// Lifetime: made before the session core and destroyed after it (the core's stores hold the index,
// the queue and the network monitor by reference). Main thread only.
#include "Ostrel/session/SessionCore.h"
#include "OstrelCore/values/Account.h"
#include "OstrelPlatform/http/HttpLoading.h"
#include "OstrelPlatform/settings/FileSettingsStore.h"
#include "OstrelPlayback/Player.h"
#include "OstrelStore/downloads/BackgroundDownloader.h"
#include "OstrelStore/index/OfflineIndex.h"
#include "OstrelStore/network/SystemNetworkMonitor.h"
#include "OstrelStore/outbox/OutboxStore.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace ostrel {

// step: "hold", "holdStop", "drop", "release", "enqueue", "send" or "sent"; item: the report's item (none for "send"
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
    PlayReport holdStop(ItemID item, SessionStop stop, Date at) override;
    QCoro::Task<void> send() override;

private:
    std::shared_ptr<OutboxStore> m_store;
    OutboxObserver m_observer;
    std::map<QUuid, ItemID> m_held; // the items of the reports held now, to name the one dropped
};

class SessionStores {
public:
    // Opens (or creates) the state folder's settings, offline index and download queue; credentials
    // are the header fields that sign the account's downloads. Throws std::runtime_error saying what
    // could not be opened and why.
    SessionStores(const QString &stateDir, const Account &account, HttpHeaders credentials);
    ~SessionStores();

    // The session core's shared pieces that live here (settings, offline index, download queue, network
    // monitor, stream cache folder); the caller adds the engine and the device's names.
    SessionCore::Shared shared() const;
    // For SessionCore's adjust step: the Player's outbox becomes the core's outbox store, observed.
    void observe(Player::Services &services, SessionCore &core, OutboxObserver observer) const;

private:
    std::shared_ptr<FileSettingsStore> m_settings;
    std::shared_ptr<OfflineIndex> m_index;
    std::shared_ptr<SystemNetworkMonitor> m_network;
    std::unique_ptr<BackgroundDownloader> m_downloader;
    QString m_streamCacheDir;
};

} // namespace ostrel
