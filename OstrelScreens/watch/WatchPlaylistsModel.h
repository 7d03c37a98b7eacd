#pragma once
// WatchPlaylistsModel: the playlists the user picked for the watch and the watch's download quality,
// for one account, loaded from the settings when made. The watch screens show them only while the
// link says a watch is paired (offersWatch). Main thread.
// moc reads these headers as C++17 and cannot parse the codec's concepts; it needs none of them.
#ifndef Q_MOC_RUN
#include "OstrelCore/playback/Quality.h"
#include "OstrelCore/values/Account.h"
#include "OstrelCore/values/ServerError.h"
#include "OstrelCore/watch/WatchPlaylistPick.h"
#include "OstrelScreens/watch/WatchLinking.h"
#endif

#include <QObject>

#include <functional>
#include <memory>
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
    Quality quality() const { return m_quality; }
    // Whether any watch feature is offered: only with a paired watch.
    bool offersWatch() const { return m_setup.link->isPaired(); }
    WatchLinking &link() const { return *m_setup.link; }

private:
    Setup m_setup;
    std::vector<WatchPlaylistPick> m_picked;
    Quality m_quality;
};

} // namespace ostrel
