#pragma once
// OfflineIndexDump: the records of an index file as JSON objects, for support and tests (the
// ostrel-offline tool). It opens the file read-only and never changes, repairs or moves it: a file that
// is not an index of this version is an error. Payloads are shown as the JSON they hold (a payload
// that is not JSON is described, not shown), and any member that could carry a secret (a token, an API
// key, a password) is replaced by "<redacted>", wherever it sits.
#include "OstrelCore/json/Json.h"
#include "OstrelStore/index/Sqlite.h"

#include <QString>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ostrel {

class OfflineIndexDump {
public:
    enum class Kind { downloads, reports, history, snapshots };
    static constexpr const char *kindNames = "downloads|reports|history|snapshots";
    static std::optional<Kind> kindNamed(std::string_view name);

    // Opens baseFolder/Offline.store read-only. Throws std::runtime_error with the reason.
    explicit OfflineIndexDump(const QString &baseFolder);

    // Every record of that kind, of every account, in the order stored.
    std::vector<Json> records(Kind kind) const;

    // The value with every secret-bearing member (and api_key in texts) replaced by "<redacted>".
    static Json redacted(Json value);

private:
    SqliteDatabase m_db;
};

} // namespace ostrel
