#pragma once
// HomeModel: the home page ("Music") of one signed-in account: its rows (Mixes for you, Stations,
// Genre and decade mixes, Recent playlists, Recently played, On this day, Recently added), its load
// state, the server's name, whether the user has favourites, a one-line notice, and the bookkeeping
// that lets the page come back at once from the stored snapshot and fetch only what is due.
//
// Days and turns: a day number is dayNumber(now) in the model's calendar; the mix turn is the day
// divided by 3 (the mixes change every three days).
//
// refresh(): settings reloaded; a new day forgets every attempted row but Mixes for you, On this day
// and the mix inputs; a new turn unfreezes the mixes; the first refresh restores the stored snapshot
// (once in the model's life); then loads the shown rows not yet attempted, plus Recent playlists and
// Recently played every time. reload(): every shown row again (frozen mixes of this turn stay, their
// lines and palettes are asked again), state loading. A load asks for serverName plus the needs of its
// rows in parallel (HomeFetches.h), applies each answer as it arrives (in arrival order) while its
// generation is the newest and it was not cancelled, starts the album counts once the server's
// recently played tracks are in, and the artist lines and palettes once fresh mixes are built; at its
// end it marks the rows whose needs all succeeded as attempted, records the day when both day rows
// are complete, saves the snapshot when something arrived (and it differs from the last one saved),
// and sets the state: ready when nothing was due or a content need succeeded; otherwise unreachable
// or failed by the first error (unauthorized wins), unchanged when no error came. Every failure is
// reported to the context's onServerError as it arrives (unauthorized signs the user out there).
//
// Starts (startMix, startGenreMix, startStation, a radio, station or mix entry of Recently played):
// clear the notice, raise tapGeneration, await Player::startRadio recording the history, then copy the
// player's notice only while no newer start was made; each start runs in the model's own scope, so it
// outlives the page and ends with the session. Opening an album, playlist or artist entry pushes its
// route on the given navigator (nothing without one).
//
// Main thread. Every continuation after an await checks that the model lives and the work is wanted;
// the page's loads run under a scope made from lifeToken(), so they end with the model too.
// moc reads these headers as C++17 and cannot parse the codec's concepts; it needs none of them.
#ifndef Q_MOC_RUN
#include "OstrelCore/home/HistoryEntry.h"
#include "OstrelCore/home/HomeMix.h"
#include "OstrelCore/home/HomeMixCard.h"
#include "OstrelCore/home/HomeRow.h"
#include "OstrelCore/home/HomeSettings.h"
#include "OstrelCore/home/HomeSnapshot.h"
#include "OstrelCore/home/OnThisDayAlbum.h"
#include "OstrelCore/home/PlayContext.h"
#include "OstrelCore/home/Station.h"
#include "OstrelPlatform/async/Cancellation.h"
#include "OstrelScreens/home/HomeFetches.h"
#include "OstrelScreens/library/context/LibraryContext.h"
#include "OstrelScreens/library/context/LibraryRoute.h"
#include "OstrelScreens/library/context/LoadState.h"
#endif
#include "OstrelPlatform/async/TaskScope.h"
#include "OstrelScreens/home/HomeList.h"
#include "OstrelScreens/library/context/LibraryNavigator.h"
#include "OstrelScreens/library/context/LibraryRows.h"
#include "OstrelScreens/queue/QueueActions.h"

#include <QAbstractItemModel>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <unicode/calendar.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ostrel {

class ArtworkDiskCache;
class HomeSnapshotStore;
class ListeningHistoryStore;
class SettingsStore;

class HomeModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The session makes its home model.")
    Q_PROPERTY(QString state READ stateName NOTIFY stateChanged)
    Q_PROPERTY(QString stateText READ stateText NOTIFY stateChanged)
    Q_PROPERTY(QString notice READ noticeText NOTIFY noticeChanged)
    // "on Jellyfin", or "on Jellyfin · " and the server's name.
    Q_PROPERTY(QString subtitle READ subtitleText NOTIFY serverNameChanged)
    // The rows to show, in the user's order, by raw value ("mixesForYou", "stations", …).
    Q_PROPERTY(QStringList visibleRows READ visibleRowNames NOTIFY visibleRowsChanged)
    // The rows the page lays out: the visible rows, and until the first load has ended the shown rows
    // that are still waiting for it (waitingRows), so no row moves when another arrives.
    Q_PROPERTY(QStringList placedRows READ placedRowNames NOTIFY placedRowsChanged)
    Q_PROPERTY(QStringList waitingRows READ waitingRowNames NOTIFY placedRowsChanged)
    // The rows whose heading opens their full list (more than 12 items).
    Q_PROPERTY(QStringList moreRows READ moreRowNames NOTIFY moreRowsChanged)
    // [{station, symbol, title}] of the Stations row.
    Q_PROPERTY(QVariantList stations READ stationItems NOTIFY stationsChanged)
    Q_PROPERTY(bool showsFailure READ showsFailure NOTIFY showsFailureChanged)
    Q_PROPERTY(QAbstractItemModel *mixes READ mixesRows CONSTANT)
    Q_PROPERTY(QAbstractItemModel *genreAndDecadeMixes READ genreAndDecadeMixesRows CONSTANT)
    Q_PROPERTY(QAbstractItemModel *shownGenreAndDecadeMixes READ shownGenreAndDecadeMixesRows CONSTANT)
    Q_PROPERTY(QAbstractItemModel *shownRecentPlaylists READ shownRecentPlaylistsRows CONSTANT)
    Q_PROPERTY(QAbstractItemModel *recentlyPlayed READ recentlyPlayedRows CONSTANT)
    Q_PROPERTY(QAbstractItemModel *shownRecentlyPlayed READ shownRecentlyPlayedRows CONSTANT)
    Q_PROPERTY(QAbstractItemModel *onThisDay READ onThisDayRows CONSTANT)
    Q_PROPERTY(QAbstractItemModel *shownOnThisDay READ shownOnThisDayRows CONSTANT)
    Q_PROPERTY(QAbstractItemModel *shownRecentlyAdded READ shownRecentlyAddedRows CONSTANT)
    Q_PROPERTY(ostrel::QueueActions *queueActions READ queueActions CONSTANT)

public:
    using Clock = std::function<Date()>;
    using FeaturedHandler = std::function<void(const std::optional<Artwork> &)>;

    struct Setup {
        LibraryContext context;
        std::shared_ptr<ListeningHistoryStore> history; // none: an empty history
        std::shared_ptr<HomeSnapshotStore> snapshots;   // none: nothing stored or restored
        std::shared_ptr<SettingsStore> defaults;        // none: the default settings
        ArtworkDiskCache *artworkCache = nullptr;       // none: the cards get no palette
        Clock clock;                                    // none: the current date
        std::unique_ptr<icu::Calendar> calendar;        // none: the user's calendar
    };

    static constexpr std::size_t shownLimit = 12;
    static constexpr int64_t recentlyPlayedLimit = 60;
    static constexpr int64_t daysPerTurn = 3;

    explicit HomeModel(Setup setup, QObject *parent = nullptr);
    ~HomeModel() override;

    // --- state --------------------------------------------------------------------------------------
    LoadState state() const { return m_state; }
    const HomeSettings &settings() const { return m_settings; }
    const std::vector<HomeMixCard> &mixes() const { return m_mixes.values(); }
    const std::vector<HomeMix> &genreAndDecadeMixes() const { return m_genreAndDecadeMixes.values(); }
    const std::vector<Playlist> &recentPlaylists() const { return m_recentPlaylists; }
    const std::vector<HistoryEntry> &recentlyPlayed() const { return m_recentlyPlayed.values(); }
    const std::vector<OnThisDayAlbum> &onThisDay() const { return m_onThisDay.values(); }
    const std::vector<Album> &recentlyAdded() const { return m_recentlyAdded; }
    const std::optional<std::string> &serverName() const { return m_serverName; }
    const std::optional<bool> &hasFavourites() const { return m_hasFavourites; }
    const std::optional<std::string> &notice() const { return m_notice; }
    const std::set<HomeRow> &rowsWithContent() const { return m_rowsWithContent; }
    const std::set<HomeRow> &attempted() const { return m_attempted; }
    int64_t generation() const { return m_generation; }
    int64_t tapGeneration() const { return m_tapGeneration; }
    const LibraryContext &context() const { return m_context; }
    void setOnFeatured(FeaturedHandler handler) { m_onFeatured = std::move(handler); }

    // --- what the page reads ------------------------------------------------------------------------
    std::vector<HomeRow> visibleRows() const;
    // Until the first load of the model has ended (and while it has not failed): the rows switched on
    // that have nothing yet and were not loaded; they keep their place with placeholders. Afterwards none.
    std::set<HomeRow> waitingRows() const;
    // The visible rows and the waiting rows, in the user's order.
    std::vector<HomeRow> placedRows() const;
    std::vector<Station> stations() const;
    std::string subtitle() const;
    bool hasMore(HomeRow row) const;
    std::optional<Artwork> featuredArtwork() const;
    bool showsFailure() const;

    // --- operations ---------------------------------------------------------------------------------
    QCoro::Task<void> refresh(CancelToken token = {});
    // The settings page changed the home rows: the page follows at once (a row switched off goes, one
    // switched on shows with what it holds), and once the page has loaded, a row switched on that was
    // never loaded is loaded now, in the model's own scope.
    void followSettings(HomeSettings settings);
    QCoro::Task<void> reload(CancelToken token = {});
    QCoro::Task<void> loadRows(std::set<HomeRow> rows, CancelToken token);
    void markRow(HomeRow row, bool hasContent);
    void restoreSnapshot(const std::optional<HomeSnapshot> &snapshot, int64_t day, int64_t turn);
    void rebuildHistoryRows();
    // While at least one follower is there, every change of the listening history rebuilds the two
    // history rows (the first follower rebuilds them at once).
    void beginFollowingHistory();
    void endFollowingHistory();
    // The play action of a mix, station or radio entry (see above).
    QCoro::Task<void> start(RadioSource source, PlayContext context, CancelToken token = {});
    // Cancelled when the model goes: the page's loads run under it.
    CancelToken lifeToken() const { return m_tasks.token(); }

    // The needs of a row (a fixed table).
    static std::set<HomeNeed> needsFor(HomeRow row);
    // The PlayContext a history entry plays with; the route it opens (album, playlist, artist), none
    // for radios, stations and mixes; the collection its context menu queues.
    static PlayContext entryContext(const HistoryEntry &entry);
    static std::optional<LibraryRoute> entryRoute(const HistoryEntry &entry);
    static std::optional<CollectionRef> historyEntryRef(const HistoryEntry &entry);

    // --- for QML -------------------------------------------------------------------------------------
    QString stateName() const { return loadStateName(m_state); }
    QString stateText() const { return loadStateText(m_state); }
    QString noticeText() const { return m_notice ? QString::fromStdString(*m_notice) : QString(); }
    QString subtitleText() const { return QString::fromStdString(subtitle()); }
    QStringList visibleRowNames() const;
    QStringList placedRowNames() const;
    QStringList waitingRowNames() const;
    QStringList moreRowNames() const;
    QVariantList stationItems() const;
    QAbstractItemModel *mixesRows() { return &m_mixes; }
    QAbstractItemModel *genreAndDecadeMixesRows() { return &m_genreAndDecadeMixes; }
    QAbstractItemModel *shownGenreAndDecadeMixesRows() { return &m_shownGenreAndDecadeMixes; }
    QAbstractItemModel *shownRecentPlaylistsRows() { return &m_shownRecentPlaylists; }
    QAbstractItemModel *recentlyPlayedRows() { return &m_recentlyPlayed; }
    QAbstractItemModel *shownRecentlyPlayedRows() { return &m_shownRecentlyPlayed; }
    QAbstractItemModel *onThisDayRows() { return &m_onThisDay; }
    QAbstractItemModel *shownOnThisDayRows() { return &m_shownOnThisDay; }
    QAbstractItemModel *shownRecentlyAddedRows() { return &m_shownRecentlyAdded; }
    QueueActions *queueActions() { return &m_queueActions; }

    // Starts the card's mix, the genre or decade mix at index of the full row, or a station by raw
    // value; an index or name outside the lists does nothing.
    Q_INVOKABLE void startMix(int index);
    Q_INVOKABLE void startGenreMix(int index);
    Q_INVOKABLE void startStation(const QString &station);
    // The Recently played entry at index of the full row: opens its page on navigator, or plays it.
    Q_INVOKABLE void openHistoryEntry(int index, ostrel::LibraryNavigator *navigator);
    // Pushes the album route of the On this day item at index (of the full row), of the Recently
    // added album or of the Recent playlists playlist at index.
    Q_INVOKABLE void openOnThisDay(int index, ostrel::LibraryNavigator *navigator);
    Q_INVOKABLE void openRecentlyAdded(int index, ostrel::LibraryNavigator *navigator);
    Q_INVOKABLE void openRecentPlaylist(int index, ostrel::LibraryNavigator *navigator);
    // Opens the payload-free route "mixes", "recentlyPlayed", "onThisDay", "homeAlbums" or
    // "homePlaylists" on navigator.
    Q_INVOKABLE void openList(const QString &kind, ostrel::LibraryNavigator *navigator);
    // The queue context menu's reference (JSON form) of the Recently added album or Recent
    // playlists playlist at index; empty outside the row.
    Q_INVOKABLE QString recentlyAddedReference(int index) const;
    Q_INVOKABLE QString recentPlaylistReference(int index) const;
    // "3 tracks" (see LibraryText.h); empty for a count that is not a number.
    Q_INVOKABLE QString countText(const QVariant &count, const QString &noun) const;
    // "Try Again": reload in the model's scope.
    Q_INVOKABLE void reloadNow();
    // The home page's layout: the placed rows arranged (wide from 760 points); the paired row's card
    // width (see HomeLayout.h).
    Q_INVOKABLE QStringList arrangedRows(double contentWidth) const;
    Q_INVOKABLE double pairedMixWidth(double contentWidth, double scale) const;
    // The sub-pages' columns: the mixes grid of a page `width` wide, the cards with or without a fold.
    Q_INVOKABLE int mixesColumns(double width, double scale, bool virtualFold) const;
    Q_INVOKABLE int cardColumns(bool hasFold) const;

signals:
    void stateChanged();
    void noticeChanged();
    void serverNameChanged();
    void visibleRowsChanged();
    void placedRowsChanged();
    void moreRowsChanged();
    void stationsChanged();
    void showsFailureChanged();
    void rowsChanged();

private:
    struct Load;

    Date now() const;
    QVariant historyRole(const HistoryEntry &entry, int role) const;
    int64_t dayOf(Date date) const;
    void setState(LoadState state);
    void setNotice(std::optional<std::string> notice);
    void setServerName(std::optional<std::string> name);
    void setHasFavourites(std::optional<bool> value);
    void setSettings(HomeSettings settings);
    void setMixes(std::vector<HomeMixCard> cards);
    void setGenreAndDecadeMixes(std::vector<HomeMix> mixes);
    void setRecentPlaylists(std::vector<Playlist> playlists);
    void setRecentlyPlayed(std::vector<HistoryEntry> entries);
    void setOnThisDay(std::vector<OnThisDayAlbum> albums);
    void setRecentlyAdded(std::vector<Album> albums);
    // Tells the views whose derived values changed (visible rows, more rows, failure).
    void derivedChanged();
    void callFeatured();

    void apply(HomeLanded result, int64_t turn, Date now);
    void rebuildMixRows(int64_t turn);
    void saveSnapshot();
    void startIn(RadioSource source, PlayContext context);

    LibraryContext m_context;
    std::shared_ptr<ListeningHistoryStore> m_history;
    std::shared_ptr<HomeSnapshotStore> m_snapshots;
    std::shared_ptr<SettingsStore> m_defaults;
    ArtworkDiskCache *m_artworkCache = nullptr;
    Clock m_clock;
    std::unique_ptr<icu::Calendar> m_calendar;

    // Observed state.
    LoadState m_state = LoadState::loading;
    HomeSettings m_settings;
    std::vector<Playlist> m_recentPlaylists;
    std::vector<Album> m_recentlyAdded;
    std::optional<std::string> m_serverName;
    std::optional<bool> m_hasFavourites;
    std::optional<std::string> m_notice;
    std::set<HomeRow> m_rowsWithContent;
    QStringList m_shownVisibleRows;
    QStringList m_shownPlacedRows;
    QStringList m_shownWaitingRows;
    QStringList m_shownMoreRows;
    bool m_shownFailure = false;

    // Bookkeeping.
    int64_t m_generation = 0;
    std::set<HomeRow> m_attempted;
    std::optional<int64_t> m_loadedDay;
    std::optional<int64_t> m_loadedTurn;
    bool m_restored = false;
    bool m_firstLoadEnded = false;
    std::optional<int64_t> m_mixesTurn;
    std::optional<int64_t> m_shelfDay;
    bool m_snapshotDirty = false;
    std::optional<HomeSnapshot> m_lastSaved;
    bool m_genreRowPartial = false;
    std::optional<std::vector<Track>> m_played;
    std::optional<std::vector<Genre>> m_genres;
    std::optional<std::vector<int64_t>> m_years;
    std::optional<std::vector<Playlist>> m_playlists;
    std::optional<std::vector<Track>> m_serverPlayed;
    AlbumCounts m_albumCounts;
    bool m_playedFresh = false;
    bool m_genresFresh = false;
    int64_t m_tapGeneration = 0;
    FeaturedHandler m_onFeatured;
    bool m_mixesFrozen = false;
    int m_historyFollowers = 0;
    QMetaObject::Connection m_historyFollow;

    // The rows as the views read them.
    HomeList<HomeMixCard> m_mixes;
    HomeList<HomeMix> m_genreAndDecadeMixes;
    // The genre and decade row as ranked from its inputs (what the snapshot keeps); the row shown keeps
    // the order it showed in (homeKeptOrder).
    std::vector<HomeMix> m_rankedGenreRow;
    HomeList<HomeMix> m_shownGenreAndDecadeMixes;
    LibraryRows<Playlist> m_shownRecentPlaylists;
    HomeList<HistoryEntry> m_recentlyPlayed;
    HomeList<HistoryEntry> m_shownRecentlyPlayed;
    HomeList<OnThisDayAlbum> m_onThisDay;
    HomeList<OnThisDayAlbum> m_shownOnThisDay;
    LibraryRows<Album> m_shownRecentlyAdded;
    QueueActions m_queueActions;
    TaskScope m_tasks; // last: its tasks end before the state they touch
};

} // namespace ostrel
