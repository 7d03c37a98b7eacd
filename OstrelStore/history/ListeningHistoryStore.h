#pragma once
// ListeningHistoryStore: the account's listening history (one entry per subject, newest first, at
// most 60), kept in the offline index and replaced as a whole after every change. The player and the
// play-on code record an entry when a queue starts from a play context; the home page reads history().
// A failed save is logged and otherwise ignored: the change stays in memory and reaches the index with
// the next save that works. It is the player's HistoryRecorder. Thread: the main thread.
// moc reads these headers as C++17 and cannot parse the codec's concepts; it needs none of them.
#ifndef Q_MOC_RUN
#include "OstrelCore/home/ListeningHistory.h"
#include "OstrelCore/values/Account.h"
#include "OstrelStore/index/OfflineIndex.h"
#include "OstrelStore/ports/HistoryRecorder.h"
#endif

#include <QObject>

namespace ostrel {

class ListeningHistoryStore : public QObject, public HistoryRecorder {
    Q_OBJECT

public:
    // Loads the account's history (empty when none is stored or none decodes).
    ListeningHistoryStore(const Account &account, OfflineIndex &index, QObject *parent = nullptr);

    const ListeningHistory &history() const { return m_history; }

    // Merges the entry; stores and tells observers only when the history changed.
    void record(HistoryEntry entry) override;
    // Merges playlists started on a companion device, the same way; an empty list does nothing.
    void recordPlaylistStarts(const std::vector<PlaylistStart> &starts);

signals:
    void historyChanged();

private:
    void apply(ListeningHistory merged);

    ListeningHistory m_history;
    std::string m_accountKey;
    OfflineIndex &m_index;
};

// HomeSnapshotStore: the last home page built for the account. snapshot() is the one found in the index
// when the store was made and never changes; save() replaces the stored one (a failure is ignored), so
// the next store of the account starts from it. Thread: the main thread.
class HomeSnapshotStore {
public:
    HomeSnapshotStore(const Account &account, OfflineIndex &index);

    const std::optional<HomeSnapshot> &snapshot() const { return m_snapshot; }
    void save(const HomeSnapshot &snapshot);

private:
    std::optional<HomeSnapshot> m_snapshot;
    std::string m_accountKey;
    OfflineIndex &m_index;
};

} // namespace ostrel
