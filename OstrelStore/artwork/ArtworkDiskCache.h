#pragma once
// ArtworkDiskCache: cover images and their colour palettes on disk, so that every screen, the colour wash
// and the now-playing panel share one copy of each cover.
//
// For an artwork URL (an opaque key: two URLs for one cover are two entries) it answers the image's bytes
// and its ArtworkPalette. Per URL at most one download and one palette computation run at a time; every
// caller that asks meanwhile joins it. A caller that is cancelled leaves; the download goes on while
// another caller waits, and is cancelled when the last one leaves. A URL's download and palette
// operations are forgotten once they have ended (done, failed or abandoned), so the object holds
// operations only for the URLs being worked on.
//
// On disk, in directory ($XDG_CACHE_HOME/ostrel/OstrelArtwork): "<sha256 of the URL, lower-case hex>.img"
// holding the body as downloaded, and the same name plus ".palette" holding the palette's JSON. Only bytes
// that decode as a whole image of a sane size are written (ImageCheck.h); other bytes are handed to the
// caller once and never cached; the URL is remembered (the last maxRememberedNotImages such URLs, for
// the life of the object), and later calls for it throw ArtworkError::cannotDecodeContent without asking
// the server again. Downloads are limited to maxImageBytes. Files are written atomically.
// The system never empties this folder on Linux, so at construction the oldest files (by modification
// time) beyond maxDiskBytes are deleted, on the worker pool.
//
// Priority: a download leaves with the priority of the call that started it (HttpRequest::Priority); a
// background one (a palette nobody waits on yet, such as a home card's) is sent through the loader's
// queue of background requests, so it yields to the covers and pages a person opens. A caller that joins
// a running download or palette gets it at the priority it started with.
//
// Threads: used on the main thread. Reading and writing files, checking and decoding images and sampling
// colours run on the worker pool. Palettes found are kept in memory for the life of the object.
#include "OstrelPlatform/async/Cancellation.h"
#include "OstrelPlatform/async/SharedOperation.h"
#include "OstrelPlatform/http/HttpLoading.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <memory>
#include <unordered_map>

#ifndef Q_MOC_RUN
#include "OstrelCore/library/ArtworkPalette.h"
#endif

namespace ostrel {

class ArtworkDiskCache {
public:
    static constexpr int64_t defaultMaxDiskBytes = int64_t(256) << 20; // 256 MiB
    static constexpr int64_t maxImageBytes = int64_t(20) << 20;        // 20 MiB per cover
    static constexpr std::size_t maxRememberedNotImages = 4096;        // URLs, a few hundred kB at most

    struct Setup {
        QString directory;                   // empty: AppPaths::fromEnvironment().artworkCacheDir()
        std::shared_ptr<HttpLoading> loader; // none: a loader of the cache's own, on the calling thread
        int64_t maxDiskBytes = defaultMaxDiskBytes;
        bool pruneAtStart = true;
    };

    // The one cache of the process, made on first use on the main thread.
    static ArtworkDiskCache &shared();

    explicit ArtworkDiskCache(Setup setup);
    ~ArtworkDiskCache();
    ArtworkDiskCache(const ArtworkDiskCache &) = delete;
    ArtworkDiskCache &operator=(const ArtworkDiskCache &) = delete;

    // The image bytes: from the image file, else downloaded (and written when they are an image).
    // Throws ArtworkError::badServerResponse, HttpTransportError, or CancellationError.
    QCoro::Task<QByteArray> imageData(QUrl url, CancelToken token = {},
                                      HttpRequest::Priority priority = HttpRequest::Priority::foreground);
    // The palette of the URL's image: remembered, else from the palette file, else sampled and stored.
    // Throws what imageData throws, and ArtworkError::cannotDecodeContent.
    QCoro::Task<ArtworkPalette> palette(QUrl url, CancelToken token = {},
                                        HttpRequest::Priority priority = HttpRequest::Priority::foreground);

    const QString &directory() const { return m_directory; }
    // "<64 lower-case hex digits>.img" from the URL's full text.
    static QString fileName(const QUrl &url);
    // Deletes the oldest files of directory until the rest take at most maxBytes. Blocking.
    static void prune(const QString &directory, int64_t maxBytes);
    // How many downloads ran (for tests and diagnostics).
    std::size_t downloadCount() const { return m_downloads; }
    // How many URLs have a download or palette operation (for tests and diagnostics).
    std::size_t operationCount() const { return m_fetching.size() + m_sampling.size(); }
    // How many fetches are still running, those whose callers all left among them: a cancelled
    // download ends at its next network event (for tests and diagnostics).
    int fetchesRunning() const;

private:
    struct Shared;
    static QCoro::Task<QByteArray> fetch(std::shared_ptr<Shared> shared, QUrl url, CancelToken token,
                                         HttpRequest::Priority priority);
    // The body of a sampling run; self is alive while shared->alive holds (checked after each await).
    static QCoro::Task<ArtworkPalette> loadPalette(ArtworkDiskCache *self, std::shared_ptr<Shared> shared, QUrl url,
                                                   CancelToken token, HttpRequest::Priority priority);

    QString m_directory;
    std::shared_ptr<Shared> m_shared;
    std::unordered_map<QString, ArtworkPalette> m_palettes;
    std::unordered_map<QString, std::unique_ptr<SharedOperation<QByteArray>>> m_fetching;
    std::unordered_map<QString, std::unique_ptr<SharedOperation<ArtworkPalette>>> m_sampling;
    std::size_t m_downloads = 0;
};

} // namespace ostrel
