/*
 * Turns the storage limit setting into bytes, loads and saves it, and does the sums that tell
 * whether one more download fits. The absence of a limit travels as an empty optional from
 * storageLimitGigabytes through storageLimitBytes to fitsWithinLimit, which then accepts any size.
 */
#include "OstrelCore/downloads/StorageLimit.h"

#include "OstrelCore/settings/SettingsKey.h"

#include "OstrelPlatform/settings/SettingsStore.h"

#include <cmath>
#include <limits>

namespace ostrel {

namespace {
constexpr std::string_view storageLimitKey = rawValue(SettingsKey::storageLimit);
}

std::optional<int64_t> storageLimitGigabytes(StorageLimit limit)
{
    switch (limit) {
    case StorageLimit::gb8:
        return 8;
    case StorageLimit::gb16:
        return 16;
    case StorageLimit::gb32:
        return 32;
    case StorageLimit::gb64:
        return 64;
    case StorageLimit::gb128:
        return 128;
    case StorageLimit::none:
        break;
    }
    return std::nullopt;
}

std::optional<int64_t> storageLimitBytes(StorageLimit limit)
{
    if (const auto gigabytes = storageLimitGigabytes(limit))
        return *gigabytes * 1'000'000'000;
    return std::nullopt;
}

StorageLimit loadStorageLimit(const SettingsStore &defaults)
{
    if (const auto text = defaults.stringValue(storageLimitKey))
        if (const auto limit = fromRawValue<StorageLimit>(*text))
            return *limit;
    return StorageLimit::gb8;
}

void saveStorageLimit(SettingsStore &defaults, StorageLimit limit)
{
    defaults.setString(storageLimitKey, std::string(rawValue(limit)));
}

int64_t estimatedBytes(std::optional<int64_t> bitrate, std::optional<double> durationSeconds)
{
    // `!(x > 0)` also catches NaN.
    if (!bitrate || *bitrate <= 0 || !durationSeconds || !(*durationSeconds > 0))
        return 0;
    // Dividing by 8 turns bits into bytes: 256000 bits per second over 180.5 seconds is 32000 *
    // 180.5 = 5,776,000 bytes. Rounding up counts a part of a byte as a whole one.
    const double estimate = std::ceil(static_cast<double>(*bitrate) / 8.0 * *durationSeconds);
    constexpr double beyond = 9223372036854775808.0; // 2^63: the first value that does not fit
    // Tested before the cast, because converting a double of 2^63 or more to int64_t is undefined.
    // An infinite duration also ends here.
    if (!(estimate < beyond))
        return std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(estimate);
}

bool fitsWithinLimit(int64_t usedBytes, std::optional<int64_t> limitBytes, int64_t addedBytes)
{
    if (!limitBytes)
        return true;
    // 128-bit sum: no overflow whatever the inputs.
    return static_cast<__int128>(usedBytes) + addedBytes <= static_cast<__int128>(*limitBytes);
}

} // namespace ostrel
