// The offline index's records as the remux pass reads and rewrites them.
#include "OstrelStore/index/OfflineIndex.h"
#include "OstrelStore/index/OfflineRemuxPassIndex.h"

#include "OstrelPlatform/system/Log.h"

namespace ostrel {

// Rows come back in rowid order, so the remux pass meets the downloads in a repeatable order. No
// value means the read failed, while an empty vector means the table was read and had no rows.
std::optional<std::vector<OfflineIndex::StoredFile>> OfflineIndex::storedFiles() const
{
    std::vector<StoredFile> result;
    const bool ok = read("the downloaded files", [&] {
        auto rows = m_db->prepare("SELECT accountKey, itemKey, fileName FROM DownloadRecord ORDER BY rowid");
        while (rows.step())
            result.push_back({rows.text(0), rows.text(1), rows.text(2)});
    });
    if (!ok)
        return std::nullopt; // a failed read is not "no records"
    return result;
}

// Looks up one record by account and item. If several rows match, the lowest rowid wins. The
// outcome of read() is not passed on, so no value means either that no row matched or that the
// read failed.
std::optional<std::string> OfflineIndex::storedFileName(const std::string &accountKey, const std::string &itemKey) const
{
    std::optional<std::string> result;
    read("a downloaded file", [&] {
        auto rows = m_db->prepare(
            "SELECT fileName FROM DownloadRecord WHERE accountKey = ? AND itemKey = ? ORDER BY rowid LIMIT 1");
        rows.bind(1, accountKey).bind(2, itemKey);
        if (rows.step())
            result = rows.text(0);
    });
    return result;
}

// Points the record at its new file and byte count in one statement, so the two columns never
// disagree. It returns true once the write goes through, even when no row matched the keys.
bool OfflineIndex::replaceStoredFile(const std::string &accountKey, const std::string &itemKey,
                                     const std::string &fileName, int64_t bytes)
{
    try {
        write("a rewritten file", [&] {
            m_db->prepare("UPDATE DownloadRecord SET fileName = ?, bytes = ? WHERE accountKey = ? AND itemKey = ?")
                .bind(1, fileName)
                .bind(2, bytes)
                .bind(3, accountKey)
                .bind(4, itemKey)
                .run();
        });
    } catch (const OfflineIndexError &) {
        // The account's entry goes on failure as well as on success, so no total from before the
        // attempt is kept.
        m_bytesByAccount.erase(accountKey);
        return false; // logged by write(); the record still names the old file
    }
    m_bytesByAccount.erase(accountKey);
    return true;
}

std::vector<RemuxPassIndex::Download> OfflineRemuxPassIndex::downloads()
{
    std::vector<Download> result;
    // value_or returns its own vector, which the loop keeps alive, so moving the strings out of it
    // is sound. A failed read becomes an empty list here.
    for (auto &file : m_index.storedFiles().value_or(std::vector<OfflineIndex::StoredFile>{}))
        result.push_back({std::move(file.accountKey), std::move(file.itemKey), std::move(file.fileName)});
    return result;
}

std::optional<std::string> OfflineRemuxPassIndex::currentFileName(const std::string &accountKey,
                                                                  const std::string &itemKey)
{
    return m_index.storedFileName(accountKey, itemKey);
}

bool OfflineRemuxPassIndex::replaceFile(const std::string &accountKey, const std::string &itemKey,
                                        const std::string &fileName, int64_t bytes)
{
    return m_index.replaceStoredFile(accountKey, itemKey, fileName, bytes);
}

} // namespace ostrel
