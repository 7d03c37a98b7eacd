#pragma once
// Writing a file whole: a reader of the path sees the old content or the new, never a part, and
// nothing planted under a name we would use (a symlink at a predictable temporary name, a FIFO) is
// followed or truncated. Every file the application writes goes through here.
//
//     AtomicFile file(path, {.permissions = 0600});   // FileWriteError when it cannot be made
//     file.write(bytes);                               // as many times as needed
//     file.commit();                                   // now path holds the new content
//     // destroyed without commit(): the temporary file is removed, path is unchanged
//
// - The temporary file is created beside path under a fresh random name (".NAME.XXXXXXXX.tmp") with
//   O_CREAT | O_EXCL | O_NOFOLLOW, so an existing file or link of that name is never opened; its mode
//   is permissions less the umask from the first byte on (a token is never readable by others).
// - commit() flushes the data to disk (fsync), renames the temporary over path (rename replaces a
//   link at path itself, never the file it points to) and flushes the folder.
// - With expectedBytes, the constructor first checks that the file fits (FreeSpace.h).
// Failures throw FileWriteError, whose message reads "cannot write PATH: why".
//
// Thread: one object is used by one thread at a time; different objects are independent.
#include "OstrelPlatform/system/FileDescriptor.h"

#include <QByteArrayView>
#include <QString>

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace ostrel {

class FileWriteError : public std::runtime_error {
public:
    // "cannot write PATH: why"
    FileWriteError(const QString &path, const std::string &why);
};

class AtomicFile {
public:
    struct Options {
        mode_t permissions = 0644;            // less the umask
        std::optional<int64_t> expectedBytes; // checked against the free space first
    };

    explicit AtomicFile(QString path);
    AtomicFile(QString path, Options options);
    ~AtomicFile(); // removes the temporary file unless committed
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    void write(QByteArrayView bytes);
    void commit();

    const QString &path() const { return m_path; }
    int64_t bytesWritten() const { return m_written; }

private:
    QString m_path;
    QString m_temporaryPath;
    FileDescriptor m_fd;
    int64_t m_written = 0;
    bool m_committed = false;
};

// Writes bytes to path through an AtomicFile. Throws FileWriteError.
void writeFileAtomically(const QString &path, QByteArrayView bytes, mode_t permissions = 0644);

} // namespace ostrel
