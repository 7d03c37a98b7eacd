#pragma once
// DownloadsModel: the model behind the Downloads page of one account. It keeps which device the page
// shows (`side`: this computer, or a paired watch) and whether the page's texts still speak of pulling
// the list down (`pullsToRefresh`, true until the page shows a list; there is no pull on this desktop,
// so the page sets it false at once and offers "Try Again" instead), and derives every text, list and
// fraction of the page from the account's downloads, the watch playlists model and the Player's
// settings. It starts no task of its own and keeps no cache but the page's row lists: every other member computes its answer when asked.
//
// Texts join their parts with " · ".
//   storageText()        the byte count text of the stored bytes, + " of " + the limit's (G × 10^9)
//                        unless the limit is none: "1.2 GB of 8 GB".
//   storageFraction()    stored bytes / limit (may pass 1); none for no limit.
//   qualityText()        the download quality: "Original", "AAC 256 (High)", "AAC 192 (Medium)",
//                        "AAC 128 (Low)".
//   limitNotice()        while the limit blocks wanted tracks: "Storage limit reached" and "<n tracks>
//                        not downloaded. Remove a download, or raise the storage limit in Settings,
//                        then pull down|click Try Again to try again."
//   fullDiskNotice()     while downloads stand stopped for room on the disk (DownloadAction.h): by the
//                        free-space reserve, "Downloads stopped" and "Ostrel keeps 256 MB free on the
//                        disk that holds <folder>, and 19 MB is free now. Free some space there, then
//                        pull down|click Try Again to try again."; on a full disk, "The disk is full"
//                        and "Downloads stopped: there is no room left on the disk that holds <folder>.
//                        Free some space there, then pull down|click Try Again to try again."
//   waitText()           "Waiting for a connection." offline; the Wi-Fi text on a metered network.
//   inProgress() / downloaded()  the collections, newest first, split by their download state
//                        (downloaded, or anything else); each lands in exactly one.
//   progressFraction(c)  held / total, 0 for an empty collection.
//   isStalled()          not blocked by the limit, and some collection in progress has no track
//                        downloading.
//   activity(c)          what the collection is doing: "downloading", "waiting" (for a connection or
//                        Wi-Fi), "diskFull", "stoppedAtLimit", "paused" while incomplete, else "complete"; each row
//                        carries it as `activity` (only a downloading row shows a running ring).
//   statusLine(c)        kind word · "d of <t tracks>" · state word (Downloading, Waiting for a
//                        connection, Waiting for Wi-Fi, Stopped, <diskStopReason>, Stopped at the storage
//                        limit, Paused[, pull down to try again]) while incomplete; kind word · <t tracks> · size when complete.
//   route(ref)           the album, playlist or artist page; none for a single track.
//   open(ref)            a single track plays alone from the context "Downloads"; others do nothing.
//   refresh()            the watch side reloads the watch's playlists; this computer's side asks the
//                        downloads for a screen's sync pass.
//   remove(ref)          stops keeping the collection, without asking.
// The watch side (shown only with a paired watch, so never on this desktop): isWatchAvailable(),
// syncedText(), watchSummary(), watchPlaylists(), otherPlaylists(), playlistDetail(playlist).
//
// Observation: `revision` moves (revisionChanged) whenever the downloads, the watch model, the
// Player's settings, `side` or `pullsToRefresh` change; QML re-reads the derived properties then.
// The four row lists are built once per such change and kept (a read copies the kept list, so a
// Repeater reading them per delegate costs nothing); each tells its own signal only when its rows
// differ from the ones kept.
// Setting side or pullsToRefresh to the value they hold tells nobody. Main thread; the operations that
// QML starts run in the model's task scope, and each continuation checks the model is still there.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// moc reads these headers as C++17 and cannot parse the codec's concepts; it needs none of them.
#ifndef Q_MOC_RUN
#include "OstrelCore/playback/Quality.h"
#include "OstrelCore/values/Date.h"
#include "OstrelScreens/downloads/DownloadsSource.h"
#include "OstrelScreens/library/context/LibraryRoute.h"
#endif
#include "OstrelPlatform/async/TaskScope.h"
#include "OstrelScreens/library/context/LibraryNavigator.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class Player;
class WatchPlaylistsModel;

class DownloadsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The session makes the downloads model.")
    Q_PROPERTY(QString side READ sideName WRITE setSideName NOTIFY sideChanged)
    Q_PROPERTY(bool pullsToRefresh READ pullsToRefresh WRITE setPullsToRefresh NOTIFY pullsToRefreshChanged)
    Q_PROPERTY(qint64 revision READ revision NOTIFY revisionChanged)
    Q_PROPERTY(QString storageText READ storageQText NOTIFY revisionChanged)
    Q_PROPERTY(QVariant storageFraction READ storageFractionValue NOTIFY revisionChanged)
    Q_PROPERTY(QString qualityText READ qualityQText NOTIFY revisionChanged)
    Q_PROPERTY(QString limitTitle READ limitTitle NOTIFY revisionChanged)
    Q_PROPERTY(QString limitMessage READ limitMessage NOTIFY revisionChanged)
    Q_PROPERTY(QString fullDiskTitle READ fullDiskTitle NOTIFY revisionChanged)
    Q_PROPERTY(QString fullDiskMessage READ fullDiskMessage NOTIFY revisionChanged)
    Q_PROPERTY(QString waitText READ waitQText NOTIFY revisionChanged)
    Q_PROPERTY(QVariantList inProgressRows READ inProgressRows NOTIFY inProgressRowsChanged)
    Q_PROPERTY(QVariantList downloadedRows READ downloadedRows NOTIFY downloadedRowsChanged)
    Q_PROPERTY(bool isStalled READ isStalled NOTIFY revisionChanged)
    Q_PROPERTY(bool isWatchAvailable READ isWatchAvailable NOTIFY revisionChanged)
    // The storage card and the page's detail line of the side shown.
    Q_PROPERTY(QString cardTitle READ cardTitle NOTIFY revisionChanged)
    Q_PROPERTY(QString cardDetail READ cardDetail NOTIFY revisionChanged)
    Q_PROPERTY(QString cardSecondDetail READ cardSecondDetail NOTIFY revisionChanged)
    Q_PROPERTY(QVariant sideStorageFraction READ sideStorageFraction NOTIFY revisionChanged)
    Q_PROPERTY(QString pageDetail READ pageDetail NOTIFY revisionChanged)
    Q_PROPERTY(QString watchNotice READ watchNotice NOTIFY revisionChanged)
    Q_PROPERTY(QString watchMessage READ watchMessage NOTIFY revisionChanged)
    Q_PROPERTY(QVariantList watchRows READ watchRows NOTIFY watchRowsChanged)
    Q_PROPERTY(QVariantList otherRows READ otherRows NOTIFY otherRowsChanged)

public:
    enum class Side { phone, watch };

    struct Setup {
        std::shared_ptr<DownloadsSource> downloads;
        std::shared_ptr<WatchPlaylistsModel> watch; // none: no watch side
        QPointer<Player> player;                    // none: quality "Original", nothing plays
    };

    explicit DownloadsModel(Setup setup, QObject *parent = nullptr);
    ~DownloadsModel() override;

    Side side() const { return m_side; }
    void setSide(Side side);
    bool pullsToRefresh() const { return m_pullsToRefresh; }
    void setPullsToRefresh(bool pulls);
    qint64 revision() const { return m_revision; }

    std::string storageText() const;
    std::optional<double> storageFraction() const;
    std::string qualityText() const;
    struct Notice {
        std::string title;
        std::string message;
    };
    std::optional<Notice> limitNotice() const;
    std::optional<Notice> fullDiskNotice() const;
    std::optional<std::string> waitText() const;
    std::vector<DownloadCollection> inProgressCollections() const;
    std::vector<DownloadCollection> downloadedCollections() const;
    double progressFraction(const DownloadCollection &collection) const;
    bool isStalled() const;
    std::string activity(const DownloadCollection &collection) const;
    std::string statusLine(const DownloadCollection &collection) const;
    QCoro::Task<void> refresh();
    QCoro::Task<void> remove(CollectionRef ref);
    std::optional<LibraryRoute> route(const CollectionRef &ref) const;
    QCoro::Task<void> open(CollectionRef ref);
    bool isWatchAvailable() const;
    std::optional<std::string> syncedText(Date now = Date::now()) const;
    std::string watchSummary() const;
    std::vector<Playlist> watchPlaylists() const;
    std::vector<Playlist> otherPlaylists() const;
    std::optional<std::string> playlistDetail(const Playlist &playlist) const;
    // The page's "Try Again": no pull to refresh, and a stall, the limit notice or the full-disk notice.
    bool showsTryAgain() const;

    // --- for QML ---
    QString sideName() const { return m_side == Side::watch ? QStringLiteral("watch") : QStringLiteral("phone"); }
    void setSideName(const QString &name);
    QString storageQText() const { return QString::fromStdString(storageText()); }
    QVariant storageFractionValue() const;
    QString qualityQText() const { return QString::fromStdString(qualityText()); }
    QString limitTitle() const;
    QString limitMessage() const;
    QString fullDiskTitle() const;
    QString fullDiskMessage() const;
    QString waitQText() const;
    // One map per collection: {id, kind, title, detail, artwork ({item, tag} or null), isArtist,
    // isDownloaded, fraction}.
    QVariantList inProgressRows() const { return m_inProgressRows; }
    QVariantList downloadedRows() const { return m_downloadedRows; }
    QString cardTitle() const;
    QString cardDetail() const;
    QString cardSecondDetail() const;
    QVariant sideStorageFraction() const;
    QString pageDetail() const;
    QString watchNotice() const;
    QString watchMessage() const;
    // One map per playlist: {id, title, detail, artwork, isOn}.
    QVariantList watchRows() const { return m_watchRows; }
    QVariantList otherRows() const { return m_otherRows; }
    // A click on a download row: its page on the navigator (none: nothing), or a single track plays.
    Q_INVOKABLE void activate(const QString &collection, ostrel::LibraryNavigator *navigator);
    Q_INVOKABLE void removeCollection(const QString &collection);
    Q_INVOKABLE void tryAgain();
    Q_INVOKABLE void setOnWatch(const QString &playlist, bool on);

signals:
    void sideChanged();
    void pullsToRefreshChanged();
    void revisionChanged();
    void inProgressRowsChanged();
    void downloadedRowsChanged();
    void watchRowsChanged();
    void otherRowsChanged();

private:
    std::optional<DownloadCollection> collection(const QString &id) const;
    QVariantList rows(const std::vector<DownloadCollection> &collections) const;
    QVariantList playlistRows(const std::vector<Playlist> &playlists) const;
    void bump();
    void rebuildRows();

    Setup m_setup;
    Side m_side = Side::phone;
    bool m_pullsToRefresh = true;
    qint64 m_revision = 0;
    QVariantList m_inProgressRows;
    QVariantList m_downloadedRows;
    QVariantList m_watchRows;
    QVariantList m_otherRows;
    TaskScope m_tasks; // last: its tasks end before the state they touch
};

} // namespace ostrel
