/*
 * Answers cover bytes from disk or the network, and palettes from memory, disk or a fresh
 * sampling, with one run per URL that later callers join. palette() runs loadPalette(), which
 * reads the palette file or samples the bytes imageData() gives; imageData() in turn runs fetch(),
 * which reads the image file or downloads it. File work and decoding go to the worker pool, while
 * the maps and counters stay on the main thread. Runs can outlast the cache, so they hold the
 * Shared block by shared_ptr and consult its alive flag before touching the cache's own members.
 */
#include "OstrelStore/artwork/ArtworkDiskCache.h"

#include "OstrelCore/json/Json.h"
#include "OstrelPlatform/async/OwnerGuard.h"
#include "OstrelPlatform/async/RunOnWorker.h"
#include "OstrelPlatform/http/HttpLoader.h"
#include "OstrelPlatform/system/AppPaths.h"
#include "OstrelPlatform/system/Log.h"
#include "OstrelStore/artwork/ArtworkColorSampler.h"
#include "OstrelStore/artwork/ArtworkError.h"
#include "OstrelStore/artwork/ImageCheck.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>
#include <QThreadPool>

#include <algorithm>
#include <deque>
#include <unordered_set>

namespace ostrel {

namespace {

constexpr std::string_view artworkDiskCacheArea = "artwork";

// No value means the file could not be opened, which callers treat as not stored; an empty file
// gives an empty array instead.
std::optional<QByteArray> readWholeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// QSaveFile writes to a temporary file that replaces the target only in commit(), so a failed or
// short write leaves an earlier file as it was. Failure is only logged, because the callers still
// have the data to return.
void writeAtomically(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        log::debug(artworkDiskCacheArea, "cannot write " + path.toStdString());
}

} // namespace

// What a run may need after the cache is gone. The downloads pointer leads into the cache object
// itself, so it may be followed only while alive is true.
struct ArtworkDiskCache::Shared {
    QString directory;
    std::shared_ptr<HttpLoading> loader;
    std::size_t *downloads = nullptr; // the owner's counter; touched on the main thread only
    bool alive = true;
    int fetching = 0; // running fetch bodies; main thread only
    // The URLs whose bytes were not an image, oldest first; main thread only.
    std::unordered_set<QString> notImages;
    std::deque<QString> notImagesOrder;

    // The set serves lookups and the queue records age, and both must hold the same keys. A key
    // already present returns early, so it is queued once and keeps its place; the 4,097th key
    // pushes out the oldest.
    void rememberNotImage(const QString &key)
    {
        if (!notImages.insert(key).second)
            return;
        notImagesOrder.push_back(key);
        if (notImagesOrder.size() > maxRememberedNotImages) {
            notImages.erase(notImagesOrder.front());
            notImagesOrder.pop_front();
        }
    }
};

int ArtworkDiskCache::fetchesRunning() const
{
    return m_shared->fetching;
}

ArtworkDiskCache &ArtworkDiskCache::shared()
{
    static ArtworkDiskCache cache{Setup{}};
    return cache;
}

ArtworkDiskCache::ArtworkDiskCache(Setup setup) : m_shared(std::make_shared<Shared>())
{
    m_directory =
        setup.directory.isEmpty() ? AppPaths::fromEnvironment().artworkCacheDir() : QDir::cleanPath(setup.directory);
    QDir().mkpath(m_directory);
    m_shared->directory = m_directory;
    m_shared->loader = setup.loader ? std::move(setup.loader) : std::make_shared<HttpLoader>();
    m_shared->downloads = &m_downloads;
    if (setup.pruneAtStart) {
        // The task owns copies of the directory and the limit and calls a static method, so it may
        // run on after the cache is destroyed.
        QThreadPool::globalInstance()->start(
            [directory = m_directory, maxBytes = setup.maxDiskBytes] { prune(directory, maxBytes); });
    }
}

ArtworkDiskCache::~ArtworkDiskCache()
{
    // Cleared before the cancels: should one of them resume a waiting coroutine at once, it
    // already finds alive false and leaves the maps being looped over here alone.
    m_shared->alive = false;
    for (auto &[url, operation] : m_fetching)
        operation->cancel();
    for (auto &[url, operation] : m_sampling)
        operation->cancel();
}

namespace {

// Drops the URL's operation once nothing runs in it: another caller may have started a new run meanwhile,
// which keeps it.
template <typename T>
void forgetEnded(std::unordered_map<QString, std::unique_ptr<SharedOperation<T>>> &operations, const QString &key)
{
    // Looked up afresh, because each caller that joined the run comes here and an earlier one may
    // have erased the entry.
    const auto found = operations.find(key);
    if (found != operations.end() && !found->second->isRunning())
        operations.erase(found);
}

} // namespace

// Hashing gives a name of fixed length without the slashes and other characters of a URL.
// loadPalette() appends to the whole name, so palette files end in ".img.palette", which is why
// prune() needs a second pattern.
QString ArtworkDiskCache::fileName(const QUrl &url)
{
    const QByteArray digest =
        QCryptographicHash::hash(url.toString(QUrl::FullyEncoded).toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toHex()) + ".img";
}

void ArtworkDiskCache::prune(const QString &directory, int64_t maxBytes)
{
    QFileInfoList files = QDir(directory).entryInfoList({"*.img", "*.palette"}, QDir::Files | QDir::NoSymLinks);
    int64_t total = 0;
    for (const QFileInfo &file : files)
        total += file.size();
    if (total <= maxBytes)
        return;
    std::stable_sort(files.begin(), files.end(),
                     [](const QFileInfo &a, const QFileInfo &b) { return a.lastModified() < b.lastModified(); });
    // With files of 100, 80 and 120 bytes, oldest first, and a limit of 150, the total goes from
    // 300 to 200 to 120 and the newest file stays. A file that cannot be deleted remains in the
    // total, so a newer one goes in its place.
    for (const QFileInfo &file : files) {
        if (total <= maxBytes)
            break;
        if (QFile::remove(file.filePath()))
            total -= file.size();
    }
}

QCoro::Task<QByteArray> ArtworkDiskCache::fetch(std::shared_ptr<Shared> shared, QUrl url, CancelToken token,
                                                HttpRequest::Priority priority)
{
    const QString path = shared->directory + "/" + fileName(url);
    ++shared->fetching;
    // Lowers the count however the body ends, by return, exception or destruction of the
    // coroutine, through its own reference to Shared.
    const auto running = qScopeGuard([shared] { --shared->fetching; });
    // Lambdas are named before co_await: g++ 12 destroys a temporary lambda of a co_await expression twice.
    auto read = [path] { return readWholeFile(path); };
    std::optional<QByteArray> stored = co_await runOnWorker(std::move(read), token);
    if (stored)
        co_return *stored;

    // Counted only after the disk had no file. The cache may have been destroyed during the await
    // above, hence the check.
    if (shared->alive)
        ++*shared->downloads;
    HttpRequest request;
    request.url = url;
    request.idleTimeout = std::chrono::seconds(30);
    request.priority = priority;
    QByteArray bytes;
    if (priority == HttpRequest::Priority::background) {
        // Sent whole: a stream leaves at once, a background send waits its turn behind what is in front.
        request.maximumBodyBytes = maxImageBytes;
        HttpResponse response;
        bool tooLarge = false;
        try {
            response = co_await shared->loader->send(std::move(request), token);
        } catch (const HttpTransportError &error) {
            // An oversized body becomes the same ArtworkError that the streamed path throws, so
            // callers see one error whatever the priority; other transport errors pass through
            // unchanged.
            if (error.kind() != HttpTransportError::Kind::tooLarge)
                throw;
            tooLarge = true;
        }
        if (tooLarge || response.statusCode < 200 || response.statusCode > 299)
            throw ArtworkError(ArtworkError::Kind::badServerResponse);
        bytes = std::move(response.body);
    } else {
        std::unique_ptr<HttpStream> stream = shared->loader->open(std::move(request), token);
        const HttpResponseHead head = co_await stream->head();
        if (head.statusCode < 200 || head.statusCode > 299)
            throw ArtworkError(ArtworkError::Kind::badServerResponse);
        while (std::optional<QByteArray> chunk = co_await stream->nextChunk()) {
            // Tested before appending, so the buffer never exceeds the limit; a body of exactly
            // maxImageBytes passes.
            if (bytes.size() + chunk->size() > maxImageBytes)
                throw ArtworkError(ArtworkError::Kind::badServerResponse);
            bytes += *chunk;
        }
    }
    checkCancelled(token);
    // Only an image is kept: other bytes would be served from disk for ever.
    auto write = [path, bytes] {
        if (!ImageCheck::isImage(bytes))
            return false;
        writeAtomically(path, bytes);
        return true;
    };
    // The worker only reports a bool; the remembered URLs are changed after the await, back on the
    // main thread that owns them.
    const bool isImage = co_await runOnWorker(std::move(write), token);
    if (!isImage) {
        log::debug(artworkDiskCacheArea, "not caching bytes that are not an image; not asking for them again");
        shared->rememberNotImage(url.toString(QUrl::FullyEncoded));
    }
    co_return bytes;
}

QCoro::Task<QByteArray> ArtworkDiskCache::imageData(QUrl url, CancelToken token, HttpRequest::Priority priority)
{
    const QString key = url.toString(QUrl::FullyEncoded);
    if (m_shared->notImages.contains(key))
        throw ArtworkError(ArtworkError::Kind::cannotDecodeContent);
    // References to unordered_map elements survive rehashing, so calls for other URLs may add
    // entries while this one is in use. It is not used after the await, when the entry may be
    // gone.
    std::unique_ptr<SharedOperation<QByteArray>> &operation = m_fetching[key];
    if (!operation)
        operation = std::make_unique<SharedOperation<QByteArray>>();
    // The coroutine needs its own reference, as after the await the cache, and m_shared with it,
    // may no longer exist.
    std::shared_ptr<Shared> shared = m_shared;
    SharedOperation<QByteArray>::Factory makeFetch = [shared, url, priority](CancelToken runToken) {
        return fetch(shared, url, runToken, priority);
    };
    QByteArray bytes;
    std::exception_ptr failure;
    try {
        bytes = co_await operation->run(std::move(makeFetch), token);
    } catch (...) {
        // Held back so that the ended operation is forgotten on failure too, and a later call
        // starts a new run instead of meeting the old one.
        failure = std::current_exception();
    }
    if (shared->alive)
        forgetEnded(m_fetching, key);
    if (failure)
        std::rethrow_exception(failure);
    co_return bytes;
}

QCoro::Task<ArtworkPalette> ArtworkDiskCache::palette(QUrl url, CancelToken token, HttpRequest::Priority priority)
{
    const QString key = url.toString(QUrl::FullyEncoded);
    if (const auto known = m_palettes.find(key); known != m_palettes.end())
        co_return known->second;
    std::unique_ptr<SharedOperation<ArtworkPalette>> &operation = m_sampling[key];
    if (!operation)
        operation = std::make_unique<SharedOperation<ArtworkPalette>>();
    std::shared_ptr<Shared> shared = m_shared;
    ArtworkDiskCache *self = this;
    SharedOperation<ArtworkPalette>::Factory makeLoad = [self, shared, url, priority](CancelToken runToken) {
        return loadPalette(self, shared, url, runToken, priority);
    };
    std::optional<ArtworkPalette> result;
    std::exception_ptr failure;
    try {
        result = co_await operation->run(std::move(makeLoad), token);
    } catch (...) {
        failure = std::current_exception();
    }
    if (shared->alive) {
        forgetEnded(m_sampling, key);
        // Every caller that joined the run stores the same palette here, so the assignment is
        // harmless. A failure stores nothing, and the next call tries again.
        if (result)
            m_palettes.insert_or_assign(key, *result);
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return *result;
}

QCoro::Task<ArtworkPalette> ArtworkDiskCache::loadPalette(ArtworkDiskCache *self, std::shared_ptr<Shared> shared,
                                                          QUrl url, CancelToken token, HttpRequest::Priority priority)
{
    const QString path = shared->directory + "/" + fileName(url) + ".palette";
    auto read = [path]() -> std::optional<ArtworkPalette> {
        const std::optional<QByteArray> bytes = readWholeFile(path);
        if (!bytes)
            return std::nullopt;
        try {
            return decodeJson<ArtworkPalette>(bytes->toStdString());
        } catch (const std::exception &) {
            return std::nullopt; // overwritten by a freshly sampled palette
        }
    };
    std::optional<ArtworkPalette> stored = co_await runOnWorker(std::move(read), token);
    if (stored)
        co_return *stored;

    // self may be followed only while the cache lives, and the await above gave it time to go.
    if (!shared->alive)
        throw CancellationError();
    // Going through imageData() lets a palette request share a download already running for the
    // same cover.
    const QByteArray bytes = co_await self->imageData(url, token, priority);
    auto sample = [path, bytes] {
        const std::optional<QImage> image = ImageCheck::decode(bytes);
        // Reached when a URL first yields bytes that are not an image, since imageData() still
        // hands those over; later calls fail inside imageData() with the same kind of error.
        if (!image)
            throw ArtworkError(ArtworkError::Kind::cannotDecodeContent);
        const ArtworkPalette palette = ArtworkColorSampler::palette(*image);
        // A failure to encode costs only the file: the palette is still returned and kept in
        // memory.
        try {
            writeAtomically(path, QByteArray::fromStdString(encodeJson(palette)));
        } catch (const std::exception &) {
            log::debug(artworkDiskCacheArea, "palette not written");
        }
        return palette;
    };
    ArtworkPalette sampled = co_await runOnWorker(std::move(sample), token);
    co_return sampled;
}

} // namespace ostrel
