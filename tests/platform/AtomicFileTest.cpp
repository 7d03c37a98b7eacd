// Files written whole through a fresh temporary file, and the free-space check before a file of a
// claimed length is written.
#include "OstrelPlatform/system/AtomicFile.h"
#include "OstrelPlatform/system/FreeSpace.h"
#include "tests/support/Fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

using namespace ostrel;

namespace {

// An empty string means that no FileWriteError was thrown. Exceptions of other types pass through
// and fail the test.
std::string failureOf(const std::function<void()> &work)
{
    try {
        work();
    } catch (const FileWriteError &error) {
        return error.what();
    }
    return "";
}

} // namespace

TEST(AtomicFile, replacesTheFileWholeWithItsPermissionsFromTheStart)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("account.json");
    // The old file is readable by group and others, so the private mode found later must come from
    // the options and not from the file being replaced.
    writeFileAtomically(path, "old", 0644);
    {
        AtomicFile file(path, {.permissions = 0600, .expectedBytes = std::nullopt});
        file.write("new ");
        // Until the commit, readers see the old file; the temporary is already private.
        EXPECT_EQ(test::readFile(path), "old");
        // Hidden names are listed too, so the temporary file is found even if its name starts with
        // a dot. Two entries are expected: the old file and the temporary.
        const QStringList hidden = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
        ASSERT_EQ(hidden.size(), 2) << hidden.join(' ').toStdString();
        for (const QString &name : hidden) {
            if (name != "account.json") {
                // Masks out everything but the group and other read bits; an empty set means that
                // neither is granted.
                EXPECT_EQ(QFileInfo(folder.filePath(name)).permissions() &
                              (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                          QFileDevice::Permissions());
            }
        }
        file.write("content");
        file.commit();
        // "new " has 4 bytes and "content" has 7, so 11 over both writes.
        EXPECT_EQ(file.bytesWritten(), 11);
    }
    EXPECT_EQ(test::readFile(path), "new content");
    EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"account.json"});

    {
        // The inner block makes the destructor run before the checks that follow it.
        AtomicFile abandoned(path);
        abandoned.write("half");
    } // never committed
    EXPECT_EQ(test::readFile(path), "new content");
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"account.json"})
        << "an abandoned temporary file is removed";
}

// Links planted at the names a careless writer would use (FILE.partial, FILE.tmp, …) and at the
// path itself: none is written through; the path's link is replaced by the new file.
TEST(AtomicFile, neverWritesThroughAPlantedLink)
{
    QTemporaryDir folder;
    const QString victim = folder.filePath("victim");
    writeFileAtomically(victim, "precious");
    const QString path = folder.filePath("account.json");
    // The links must exist before the write, so that opening any of these names for writing would
    // follow the link and change the victim.
    for (const char *suffix : {".partial", ".tmp", ".new", ".part"})
        ASSERT_TRUE(QFile::link(victim, path + suffix));
    ASSERT_TRUE(QFile::link(victim, path));
    writeFileAtomically(path, "token", 0600);
    EXPECT_EQ(test::readFile(victim), "precious");
    // The path is now a file of its own. Had the write followed the link, the path would still be
    // one and the victim would hold "token".
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    EXPECT_EQ(test::readFile(path), "token");
}

TEST(AtomicFile, failuresNameTheFileAndTheCause)
{
    QTemporaryDir folder;
    const QString missing = folder.filePath("no/such/folder/out.json");
    const std::string message = failureOf([&] { writeFileAtomically(missing, "x"); });
    // The message names the path the caller asked for, not that of a temporary file, followed by
    // the system's text for the error.
    EXPECT_EQ(message, "cannot write " + missing.toStdString() + ": No such file or directory");
}

TEST(FreeSpace, aClaimedLengthMustFitWithTheReserveLeft)
{
    // 10 GiB. The cast comes before the shift because 10 << 30 does not fit in a 32-bit int.
    constexpr int64_t free = int64_t(10) << 30;
    struct Case {
        const char *name;
        int64_t claimed;
        int64_t available;
        bool fits;
    };
    // The limit is inclusive: a claim of free minus the reserve leaves exactly the reserve and
    // fits, one byte more does not. Adding the reserve to the largest int64_t would overflow, so
    // that row rules out a check built on such a sum. The last row refuses even zero bytes, since
    // the disk is already one byte short of the reserve.
    const std::vector<Case> cases{
        {"nothing", 0, free, true},
        {"all but the reserve", free - freeSpaceReserveBytes, free, true},
        {"one byte into the reserve", free - freeSpaceReserveBytes + 1, free, false},
        {"what a hostile server claims", std::numeric_limits<int64_t>::max(), free, false},
        {"a negative length", -1, free, false},
        {"nothing on a disk already inside the reserve", 0, freeSpaceReserveBytes - 1, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fitsInFreeSpace(c.claimed, c.available), c.fits) << c.name;
}

TEST(FreeSpace, aFileThatCannotFitIsRefusedBeforeItIsCreated)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("track.flac");
    const std::optional<int64_t> available = availableBytes(folder.path());
    ASSERT_TRUE(available.has_value());
    EXPECT_GT(*available, 0);
    // A folder that does not exist gives an empty optional, which keeps "unknown" apart from zero
    // bytes free.
    EXPECT_FALSE(availableBytes(folder.filePath("missing")).has_value());

    // Neither claim can fit on any disk, so the test does not depend on how much space this
    // machine has.
    for (const int64_t claimed : {std::numeric_limits<int64_t>::max(), int64_t(-1)}) {
        const std::string message =
            failureOf([&] { AtomicFile file(path, {.permissions = 0644, .expectedBytes = claimed}); });
        // rfind with position 0 can match only at the start, so this is a prefix test; the cause
        // after the prefix is left open.
        EXPECT_EQ(message.rfind("cannot write " + path.toStdString() + ": ", 0), 0u) << message;
    }
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).isEmpty()) << "nothing was created";
}
