// The offline index's downloads, collections and playlists.
#include "OstrelStore/index/OfflineIndex.h"

#include "OstrelPlatform/system/Log.h"

namespace ostrel {

namespace {

constexpr std::string_view offlineIndexDownloadsArea = "index";

// The order matters: decodeDownload reads these columns by position, 0 to 4, so a column added or
// moved here needs the same change there. Both downloads() and download() build their SELECT from
// this list.
constexpr const char *downloadColumns = "trackData, deliveredData, fileName, bytes, addedAt";

} // namespace

// Turns the current row of a SELECT over downloadColumns into a value; the caller must have
// stepped onto a row first. Only a JSON failure is absorbed here, as an empty result, so one bad
// payload costs one record and not the whole list. Other exceptions pass on to the enclosing
// read().
std::optional<DownloadedTrack> OfflineIndex::decodeDownload(const SqliteStatement &row) const
{
    try {
        DownloadedTrack download;
        download.track = decodeJson<Track>(row.blob(0));
        download.delivered = decodeJson<AudioFormat>(row.blob(1));
        download.fileName = row.text(2);
        download.bytes = row.integer(3);
        download.addedAt = Date{row.real(4)};
        return download;
    } catch (const JsonError &error) {
        log::debug(offlineIndexDownloadsArea, "a download record in " +
                                                  (m_storePath.isEmpty() ? std::string("the memory-only offline index")
                                                                         : m_storePath.toStdString()) +
                                                  " does not decode and is skipped: " + error.describe());
        return std::nullopt;
    }
}

bool OfflineIndex::recordDownload(const DownloadedTrack &download, const std::string &accountKey)
{
    // The text form of the item id is the lookup key in the itemKey column; download() and
    // removeDownloads() derive it the same way, so a change to that form would orphan the stored
    // records.
    const std::string itemKey = download.track.id().description();
    std::string trackData;
    std::string deliveredData;
    try {
        // Both payloads are encoded before the transaction starts, so a value that cannot be
        // encoded returns false with the store and the cached byte total untouched.
        trackData = encodeJson(download.track);
        deliveredData = encodeJson(download.delivered);
    } catch (const JsonError &error) {
        log::warning(offlineIndexDownloadsArea,
                     "a download cannot be encoded and was not recorded: " + error.describe());
        return false;
    }

    // Filled inside the transaction but needed after it: the names say which files to delete, the
    // sizes correct the cached total.
    std::vector<StoredDownload> replaced;
    try {
        write("a download", [&] {
            auto find =
                m_db->prepare("SELECT rowid, fileName, bytes FROM DownloadRecord WHERE accountKey = ? AND itemKey = ?");
            find.bind(1, accountKey).bind(2, itemKey);
            // Gathers all matches, not just the first, because the table does not enforce one
            // record per account and item. The deletes wait until the SELECT has been stepped to
            // its end, so the table is not changed under a running cursor.
            while (find.step())
                replaced.push_back({find.integer(0), find.text(1), find.integer(2)});
            for (const auto &old : replaced)
                m_db->prepare("DELETE FROM DownloadRecord WHERE rowid = ?").bind(1, old.rowID).run();
            auto insert = m_db->prepare("INSERT INTO DownloadRecord (accountKey, itemKey, trackData, deliveredData, "
                                        "fileName, bytes, addedAt) VALUES (?, ?, ?, ?, ?, ?, ?)");
            insert.bind(1, accountKey)
                .bind(2, itemKey)
                .bindBlob(3, trackData)
                .bindBlob(4, deliveredData)
                .bind(5, download.fileName)
                .bind(6, download.bytes)
                .bind(7, download.addedAt.seconds);
            insert.run();
        });
    } catch (const OfflineIndexError &) {
        // Dropping the cached total makes the next usedBytes() sum the stored records again
        // instead of relying on a figure from before the failure.
        m_bytesByAccount.erase(accountKey);
        return false;
    }

    // Committed: only now may the replaced files go.
    const auto cached = m_bytesByAccount.find(accountKey);
    // Adjusts the total without a new query: with 900 cached, a replaced record of 300 bytes and a
    // new one of 500, it goes to 600 and then 1100. With no cached entry none is created, since
    // this download alone is not the account's total; usedBytes() will sum it when asked.
    for (const auto &old : replaced) {
        // With an unchanged name the file on disk now belongs to the new record, and deleting it
        // would leave that record without its audio.
        if (old.fileName != download.fileName)
            deleteFile(old.fileName);
        if (cached != m_bytesByAccount.end())
            cached->second -= old.bytes;
    }
    if (cached != m_bytesByAccount.end())
        cached->second += download.bytes;
    return true;
}

std::vector<DownloadedTrack> OfflineIndex::downloads(const std::string &accountKey) const
{
    std::vector<DownloadedTrack> result;
    read("the downloads", [&] {
        // rowid breaks ties between equal addedAt values, which keeps the order the same from call
        // to call.
        auto rows = m_db->prepare(std::string("SELECT ") + downloadColumns +
                                  " FROM DownloadRecord WHERE accountKey = ? ORDER BY addedAt, rowid");
        rows.bind(1, accountKey);
        while (rows.step())
            if (auto download = decodeDownload(rows))
                result.push_back(std::move(*download));
    });
    return result;
}

// Looks only at the record with the lowest rowid for this item. If that one does not decode the
// result is empty, just as when there is no record.
std::optional<DownloadedTrack> OfflineIndex::download(const ItemID &id, const std::string &accountKey) const
{
    std::optional<DownloadedTrack> result;
    read("a download", [&] {
        auto rows = m_db->prepare(std::string("SELECT ") + downloadColumns +
                                  " FROM DownloadRecord WHERE accountKey = ? AND itemKey = ? ORDER BY rowid LIMIT 1");
        rows.bind(1, accountKey).bind(2, id.description());
        if (rows.step())
            result = decodeDownload(rows);
    });
    return result;
}

bool OfflineIndex::removeDownloads(const std::unordered_set<ItemID> &ids, const std::string &accountKey)
{
    if (ids.empty())
        return true;
    // The ids are turned into their stored text form once, so each row's itemKey can be tested by
    // a set lookup.
    std::unordered_set<std::string> keys;
    for (const auto &id : ids)
        keys.insert(id.description());

    std::vector<StoredDownload> removed;
    try {
        // One pass over the account's records picks out the matches, however many ids were given.
        // An id without a record matches nothing and is no failure: the call still returns true.
        write("the removal of downloads", [&] {
            auto rows =
                m_db->prepare("SELECT rowid, itemKey, fileName, bytes FROM DownloadRecord WHERE accountKey = ?");
            rows.bind(1, accountKey);
            while (rows.step())
                if (keys.contains(rows.text(1)))
                    removed.push_back({rows.integer(0), rows.text(2), rows.integer(3)});
            for (const auto &record : removed)
                m_db->prepare("DELETE FROM DownloadRecord WHERE rowid = ?").bind(1, record.rowID).run();
        });
    } catch (const OfflineIndexError &) {
        m_bytesByAccount.erase(accountKey);
        return false;
    }

    const auto cached = m_bytesByAccount.find(accountKey);
    // Reached only after the commit, so a rolled back removal keeps its files. With 1000 bytes
    // cached, removing records of 200 and 300 leaves 500.
    for (const auto &record : removed) {
        deleteFile(record.fileName);
        if (cached != m_bytesByAccount.end())
            cached->second -= record.bytes;
    }
    return true;
}

int64_t OfflineIndex::usedBytes(const std::string &accountKey)
{
    // A cached total is returned without touching the store, so each operation that changes the
    // bytes of an account's records has to adjust or erase its entry.
    if (const auto cached = m_bytesByAccount.find(accountKey); cached != m_bytesByAccount.end())
        return cached->second;
    int64_t total = 0;
    const bool ok = read("the bytes in use", [&] {
        // SQL's sum over no rows is NULL; coalesce turns that into 0 for an account without
        // downloads. The sum uses the bytes column alone, so it also counts records whose payload
        // no longer decodes and which downloads() leaves out.
        auto sum = m_db->prepare("SELECT coalesce(sum(bytes), 0) FROM DownloadRecord WHERE accountKey = ?");
        sum.bind(1, accountKey);
        if (sum.step())
            total = sum.integer(0);
    });
    // A failed read is not a total: the next call asks again.
    if (ok)
        m_bytesByAccount[accountKey] = total;
    return total;
}

std::vector<DownloadCollection> OfflineIndex::collections(const std::string &accountKey) const
{
    return readPayloads<DownloadCollection>(
        "the collections", "SELECT collectionData FROM CollectionRecord WHERE accountKey = ? ORDER BY position, rowid",
        accountKey);
}

void OfflineIndex::saveCollections(const std::vector<DownloadCollection> &list, const std::string &accountKey)
{
    // Encodes the whole list before replaceAll deletes anything: if one entry fails, the exception
    // leaves the earlier collections in place.
    const auto payloads = encodePayloads(list, "the collections");
    replaceAll("the collections", "DELETE FROM CollectionRecord WHERE accountKey = ?", accountKey,
               "INSERT INTO CollectionRecord (accountKey, kind, itemKey, position, collectionData) "
               "VALUES (?, ?, ?, ?, ?)",
               list.size(), [&](SqliteStatement &insert, std::size_t i) {
                   // Row i takes its key columns from list[i] and its blob from payloads[i], so
                   // both must stay the same length and order. The index is stored as position,
                   // which collections() sorts by to give back the list's order. An empty list
                   // inserts nothing and so clears the account's collections.
                   const auto &ref = list[i].ref;
                   insert.bind(1, accountKey)
                       .bind(2, rawValue(ref.kind()))
                       .bind(3, ref.itemID().description())
                       .bind(4, static_cast<int64_t>(i))
                       .bindBlob(5, payloads[i]);
               });
}

std::vector<PlaylistContents> OfflineIndex::playlists(const std::string &accountKey) const
{
    return readPayloads<PlaylistContents>(
        "the playlists", "SELECT contentsData FROM PlaylistRecord WHERE accountKey = ? ORDER BY position, rowid",
        accountKey);
}

void OfflineIndex::savePlaylists(const std::vector<PlaylistContents> &list, const std::string &accountKey)
{
    // As with collections, an entry that cannot be encoded throws here, before the stored
    // playlists are deleted.
    const auto payloads = encodePayloads(list, "the playlists");
    replaceAll("the playlists", "DELETE FROM PlaylistRecord WHERE accountKey = ?", accountKey,
               "INSERT INTO PlaylistRecord (accountKey, playlistKey, position, contentsData) VALUES (?, ?, ?, ?)",
               list.size(), [&](SqliteStatement &insert, std::size_t i) {
                   // The index becomes the position that playlists() sorts by; equal playlist ids
                   // simply give separate rows.
                   insert.bind(1, accountKey)
                       .bind(2, list[i].playlist.id.description())
                       .bind(3, static_cast<int64_t>(i))
                       .bindBlob(4, payloads[i]);
               });
}

} // namespace ostrel
