/*
 * Turns the rows of an offline index into JSON objects for display, with secrets masked. The
 * constructor opens the store read-only and checks its schema number, so a dump object exists only
 * for an index whose tables it knows. records() then reads one table by rowid, puts the plain
 * columns and the parsed payloads into one object per row, and passes each object through
 * redacted() before returning it. Payloads are parsed as plain JSON and not decoded into the
 * application's types, so records that the index itself would skip still show up here.
 */
#include "OstrelStore/index/OfflineIndexDump.h"

#include "OstrelStore/index/OfflineIndex.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cctype>

namespace ostrel {

namespace {

// Every failure leaves as a std::runtime_error whose message names the path. The schema must match
// exactly: with schemaVersion 1, a store at 0 or 2 is refused, because the SELECTs in records()
// are written for that one layout.
SqliteDatabase openReadOnly(const QString &baseFolder)
{
    const QString path = QDir(baseFolder).filePath(QString::fromLatin1(OfflineIndex::storeFileName));
    // Checked first so that a missing store gets its own plain message instead of SQLite's general
    // open error.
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

std::string lowerCase(std::string text)
{
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for non-ASCII bytes. Bytes map one to one, so the length stays the
    // same; redactQueryKeys depends on that.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool isSecretName(std::string name)
{
    name = lowerCase(std::move(name));
    return name == "token" || name == "accesstoken" || name == "api_key" || name == "apikey" || name == "password";
}

// A URL's api_key (or api_token) query value, wherever it stands in the text, becomes "<redacted>".
std::string redactQueryKeys(const std::string &text)
{
    // The search runs on the lowercase copy, so "API_KEY=" is found too, while the output is cut
    // from the original text at the same offsets.
    const std::string lower = lowerCase(text);
    std::string out;
    std::size_t copied = 0;
    std::size_t at = 0;
    while (true) {
        std::size_t found = std::string::npos;
        std::size_t nameLength = 0;
        for (const std::string name : {"api_key=", "apikey=", "api_token="}) {
            const auto position = lower.find(name, at);
            // Keeps the earliest match of the three names. npos is the largest value, so a name
            // that does not occur never wins.
            if (position < found) {
                found = position;
                nameLength = name.size();
            }
        }
        if (found == std::string::npos)
            break;
        const std::size_t valueStart = found + nameLength;
        // The value ends at the first of these delimiters or at the end of the text. In
        // "api_key=abc&x=1" it spans offsets 8 to 11, and the result is "api_key=<redacted>&x=1".
        const std::size_t valueEnd = text.find_first_of("&# \t\n\"", valueStart);
        out += text.substr(copied, valueStart - copied) + "<redacted>";
        // Both positions move past the value, so the loop always advances and the secret is never
        // copied; what follows the last match is appended at the return.
        copied = at = valueEnd == std::string::npos ? text.size() : valueEnd;
    }
    return out + text.substr(copied);
}

Json payload(const std::string &bytes)
{
    // The last argument turns off exceptions: bad input, including an empty blob, gives a
    // discarded value, which is replaced by a note of its size so that one broken payload does not
    // end the dump.
    Json parsed = Json::parse(bytes, nullptr, false);
    if (parsed.is_discarded())
        return "<not JSON: " + std::to_string(bytes.size()) + " bytes>";
    return parsed;
}

} // namespace

// Matches exactly and by case; a new kind needs its name here, in kindNames and a case in
// records().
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

// Walks the value depth first. A member with a secret name is replaced whole, even if it holds an
// object or array; other members and elements are visited recursively, and strings are searched
// for query keys. Numbers, booleans and null come back unchanged.
Json OfflineIndexDump::redacted(Json value)
{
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
        value = redactQueryKeys(value.get<std::string>());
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
            // Each inner pair starts with a string, which makes the JSON library build an object
            // from the braces rather than an array.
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
    // Runs over the finished records, so the plain columns such as fileName are masked by the same
    // rules as the payloads.
    for (auto &record : out)
        record = redacted(std::move(record));
    return out;
}

} // namespace ostrel
