/*
 * Keeps a folder of audio files in step with a window of wanted tracks, one download at a time.
 * The in-memory record table is the source of two copies, the lookup map given to readers and
 * index.json, so a change to the records is normally followed by publishing, saving and the
 * revision signal, in that order. Control runs in a loop: setting the window starts a fetch, the
 * fetch coroutine reports its outcome, and that outcome starts the next fetch or pauses the loop.
 * A generation number tells the current download's report from that of a dropped one.
 */
#include "OstrelStore/streamcache/StreamCache.h"

#include "OstrelCore/json/Json.h"
#include "OstrelCore/json/UuidText.h"
#include "OstrelPlatform/async/OwnerGuard.h"
#include "OstrelPlatform/http/HttpLoader.h"
#include "OstrelPlatform/system/Log.h"
#include "OstrelPlatform/system/SafePath.h"
#include "OstrelServer/MusicServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>

#include <algorithm>
#include <variant>

namespace ostrel {

namespace {
constexpr const char *indexName = "index.json";
constexpr std::string_view streamCacheArea = "stream cache";
} // namespace

// The outcome of one download.
struct StreamCache::Fetched {
    struct File {
        Record record;
    };
    struct Failed {
        ServerError error;
    };
    struct TimedOut {};
    std::variant<File, Failed, TimedOut> value;
};

struct StreamCache::Shared {
    QString directory;
    std::shared_ptr<MusicServer> server;
    std::shared_ptr<HttpLoading> loader;
    DownloadLimits limits;
};

StreamCache::StreamCache(Setup setup, QObject *parent)
    : StreamCacheControl(parent), m_shared(std::make_shared<Shared>()), m_accountKey(std::move(setup.accountKey)),
      m_onServerError(std::move(setup.onServerError))
{
    m_shared->directory = QDir::cleanPath(setup.directory);
    m_shared->server = std::move(setup.server);
    m_shared->loader = setup.loader ? std::move(setup.loader) : std::make_shared<HttpLoader>();
    m_shared->limits = setup.limits;
    load();
}

StreamCache::~StreamCache() = default;

QString StreamCache::pathOf(const std::string &fileName) const
{
    return m_shared->directory + "/" + QString::fromStdString(fileName);
}

void StreamCache::load()
{
    QDir().mkpath(m_shared->directory);

    // Stays empty when the file is absent, cannot be opened or does not decode; the pruning below
    // then deletes the audio files, since no record names them.
    std::optional<Index> index;
    QFile file(pathOf(indexName));
    if (file.open(QIODevice::ReadOnly)) {
        try {
            index = decodeJson<Index>(file.readAll().toStdString());
        } catch (const std::exception &error) {
            const std::string reason = dynamic_cast<const JsonError *>(&error)
                                           ? static_cast<const JsonError &>(error).describe()
                                           : error.what();
            log::debug(streamCacheArea,
                       pathOf(indexName).toStdString() + " does not read, the cache starts empty: " + reason);
        }
    }
    // An index written for another account is ignored whole, so none of its files gets into keep.
    if (index && index->accountKey == m_accountKey) {
        for (Record &record : index->records) {
            // A name that is not one safe component (or names the index itself) could point anywhere.
            if (!isSafePathComponent(record.fileName) || record.fileName == indexName ||
                record.fileName.ends_with(".part")) {
                log::debug(streamCacheArea, "dropping a record with an unsafe file name");
                continue;
            }
            // A record whose file is gone is left out. When two records share a key the later one
            // wins, and the earlier one's file, if named differently, is pruned below.
            if (QFileInfo(pathOf(record.fileName)).isFile())
                m_records.insert_or_assign(record.key, std::move(record));
        }
    }

    std::unordered_set<std::string> keep{indexName};
    for (const auto &[key, record] : m_records)
        keep.insert(record.fileName);
    const QDir directory(m_shared->directory);
    // Hidden and System bring in dot files and broken links that a plain listing leaves out;
    // subfolders are not listed and so stay.
    const QFileInfoList entries =
        directory.entryInfoList(QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (!keep.contains(entry.fileName().toStdString()))
            QFile::remove(entry.filePath()); // a symbolic link is removed, never its target
    }

    // No bumpRevision here: load runs inside the constructor, before anything can connect to the
    // signal.
    publishFiles();
    saveIndex();
}

void StreamCache::publishFiles()
{
    StreamCacheFiles::Map map;
    for (const auto &[key, record] : m_records)
        map.emplace(key,
                    CachedFile{QUrl::fromLocalFile(pathOf(record.fileName)), record.delivered, record.containerHint});
    m_files->publish(std::move(map));
}

void StreamCache::saveIndex()
{
    Index index{m_accountKey, {}};
    for (const auto &[key, record] : m_records)
        index.records.push_back(record);
    std::string text;
    try {
        text = encodeJson(index);
    } catch (const std::exception &error) {
        log::debug(streamCacheArea, std::string("index.json not written: ") + error.what());
        return;
    }
    // QSaveFile replaces the old index only at commit(). The chain stops at the first step that
    // fails, so a short write never reaches commit() and the old file stays.
    QSaveFile file(pathOf(indexName));
    if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), qint64(text.size())) != qint64(text.size()) ||
        !file.commit())
        log::debug(streamCacheArea, "index.json could not be written");
}

void StreamCache::bumpRevision()
{
    ++m_revision;
    emit revisionChanged();
}

// Deletes the file and the record but leaves publishing, saving and the signal to the caller, so
// that evicting many keys writes the index once. An unknown key does nothing.
void StreamCache::removeRecord(const CacheKey &key)
{
    const auto found = m_records.find(key);
    if (found == m_records.end())
        return;
    QFile::remove(pathOf(found->second.fileName));
    m_records.erase(found);
}

// startNextFetch calls this before it chooses, so a file deleted from outside counts as missing
// and can be downloaded again.
void StreamCache::dropMissingFiles()
{
    std::vector<CacheKey> missing;
    for (const auto &[key, record] : m_records) {
        if (!QFileInfo(pathOf(record.fileName)).isFile())
            missing.push_back(key);
    }
    if (missing.empty())
        return;
    for (const CacheKey &key : missing)
        m_records.erase(key);
    publishFiles();
    saveIndex();
    bumpRevision();
}

std::optional<CacheKey> StreamCache::fetchingKey() const
{
    return m_fetch ? std::optional(m_fetch->key) : std::nullopt;
}

std::vector<CacheKey> StreamCache::cachedKeys() const
{
    std::vector<CacheKey> keys;
    for (const auto &[key, record] : m_records)
        keys.push_back(key);
    return keys;
}

// Does not wait for the task: it asks for cancellation and frees the slot at once. Both callers
// also raise m_generation, by which finishFetch recognises the dropped download.
void StreamCache::cancelFetch()
{
    if (m_fetch)
        m_fetch->cancel->cancel();
    m_fetch.reset();
}

void StreamCache::setWindow(std::vector<CacheTarget> targets, std::vector<CacheKey> pinned)
{
    if (m_isStopped)
        return;
    // Order counts: going from keys A, B to B, A is a change and gives failed targets another try,
    // while the same keys in the same order keep them excluded.
    const bool sameKeys = std::equal(targets.begin(), targets.end(), m_window.begin(), m_window.end(),
                                     [](const CacheTarget &a, const CacheTarget &b) { return a.key() == b.key(); });
    if (!sameKeys)
        m_failedThisRun.clear();
    m_window = std::move(targets);
    m_pinned = std::unordered_set<CacheKey>(pinned.begin(), pinned.end());

    std::unordered_set<CacheKey> wanted;
    for (const CacheTarget &target : m_window)
        wanted.insert(target.key());
    // A download still in the window goes on even if it is no longer first. Being pinned does not
    // save it, since pinned keys only protect files already cached.
    if (m_fetch && !wanted.contains(m_fetch->key)) {
        cancelFetch();
        ++m_generation;
    }

    std::vector<CacheKey> evicted;
    for (const auto &[key, record] : m_records) {
        if (!wanted.contains(key) && !m_pinned.contains(key))
            evicted.push_back(key);
    }
    if (!evicted.empty()) {
        for (const CacheKey &key : evicted)
            removeRecord(key);
        publishFiles();
        saveIndex();
        bumpRevision();
    }
    // Called even when nothing changed, because this is what resumes a loop paused by an
    // unreachable server.
    startNextFetch();
}

void StreamCache::stop(bool clearing)
{
    m_isStopped = true;
    ++m_generation;
    cancelFetch();
    m_window.clear();
    if (!clearing)
        return;
    std::vector<CacheKey> keys = cachedKeys();
    for (const CacheKey &key : keys)
        removeRecord(key);
    QFile::remove(pathOf(indexName));
    publishFiles();
    bumpRevision();
}

void StreamCache::startNextFetch()
{
    if (m_isStopped || m_fetch)
        return;
    dropMissingFiles();
    const auto next = std::find_if(m_window.begin(), m_window.end(), [this](const CacheTarget &target) {
        const CacheKey key = target.key();
        return !m_records.contains(key) && !m_failedThisRun.contains(key);
    });
    if (next == m_window.end())
        return;
    // A child of the scope's token: the fetch ends with the cache, or alone when the window drops it.
    auto cancel = std::make_shared<CancelSource>(m_tasks.token());
    // Must be set before the task starts: a QCoro task runs at once up to its first suspension,
    // and finishFetch expects to clear this slot. *next is copied into the coroutine, so m_window
    // may change meanwhile.
    m_fetch = Fetch{next->key(), cancel};
    m_tasks.start(runFetch(OwnerGuard(this, m_tasks.token()), this, m_shared, *next, m_generation, cancel->token()));
}

// self is a plain pointer and is touched only after owner.isAlive(); shared is held by value so
// that the folder path is still there when the cache is not.
QCoro::Task<void> StreamCache::runFetch(OwnerGuard owner, StreamCache *self, std::shared_ptr<Shared> shared,
                                        CacheTarget target, int64_t generation, CancelToken token)
{
    std::optional<Fetched> outcome = co_await fetchTarget(shared, target, token);
    if (!owner.isAlive()) {
        // The cache went away: its file would be unnamed, so it goes now.
        if (outcome && std::holds_alternative<Fetched::File>(outcome->value))
            QFile::remove(shared->directory + "/" +
                          QString::fromStdString(std::get<Fetched::File>(outcome->value).record.fileName));
        co_return;
    }
    self->finishFetch(target, std::move(outcome), generation);
}

QCoro::Task<std::optional<StreamCache::Fetched>> StreamCache::fetchTarget(std::shared_ptr<Shared> shared,
                                                                          CacheTarget target, CancelToken token)
{
    // Turns exceptions into an outcome, where no value means cancelled. The error handlers check
    // the token first, as a cancelled request may surface as another error.
    try {
        DownloadRequest download =
            co_await shared->server->downloadRequest(target.track, target.quality, PlaybackDevice::phone, token);
        checkCancelled(token);
        HttpRequest request = download.request;
        request.idleTimeout = fetchTimeout(target.track, download.delivered);
        const std::string fileName = newFileName(download.containerHint);
        co_await downloadToFile(*shared->loader, std::move(request),
                                shared->directory + "/" + QString::fromStdString(fileName), shared->limits, token);
        co_return Fetched{Fetched::File{Record{target.key(), fileName, download.delivered, download.containerHint}}};
    } catch (const CancellationError &) {
        co_return std::nullopt;
    } catch (const ServerError &error) {
        if (token.isCancelled())
            co_return std::nullopt;
        co_return Fetched{Fetched::Failed{error}};
    } catch (const HttpTransportError &error) {
        if (token.isCancelled())
            co_return std::nullopt;
        if (error.kind() == HttpTransportError::Kind::timedOut)
            co_return Fetched{Fetched::TimedOut{}};
        co_return Fetched{Fetched::Failed{ServerError::unreachable()}};
    } catch (const std::exception &error) {
        if (token.isCancelled())
            co_return std::nullopt;
        log::debug(streamCacheArea, std::string("download failed: ") + error.what());
        co_return Fetched{Fetched::Failed{ServerError::unreachable()}};
    }
}

void StreamCache::finishFetch(const CacheTarget &target, std::optional<Fetched> outcome, int64_t generation)
{
    const bool current = generation == m_generation && !m_isStopped;
    // Only the current download may free the slot: after setWindow raises the generation from 4 to
    // 5, a late report carrying 4 would otherwise clear the m_fetch of its successor.
    if (current)
        m_fetch.reset();
    if (!outcome) {
        startNextFetch();
        return;
    }
    const CacheKey key = target.key();
    if (auto *file = std::get_if<Fetched::File>(&outcome->value)) {
        if (!current) {
            QFile::remove(pathOf(file->record.fileName));
            return;
        }
        removeRecord(key);
        m_records.insert_or_assign(key, std::move(file->record));
        publishFiles();
        saveIndex();
        bumpRevision();
        startNextFetch();
    } else if (auto *failed = std::get_if<Fetched::Failed>(&outcome->value)) {
        // Returning without marking the key keeps it eligible, so the next setWindow can try the
        // same target again.
        if (!current || failed->error.kind() == ServerError::Kind::unreachable)
            return;
        if (failed->error.kind() == ServerError::Kind::unauthorized) {
            if (m_onServerError)
                m_onServerError(failed->error);
            return;
        }
        m_failedThisRun.insert(key);
        startNextFetch();
    } else {
        if (!current)
            return;
        m_failedThisRun.insert(key);
        startNextFetch();
    }
}

std::chrono::milliseconds StreamCache::fetchTimeout(const Track &track, const AudioFormat &delivered)
{
    using namespace std::chrono;
    constexpr milliseconds base = seconds(30);
    const bool storedAsMP4 = track.format() && track.format()->container == std::optional<std::string>("mp4");
    // Means delivered as mp4 from a track not known to be stored as mp4; a track with no format
    // counts as transcoded here.
    const bool transcoded = delivered.container == std::optional<std::string>("mp4") && !storedAsMP4;
    if (!transcoded)
        return base;
    // A missing or negative duration counts as 0. The scaled value passes 30 s once the track is
    // longer than 500 s: 240 s gives 19.6 s and so 30 s, 3600 s gives 154 s.
    const double durationSeconds = std::max(0.0, track.duration().value_or(0.0));
    const auto scaled = milliseconds(int64_t((10.0 + 0.04 * durationSeconds) * 1000.0));
    return std::max(base, scaled);
}

std::string StreamCache::newFileName(const std::optional<std::string> &containerHint)
{
    std::string name = uuidText(QUuid::createUuid());
    if (containerHint) {
        std::string withHint = name + "." + *containerHint;
        // The hint comes from the server: only a name that stays one safe component is used.
        if (isSafePathComponent(withHint))
            return withHint;
    }
    // Losing the extension loses no information, since the record keeps containerHint and
    // publishFiles passes it on.
    return name;
}

} // namespace ostrel
