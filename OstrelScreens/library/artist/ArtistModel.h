#pragma once
// ArtistModel: the model behind one artist page: the artist's albums, a few top tracks, the span of
// years the albums cover, a notice after a shuffle or radio start, and the page's actions.
//
// Where the detail comes from:
//   - a downloaded artist, online (storeFull): the stored artist and every album it was saved with,
//     shown at once, with the top tracks of the last server answer (the stored copy has none); a
//     refresh then asks the server for the top tracks only and leaves the stored albums alone;
//   - a downloaded artist, offline (storeHeld): only its albums with tracks on disk, no top tracks,
//     no request;
//   - not downloaded: the server's artist detail; offline with nothing shown, a detail built from the
//     artist's albums downloaded on their own stands in without a request.
// While a requested download is still being prepared the store has no copy to give, so the page goes
// on with the server's detail.
//
// Load and refresh share one generation number: a newer load drops the older one's answer, error and
// refresh. A load error (not cancelled): unreachable with nothing shown falls back to a detail built
// from downloads when one can be built, else onServerError and unreachable or failed; a refresh error
// only goes to onServerError and leaves the page ready.
//
// Shuffle plays the whole artist, not the shown list: the library context fetches random tracks of the
// artist ("Nothing to play here yet." or the failure text come back as the notice). Radio leaves the
// player's notice ("No more similar tracks.") in the model's.
//
// yearsText: the smallest and largest album year, "1998 – 2010" (en dash between blanks), one year
// alone when they are equal, none without years.
//
// Main thread. Actions started from QML run in the model's task scope; every continuation checks the
// model is still there before touching it.
#include <QAbstractItemModel>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// moc reads these headers as C++17 and cannot parse the codec's concepts; it needs none of them.
#ifndef Q_MOC_RUN
#include "OstrelCore/values/ArtistDetail.h"
#include "OstrelScreens/library/context/LibraryContext.h"
#include "OstrelScreens/library/context/LibraryRows.h"
#include "OstrelScreens/library/context/LoadState.h"
#endif
#include "OstrelPlatform/async/TaskScope.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class ArtistModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The artist page makes its model.")
    Q_PROPERTY(int loadState READ loadStateValue NOTIFY stateChanged)
    Q_PROPERTY(QString stateMessage READ stateMessageText NOTIFY stateChanged)
    Q_PROPERTY(QString notice READ noticeText NOTIFY noticeChanged)
    Q_PROPERTY(QString name READ nameText NOTIFY revisionChanged)
    Q_PROPERTY(QString yearsText READ yearsTextValue NOTIFY revisionChanged)
    Q_PROPERTY(int albumCount READ albumCount NOTIFY revisionChanged)
    Q_PROPERTY(bool favourite READ isFavourite NOTIFY revisionChanged)
    Q_PROPERTY(qint64 revision READ revision NOTIFY revisionChanged)
    // What the artist page lists and shows of the shown detail (the downloaded one, else the fetched
    // one), following the revision: its top tracks and albums as rows, whether there is a detail, the
    // shown artist's photo ({item, tag} or null) and the hero's detail line ("Rock · 12 albums").
    Q_PROPERTY(QAbstractItemModel *topTrackRows READ topTrackRows CONSTANT)
    Q_PROPERTY(QAbstractItemModel *albumRows READ albumRows CONSTANT)
    Q_PROPERTY(bool hasDetail READ hasDetail NOTIFY revisionChanged)
    Q_PROPERTY(QVariant photo READ photoValue NOTIFY revisionChanged)
    Q_PROPERTY(QString heroDetail READ heroDetailText NOTIFY revisionChanged)

public:
    ArtistModel(Artist seed, LibraryContext context, QObject *parent = nullptr);
    ~ArtistModel() override;

    // --- stored state ---
    const Artist &seed() const { return m_seed; }
    LoadState state() const { return m_state; }
    const std::optional<std::string> &notice() const { return m_notice; }
    const std::vector<Track> &topTracks() const { return m_topTracks; }
    const std::optional<ArtistDetail> &fetched() const { return m_fetched; }
    int64_t generation() const { return m_generation; }

    // --- derived values ---
    std::optional<ArtistDetail> downloadedDetail() const;
    std::optional<ArtistDetail> detail() const;
    Artist artist() const;
    bool isFavourite() const;
    DownloadState downloadState() const;
    std::optional<std::string> yearsText() const;

    // --- operations (none throws) ---
    // token: the page's task; a cancelled load or refresh reports no error.
    QCoro::Task<void> load(CancelToken token = {});
    QCoro::Task<void> fetch(int64_t number, CancelToken token = {});
    QCoro::Task<void> play(int64_t startIndex);
    QCoro::Task<void> shuffle();
    QCoro::Task<void> startRadio();
    QCoro::Task<void> toggleFavourite();
    QCoro::Task<void> download();
    QCoro::Task<void> removeDownload();

    // --- for QML: each starts the operation in the model's scope ---
    Q_INVOKABLE void reload();
    Q_INVOKABLE void playFrom(int index);
    Q_INVOKABLE void playShuffled();
    Q_INVOKABLE void playRadio();
    Q_INVOKABLE void flipFavourite();
    Q_INVOKABLE void keepOffline();
    Q_INVOKABLE void stopKeepingOffline();
    // The more menu's "Play next" and "Add to queue": the whole artist, its tracks resolved by the
    // library context.
    Q_INVOKABLE void queueNext();
    Q_INVOKABLE void queueAtEnd();

    int loadStateValue() const { return static_cast<int>(m_state); }
    QString stateMessageText() const;
    QString noticeText() const { return m_notice ? QString::fromStdString(*m_notice) : QString(); }
    QString nameText() const { return QString::fromStdString(artist().name); }
    QString yearsTextValue() const;
    int albumCount() const;
    qint64 revision() const { return m_revision; }

    // The years text of these albums (see above).
    static std::optional<std::string> yearsText(const std::vector<Album> &albums);

    // --- for the artist page ---
    QAbstractItemModel *topTrackRows() { return &m_topTrackRows; }
    QAbstractItemModel *albumRows() { return &m_albumRows; }
    bool hasDetail() const { return detail().has_value(); }
    // The top tracks in their JSON forms, as the track rows take them.
    QVariant photoValue() const;
    QString heroDetailText() const { return QString::fromStdString(heroDetail(artist())); }
    // The hero's detail line of an artist: its genre and its album count ("12 albums"), those it has,
    // joined by " · "; empty when it has neither.
    static std::string heroDetail(const Artist &artist);

signals:
    void stateChanged();
    void noticeChanged();
    void topTracksChanged();
    void fetchedChanged();
    void revisionChanged();

private:
    bool isOnline() const;
    void setState(LoadState state);
    void setNotice(std::optional<std::string> notice);
    void setTopTracks(std::vector<Track> tracks);
    void setFetched(std::optional<ArtistDetail> fetched);
    void bumpRevision();

    Artist m_seed;
    LibraryContext m_context;
    LoadState m_state = LoadState::loading;
    std::optional<std::string> m_notice;
    std::vector<Track> m_topTracks;
    std::optional<ArtistDetail> m_fetched;
    int64_t m_generation = 0;
    qint64 m_revision = 0;
    LibraryRows<Track> m_topTrackRows;
    LibraryRows<Album> m_albumRows;
    TaskScope m_tasks; // last: its tasks end before the state they touch
};

} // namespace ostrel
