/*
 * Measures the free space of a folder's file system and refuses a claimed length that would eat
 * into the reserve.
 */
#include "OstrelPlatform/system/FreeSpace.h"

#include "OstrelPlatform/system/AtomicFile.h"

#include <QFile>
#include <QFileInfo>

#include <sys/statvfs.h>

#include <limits>

namespace ostrel {

std::optional<int64_t> availableBytes(const QString &folder)
{
    struct statvfs info {};
    if (::statvfs(QFile::encodeName(folder).constData(), &info) != 0)
        return std::nullopt;
    // Block count times block size may exceed 64 bits, so the product is formed in 128 and then
    // capped at the largest int64_t.
    const unsigned __int128 bytes = static_cast<unsigned __int128>(info.f_bavail) * info.f_frsize;
    return static_cast<int64_t>(std::min<unsigned __int128>(bytes, std::numeric_limits<int64_t>::max()));
}

bool fitsInFreeSpace(int64_t claimedBytes, int64_t availableBytes)
{
    // Taking the reserve from the right side avoids the overflow that adding it to a huge claim
    // could cause. With 300 MiB free, 44 MiB fits and 45 MiB does not; with less than 256 MiB free
    // even 0 bytes is refused.
    return claimedBytes >= 0 && claimedBytes <= availableBytes - freeSpaceReserveBytes;
}

void ensureRoomFor(const QString &filePath, int64_t claimedBytes)
{
    if (claimedBytes < 0)
        throw FileWriteError(filePath, "a negative length was claimed");
    const std::optional<int64_t> available = availableBytes(QFileInfo(filePath).absolutePath());
    if (!available)
        return;
    if (!fitsInFreeSpace(claimedBytes, *available))
        throw FileWriteError(filePath, "not enough free space for " + std::to_string(claimedBytes) + " bytes (" +
                                           std::to_string(*available) + " bytes free)");
}

} // namespace ostrel
