/*
 * Keeps small JPEG copies of covers in one folder, with the file name as the only index:
 * fileName() derives it from the artwork, and existingFile(), store() and prune() all rely on it.
 * Incoming bytes pass through jpegThumbnail(), which decodes and shrinks them before anything is
 * written. No list is held in memory, so the folder itself is the whole state.
 */
#include "OstrelStore/covers/KeptCovers.h"

#include "OstrelPlatform/system/Log.h"
#include "OstrelStore/artwork/ImageCheck.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QSaveFile>

namespace ostrel {

namespace {
constexpr std::string_view keptCoversArea = "kept covers";
}

KeptCovers::KeptCovers(QString directory) : m_directory(QDir::cleanPath(directory))
{
    if (!QDir().mkpath(m_directory))
        log::debug(keptCoversArea, "cannot create " + m_directory.toStdString());
}

QString KeptCovers::fileName(const Artwork &artwork)
{
    // A new tag for the same item gives another name, so the earlier file stays until prune()
    // removes it.
    const std::string key = artwork.item.description() + "\n" + artwork.tag;
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray::fromStdString(key), QCryptographicHash::Sha256).toHex();
    return QString::fromLatin1(digest) + ".jpg";
}

std::optional<QString> KeptCovers::existingFile(const Artwork &artwork) const
{
    const QString path = m_directory + "/" + fileName(artwork);
    return QFile::exists(path) ? std::optional(path) : std::nullopt;
}

std::optional<QByteArray> KeptCovers::jpegThumbnail(const QByteArray &imageData, int maxPixelSize)
{
    // The size limit is applied while decoding: 1200 by 600 with a limit of 300 comes out as 300
    // by 150.
    const std::optional<QImage> image =
        ImageCheck::decode(imageData, ImageCheck::Options{.autoTransform = true, .fitWithin = maxPixelSize});
    if (!image)
        return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(jpegQuality);
    if (!writer.write(*image))
        return std::nullopt;
    return bytes;
}

void KeptCovers::store(const QByteArray &imageData, const Artwork &artwork) const
{
    // Made before the file is opened, so bytes that do not decode leave an earlier cover in place.
    const std::optional<QByteArray> thumbnail = jpegThumbnail(imageData, coverSize);
    if (!thumbnail) {
        log::debug(keptCoversArea, "not an image; nothing written");
        return;
    }
    QSaveFile file(m_directory + "/" + fileName(artwork));
    if (!file.open(QIODevice::WriteOnly) || file.write(*thumbnail) != thumbnail->size() || !file.commit())
        log::debug(keptCoversArea, "cannot write a cover");
}

void KeptCovers::prune(const std::unordered_set<Artwork> &keep) const
{
    // A hash cannot be turned back into an artwork, so the wanted names are computed and compared.
    // An empty keep therefore deletes every ".jpg" file listed.
    QSet<QString> names;
    for (const Artwork &artwork : keep)
        names.insert(fileName(artwork));
    const QStringList entries = QDir(m_directory).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : entries) {
        if (name.endsWith(".jpg", Qt::CaseSensitive) && !names.contains(name)) {
            if (!QFile::remove(m_directory + "/" + name))
                log::debug(keptCoversArea, "cannot delete " + name.toStdString());
        }
    }
}

} // namespace ostrel
