#pragma once
// ArtistsBrowserModel: the artists column browser: an Artists column (All, Compilations, then every
// album artist), an Albums column (the albums of what the first column selects) and a lower pane with
// the album blocks of the artist on screen, or the one "solo" block of an album chosen under All or
// Compilations. One per session, made by the library model with the compilation list it shares with
// the albums page, so the browser keeps its selection while other pages are visited.
//
// Stored in the settings: "ostrel.mac.artists.last", the JSON text of the last artist chosen (removed
// when All or Compilations is chosen, or when a restored artist is no longer an album artist), and
// "ostrel.mac.artists.browserHeight", the column pane's height, written on every assignment. At
// creation the height is the stored one raised to at least 140 (none, zero, negative or not finite:
// 196), and a stored artist is restored unconfirmed: it waits for the first artist list to say it
// still exists before its blocks load.
//
// Loads: load() (the screen shows or retries) loads the compilations, the artists and then what the
// selection shows; select() and selectAlbum() cancel the running selection or solo load and start the
// next. Each of the four kinds of answer (artists, blocks, every album, solo block) takes a number
// from its own counter and lands only while its counter of applied answers is below it (the newer of
// two overlapping requests wins), and not after its token was cancelled; blocks must still be for the
// selected artist and a solo block for the chosen album. Errors pass the same checks, then reach
// onServerError; a list that shows something keeps it, except the blocks, whose state fails over them.
// notFound empties the blocks or the solo block instead of failing. No fallback to downloads.
//
// play(tracks, start), startRadio(), shuffle(): the artist on screen (or the solo block's album) as the
// play context; radio and shuffle report through notice. Main thread.
#include <QAbstractItemModel>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#ifndef Q_MOC_RUN
#include "OstrelCore/library/ArtistAlbumBlock.h"
#include "OstrelPlatform/async/Cancellation.h"
#include "OstrelPlatform/async/TaskScope.h"
#include "OstrelScreens/library/context/LibraryContext.h"
#include "OstrelScreens/library/context/LibraryRows.h"
#endif
#include "OstrelScreens/library/albums/CompilationList.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class SettingsStore;

class ArtistsBrowserModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The library model makes the artists browser model.")
    Q_PROPERTY(QAbstractItemModel *artists READ artistRows CONSTANT)
    Q_PROPERTY(QString artistsState READ artistsStateName NOTIFY artistsStateChanged)
    // "all", "compilations" or "artist"; selectedArtistID is the artist's raw id, else empty.
    Q_PROPERTY(QString selectionKind READ selectionKind NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedArtistID READ selectedArtistIDText NOTIFY selectionChanged)
    Q_PROPERTY(QString albumFilter READ albumFilterText NOTIFY albumFilterChanged)
    Q_PROPERTY(QAbstractItemModel *shownAlbums READ shownAlbumRows CONSTANT)
    Q_PROPERTY(QString albumsState READ albumsStateName NOTIFY shownChanged)
    Q_PROPERTY(QAbstractItemModel *visibleTracks READ visibleTrackRows CONSTANT)
    Q_PROPERTY(QString blocksState READ blocksStateName NOTIFY blocksStateChanged)
    Q_PROPERTY(QString soloState READ soloStateName NOTIFY soloStateChanged)
    Q_PROPERTY(QString selectedArtistName READ selectedArtistName NOTIFY shownChanged)
    Q_PROPERTY(QString artistSummary READ artistSummaryText NOTIFY shownChanged)
    Q_PROPERTY(QString notice READ noticeText NOTIFY noticeChanged)
    Q_PROPERTY(bool isArtistConfirmed READ isArtistConfirmed NOTIFY isArtistConfirmedChanged)
    Q_PROPERTY(double browserHeight READ browserHeight WRITE setBrowserHeight NOTIFY browserHeightChanged)

public:
    static constexpr const char *lastArtistKey = "ostrel.mac.artists.last";
    static constexpr const char *browserHeightKey = "ostrel.mac.artists.browserHeight";
    static constexpr double minimumHeight = 140;
    static constexpr double defaultHeight = 196;

    // What the Artists column selects.
    struct Selection {
        enum class Kind { all, compilations, artist };
        Kind kind = Kind::all;
        std::optional<ItemID> artist; // only for artist

        static Selection all() { return {Kind::all, std::nullopt}; }
        static Selection compilations() { return {Kind::compilations, std::nullopt}; }
        static Selection ofArtist(ItemID id) { return {Kind::artist, std::move(id)}; }
        bool operator==(const Selection &) const = default;
    };

    ArtistsBrowserModel(LibraryContext context, CompilationList *compilations, std::shared_ptr<SettingsStore> defaults,
                        QObject *parent = nullptr);
    ~ArtistsBrowserModel() override;

    // --- observed state ---
    const std::vector<Artist> &artists() const { return m_artists.values(); }
    LoadState artistsState() const { return m_artistsState; }
    const Selection &selection() const { return m_selection; }
    const std::optional<ItemID> &albumFilter() const { return m_albumFilter; }
    const std::vector<ArtistAlbumBlock> &blocks() const { return m_blocks; }
    const std::optional<ItemID> &blocksArtist() const { return m_blocksArtist; }
    LoadState blocksState() const { return m_blocksState; }
    const std::vector<Album> &allAlbums() const { return m_allAlbums; }
    const std::vector<Album> &everyAlbum() const { return m_everyAlbum; }
    LoadState allAlbumsState() const { return m_allAlbumsState; }
    const std::optional<ArtistAlbumBlock> &soloBlock() const { return m_soloBlock; }
    LoadState soloState() const { return m_soloState; }
    const std::optional<std::string> &notice() const { return m_notice; }
    bool isArtistConfirmed() const { return m_isArtistConfirmed; }
    double browserHeight() const { return m_browserHeight; }
    // Stores the height (notifying only a change) and writes it to the settings every time.
    void setBrowserHeight(double height);

    // --- derived ---
    std::vector<Album> shownAlbums() const;
    LoadState albumsState() const;
    std::vector<ArtistAlbumBlock> visibleBlocks() const;
    std::optional<Artist> selectedArtist() const;
    std::string artistSummary() const;

    // --- operations ---
    void select(Selection selection);
    void selectAlbum(std::optional<ItemID> album);
    QCoro::Task<void> load(CancelToken token = {});
    void retrySolo();
    QCoro::Task<void> play(std::vector<Track> tracks, int64_t startIndex);
    QCoro::Task<void> startRadio();
    QCoro::Task<void> shuffle();

    // --- for QML ---
    Q_INVOKABLE void reload();
    Q_INVOKABLE void selectAll() { select(Selection::all()); }
    Q_INVOKABLE void selectCompilations() { select(Selection::compilations()); }
    Q_INVOKABLE void selectArtist(const QString &artistID);
    // An empty id is the Albums column's All row.
    Q_INVOKABLE void chooseAlbum(const QString &albumID);
    Q_INVOKABLE void playVisible(int startIndex);
    Q_INVOKABLE void radio();
    Q_INVOKABLE void shuffleArtist();

    QAbstractItemModel *artistRows() { return &m_artists; }
    QAbstractItemModel *shownAlbumRows() { return &m_shownAlbums; }
    QAbstractItemModel *visibleTrackRows() { return &m_visibleTracks; }
    QString artistsStateName() const { return loadStateName(m_artistsState); }
    QString albumsStateName() const { return loadStateName(albumsState()); }
    QString blocksStateName() const { return loadStateName(m_blocksState); }
    QString soloStateName() const { return loadStateName(m_soloState); }
    QString selectionKind() const;
    QString selectedArtistIDText() const;
    QString albumFilterText() const;
    QString selectedArtistName() const;
    QString artistSummaryText() const { return QString::fromStdString(artistSummary()); }
    QString noticeText() const { return QString::fromStdString(m_notice.value_or(std::string())); }

signals:
    void artistsChanged();
    void artistsStateChanged();
    void selectionChanged();
    void albumFilterChanged();
    void blocksChanged();
    void blocksStateChanged();
    void allAlbumsChanged();
    void allAlbumsStateChanged();
    void soloBlockChanged();
    void soloStateChanged();
    void noticeChanged();
    void isArtistConfirmedChanged();
    void browserHeightChanged();
    // A derived value (shown albums, visible blocks, the artist on screen, its summary) may have changed.
    void shownChanged();

private:
    QCoro::Task<void> loadArtists(CancelToken token);
    QCoro::Task<void> loadSelection(bool compilationsLoaded, CancelToken token);
    QCoro::Task<void> loadAllAlbums(CancelToken token);
    QCoro::Task<void> loadBlocks(ItemID artist, CancelToken token);
    QCoro::Task<void> loadSolo(ItemID album, CancelToken token);
    void startSelectionTask();
    void startSoloTask(ItemID album);
    void cancelSoloTask();

    void setArtists(std::vector<Artist> artists);
    void setArtistsState(LoadState state);
    void setSelection(Selection selection);
    void setAlbumFilter(std::optional<ItemID> album);
    void setBlocks(std::vector<ArtistAlbumBlock> blocks);
    void setBlocksArtist(std::optional<ItemID> artist);
    void setBlocksState(LoadState state);
    void setAllAlbums(std::vector<Album> albums);
    void setEveryAlbum(std::vector<Album> albums);
    void setAllAlbumsState(LoadState state);
    void setSoloBlock(std::optional<ArtistAlbumBlock> block);
    void setSoloState(LoadState state);
    void setNotice(std::optional<std::string> notice);
    void setArtistConfirmed(bool confirmed);
    void refreshShown();

    LibraryContext m_context;
    QPointer<CompilationList> m_compilations; // the library model's; outlives this model
    std::shared_ptr<SettingsStore> m_defaults;

    LibraryRows<Artist> m_artists;
    LoadState m_artistsState = LoadState::loading;
    Selection m_selection;
    std::optional<ItemID> m_albumFilter;
    std::vector<ArtistAlbumBlock> m_blocks;
    std::optional<ItemID> m_blocksArtist;
    LoadState m_blocksState = LoadState::loading;
    std::vector<Album> m_allAlbums;
    std::vector<Album> m_everyAlbum;
    LoadState m_allAlbumsState = LoadState::loading;
    std::optional<ArtistAlbumBlock> m_soloBlock;
    LoadState m_soloState = LoadState::ready;
    std::optional<std::string> m_notice;
    bool m_isArtistConfirmed = true;
    double m_browserHeight = defaultHeight;

    int64_t m_artistsGeneration = 0;
    int64_t m_artistsApplied = 0;
    int64_t m_blocksGeneration = 0;
    int64_t m_blocksApplied = 0;
    int64_t m_allGeneration = 0;
    int64_t m_allApplied = 0;
    int64_t m_soloGeneration = 0;
    int64_t m_soloApplied = 0;

    LibraryRows<Album> m_shownAlbums;
    LibraryRows<Track> m_visibleTracks;
    // Last: their tasks end before the state they touch. Replacing a scope cancels its task.
    TaskScope m_tasks;
    std::unique_ptr<TaskScope> m_selectionTask;
    std::unique_ptr<TaskScope> m_soloTask;
};

} // namespace ostrel
