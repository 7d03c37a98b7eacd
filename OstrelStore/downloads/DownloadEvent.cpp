#include "OstrelStore/downloads/DownloadEvent.h"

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

double DownloadRetry::delay(int64_t attempt, double unit) const
{
    const int64_t shift = std::max<int64_t>(attempt - 1, 0);
    const double factor = shift > 63 ? 0.0 : double(uint64_t(1) << shift);
    return (unit + 1) * base * factor;
}

} // namespace ostrel
