/*
 * Writes new content to a temporary file in the target's folder and puts it in place with a single
 * rename. The constructor opens the temporary file, write() appends to it, and commit() syncs,
 * closes and renames, in that order. The descriptor and the committed flag are separate states:
 * without a descriptor further writes are refused, while the flag, set only once the rename has
 * succeeded, decides whether the destructor deletes the temporary file.
 */
#include "OstrelPlatform/system/AtomicFile.h"

#include "OstrelPlatform/system/FreeSpace.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace ostrel {

namespace {

// Fresh names tried before giving up; a clash is already unlikely once.
constexpr int temporaryNameAttempts = 16;

std::string errnoText(int error)
{
    return std::strerror(error);
}

QString temporaryNameBeside(const QString &path)
{
    // The same folder normally means the same file system, which rename() needs to replace the
    // target in one step. For "/d/a.json" and the random number 0x1f the name is
    // "/d/.a.json.0000001f.tmp".
    const QFileInfo info(path);
    const QString random = QString::number(QRandomGenerator::system()->generate(), 16).rightJustified(8, u'0');
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.') + random +
           QStringLiteral(".tmp");
}

// Flushes a folder's entries (the rename) to disk; failure only costs durability, never content.
void syncFolder(const QString &folder)
{
    const FileDescriptor fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.isValid())
        ::fsync(fd.get());
}

} // namespace

FileWriteError::FileWriteError(const QString &path, const std::string &why)
    : std::runtime_error("cannot write " + path.toStdString() + ": " + why)
{}

AtomicFile::AtomicFile(QString path) : AtomicFile(std::move(path), Options{}) {}

AtomicFile::AtomicFile(QString path, Options options) : m_path(std::move(path))
{
    // Checked before a temporary file exists, so a refusal leaves nothing to remove; the
    // destructor does not run when this constructor throws.
    if (options.expectedBytes)
        ensureRoomFor(m_path, *options.expectedBytes);
    for (int attempt = 0; attempt < temporaryNameAttempts && !m_fd.isValid(); ++attempt) {
        m_temporaryPath = temporaryNameBeside(m_path);
        m_fd = FileDescriptor(::open(QFile::encodeName(m_temporaryPath).constData(),
                                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, options.permissions));
        // Only a name clash is worth another try with a new name; other errors, such as a missing
        // folder, would just repeat.
        if (!m_fd.isValid() && errno != EEXIST)
            throw FileWriteError(m_path, errnoText(errno));
    }
    if (!m_fd.isValid())
        throw FileWriteError(m_path, "no free temporary name beside it");
}

AtomicFile::~AtomicFile()
{
    if (!m_committed) {
        m_fd.reset();
        ::unlink(QFile::encodeName(m_temporaryPath).constData());
    }
}

void AtomicFile::write(QByteArrayView bytes)
{
    if (!m_fd.isValid())
        throw FileWriteError(m_path, "already committed");
    const char *data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(m_fd.get(), data, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw FileWriteError(m_path, n < 0 ? errnoText(errno) : std::string("nothing written"));
        // write() may take less than it was offered: of 100 bytes it may accept 60, and the next
        // round then offers the remaining 40.
        data += n;
        left -= n;
        m_written += n;
    }
}

void AtomicFile::commit()
{
    if (!m_fd.isValid())
        throw FileWriteError(m_path, "already committed");
    // The data must reach the disk before the rename, or a crash could leave the final name on a
    // file with missing content.
    if (::fsync(m_fd.get()) != 0)
        throw FileWriteError(m_path, errnoText(errno));
    // After a failed close() Linux has already freed the descriptor, so it is released rather than
    // closed again: its number may by then belong to a file another thread opened.
    if (::close(m_fd.get()) != 0) {
        const int error = errno;
        (void)m_fd.release();
        throw FileWriteError(m_path, errnoText(error));
    }
    (void)m_fd.release();
    if (::rename(QFile::encodeName(m_temporaryPath).constData(), QFile::encodeName(m_path).constData()) != 0)
        throw FileWriteError(m_path, errnoText(errno));
    // The temporary name is gone now, so the destructor must not unlink it. After a failure above,
    // the flag is still false and the destructor cleans up.
    m_committed = true;
    syncFolder(QFileInfo(m_path).absolutePath());
}

void writeFileAtomically(const QString &path, QByteArrayView bytes, mode_t permissions)
{
    AtomicFile file(path, {.permissions = permissions, .expectedBytes = std::nullopt});
    file.write(bytes);
    file.commit();
}

} // namespace ostrel
