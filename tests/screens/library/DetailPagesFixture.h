#pragma once
// The library pages' Quick Test fixture (QML singleton DetailPagesFixture of Ostrel.Screens.Test): the page
// models over a scripted server, fake downloads and a real Player on a fake engine, with what the tests
// read back: the server's calls, the sort a genre was played in, the player's queue. reset() starts
// every test afresh; the models it made before go with it. The search's pause runs on the fixture's
// manual clock (advance(ms)).
#include "OstrelPlatform/async/Clock.h"
#include "OstrelPlatform/settings/MemorySettingsStore.h"
#include "OstrelPlayback/Player.h"
#include "OstrelScreens/library/album/AlbumPage.h"
#include "OstrelScreens/library/artist/ArtistModel.h"
#include "OstrelScreens/library/context/LibraryActions.h"
#include "OstrelScreens/library/folders/FolderModel.h"
#include "OstrelScreens/library/genres/GenreModel.h"
#include "OstrelScreens/library/playlist/PlaylistModel.h"
#include "OstrelScreens/library/search/SearchModel.h"
#include "tests/playback/PlayerFakes.h"
#include "tests/screens/library/FakeLibraryDownloads.h"
#include "tests/support/FakeAudioEngine.h"
#include "tests/support/ScriptedMusicServer.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <string>

namespace ostrel::test {

// The scripted server, remembering the album sort of the last scope played in order.
class PagesServer final : public ScriptedMusicServer {
public:
    QCoro::Task<std::vector<Track>> scopeTracks(LibraryScope scope, LibraryPlayOrder order, int64_t limit,
                                                CancelToken token = {}) override;
    std::string lastSort;
};

class DetailPagesFixture : public QObject {
    Q_OBJECT

public:
    explicit DetailPagesFixture(QObject *parent = nullptr);
    ~DetailPagesFixture() override;

    const ManualClock &clock() const { return m_clock; }

    // A fresh server, downloads, player and library context; the models made before are gone.
    Q_INVOKABLE void reset();
    // Drops the models, the search and the player, and lets their tasks end.
    Q_INVOKABLE void release();
    Q_INVOKABLE void advance(int milliseconds);
    // Runs the event loop a little, so started work reaches its next wait.
    Q_INVOKABLE void settle();
    Q_INVOKABLE QStringList calls() const;
    Q_INVOKABLE int callCount(const QString &key) const;
    // The album sort ("name", "year", …) of the last scope played in order; "" when none.
    Q_INVOKABLE QString lastScopeSort() const;
    Q_INVOKABLE void setOnline(bool online);
    // The player's queue (track titles) and current index (-1 when none).
    Q_INVOKABLE QStringList playerQueue() const;
    Q_INVOKABLE int playerIndex() const;

    // The account's search; query answers scripted by answerSearch (albums and tracks by title).
    Q_INVOKABLE ostrel::SearchModel *search();
    Q_INVOKABLE void answerSearch(const QString &query, const QStringList &albums, const QStringList &tracks);
    // The genre "g1" ("Jazz", members g1) with its albums (titles) and artists (names); a sorted play
    // finds nothing to play.
    Q_INVOKABLE ostrel::GenreModel *genre(const QStringList &albums, const QStringList &artists);
    // The folder "f1" ("Empty") whose contents come back empty.
    Q_INVOKABLE ostrel::FolderModel *emptyFolder();
    // The artist "ar1" ("Nina") whose detail has tracks (titles) as top tracks and one album; each
    // top track plays.
    Q_INVOKABLE ostrel::ArtistModel *artist(const QStringList &topTracks);
    // The album page of "al2" ("Kind of Blue", by Miles) with tracks (titles).
    Q_INVOKABLE ostrel::AlbumPage *album(const QStringList &tracks);
    // The playlist "p1" ("Road") with entries "e1"… of tracks (titles), loaded from the server; its
    // deletion is refused by the server when refuseDelete.
    Q_INVOKABLE ostrel::PlaylistModel *playlist(const QStringList &tracks, bool refuseDelete);
    // The session's library actions over this context (with its queue actions); one per reset.
    Q_INVOKABLE ostrel::LibraryActions *libraryActions();

private:
    Track trackNamed(const QString &title, int number);
    void serve(const Track &track);
    LibraryContext context() const;

    QTemporaryDir m_folder;
    ManualClock m_clock;
    std::shared_ptr<ManualClock> m_ticks;
    std::shared_ptr<PagesServer> m_server;
    std::shared_ptr<FakeLibraryDownloads> m_downloads;
    std::shared_ptr<FakeAudioEngine> m_engine;
    std::unique_ptr<Player> m_player;
    std::unique_ptr<QObject> m_models; // parent of the models made since the last reset
    QPointer<LibraryActions> m_actions;
    std::unique_ptr<SearchModel> m_search;
    LibraryContext m_context;
};

} // namespace ostrel::test
