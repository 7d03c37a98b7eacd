#pragma once
// OfflineIndex: the persistent record of what the application keeps per signed-in account: the
// downloads and where their files lie, the collections kept offline, stored playlists, play reports
// that still have to reach the server, the listening history and the last home page.
//
// Storage. A base folder holds "Offline.store" (SQLite, WAL journal, synchronous=FULL) and the
// "Downloads" folder with the audio files. Records of all accounts live side by side; every
// per-account operation takes the account key (Account::key()) and touches only that account's
// records. Payloads are the JSON forms of the value types, through the strict codec. Six tables, one
// per record type; no column is unique: uniqueness comes from the operations (one download per
// account and item, one history and one home record per account, collection and playlist lists
// replaced whole).
//
// Writes. Every operation is one transaction: it is stored whole or not at all, and a failure rolls
// back that operation alone. Files are deleted only after the transaction that forgets them has
// committed, so a failed write never leaves a record without its file. Throwing operations throw
// OfflineIndexError (coderInvalidValue when a value cannot be encoded, saveFailed when the write was
// rolled back); recordDownload and removeDownloads never throw and say whether they were stored.
//
// Reads. A read that fails counts as empty; a record whose payload no longer decodes is skipped and
// left in the store: no read deletes or repairs anything.
//
// Files. Stored file names come from records on disk; they are joined to the "Downloads" folder only
// as one safe path component (SafePath). A record whose name is not one counts as having no file:
// nothing outside the folder is ever read or deleted.
//
// Opening. With a base folder the index opens or creates the store there. A file that is not an
// index of ours (not SQLite, damaged, truncated) is moved aside to "Offline.store.unreadable-<time>"
// (never deleted) and opening throws notAnIndex; one written by a newer version is left in place and
// opening throws newerSchema. Without a base folder the index works in memory, with its "Downloads"
// folder in a new private temporary folder "Ostrel-<UUID>"; nothing persists. openOrFallback() is
// what the application calls: the real index, else (logged) the memory-only one.
//
// Read-only (openReadOnly): for tools that only look. Nothing is created, moved aside, checkpointed or
// written; an index that is missing, not SQLite or not of this schema throws cannotOpen; every write
// operation fails as a failed write does.
//
// Thread: the main thread only; every operation is synchronous.
#include "OstrelCore/downloads/DownloadCollection.h"
#include "OstrelCore/home/HomeSnapshot.h"
#include "OstrelCore/home/ListeningHistory.h"
#include "OstrelCore/playback/PlayReport.h"
#include "OstrelCore/values/Artwork.h"
#include "OstrelCore/values/PlaylistContents.h"
#include "OstrelStore/index/DownloadedTrack.h"
#include "OstrelStore/index/OfflineIndexError.h"
#include "OstrelStore/index/Sqlite.h"

#include <QString>
#include <QUuid>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace ostrel {

class OfflineIndex {
public:
    // The schema this version writes; a store with a higher one is refused.
    static constexpr int64_t schemaVersion = 1;
    static constexpr const char *storeFileName = "Offline.store";
    static constexpr const char *downloadsFolderName = "Downloads";

    // With a base folder: the persistent index there. Without: the memory-only index.
    // Throws OfflineIndexError (cannotCreateFolder, cannotOpen, notAnIndex, newerSchema).
    explicit OfflineIndex(std::optional<QString> baseFolder);
    ~OfflineIndex();
    OfflineIndex(const OfflineIndex &) = delete;
    OfflineIndex &operator=(const OfflineIndex &) = delete;

    // The index in baseFolder; when that cannot be opened, a warning naming why and the memory-only
    // index. Throws std::runtime_error("The offline index could not be created.") when neither works.
    static std::unique_ptr<OfflineIndex> openOrFallback(const QString &baseFolder);
    // The index in baseFolder, only read. Throws OfflineIndexError (cannotOpen).
    static std::unique_ptr<OfflineIndex> openReadOnly(const QString &baseFolder);

    // The "Downloads" folder (absolute, no trailing slash).
    const QString &filesDirectory() const { return m_filesDirectory; }
    // The base folder; for the memory-only index its private temporary folder.
    const QString &baseFolder() const { return m_baseFolder; }
    bool isMemoryOnly() const { return m_memoryOnly; }
    // Where the file of that name lies in filesDirectory; none when the name is not one safe component.
    std::optional<QString> fileLocation(std::string_view fileName) const;
    // The bytes still free on the volume of filesDirectory; none when that cannot be read.
    std::optional<int64_t> availableCapacity() const;
    // Every artwork that a stored download or stored playlist of any account refers to (a playlist's
    // own artwork, read tolerantly from its JSON); none when a read fails.
    std::optional<std::unordered_set<Artwork>> referencedArtwork() const;

    // --- Downloads, collections, playlists ----------------------------------------------------------
    // Makes the account hold exactly this download of the track (replacing an earlier record of the
    // same item, whose file is deleted after the commit when its name differs). False when nothing was
    // stored (the value does not encode, or the write failed).
    bool recordDownload(const DownloadedTrack &download, const std::string &accountKey);
    // The account's downloads, oldest first (ties in the order they were recorded).
    std::vector<DownloadedTrack> downloads(const std::string &accountKey) const;
    std::optional<DownloadedTrack> download(const ItemID &id, const std::string &accountKey) const;
    // Forgets the downloads of those items and, once that is committed, deletes their files. An empty
    // set does nothing. False when the write failed (then nothing was forgotten or deleted).
    bool removeDownloads(const std::unordered_set<ItemID> &ids, const std::string &accountKey);
    // The sum of the account's download sizes; cached per account between writes. A failed read gives
    // 0 and is not cached.
    int64_t usedBytes(const std::string &accountKey);
    std::vector<DownloadCollection> collections(const std::string &accountKey) const;
    // Replaces the account's collections by the list, in its order, duplicates kept.
    void saveCollections(const std::vector<DownloadCollection> &list, const std::string &accountKey);
    std::vector<PlaylistContents> playlists(const std::string &accountKey) const;
    void savePlaylists(const std::vector<PlaylistContents> &list, const std::string &accountKey);

    // --- Reports, history, home snapshot ------------------------------------------------------------
    // The account's reports that are not held, earliest playedAt first (ties in the order added).
    std::vector<PlayReport> reports(const std::string &accountKey) const;
    // Stores the report as a new record (an existing record with the same id is not looked up).
    void addReport(const PlayReport &report, bool held, const std::string &accountKey);
    // Makes every report with that id sendable; false (and nothing written) when none is stored.
    bool releaseReports(const QUuid &id, const std::string &accountKey);
    // Makes every held report of the account sendable but those whose id is in `keep`.
    void releaseHeldReports(const std::string &accountKey, const std::set<QUuid> &keep = {});
    // Deletes every record whose id is in the set (all records sharing an id).
    void deleteReports(const std::set<QUuid> &ids, const std::string &accountKey);
    // The stored history; the empty history when none is stored or none decodes.
    ListeningHistory history(const std::string &accountKey) const;
    void saveHistory(const ListeningHistory &history, const std::string &accountKey);
    std::optional<HomeSnapshot> homeSnapshot(const std::string &accountKey) const;
    void saveHomeSnapshot(const HomeSnapshot &snapshot, const std::string &accountKey);

    // --- for the remux pass (OfflineRemuxPassIndex) ---
    struct StoredFile {
        std::string accountKey;
        std::string itemKey;
        std::string fileName;
    };
    // Every download record of every account; none when the read fails.
    std::optional<std::vector<StoredFile>> storedFiles() const;
    // The file name of the first record of this account and item; none when there is none.
    std::optional<std::string> storedFileName(const std::string &accountKey, const std::string &itemKey) const;
    // Points every record of this account and item at fileName with bytes and forgets the account's
    // cached byte total. Deletes no file. False when the save failed (logged; nothing changed).
    bool replaceStoredFile(const std::string &accountKey, const std::string &itemKey, const std::string &fileName,
                           int64_t bytes);

private:
    struct ReadOnly {};
    OfflineIndex(const QString &baseFolder, ReadOnly);
    struct StoredDownload {
        int64_t rowID = 0;
        std::string fileName;
        int64_t bytes = 0;
    };

    void openStore(const std::string &path);
    // True for a new, empty store (the schema is still to be made); a foreign one is set aside.
    bool checkSchema();
    [[noreturn]] void setAside(const std::string &why);
    // Runs fn in one transaction; a failure is logged and thrown as saveFailed.
    void write(const char *operation, const std::function<void()> &fn);
    // Runs a read; a failure is logged and gives false (the caller's result stays empty).
    bool read(const char *operation, const std::function<void()> &fn) const;
    // One transaction: deleteSql (bound to the account key) then insertSql once per row, bindRow binding
    // every parameter of row i.
    void replaceAll(const char *operation, const char *deleteSql, const std::string &accountKey, const char *insertSql,
                    std::size_t rowCount, const std::function<void(SqliteStatement &, std::size_t)> &bindRow);
    // The payloads in the first column of sql (bound to the account key) decoded as T, at most limit of
    // them; a payload that does not decode is skipped (and logged), a failed read gives what was read.
    template <typename T>
    std::vector<T> readPayloads(const char *operation, const char *sql, const std::string &accountKey,
                                std::size_t limit = SIZE_MAX) const
    {
        std::vector<T> result;
        read(operation, [&] {
            auto rows = m_db->prepare(sql);
            rows.bind(1, accountKey);
            while (result.size() < limit && rows.step()) {
                try {
                    result.push_back(decodeJson<T>(rows.blob(0)));
                } catch (const JsonError &error) {
                    skipped(operation, error);
                }
            }
        });
        return result;
    }
    // The JSON of the value; throws coderInvalidValue when it cannot be encoded.
    template <typename T>
    static std::string encodePayload(const T &value, const char *operation)
    {
        try {
            return encodeJson(value);
        } catch (const JsonError &error) {
            throw encodingFailed(operation, error);
        }
    }
    template <typename T>
    static std::vector<std::string> encodePayloads(const std::vector<T> &values, const char *operation)
    {
        std::vector<std::string> payloads;
        for (const auto &value : values)
            payloads.push_back(encodePayload(value, operation));
        return payloads;
    }
    static void skipped(const char *operation, const JsonError &error);
    static OfflineIndexError encodingFailed(const char *operation, const JsonError &error);
    // Deletes the file of a record that was forgotten; an unsafe name is left alone.
    void deleteFile(const std::string &fileName) const;
    std::optional<DownloadedTrack> decodeDownload(const SqliteStatement &row) const;

    QString m_baseFolder;
    QString m_filesDirectory;
    QString m_storePath; // empty for the memory-only index
    bool m_memoryOnly = false;
    std::unique_ptr<SqliteDatabase> m_db;
    std::unordered_map<std::string, int64_t> m_bytesByAccount;
};

} // namespace ostrel
