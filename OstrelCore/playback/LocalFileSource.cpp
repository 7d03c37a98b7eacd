/*
 * Turns a local file URL into a byte-range source: the constructor checks the path and measures
 * the file, and later reads are clamped to that length. read() wraps the synchronous readRange(),
 * which opens the file and reads by explicit offsets within one call. No descriptor or offset is
 * kept in the object, so close() has nothing to release. A file that grows after construction is
 * still read only up to the measured length.
 */
#include "OstrelCore/playback/LocalFileSource.h"

#include "OstrelPlatform/system/FileDescriptor.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace ostrel {
namespace {

std::filesystem::path localPath(const QUrl &url)
{
    if (!url.isLocalFile())
        throw std::filesystem::filesystem_error("not a local file URL",
                                                std::make_error_code(std::errc::invalid_argument));
    return std::filesystem::path(url.toLocalFile().toStdString());
}

// The URL's path extension in lower case: the text after the last "." of the last path component,
// none when there is no such text or the name only starts with a dot.
std::optional<std::string> pathExtension(const QUrl &url)
{
    const QString name = url.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    // "song.FLAC" has its dot at 4 and gives "flac"; ".flac" (dot at 0) and "song." (dot at the
    // end) give none.
    if (dot <= 0 || dot == name.size() - 1)
        return std::nullopt;
    return name.mid(dot + 1).toLower().toStdString();
}

} // namespace

// A given hint wins even when its text is empty; only an absent one falls back to the extension.
// The length 0 set here holds until the body has measured the file.
LocalFileSource::LocalFileSource(const QUrl &url, std::optional<std::string> containerHint)
    : m_url(url), m_containerHint(containerHint ? std::move(containerHint) : pathExtension(url)),
      m_access(AudioSourceAccess::byteRanges(0))
{
    const std::filesystem::path path = localPath(url);
    // A missing file is no error for status(), which reports it as a file type, so the check below
    // has to throw for it.
    const std::filesystem::file_status status = std::filesystem::status(path); // throws when unreadable
    if (!std::filesystem::exists(status))
        throw std::filesystem::filesystem_error("file not found", path,
                                                std::make_error_code(std::errc::no_such_file_or_directory));
    int64_t size = 0;
    // file_size() is meant for regular files. For a folder the size stays 0, and readRange() then
    // clamps each range to an empty one.
    if (std::filesystem::is_regular_file(status))
        size = static_cast<int64_t>(std::filesystem::file_size(path));
    m_access = AudioSourceAccess::byteRanges(size);
}

std::string LocalFileSource::description() const
{
    return "LocalFileSource(" + m_url.fileName().toStdString() + ")";
}

QByteArray LocalFileSource::readRange(int64_t lower, int64_t upper, const CancelToken &token) const
{
    // Checked once, before the file is opened; a read already under way is not interrupted.
    checkCancelled(token);
    const std::optional<int64_t> length = m_access.length();
    if (!length)
        return {};
    // With length 100, (-5, 30) becomes [0, 30), (90, 150) becomes [90, 100) and (40, 20) becomes
    // the empty [40, 40). Clamping the end from start upwards keeps the size below from being
    // negative.
    const int64_t start = std::clamp<int64_t>(lower, 0, *length);
    const int64_t end = std::clamp<int64_t>(upper, start, *length);

    const std::filesystem::path path = localPath(m_url);
    // Opened even for an empty range, so a file deleted since construction still throws.
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.isValid())
        throw std::filesystem::filesystem_error("cannot open", path, std::error_code(errno, std::generic_category()));

    QByteArray bytes(static_cast<qsizetype>(end - start), Qt::Uninitialized);
    int64_t filled = 0;
    while (filled < end - start) {
        // pread() may give fewer bytes than asked, so the loop goes on at start + filled until the
        // range is full.
        const ssize_t got = ::pread(file.get(), bytes.data() + filled, static_cast<std::size_t>(end - start - filled),
                                    static_cast<off_t>(start + filled));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw std::filesystem::filesystem_error("cannot read", path,
                                                    std::error_code(errno, std::generic_category()));
        }
        if (got == 0)
            break; // the file became shorter since it was measured
        filled += got;
    }
    // Cuts off the uninitialized tail that a shortened file leaves in the buffer.
    bytes.truncate(static_cast<qsizetype>(filled));
    return bytes;
}

QCoro::Task<QByteArray> LocalFileSource::read(int64_t lower, int64_t upper, CancelToken token)
{
    // Completes without suspending: nothing of this is touched after a suspension.
    co_return readRange(lower, upper, token);
}

QCoro::AsyncGenerator<QByteArray> LocalFileSource::stream(double, CancelToken)
{
    co_return;
}

QCoro::Task<> LocalFileSource::close()
{
    co_return;
}

} // namespace ostrel
