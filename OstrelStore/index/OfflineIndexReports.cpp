// The offline index's play reports, listening history and home snapshot.
#include "OstrelStore/index/OfflineIndex.h"

#include "OstrelCore/json/UuidText.h"
#include "OstrelPlatform/system/Log.h"

namespace ostrel {

namespace {

constexpr std::string_view offlineIndexReportsArea = "index";

} // namespace

// Gives the reports that may be sent, leaving held ones out. Rows with equal play times keep their
// insertion order: times 100, 90, 100 inserted as A, B, C come back as B, A, C.
std::vector<PlayReport> OfflineIndex::reports(const std::string &accountKey) const
{
    return readPayloads<PlayReport>(
        "the play reports",
        "SELECT reportData FROM ReportRecord WHERE accountKey = ? AND held = 0 ORDER BY playedAt, rowid", accountKey);
}

void OfflineIndex::addReport(const PlayReport &report, bool held, const std::string &accountKey)
{
    // Encoded before the write begins, so the closure only has to bind finished bytes.
    const std::string payload = encodePayload(report, "a play report");
    write("a play report", [&] {
        // The ID, time and held flag get columns of their own beside the payload, so rows can be
        // found, sorted and released without decoding the blob.
        auto insert = m_db->prepare(
            "INSERT INTO ReportRecord (accountKey, reportID, reportData, playedAt, held) VALUES (?, ?, ?, ?, ?)");
        insert.bind(1, accountKey)
            .bind(2, uuidText(report.id))
            .bindBlob(3, payload)
            .bind(4, report.playedAt.seconds)
            .bind(5, held);
        insert.run();
    });
}

// Clears the held flag on the rows with this ID. True means a row was there, even one already
// released; false means none was found or the count could not be read. OutboxStore::release
// answers false by adding the report afresh.
bool OfflineIndex::releaseReports(const QUuid &id, const std::string &accountKey)
{
    int64_t found = 0;
    const bool ok = read("a play report", [&] {
        auto count = m_db->prepare("SELECT count(*) FROM ReportRecord WHERE accountKey = ? AND reportID = ?");
        count.bind(1, accountKey).bind(2, uuidText(id));
        if (count.step())
            found = count.integer(0);
    });
    if (!ok || found == 0)
        return false;
    write("the release of a play report", [&] {
        m_db->prepare("UPDATE ReportRecord SET held = 0 WHERE accountKey = ? AND reportID = ?")
            .bind(1, accountKey)
            .bind(2, uuidText(id))
            .run();
    });
    return true;
}

// Frees the account's held reports except those named in keep. With a, b and c held and b in keep,
// a and c become sendable and b stays held.
void OfflineIndex::releaseHeldReports(const std::string &accountKey, const std::set<QUuid> &keep)
{
    // The IDs are compared as text, so they must go through the same uuidText() that addReport
    // uses for the column.
    std::set<std::string> kept;
    for (const QUuid &id : keep)
        kept.insert(uuidText(id));
    std::vector<std::string> held;
    const bool ok = read("the held play reports", [&] {
        // The IDs are gathered first and updated afterwards, so this select is finished before its
        // rows change. DISTINCT is enough because the update reaches all rows that share an ID.
        auto select = m_db->prepare("SELECT DISTINCT reportID FROM ReportRecord WHERE accountKey = ? AND held != 0");
        select.bind(1, accountKey);
        while (select.step()) {
            std::string id = select.text(0);
            if (!kept.contains(id))
                held.push_back(std::move(id));
        }
    });
    // With nothing to release, or after a failed read, no write is started.
    if (!ok || held.empty())
        return;
    write("the release of held play reports", [&] {
        for (const std::string &id : held)
            m_db->prepare("UPDATE ReportRecord SET held = 0 WHERE accountKey = ? AND reportID = ?")
                .bind(1, accountKey)
                .bind(2, id)
                .run();
    });
}

// Removes the reports with these IDs, held or not, within one write. An ID that has no row simply
// deletes nothing.
void OfflineIndex::deleteReports(const std::set<QUuid> &ids, const std::string &accountKey)
{
    write("the removal of play reports", [&] {
        for (const auto &id : ids)
            m_db->prepare("DELETE FROM ReportRecord WHERE accountKey = ? AND reportID = ?")
                .bind(1, accountKey)
                .bind(2, uuidText(id))
                .run();
    });
}

ListeningHistory OfflineIndex::history(const std::string &accountKey) const
{
    // An account with no stored history gets an empty one, so callers need no special case for a
    // first run.
    auto found = readPayloads<ListeningHistory>(
        "the listening history", "SELECT historyData FROM HistoryRecord WHERE accountKey = ? ORDER BY rowid",
        accountKey, 1);
    return found.empty() ? ListeningHistory::make({}) : std::move(found.front());
}

void OfflineIndex::saveHistory(const ListeningHistory &history, const std::string &accountKey)
{
    // The binder below captures this string by reference, so it has to stay alive until
    // replaceAll() returns.
    const std::string payload = encodePayload(history, "the listening history");
    replaceAll("the listening history", "DELETE FROM HistoryRecord WHERE accountKey = ?", accountKey,
               "INSERT INTO HistoryRecord (accountKey, historyData) VALUES (?, ?)", 1,
               [&](SqliteStatement &insert, std::size_t) { insert.bind(1, accountKey).bindBlob(2, payload); });
}

std::optional<HomeSnapshot> OfflineIndex::homeSnapshot(const std::string &accountKey) const
{
    // Unlike history(), an absent row is reported as no value, so a caller can tell "never saved"
    // from a saved snapshot.
    auto found = readPayloads<HomeSnapshot>(
        "the home snapshot", "SELECT snapshotData FROM HomeRecord WHERE accountKey = ? ORDER BY rowid", accountKey, 1);
    if (found.empty())
        return std::nullopt;
    return std::move(found.front());
}

void OfflineIndex::saveHomeSnapshot(const HomeSnapshot &snapshot, const std::string &accountKey)
{
    const std::string payload = encodePayload(snapshot, "the home snapshot");
    // The account's earlier rows are deleted and a single one inserted, which is why the reader
    // above needs just the first.
    replaceAll("the home snapshot", "DELETE FROM HomeRecord WHERE accountKey = ?", accountKey,
               "INSERT INTO HomeRecord (accountKey, snapshotData) VALUES (?, ?)", 1,
               [&](SqliteStatement &insert, std::size_t) { insert.bind(1, accountKey).bindBlob(2, payload); });
}

} // namespace ostrel
