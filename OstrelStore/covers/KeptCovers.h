#pragma once
// KeptCovers: a folder of small cover images kept for the playlist sync store: one JPEG per artwork,
// written from image bytes the store fetched, looked up by artwork, and pruned to the artworks in use.
// It knows nothing of accounts, servers or the offline index.
//
// Files: "<sha256 of "jellyfin:<raw id>\n<tag>", 64 lower-case hex digits>.jpg", each a JPEG of at most
// coverSize pixels on its longer side (never enlarged), orientation applied, quality 82. The same artwork
// has the same name on every device and for every account. Other files of the folder are left alone; only
// names ending in ".jpg" (exactly) take part in pruning.
//
// Every operation swallows its failures (logged at debug level) and leaves the folder as it was. Writes
// are atomic: a reader sees the previous file or the complete new one. Synchronous and blocking: the
// store calls it on the main thread for its handful of small files.
#include "OstrelCore/values/Artwork.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <unordered_set>

namespace ostrel {

class KeptCovers {
public:
    static constexpr int coverSize = 300;
    static constexpr int jpegQuality = 82;

    // Keeps the folder and creates it (with its parents) when missing.
    explicit KeptCovers(QString directory);

    const QString &directory() const { return m_directory; }

    static QString fileName(const Artwork &artwork);
    // The artwork's file when it exists.
    std::optional<QString> existingFile(const Artwork &artwork) const;
    // Writes the thumbnail of the bytes; bytes that are not an image write nothing.
    void store(const QByteArray &imageData, const Artwork &artwork) const;
    // Deletes every ".jpg" file whose name belongs to no artwork of keep.
    void prune(const std::unordered_set<Artwork> &keep) const;

    // A JPEG of the image fitted within maxPixelSize (never enlarged, orientation applied), or none.
    static std::optional<QByteArray> jpegThumbnail(const QByteArray &imageData, int maxPixelSize);

private:
    QString m_directory;
};

} // namespace ostrel
