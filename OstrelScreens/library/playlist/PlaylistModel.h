#pragma once
// PlaylistModel: the model behind one playlist's page and its editor: the entries (the server's, or
// the downloaded copy's), the page's actions (play, shuffle, radio, queue, download) and the edits
// (rename, delete, removing and reordering entries). Every edit goes to the server at once; entry edits
// show before the server answers.
//
// Entries shown: downloadedEntries() while the server's entries are not in use (none when the server's
// entries are held and the computer is online or the page is editing): every saved entry while online
// ("offline-0", "offline-1", … as entry ids), only those on disk while offline; else fetched.
//
// `generation` is raised by every load, fetch and change; an answer applies only while it still equals
// the number its request started with, so a late answer neither shows its entries nor clears a flag a
// newer operation set. A cancelled task's failure changes nothing.
//
// Load: does nothing while editing; clears isChanging, isPreparingEdit and hasServerEntries; a
// downloaded copy is shown with no request (refreshOnline fetches the server's entries later); else
// loading unless ready, offline the held entries stand in, then the server's entries. An unreachable
// failure with nothing shown falls back to the held entries silently; any other failure goes to
// onServerError and sets unreachable or failed (what is shown stays).
//
// Entry changes (remove, move) need: ready, the server's entries, online, no downloaded copy in use,
// and no rename or delete on its way. The new list shows at once, as a change of the rows it touches
// (the rows of trackRows go or move; the others stay). The requests run one after another in a task
// of their own; a change made while earlier ones are on their way waits in line behind them, never
// dropped (isChanging holds until the line is empty):
//   - remove: one removeFromPlaylist call with every entry id (the server client sends them in
//     batches a server's query length allows);
//   - move: the PlaylistReorder moves, one request after another; the first failure stops them.
// Success of the whole line: the server's entries are fetched again (its ids; changes made meanwhile
// are sent first and the fetch asked again); then playlistChanged (listChanged false).
// Failure: the changes still waiting are not sent (they were made on an order the server does not
// hold), the edits' notice shows the failure text and the error goes to onServerError, and no new
// change is taken until the server's entries are back. The server may already hold part of the
// changes (those before the failing one, the moves and batches before the failing one), so the entries
// are fetched again instead of putting the old list back: later moves are then computed from the
// server's real order. When that fetch fails too, the list from before the line comes back and the
// entries count as not the server's, so no further entry change is sent until a load or refresh
// succeeds. A partial change that the fetch shows is followed by playlistChanged as a success is.
//
// Leaving edit mode waits for the entry changes on their way, then renames. Rename trims the draft; blanks put the name back and send nothing; an unchanged name sends nothing.
// Delete answers true on success (the page closes) and leaves isChanging set.
//
// subtitle: "12 tracks · 50 min" (the count whenever known, also 0; the duration only above 0): the
// shown entries once ready, else the seed's own count and duration.
//
// On Linux no watch is ever paired (WatchLinking answers false), so the On Watch switch is never
// offered: hasWatch() and isOnWatch() are read, nothing toggles it.
//
// Main thread. Actions started from QML run in the model's task scope; every continuation checks the
// model is still there before touching it. An entry change's follow-up (playlistChanged) runs even
// when the page went away meanwhile.
#include <QAbstractItemModel>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// moc reads these headers as C++17 and cannot parse the codec's concepts; it needs none of them.
#ifndef Q_MOC_RUN
#include "OstrelCore/values/PlaylistEntry.h"
#include "OstrelScreens/library/context/LibraryContext.h"
#include "OstrelScreens/library/context/LibraryRows.h"
#include "OstrelScreens/library/context/LoadState.h"
#endif
#include "OstrelPlatform/async/TaskScope.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ostrel {

class PlaylistModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The playlist page makes its model.")
    Q_PROPERTY(int loadState READ loadStateValue NOTIFY stateChanged)
    Q_PROPERTY(QString stateMessage READ stateMessageText NOTIFY stateChanged)
    Q_PROPERTY(QString notice READ noticeText NOTIFY noticeChanged)
    Q_PROPERTY(QString name READ nameText NOTIFY seedChanged)
    Q_PROPERTY(QString subtitle READ subtitleText NOTIFY revisionChanged)
    Q_PROPERTY(int entryCount READ entryCount NOTIFY revisionChanged)
    Q_PROPERTY(bool isEditing READ isEditing NOTIFY isEditingChanged)
    Q_PROPERTY(QString draftName READ draftNameText WRITE setDraftNameText NOTIFY draftNameChanged)
    Q_PROPERTY(bool isChanging READ isChanging NOTIFY isChangingChanged)
    Q_PROPERTY(bool isPreparingEdit READ isPreparingEdit NOTIFY isPreparingEditChanged)
    Q_PROPERTY(bool canEdit READ canEdit NOTIFY revisionChanged)
    Q_PROPERTY(bool canEditEntries READ canEditEntries NOTIFY revisionChanged)
    // Whether entry changes are taken now, in edit mode too (the editor's table).
    Q_PROPERTY(bool canChangeEntries READ canChangeEntries NOTIFY revisionChanged)
    Q_PROPERTY(qint64 revision READ revision NOTIFY revisionChanged)
    // What the playlist page and its editor list and show, following the revision: the shown entries'
    // tracks as rows and as the track table's values, their entry ids, the sum of their known
    // durations, the seed's count and duration (undefined when it has none), its artwork ({item, tag}
    // or null), and the page's play state (0 the player is elsewhere, 1 playing this playlist, 2 paused
    // on it), told when the player's subject, position or playing change.
    Q_PROPERTY(QString playlistID READ playlistIDText CONSTANT)
    Q_PROPERTY(QAbstractItemModel *trackRows READ trackRows CONSTANT)
    Q_PROPERTY(QStringList entryIds READ entryIds NOTIFY revisionChanged)
    Q_PROPERTY(double knownSeconds READ knownSeconds NOTIFY revisionChanged)
    Q_PROPERTY(QVariant seedTrackCount READ seedTrackCount NOTIFY seedChanged)
    Q_PROPERTY(QVariant seedDuration READ seedDuration NOTIFY seedChanged)
    Q_PROPERTY(QVariant artwork READ artworkValue NOTIFY seedChanged)
    Q_PROPERTY(int playState READ playStateValue NOTIFY playStateChanged)

public:
    PlaylistModel(Playlist seed, LibraryContext context, QObject *parent = nullptr);
    ~PlaylistModel() override;

    // --- stored state ---
    const Playlist &seed() const { return m_seed; }
    LoadState state() const { return m_state; }
    const std::optional<std::string> &notice() const { return m_notice; }
    bool isEditing() const { return m_isEditing; }
    const std::string &draftName() const { return m_draftName; }
    void setDraftName(std::string name);
    bool isChanging() const { return m_isChanging; }
    bool isPreparingEdit() const { return m_isPreparingEdit; }
    int64_t generation() const { return m_generation; }
    const std::vector<PlaylistEntry> &fetched() const { return m_fetched; }
    bool hasServerEntries() const { return m_hasServerEntries; }

    // --- derived values ---
    std::optional<std::vector<PlaylistEntry>> downloadedEntries() const;
    std::vector<PlaylistEntry> entries() const;
    std::vector<Track> tracks() const;
    std::optional<std::string> subtitle() const;
    bool canEdit() const;
    bool canEditEntries() const;
    bool canChangeEntries() const;
    bool hasWatch() const;
    bool isOnWatch() const;
    DownloadState downloadState() const;

    // --- operations (none throws) ---
    // token: the page's task; a cancelled load reports no error.
    QCoro::Task<void> load(CancelToken token = {});
    QCoro::Task<void> refreshOnline();
    QCoro::Task<void> play(int64_t startIndex);
    QCoro::Task<void> shuffle();
    QCoro::Task<void> togglePlay();
    QCoro::Task<void> startRadio();
    QCoro::Task<void> queue(QueuePlacement placement);
    QCoro::Task<void> download();
    QCoro::Task<void> removeDownload();
    QCoro::Task<void> beginEdit();
    QCoro::Task<void> finishEdit();
    QCoro::Task<void> rename();
    // True when the server deleted the playlist.
    QCoro::Task<bool> deletePlaylist();
    // Positions in entries(); those outside the list are ignored.
    void remove(const std::set<int64_t> &positions);
    // Moves the entries at the positions to stand before `target` of the old list.
    void move(const std::set<int64_t> &positions, int64_t target);

    // --- for QML: each starts the operation in the model's scope ---
    Q_INVOKABLE void reload();
    Q_INVOKABLE void refresh();
    // The page's load: cancels the page's previous load, then loads and, when refreshes, refreshes
    // online after it (the desktop pages).
    Q_INVOKABLE void loadForPage(bool refreshes);
    Q_INVOKABLE void playFrom(int index);
    // The track table's play: the tracks as it shows them (JSON forms, in its order) from index, with
    // the playlist as the play context.
    Q_INVOKABLE void playShown(const QVariant &tracks, int index);
    Q_INVOKABLE void playShuffled();
    Q_INVOKABLE void togglePlayback();
    Q_INVOKABLE void playRadio();
    Q_INVOKABLE void queueNext();
    Q_INVOKABLE void queueAtEnd();
    Q_INVOKABLE void keepOffline();
    Q_INVOKABLE void stopKeepingOffline();
    Q_INVOKABLE void startEditing();
    Q_INVOKABLE void stopEditing();
    Q_INVOKABLE void applyName();
    // Emits deleted(true) when the playlist is gone.
    Q_INVOKABLE void deleteFromServer();
    Q_INVOKABLE void removeRows(const QList<int> &positions);
    Q_INVOKABLE void moveRows(const QList<int> &positions, int target);
    // While the playlist's collection is downloading (not stopped on a full disk): [downloaded, total];
    // else an empty list. Not observed (a binding re-reads it on the downloads' revision).
    Q_INVOKABLE QVariantList downloadingCounts() const;

    int loadStateValue() const { return static_cast<int>(m_state); }
    QString stateMessageText() const;
    QString noticeText() const { return m_notice ? QString::fromStdString(*m_notice) : QString(); }
    QString nameText() const { return QString::fromStdString(m_seed.name); }
    QString subtitleText() const;
    int entryCount() const;
    QString draftNameText() const { return QString::fromStdString(m_draftName); }
    void setDraftNameText(const QString &name) { setDraftName(name.toStdString()); }
    qint64 revision() const { return m_revision; }

    // --- for the playlist page ---
    QAbstractItemModel *trackRows() { return &m_trackRows; }
    QString playlistIDText() const { return QString::fromStdString(m_seed.id.rawValue); }
    QStringList entryIds() const;
    double knownSeconds() const;
    QVariant seedTrackCount() const;
    QVariant seedDuration() const;
    QVariant artworkValue() const;
    int playStateValue() const;

    // One request of an entry change: none when it succeeded, else its error.
    using EntriesRequest = std::function<QCoro::Task<std::optional<ServerError>>()>;

signals:
    void seedChanged();
    void stateChanged();
    void noticeChanged();
    void isEditingChanged();
    void draftNameChanged();
    void isChangingChanged();
    void isPreparingEditChanged();
    void fetchedChanged();
    void hasServerEntriesChanged();
    void revisionChanged();
    void deleted(bool ok);
    void playStateChanged();

private:
    bool isOnline() const;
    // The shown entries: the fetched list itself, or the downloaded copy put in holder.
    const std::vector<PlaylistEntry> &shownEntries(std::optional<std::vector<PlaylistEntry>> &holder) const;
    QCoro::Task<bool> fetchEntries(bool reportsFailure);
    // The line of entry changes on their way; the task that sends them keeps it while the page goes.
    struct EntryChanges;
    void applyEntries(std::vector<PlaylistEntry> entries, EntriesRequest request,
                      const std::function<void()> &showRows);
    QCoro::Task<void> runEntryChanges(std::shared_ptr<EntryChanges> changes);
    bool entryChangesRunning() const;
    QCoro::Task<void> deleteAndTell();
    QCoro::Task<void> pageLoad(bool refreshes, CancelToken token);
    void reportEditFailure(const ServerError &error);

    void setSeed(Playlist seed);
    void setState(LoadState state);
    void setNotice(std::optional<std::string> notice);
    void setEditing(bool on);
    void setChanging(bool on);
    void setPreparingEdit(bool on);
    void setFetched(std::vector<PlaylistEntry> entries);
    void setHasServerEntries(bool on);
    void bumpRevision();

    Playlist m_seed;
    LibraryContext m_context;
    LoadState m_state = LoadState::loading;
    std::optional<std::string> m_notice;
    bool m_isEditing = false;
    std::string m_draftName;
    bool m_isChanging = false;
    bool m_isPreparingEdit = false;
    int64_t m_generation = 0;
    std::vector<PlaylistEntry> m_fetched;
    bool m_hasServerEntries = false;
    qint64 m_revision = 0;
    LibraryRows<Track> m_trackRows;
    std::shared_ptr<EntryChanges> m_entryChanges;
    CancelSource m_pageLoad;
    TaskScope m_tasks; // last: its tasks end before the state they touch
};

} // namespace ostrel
