#pragma once
// Room on disk for a file whose length someone else claims (a server's Content-Length or
// Content-Range total): downloads, the stream cache and developer tools check it before writing, so a
// claim of many gigabytes fails at once instead of filling the disk.
#include <QString>

#include <cstdint>
#include <optional>

namespace ostrel {

// What is always left free on the file system: 256 MiB, so that writing a file we were told fits never
// leaves the user's system (logs, settings, other programs) without room.
inline constexpr int64_t freeSpaceReserveBytes = int64_t(256) << 20;

// The bytes an unprivileged user may still write on the file system holding folder; none when it
// cannot be told (the folder does not exist, statvfs fails).
std::optional<int64_t> availableBytes(const QString &folder);

// Whether a file of claimedBytes fits in availableBytes with freeSpaceReserveBytes left over.
bool fitsInFreeSpace(int64_t claimedBytes, int64_t availableBytes);

// Throws FileWriteError naming filePath when a file of claimedBytes does not fit in its folder with
// freeSpaceReserveBytes left over (or claimedBytes is negative). When the free space cannot be told,
// the write goes ahead and fails where the disk does.
void ensureRoomFor(const QString &filePath, int64_t claimedBytes);

} // namespace ostrel
