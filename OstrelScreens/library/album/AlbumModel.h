#pragma once
// AlbumModel: the model behind one album page: the album's detail, its load state, a notice after a
// radio start, and the page's actions (play, shuffle, radio, queue, favourite, download).
//
// Where the detail comes from: a downloaded copy always wins (the album's own download, or a downloaded
// artist that lists it): every stored track while online, only the tracks on disk while offline, and
// no request at all. Tracks on disk only through a downloaded playlist make no copy. Without a copy the
// server's album detail is loaded; an unreachable server keeps what the page showed, unless a copy
// turned up while the request was out.
//
// Load (each takes the next generation; only the latest applies its answer or reports its error):
//   - a stored copy: fetched = it, ready, no request;
//   - else loading when nothing is shown yet, then albumDetail from the server (offline too);
//   - answer: fetched, ready (applied even when the caller's task was cancelled);
//   - error (not cancelled): unreachable with nothing shown falls back to the held tracks silently
//     when there are some; else onServerError, then unreachable or failed; what is shown stays.
//
// Derived values are computed on every read, so a download that finishes or goes shows at once:
// detail() (the stored copy, else fetched), album(), tracks(), formatBadge(), isFavourite() (the edits'
// mark keyed by the seed's id, defaulting to the album's own flag), downloadState(),
// addToPlaylistRequest() (a fresh id on every read; none without tracks).
//
// Observation: state, notice and fetched notify only when they change. QML reads the derived values
// through the listed properties; they re-read on `revision`, which moves with every change of the
// model and of the edits (favourite marks).
//
// Main thread. The page's actions started from QML run in the model's task scope; every continuation
// checks the model is still there before touching it (the player and the edits are looked up again).
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// moc reads these headers as C++17 and cannot parse the codec's concepts; it needs none of them.
#ifndef Q_MOC_RUN
#include "OstrelCore/library/FormatBadge.h"
#include "OstrelCore/values/AlbumDetail.h"
#include "OstrelScreens/library/context/LibraryContext.h"
#include "OstrelScreens/library/context/LoadState.h"
#include "OstrelScreens/library/parts/AddToPlaylistRequest.h"
#endif
#include "OstrelPlatform/async/TaskScope.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class AlbumModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The album page makes its model.")
    Q_PROPERTY(int loadState READ loadStateValue NOTIFY stateChanged)
    Q_PROPERTY(QString stateMessage READ stateMessageText NOTIFY stateChanged)
    Q_PROPERTY(QString notice READ noticeText NOTIFY noticeChanged)
    Q_PROPERTY(QString title READ titleText NOTIFY revisionChanged)
    Q_PROPERTY(QString artistName READ artistText NOTIFY revisionChanged)
    Q_PROPERTY(QString formatBadge READ formatBadgeText NOTIFY revisionChanged)
    Q_PROPERTY(int trackCount READ trackCount NOTIFY revisionChanged)
    Q_PROPERTY(bool favourite READ isFavourite NOTIFY revisionChanged)
    Q_PROPERTY(qint64 revision READ revision NOTIFY revisionChanged)

public:
    AlbumModel(Album seed, LibraryContext context, QObject *parent = nullptr);
    ~AlbumModel() override;

    // --- stored state ---
    const Album &seed() const { return m_seed; }
    LoadState state() const { return m_state; }
    const std::optional<std::string> &notice() const { return m_notice; }
    const std::shared_ptr<const AlbumDetail> &fetched() const { return m_fetched; }
    int64_t generation() const { return m_generation; }

    // --- derived values ---
    // The shown detail, shared (none while nothing is shown): reads never copy the tracks.
    std::shared_ptr<const AlbumDetail> detail() const;
    Album album() const;
    std::vector<Track> tracks() const;
    // The shown tracks without a copy (an empty list while nothing is shown).
    std::shared_ptr<const std::vector<Track>> sharedTracks() const;
    std::optional<FormatBadge> formatBadge() const;
    bool isFavourite() const;
    DownloadState downloadState() const;
    std::optional<AddToPlaylistRequest> addToPlaylistRequest() const;

    // --- operations (none throws) ---
    // token: the page's task; a cancelled load reports no error.
    QCoro::Task<void> load(CancelToken token = {});
    QCoro::Task<void> play(int64_t startIndex);
    QCoro::Task<void> shuffle();
    QCoro::Task<void> startRadio();
    QCoro::Task<void> queue(QueuePlacement placement);
    QCoro::Task<void> toggleFavourite();
    QCoro::Task<void> download();
    QCoro::Task<void> removeDownload();

    // --- for QML: each starts the operation in the model's scope ---
    Q_INVOKABLE void reload();
    Q_INVOKABLE void playFrom(int index);
    Q_INVOKABLE void playShuffled();
    Q_INVOKABLE void playRadio();
    Q_INVOKABLE void queueNext();
    Q_INVOKABLE void queueAtEnd();
    Q_INVOKABLE void flipFavourite();
    Q_INVOKABLE void keepOffline();
    Q_INVOKABLE void stopKeepingOffline();

    int loadStateValue() const { return static_cast<int>(m_state); }
    QString stateMessageText() const;
    QString noticeText() const { return m_notice ? QString::fromStdString(*m_notice) : QString(); }
    QString titleText() const;
    QString artistText() const;
    QString formatBadgeText() const;
    int trackCount() const;
    qint64 revision() const { return m_revision; }

signals:
    void stateChanged();
    void noticeChanged();
    void fetchedChanged();
    void revisionChanged();

private:
    std::optional<AlbumDetail> storedDetail() const;
    void setState(LoadState state);
    void setNotice(std::optional<std::string> notice);
    void setFetched(std::optional<AlbumDetail> fetched);
    void bumpRevision();

    Album m_seed;
    LibraryContext m_context;
    LoadState m_state = LoadState::loading;
    std::optional<std::string> m_notice;
    std::shared_ptr<const AlbumDetail> m_fetched;
    int64_t m_generation = 0;
    qint64 m_revision = 0;
    TaskScope m_tasks; // last: its tasks end before the state they touch
};

} // namespace ostrel
