#include "OstrelStore/index/OfflineIndexDump.h"

#include "OstrelStore/index/OfflineIndex.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cctype>
#include <regex>

namespace ostrel {

namespace {

SqliteDatabase openReadOnly(const QString &baseFolder)
{
    const QString path = QDir(baseFolder).filePath(QString::fromLatin1(OfflineIndex::storeFileName));
    if (!QFile::exists(path))
        throw std::runtime_error("there is no offline index (" + path.toStdString() + " is missing)");
    try {
        auto db = SqliteDatabase::open(path.toStdString(), SqliteDatabase::Mode::readOnly);
        const int64_t version = db.queryInteger("PRAGMA user_version");
        if (version != OfflineIndex::schemaVersion)
            throw std::runtime_error(path.toStdString() + " has schema " + std::to_string(version) + ", not " +
                                     std::to_string(OfflineIndex::schemaVersion));
        return db;
    } catch (const SqliteError &error) {
        throw std::runtime_error(path.toStdString() + ": " + error.what());
    }
}

bool isSecretName(std::string name)
{
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name == "token" || name == "accesstoken" || name == "api_key" || name == "apikey" || name == "password";
}

Json payload(const std::string &bytes)
{
    Json parsed = Json::parse(bytes, nullptr, false);
    if (parsed.is_discarded())
        return "<not JSON: " + std::to_string(bytes.size()) + " bytes>";
    return parsed;
}

} // namespace

std::optional<OfflineIndexDump::Kind> OfflineIndexDump::kindNamed(std::string_view name)
{
    if (name == "downloads")
        return Kind::downloads;
    if (name == "reports")
        return Kind::reports;
    if (name == "history")
        return Kind::history;
    if (name == "snapshots")
        return Kind::snapshots;
    return std::nullopt;
}

OfflineIndexDump::OfflineIndexDump(const QString &baseFolder) : m_db(openReadOnly(baseFolder)) {}

Json OfflineIndexDump::redacted(Json value)
{
    static const std::regex apiKey(R"(((?:api_key|ApiKey|api_token)=)[^&#\s"]*)", std::regex::icase);
    if (value.is_object()) {
        for (auto &[name, member] : value.items()) {
            if (isSecretName(name))
                member = "<redacted>";
            else
                member = redacted(std::move(member));
        }
    } else if (value.is_array()) {
        for (auto &element : value)
            element = redacted(std::move(element));
    } else if (value.is_string()) {
        value = std::regex_replace(value.get<std::string>(), apiKey, "$1<redacted>");
    }
    return value;
}

std::vector<Json> OfflineIndexDump::records(Kind kind) const
{
    std::vector<Json> out;
    try {
        switch (kind) {
        case Kind::downloads: {
            auto rows = m_db.prepare("SELECT accountKey, itemKey, fileName, bytes, addedAt, trackData, deliveredData "
                                     "FROM DownloadRecord ORDER BY rowid");
            while (rows.step())
                out.push_back({{"accountKey", rows.text(0)},
                               {"itemKey", rows.text(1)},
                               {"fileName", rows.text(2)},
                               {"bytes", rows.integer(3)},
                               {"addedAt", rows.real(4)},
                               {"track", payload(rows.blob(5))},
                               {"delivered", payload(rows.blob(6))}});
            break;
        }
        case Kind::reports: {
            auto rows = m_db.prepare(
                "SELECT accountKey, reportID, playedAt, held, reportData FROM ReportRecord ORDER BY rowid");
            while (rows.step())
                out.push_back({{"accountKey", rows.text(0)},
                               {"reportID", rows.text(1)},
                               {"playedAt", rows.real(2)},
                               {"held", rows.integer(3) != 0},
                               {"report", payload(rows.blob(4))}});
            break;
        }
        case Kind::history: {
            auto rows = m_db.prepare("SELECT accountKey, historyData FROM HistoryRecord ORDER BY rowid");
            while (rows.step())
                out.push_back({{"accountKey", rows.text(0)}, {"history", payload(rows.blob(1))}});
            break;
        }
        case Kind::snapshots: {
            auto rows = m_db.prepare("SELECT accountKey, snapshotData FROM HomeRecord ORDER BY rowid");
            while (rows.step())
                out.push_back({{"accountKey", rows.text(0)}, {"snapshot", payload(rows.blob(1))}});
            break;
        }
        }
    } catch (const SqliteError &error) {
        throw std::runtime_error(std::string("the records cannot be read: ") + error.what());
    }
    for (auto &record : out)
        record = redacted(std::move(record));
    return out;
}

} // namespace ostrel
