/*
 * Turns the description kept with a transfer task back into a job, names the files of new jobs,
 * and works out the delay after a failed attempt.
 */
#include "OstrelStore/downloads/DownloadEvent.h"

#include "OstrelPlatform/system/SafePath.h"

#include <QUuid>

namespace ostrel {

std::optional<DownloadJob> DownloadJob::fromDescription(const std::optional<std::string> &description)
{
    if (!description || description->empty())
        return std::nullopt;
    try {
        return decodeJson<DownloadJob>(*description);
    } catch (const JsonError &) {
        return std::nullopt;
    }
}

std::string DownloadJob::makeFileName(const std::optional<std::string> &containerHint)
{
    const std::string uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
    if (containerHint) {
        std::string named = uuid + "." + *containerHint;
        if (isSafePathComponent(named))
            return named;
    }
    return uuid;
}

double DownloadRetry::delay(int64_t attempt, double unit) const
{
    // Attempt 3 with unit 0.5 and base 0.25 shifts by 2, giving 1.5 × 0.25 × 4 = 1.5 seconds.
    // Shifting a 64-bit value by 64 or more is undefined in C++, hence the bound.
    const int64_t shift = std::max<int64_t>(attempt - 1, 0);
    const double factor = shift > 63 ? 0.0 : double(uint64_t(1) << shift);
    return (unit + 1) * base * factor;
}

} // namespace ostrel
