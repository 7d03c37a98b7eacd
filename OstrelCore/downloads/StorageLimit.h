#pragma once
// StorageLimit: the storage limit the user sets for downloads (decimal gigabytes), with the byte
// arithmetic the download store applies before each download starts:
//   fitsWithinLimit(used, limit bytes, added): no limit, or limit >= used + added.
//   estimatedBytes(bit rate, duration): ceil(bitrate / 8 * duration); 0 when either is missing,
//   not above 0 or not a number; an estimate beyond 64 bits is held at the largest integer.
#include "OstrelCore/json/Json.h"

#include <cstdint>
#include <optional>

namespace ostrel {

class SettingsStore;

enum class StorageLimit { gb8, gb16, gb32, gb64, gb128, none };
constexpr auto enumTable(StorageLimit)
{
    return makeEnumTable<StorageLimit>({{StorageLimit::gb8, "8"},
                                        {StorageLimit::gb16, "16"},
                                        {StorageLimit::gb32, "32"},
                                        {StorageLimit::gb64, "64"},
                                        {StorageLimit::gb128, "128"},
                                        {StorageLimit::none, "none"}});
}

// 8, 16, 32, 64 or 128; none for no limit.
std::optional<int64_t> storageLimitGigabytes(StorageLimit limit);
// Gigabytes × 1,000,000,000; none for no limit.
std::optional<int64_t> storageLimitBytes(StorageLimit limit);
// Reads "storageLimit"; missing or unknown text gives gb8. Never fails.
StorageLimit loadStorageLimit(const SettingsStore &defaults);
// Stores the raw value under "storageLimit".
void saveStorageLimit(SettingsStore &defaults, StorageLimit limit);

int64_t estimatedBytes(std::optional<int64_t> bitrate, std::optional<double> durationSeconds);
bool fitsWithinLimit(int64_t usedBytes, std::optional<int64_t> limitBytes, int64_t addedBytes);

} // namespace ostrel
