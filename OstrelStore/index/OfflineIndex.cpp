/*
 * Opens the SQLite store and the folder of downloaded files next to it, and provides the shared
 * steps for reading, writing and replacing records. Opening checks the file before changing it: a
 * newer schema is refused and left in place, while a damaged or foreign file is moved aside.
 * openOrFallback() turns such failures into an index kept in memory for the run. After that,
 * write() reports SQLite failures as OfflineIndexError, whereas read() logs them and returns
 * false. File names from records become paths only through fileLocation().
 */
#include "OstrelStore/index/OfflineIndex.h"

#include "OstrelPlatform/system/Log.h"
#include "OstrelPlatform/system/SafePath.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

namespace ostrel {

namespace {

constexpr std::string_view offlineIndexArea = "index";

// The six record types, in registration order. Dates are seconds since 2001-01-01 (Date), payloads
// JSON blobs. Nothing is unique; the two indexes only speed up the per-account lookups.
constexpr const char *schemaSql = R"(
CREATE TABLE DownloadRecord (accountKey TEXT NOT NULL, itemKey TEXT NOT NULL, trackData BLOB NOT NULL,
    deliveredData BLOB NOT NULL, fileName TEXT NOT NULL, bytes INTEGER NOT NULL, addedAt REAL NOT NULL);
CREATE TABLE ReportRecord (accountKey TEXT NOT NULL, reportID TEXT NOT NULL, reportData BLOB NOT NULL,
    playedAt REAL NOT NULL, held INTEGER NOT NULL DEFAULT 0);
CREATE TABLE PlaylistRecord (accountKey TEXT NOT NULL, playlistKey TEXT NOT NULL, position INTEGER NOT NULL,
    contentsData BLOB NOT NULL);
CREATE TABLE HistoryRecord (accountKey TEXT NOT NULL, historyData BLOB NOT NULL);
CREATE TABLE HomeRecord (accountKey TEXT NOT NULL, snapshotData BLOB NOT NULL);
CREATE TABLE CollectionRecord (accountKey TEXT NOT NULL, kind TEXT NOT NULL, itemKey TEXT NOT NULL,
    position INTEGER NOT NULL, collectionData BLOB NOT NULL);
CREATE INDEX DownloadRecordByAccount ON DownloadRecord (accountKey, itemKey);
CREATE INDEX ReportRecordByAccount ON ReportRecord (accountKey, held, playedAt);
)";

// Counts only these six names, so other tables in the file do not disturb the result. A new table
// has to be added to schemaSql, to this list and to tableCount together, or a complete store will
// be taken for a foreign one.
constexpr const char *tableCountSql =
    "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name IN ('DownloadRecord', 'ReportRecord', "
    "'PlaylistRecord', 'HistoryRecord', 'HomeRecord', 'CollectionRecord')";
constexpr int64_t tableCount = 6;

std::string text(const QString &value)
{
    return value.toStdString();
}

// Moves path to target when it exists; the companion files of SQLite follow with the same suffix.
void moveIfPresent(const QString &path, const QString &target)
{
    if (QFile::exists(path) && !QFile::rename(path, target))
        log::warning(offlineIndexArea, "could not move " + text(path) + " aside to " + text(target));
}

} // namespace

// With a folder, both the store and the downloads live there. Without one, the store is in memory
// but downloads still need a real folder, so one is made under the system's temporary path.
OfflineIndex::OfflineIndex(std::optional<QString> baseFolder)
{
    m_memoryOnly = !baseFolder.has_value();
    if (baseFolder) {
        // Made absolute at once, so a later change of the working directory does not move the
        // index.
        m_baseFolder = QDir::cleanPath(QDir(*baseFolder).absolutePath());
    } else {
        // The random part gives each memory-only index a folder of its own, so two running at once
        // do not mix their files.
        const QString name = QStringLiteral("Ostrel-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        m_baseFolder = QDir(QDir::tempPath()).filePath(name);
    }
    m_filesDirectory = QDir(m_baseFolder).filePath(QString::fromLatin1(downloadsFolderName));
    // Also creates the base folder, which must exist before its permissions are set or the store
    // file is opened in it. A folder that already exists counts as success.
    if (!QDir().mkpath(m_filesDirectory))
        throw OfflineIndexError(OfflineIndexError::Kind::cannotCreateFolder,
                                "the offline index cannot create " + text(m_filesDirectory));
    if (m_memoryOnly) {
        // Private to this user: downloads of a memory-only run are nobody else's business.
        QFile::setPermissions(m_baseFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // m_storePath stays empty on this path, which is how setAside() knows that there is no
        // file to move.
        openStore(":memory:");
        log::warning(offlineIndexArea, "the offline index is kept in memory for this run only; downloads go to " +
                                           text(m_filesDirectory));
    } else {
        m_storePath = QDir(m_baseFolder).filePath(QString::fromLatin1(storeFileName));
        openStore(text(m_storePath));
    }
}

// Nothing is created, repaired or moved here. A missing, unreadable or mismatched store ends in
// cannotOpen and the folder stays as it was.
OfflineIndex::OfflineIndex(const QString &baseFolder, ReadOnly)
{
    m_baseFolder = QDir::cleanPath(QDir(baseFolder).absolutePath());
    m_filesDirectory = QDir(m_baseFolder).filePath(QString::fromLatin1(downloadsFolderName));
    m_storePath = QDir(m_baseFolder).filePath(QString::fromLatin1(storeFileName));
    const std::string path = text(m_storePath);
    if (!QFileInfo::exists(m_storePath))
        throw OfflineIndexError(OfflineIndexError::Kind::cannotOpen, "there is no offline index at " + path);
    try {
        m_db = std::make_unique<SqliteDatabase>(SqliteDatabase::open(path, SqliteDatabase::Mode::readOnly));
        const int64_t version = m_db->queryInteger("PRAGMA user_version");
        const int64_t tables = m_db->queryInteger(tableCountSql);
        // Needs an exact match, so an older schema is refused as well as a newer one, and so is a
        // store with only 5 of the 6 tables.
        if (version != schemaVersion || tables != tableCount)
            throw OfflineIndexError(OfflineIndexError::Kind::cannotOpen,
                                    path + " is not an offline index of this version (schema " +
                                        std::to_string(version) + ", " + std::to_string(tables) + " of " +
                                        std::to_string(tableCount) + " tables)");
    } catch (const SqliteError &error) {
        throw OfflineIndexError(OfflineIndexError::Kind::cannotOpen, path + " cannot be read: " + error.what());
    }
}

std::unique_ptr<OfflineIndex> OfflineIndex::openReadOnly(const QString &baseFolder)
{
    return std::unique_ptr<OfflineIndex>(new OfflineIndex(baseFolder, ReadOnly{}));
}

OfflineIndex::~OfflineIndex() = default;

// Tries the folder once, then memory. A store that was just set aside is not replaced in this
// call: the run continues in memory, and a later open of the same folder no longer finds the moved
// file. If both attempts fail, the caller gets a std::runtime_error.
std::unique_ptr<OfflineIndex> OfflineIndex::openOrFallback(const QString &baseFolder)
{
    try {
        return std::make_unique<OfflineIndex>(baseFolder);
    } catch (const OfflineIndexError &error) {
        log::warning(offlineIndexArea, std::string("the offline index cannot be opened: ") + error.what());
    }
    try {
        return std::make_unique<OfflineIndex>(std::nullopt);
    } catch (const OfflineIndexError &error) {
        log::error(offlineIndexArea,
                   std::string("the memory-only offline index cannot be made either: ") + error.what());
    }
    throw std::runtime_error("The offline index could not be created.");
}

// The order matters: version, damage check, schema check, and only then the statements that write.
// On failure no connection is kept and an OfflineIndexError leaves the method.
void OfflineIndex::openStore(const std::string &path)
{
    try {
        m_db = std::make_unique<SqliteDatabase>(SqliteDatabase::open(path, SqliteDatabase::Mode::readWrite));
        // The first read of the header: a file that is not SQLite fails here with SQLITE_NOTADB.
        const int64_t version = m_db->queryInteger("PRAGMA user_version");
        // Tested before the damage and schema checks because those move the file away. A store
        // from a newer version must stay where that version will look for it.
        if (version > schemaVersion) {
            m_db.reset();
            throw OfflineIndexError(OfflineIndexError::Kind::newerSchema,
                                    path + " was written by a newer version of Ostrel (schema " +
                                        std::to_string(version) + "); it is left as it is");
        }
        // A healthy database answers with the single text "ok"; anything else, or no answer, ends
        // in setAside().
        const auto check = m_db->queryText("PRAGMA quick_check");
        if (check != "ok")
            setAside("it is damaged (" + check.value_or("no answer") + ")");
        // Checked before anything is written: a foreign file must be kept aside exactly as it was.
        const bool fresh = checkSchema();
        // Switching to WAL changes the file itself, so it waits until the file is accepted. An
        // in-memory database cannot use WAL and would fail this test.
        if (!m_memoryOnly) {
            const auto journal = m_db->queryText("PRAGMA journal_mode=WAL");
            if (journal != "wal")
                throw OfflineIndexError(OfflineIndexError::Kind::cannotOpen,
                                        path + " cannot use a write-ahead log (" + journal.value_or("") + ")");
        }
        // Makes SQLite sync the log at each commit, so a committed change survives a power
        // failure.
        m_db->exec("PRAGMA synchronous=FULL");
        // The tables and the version number are committed together. If creation is interrupted,
        // the file still has version 0 and no tables, and the next open treats it as fresh again.
        if (fresh)
            m_db->transaction([&] {
                m_db->exec(schemaSql);
                m_db->exec("PRAGMA user_version = " + std::to_string(schemaVersion));
            });
    } catch (const SqliteError &error) {
        // setAside() always throws, so the lines below handle only errors that do not mean damage;
        // for those the file stays in place.
        if (error.isDamagedFile())
            setAside(error.what());
        m_db.reset();
        throw OfflineIndexError(OfflineIndexError::Kind::cannotOpen, path + " cannot be opened: " + error.what());
    }
}

// Returns true when the schema has yet to be created and false when it is complete. Any other
// state goes to setAside(), which does not return. That includes an older non-zero version, as no
// step here upgrades a store.
bool OfflineIndex::checkSchema()
{
    const int64_t version = m_db->queryInteger("PRAGMA user_version");
    const int64_t tables = m_db->queryInteger(tableCountSql);
    if (version == schemaVersion && tables == tableCount)
        return false;
    // Counts every schema entry, not just the six tables. A file with version 0 and one foreign
    // table or view is therefore set aside, and only a truly empty one is filled.
    const int64_t anyTables = m_db->queryInteger("SELECT count(*) FROM sqlite_schema");
    if (version != 0 || anyTables != 0)
        setAside("it is not an offline index of this version (schema " + std::to_string(version) + ", " +
                 std::to_string(tables) + " of " + std::to_string(tableCount) + " tables)");
    return true;
}

void OfflineIndex::setAside(const std::string &why)
{
    // The connection has to be closed before its files are renamed.
    m_db.reset();
    if (m_storePath.isEmpty())
        throw OfflineIndexError(OfflineIndexError::Kind::notAnIndex, "the memory-only offline index failed: " + why);
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = m_storePath + QStringLiteral(".unreadable-") + stamp;
    // The stamp is exact to the second, so a second file set aside within the same second gets
    // "-2", the next "-3", and no earlier copy is overwritten.
    for (int n = 2; QFile::exists(target); ++n)
        target = m_storePath + QStringLiteral(".unreadable-") + stamp + QLatin1Char('-') + QString::number(n);
    moveIfPresent(m_storePath, target);
    // SQLite finds these files by the database's name plus the suffix. They take the new name too,
    // so changes still in the log stay with the kept copy, and a new store does not meet an old
    // log.
    for (const char *suffix : {"-wal", "-shm", "-journal"})
        moveIfPresent(m_storePath + QLatin1String(suffix), target + QLatin1String(suffix));
    const std::string message =
        text(m_storePath) + " is not a usable offline index: " + why + "; it was kept as " + text(target);
    log::warning(offlineIndexArea, message);
    throw OfflineIndexError(OfflineIndexError::Kind::notAnIndex, message);
}

// Only SqliteError is logged and turned into saveFailed; other exceptions thrown by fn pass
// through unchanged.
void OfflineIndex::write(const char *operation, const std::function<void()> &fn)
{
    try {
        m_db->transaction(fn);
    } catch (const SqliteError &error) {
        const std::string message = std::string(operation) + " was not stored: " + error.what();
        log::warning(offlineIndexArea, message);
        throw OfflineIndexError(OfflineIndexError::Kind::saveFailed, message);
    }
}

// fn may have filled part of its results before the error, so a caller that gets false must
// discard what was collected.
bool OfflineIndex::read(const char *operation, const std::function<void()> &fn) const
{
    try {
        fn();
        return true;
    } catch (const SqliteError &error) {
        log::warning(offlineIndexArea, std::string(operation) + " could not be read: " + error.what());
        return false;
    }
}

// Deleting and inserting share one transaction, so a failed row does not leave the account with
// half a list. A rowCount of 0 simply clears the account's rows. The delete statement takes the
// account key as its only bound value, while bindRow has to bind everything the insert needs, the
// key included.
void OfflineIndex::replaceAll(const char *operation, const char *deleteSql, const std::string &accountKey,
                              const char *insertSql, std::size_t rowCount,
                              const std::function<void(SqliteStatement &, std::size_t)> &bindRow)
{
    write(operation, [&] {
        m_db->prepare(deleteSql).bind(1, accountKey).run();
        for (std::size_t i = 0; i < rowCount; ++i) {
            // Prepared anew for each row, so no value bound for the previous row carries over.
            auto insert = m_db->prepare(insertSql);
            bindRow(insert, i);
            insert.run();
        }
    });
}

void OfflineIndex::skipped(const char *operation, const JsonError &error)
{
    log::debug(offlineIndexArea, std::string("a record of ") + operation + " in the offline index (" + storeFileName +
                                     ") does not decode and is skipped: " + error.describe());
}

// Returns the error without throwing it; the throw is left to the caller.
OfflineIndexError OfflineIndex::encodingFailed(const char *operation, const JsonError &error)
{
    return OfflineIndexError(OfflineIndexError::Kind::coderInvalidValue,
                             std::string(operation) + ": a value cannot be encoded: " + error.describe());
}

std::optional<QString> OfflineIndex::fileLocation(std::string_view fileName) const
{
    return joinSafePathComponent(m_filesDirectory, fileName);
}

// Goes through fileLocation(), so a stored name that is not a single component deletes nothing. A
// file that is already gone is not treated as a failure.
void OfflineIndex::deleteFile(const std::string &fileName) const
{
    const auto location = fileLocation(fileName);
    if (!location) {
        log::warning(offlineIndexArea, "a stored file name is not a single file name; nothing was deleted");
        return;
    }
    if (QFile::exists(*location) && !QFile::remove(*location))
        log::debug(offlineIndexArea, "could not delete " + text(*location));
}

// None means that the free space is unknown, which callers must not read as 0 bytes. QStorageInfo
// reports -1 when it has no figure, hence the test for negative values.
std::optional<int64_t> OfflineIndex::availableCapacity() const
{
    QStorageInfo storage(m_filesDirectory);
    if (!storage.isValid() || !storage.isReady())
        return std::nullopt;
    const int64_t available = storage.bytesAvailable();
    if (available < 0)
        return std::nullopt;
    return available;
}

// Gathers artwork across all accounts, as neither query filters by account key. None means the
// database could not be read, while an empty set means that no artwork was found; treating the
// first as the second would make artwork still in use look unreferenced.
std::optional<std::unordered_set<Artwork>> OfflineIndex::referencedArtwork() const
{
    std::unordered_set<Artwork> artwork;
    const bool ok = read("the referenced artwork", [&] {
        auto downloads = m_db->prepare("SELECT trackData FROM DownloadRecord");
        auto playlists = m_db->prepare("SELECT contentsData FROM PlaylistRecord");
        std::vector<std::string> trackPayloads;
        while (downloads.step())
            trackPayloads.push_back(downloads.blob(0));
        std::vector<std::string> playlistPayloads;
        while (playlists.step())
            playlistPayloads.push_back(playlists.blob(0));
        for (const auto &payload : trackPayloads) {
            // A track that does not decode adds no artwork, and the remaining records are still
            // read.
            try {
                const auto track = decodeJson<Track>(payload);
                if (track.artwork())
                    artwork.insert(*track.artwork());
            } catch (const JsonError &) {
            }
        }
        // A playlist's own artwork is read without needing the rest of its stored contents to decode.
        for (const auto &payload : playlistPayloads) {
            // With exceptions turned off, a parse error yields a discarded value, which fails the
            // is_object() test and skips the record.
            const Json document = Json::parse(payload, nullptr, false);
            if (!document.is_object() || !document.contains("playlist"))
                continue;
            // The contains() test above is required: operator[] on a const Json object has
            // undefined behaviour when the key is missing.
            const Json &playlist = document["playlist"];
            if (!playlist.is_object() || !playlist.contains("artwork"))
                continue;
            const Json &value = playlist["artwork"];
            if (!value.is_object() && !value.is_array())
                continue;
            try {
                artwork.insert(decodeJson<Artwork>(value.dump()));
            } catch (const JsonError &) {
            }
        }
    });
    if (!ok)
        return std::nullopt;
    return artwork;
}

} // namespace ostrel
