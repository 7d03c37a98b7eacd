#include "OstrelStore/history/ListeningHistoryStore.h"

namespace ostrel {

ListeningHistoryStore::ListeningHistoryStore(const Account &account, OfflineIndex &index, QObject *parent)
    : QObject(parent), m_accountKey(account.key()), m_index(index)
{
    m_history = m_index.history(m_accountKey);
}

void ListeningHistoryStore::record(HistoryEntry entry)
{
    apply(m_history.recording(entry));
}

void ListeningHistoryStore::recordPlaylistStarts(const std::vector<PlaylistStart> &starts)
{
    if (starts.empty())
        return;
    apply(m_history.mergingStarts(starts));
}

void ListeningHistoryStore::apply(ListeningHistory merged)
{
    if (merged == m_history)
        return;
    m_history = std::move(merged);
    emit historyChanged();
    try {
        m_index.saveHistory(m_history, m_accountKey);
    } catch (const OfflineIndexError &) {
        // Logged by the index; the next change saves the whole history again.
    }
}

HomeSnapshotStore::HomeSnapshotStore(const Account &account, OfflineIndex &index)
    : m_accountKey(account.key()), m_index(index)
{
    m_snapshot = m_index.homeSnapshot(m_accountKey);
}

void HomeSnapshotStore::save(const HomeSnapshot &snapshot)
{
    try {
        m_index.saveHomeSnapshot(snapshot, m_accountKey);
    } catch (const OfflineIndexError &) {
        // Logged by the index; the snapshot in the index stays the previous one.
    }
}

} // namespace ostrel
