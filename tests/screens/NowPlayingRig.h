#pragma once
// The Now Playing screen's test rig for the QML tests: a session over a real Player (fake engine,
// scripted server, fake stores) that QML drives as `rig`: reset() makes a fresh session, playAlbum()
// plays a streamed album, and the counters say what the server was asked.
#include "OstrelPlatform/async/Clock.h"
#include "OstrelPlatform/settings/MemorySettingsStore.h"
#include "OstrelPlayback/Player.h"
#include "OstrelScreens/session/SessionModel.h"
#include "OstrelScreens/settings/RemoteSettingsModel.h"
#include "OstrelStore/artwork/ArtworkDiskCache.h"
#include "tests/playback/PlayerFakes.h"
#include "tests/support/FakeAudioEngine.h"
#include "tests/support/ScriptedMusicServer.h"

#include <QObject>
#include <QQmlEngine>
#include <QTemporaryDir>

#include <memory>

namespace ostrel::test {

class NowPlayingRig : public QObject {
    Q_OBJECT
    Q_PROPERTY(ostrel::SessionModel *session READ session NOTIFY sessionChanged)

public:
    NowPlayingRig();
    ~NowPlayingRig() override;

    SessionModel *session() const { return m_session.get(); }

    // A fresh session over a fresh Player, nothing playing.
    Q_INVOKABLE void reset();
    // Plays n streamed tracks of the album (album title "Low Tide", artist "The Tidewater Band"); the
    // server knows the album's year when year > 0, else none. Long texts when `longTexts`.
    Q_INVOKABLE void playAlbum(const QString &album, int n, int year = 0, bool longTexts = false);
    Q_INVOKABLE void next();
    // Empties the queue (the player gives it up).
    Q_INVOKABLE void clearQueue();
    Q_INVOKABLE int callsStartingWith(const QString &prefix) const;
    // The server creates the playlist of that name.
    Q_INVOKABLE void servePlaylist(const QString &name);
    // The server lists the user's playlists: one, of that name.
    Q_INVOKABLE void servePlaylists(const QString &name);
    // The clock of the Now Playing notices.
    Q_INVOKABLE void advance(int milliseconds);
    Q_INVOKABLE void settle();

signals:
    void sessionChanged();

private:
    QTemporaryDir m_folder;
    ManualClock m_noticeClock;
    std::shared_ptr<FakeAudioEngine> m_engine;
    std::shared_ptr<ScriptedMusicServer> m_server;
    std::shared_ptr<MemorySettingsStore> m_defaults;
    std::unique_ptr<RemoteSettingsModel> m_remote;
    std::unique_ptr<ArtworkDiskCache> m_artwork;
    std::shared_ptr<Player> m_player;
    std::unique_ptr<SessionModel> m_session;
};

// The Quick Test setup: every test file's engine finds the modules and the rig.
class NowPlayingQuickSetup : public QObject {
    Q_OBJECT
public:
    NowPlayingRig rig;

public slots:
    void qmlEngineAvailable(QQmlEngine *engine);
};

} // namespace ostrel::test
