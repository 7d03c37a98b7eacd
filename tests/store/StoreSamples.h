#pragma once
// Samples for the store tests, and StoreSabotage: a second connection to an index file that makes
// the index's own reads or writes fail for real (SQL triggers that abort, a table renamed away), or
// reads and plants raw rows the index's operations would never write.
#include "OstrelStore/index/OfflineIndex.h"
#include "OstrelStore/index/Sqlite.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace ostrel::test {

inline Track sampleTrack(const std::string &raw, std::optional<Artwork> artwork = std::nullopt)
{
    Track track;
    track.setID(ItemID::jellyfin(raw));
    track.setTitle("Track " + raw);
    track.setDuration(200);
    track.setArtwork(std::move(artwork));
    return track;
}

inline DownloadedTrack sampleDownload(const std::string &raw, std::string fileName, int64_t bytes, double addedAt)
{
    return DownloadedTrack{sampleTrack(raw), AudioFormat::make("flac", "flac"), std::move(fileName), bytes,
                           Date{addedAt}};
}

inline HistoryEntry albumEntry(const std::string &raw, double date)
{
    return HistoryEntry{HistorySubject::album(ItemID::jellyfin(raw)),
                        "Album " + raw,
                        std::nullopt,
                        std::nullopt,
                        std::nullopt,
                        Date{date}};
}

inline const std::string accountA = "https://music.example.org#user-a";
inline const std::string accountB = "https://music.example.org#user-b";

// Writes a file of the given bytes; fails the test when it cannot.
inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

class StoreSabotage {
public:
    explicit StoreSabotage(const QString &storePath)
        : m_db(SqliteDatabase::open(storePath.toStdString(), SqliteDatabase::Mode::readWrite))
    {}

    // Every statement of that kind ("INSERT", "DELETE", "UPDATE") on the table aborts.
    void failOn(const std::string &kind, const std::string &table)
    {
        m_db.exec("CREATE TRIGGER fail_" + kind + "_" + table + " BEFORE " + kind + " ON " + table +
                  " BEGIN SELECT RAISE(ABORT, 'injected failure'); END");
    }
    void stopFailing(const std::string &kind, const std::string &table)
    {
        m_db.exec("DROP TRIGGER fail_" + kind + "_" + table);
    }
    // Reads of the table fail until restoreTable.
    void hideTable(const std::string &table) { m_db.exec("ALTER TABLE " + table + " RENAME TO hidden_" + table); }
    void restoreTable(const std::string &table) { m_db.exec("ALTER TABLE hidden_" + table + " RENAME TO " + table); }

    int64_t count(const std::string &sqlWhere) const { return m_db.queryInteger("SELECT count(*) FROM " + sqlWhere); }
    const SqliteDatabase &db() const { return m_db; }

private:
    SqliteDatabase m_db;
};

} // namespace ostrel::test
