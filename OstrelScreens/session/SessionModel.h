#pragma once
// SessionModel: the screen models of one signed-in account. Made by the session assembly after the
// account's services, with what its screens need (Setup, in the order the assembly passes them); it
// keeps them for its screens and owns the Now Playing model and the artwork loader (artwork: the
// session's ArtworkImages over the process's artwork disk cache, which the window puts into
// OstrelEnvironment.artworkLoader). tearDown() closes Now Playing; the assembly calls it before
// dropping the session. Main thread.
// moc reads these headers as C++17 and cannot parse the codec's concepts; it needs none of them.
#ifndef Q_MOC_RUN
#include "OstrelCore/values/Account.h"
#include "OstrelCore/values/ServerError.h"
#include "OstrelScreens/library/LibraryContext.h"
#endif
#include "OstrelScreens/artwork/ArtworkImages.h"
#include "OstrelScreens/session/NowPlayingModel.h"

#include <QObject>

#include <functional>
#include <memory>

namespace ostrel {

class ArtworkDiskCache;
class DownloadStore;
class HomeSnapshotStore;
class ListeningHistoryStore;
class MusicServer;
class Player;
class RemoteSettingsModel;
class SettingsStore;
class WatchPlaylistsModel;

class SessionModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(ostrel::NowPlayingModel *nowPlaying READ nowPlaying CONSTANT)
    Q_PROPERTY(ostrel::ArtworkLoader *artwork READ artwork CONSTANT)
    // The signed-in user's name, as the settings show it.
    Q_PROPERTY(QString userName READ userName CONSTANT)
    Q_PROPERTY(ostrel::LibraryEdits *edits READ edits CONSTANT)

public:
    struct Setup {
        std::shared_ptr<MusicServer> server;
        std::shared_ptr<Player> player;
        std::shared_ptr<ListeningHistoryStore> history;
        std::shared_ptr<HomeSnapshotStore> homeSnapshots;
        std::shared_ptr<SettingsStore> defaults;
        std::shared_ptr<DownloadStore> downloads;
        Account account;
        std::shared_ptr<WatchPlaylistsModel> watchPlaylists;
        RemoteSettingsModel *remoteSettings = nullptr; // the application's; outlives the session
        std::function<void()> signOut;
        std::function<void(const ServerError &)> onServerError;
        ArtworkDiskCache *artworkCache = nullptr; // the process's; outlives the session
        // The account's library context: the same edits the commands and the play-on host use.
        LibraryContext library;
    };

    explicit SessionModel(Setup setup, QObject *parent = nullptr);
    ~SessionModel() override;

    const Setup &setup() const { return m_setup; }
    const Account &account() const { return m_setup.account; }
    QString userName() const { return QString::fromStdString(m_setup.account.userName); }
    NowPlayingModel *nowPlaying() { return &m_nowPlaying; }
    ArtworkImages *artwork() { return &m_artwork; }
    const LibraryContext &library() const { return m_setup.library; }
    LibraryEdits *edits() const { return m_setup.library.edits.get(); }

    // The sign-out action the settings screen calls.
    Q_INVOKABLE void signOut();
    void tearDown();

private:
    Setup m_setup;
    NowPlayingModel m_nowPlaying;
    ArtworkImages m_artwork;
};

} // namespace ostrel
