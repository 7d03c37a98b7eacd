#pragma once
// WatchPlaylistsModel: the playlists the user picked for the watch and the watch's download quality,
// for one account, loaded from the settings when made. The watch screens show them only while the
// link says a watch is paired (offersWatch).
//
// What the library context calls after a playlist edit:
//   load()                     the server's playlists (each load takes the next generation; only the
//                              latest applies): the list, a message ("No playlists on your server." when
//                              empty, the failure text on failure, which also goes to onServerError),
//                              and the picks pruned to playlists that still exist, with their current
//                              names (stored, and the link asked to sync, only when they changed).
//   renamePlaylist(id, name)   follows a rename in the list and in the stored picks; no sync.
//
// What the downloads page and the playlist page call:
//   setOnWatch(playlist, on)   drops the playlist's picks, appends it when on, orders the picks by the
//                              playlists' order (picks not listed go last, in their order) and stores
//                              them (a sync only when the stored list changed).
//   playlistsChanged()         tells the link a playlist's content changed.
//
// The watch's texts read only a current status: the link's status whose appliedGeneration is present
// and equals the link's accountGeneration; any other counts as none.
//   qualityText()              "AAC 256 (High)" for original and high, "AAC 192 (Medium)", "AAC 128 (Low)".
//   freeText(), usedText()     the byte count text of availableCapacity + " free" / bytesUsed + " used".
//   storageFraction()          bytesUsed / (bytesUsed + availableCapacity) when both are known and their
//                              sum is at least 1.
//   notice()                   "Ostrel is not installed on your Apple Watch." without the watch
//                              application, else "Waiting for the Watch." without a current status.
//   playlistStatus(playlist)   none unless picked; "Waiting for the Watch" without its status, else
//                              "Syncing", "On the Watch" or "Could not finish", with ", <d> of <t>"
//                              when the total is known.
// Main thread.
// moc reads these headers as C++17 and cannot parse the codec's concepts; it needs none of them.
#ifndef Q_MOC_RUN
#include "OstrelCore/playback/Quality.h"
#include "OstrelCore/values/Account.h"
#include "OstrelCore/values/Playlist.h"
#include "OstrelCore/values/ServerError.h"
#include "OstrelCore/watch/WatchPlaylistPick.h"
#include "OstrelScreens/watch/WatchLinking.h"
#endif

#include <QCoro/QCoroTask>
#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class MusicServer;
class SettingsStore;

class WatchPlaylistsModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool offersWatch READ offersWatch CONSTANT)

public:
    struct Setup {
        Account account;
        std::shared_ptr<MusicServer> server;
        std::shared_ptr<SettingsStore> defaults;
        WatchLinking *link = nullptr; // outlives the model
        std::function<void(const ServerError &)> onServerError;
    };

    explicit WatchPlaylistsModel(Setup setup, QObject *parent = nullptr);

    const std::vector<WatchPlaylistPick> &picked() const { return m_picked; }
    bool isPicked(const ItemID &playlist) const;
    const std::vector<Playlist> &playlists() const { return m_playlists; }
    const std::optional<std::string> &message() const { return m_message; }
    Quality quality() const { return m_quality; }
    // Stores the watch's download quality, saves it ("watchQuality") and asks the link to sync.
    void setQuality(Quality quality);
    // Whether any watch feature is offered: only with a paired watch.
    bool offersWatch() const { return m_setup.link->isPaired(); }
    WatchLinking &link() const { return *m_setup.link; }

    QCoro::Task<void> load();
    void renamePlaylist(const ItemID &playlist, const std::string &name);
    void setOnWatch(const Playlist &playlist, bool on);
    void playlistsChangedOnServer() { m_setup.link->playlistsChanged(); }

    bool isPaired() const { return m_setup.link->isPaired(); }
    std::optional<WatchStatus> currentStatus() const;
    std::string qualityText() const;
    std::optional<Date> lastSynced() const;
    std::optional<std::string> freeText() const;
    std::optional<std::string> usedText() const;
    std::optional<double> storageFraction() const;
    std::optional<std::string> notice() const;
    std::optional<std::string> playlistStatus(const Playlist &playlist) const;

signals:
    void playlistsChanged();
    void pickedChanged();
    void messageChanged();
    void qualityChanged();

private:
    void setMessage(std::optional<std::string> message);
    void savePicks(std::vector<WatchPlaylistPick> picks);

    Setup m_setup;
    std::vector<Playlist> m_playlists;
    std::vector<WatchPlaylistPick> m_picked;
    Quality m_quality;
    std::optional<std::string> m_message;
    int64_t m_generation = 0;
};

} // namespace ostrel
