#pragma once
// StreamCache: whole copies of the tracks the player is about to play, or has just played, from the
// server, so that the audio engine can read them from disk instead of streaming them. One cache belongs
// to one signed-in account and lives in one folder ($XDG_CACHE_HOME/ostrel/StreamCache).
//
// Lifecycle: the application makes one cache each time it applies an account, hands it to the player,
// and stops it with clearing when the account's services are torn down. A stopped cache stays stopped.
//
// On disk: the audio files, named by a fresh upper-case UUID plus "." and the server's container hint
// when that hint makes one safe file name (else the bare UUID), and "index.json" (the owning account's
// key and one record per file), written atomically. At construction the folder is pruned to the files
// the index names for this account; everything else in it (another account's files, files of lost
// records, downloads that finished after an earlier cache went away, part files) is deleted. A record
// whose file name is not one safe path component is dropped, and only entries of the folder itself are
// ever deleted.
//
// Prefetch: setWindow gives the targets in priority order and the keys to keep (pinned). Everything else
// is evicted at once; the missing targets are downloaded one at a time, in window order. A target that
// failed (other than unreachable or unauthorized) or timed out is not tried again until the window's keys
// change; an unreachable server pauses the loop until the next setWindow; unauthorized goes to
// onServerError and stops the loop.
//
// It is the player's StreamCacheControl.
//
// Threads: everything here runs on the main thread, except files(), whose lookup any thread may call.
// The download's bytes go to "<name>.part" and appear under their final name only when complete, so the
// lookup never hands out a file that is still growing.
// moc cannot parse the concepts of the JSON layer; it needs none of these declarations.
#ifndef Q_MOC_RUN
#include "OstrelCore/playback/CacheKey.h"
#include "OstrelCore/playback/CacheTarget.h"
#include "OstrelCore/values/AudioFormat.h"
#include "OstrelCore/values/ServerError.h"
#include "OstrelPlatform/async/Cancellation.h"
#include "OstrelPlatform/async/OwnerGuard.h"
#include "OstrelPlatform/async/TaskScope.h"
#include "OstrelStore/streamcache/FileDownload.h"
#include "OstrelStore/streamcache/StreamCacheFiles.h"
#endif

#include "OstrelStore/ports/StreamCacheControl.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace ostrel {

class HttpLoading;
class MusicServer;

class StreamCache final : public StreamCacheControl {
    Q_OBJECT
    Q_PROPERTY(qint64 revision READ revision NOTIFY revisionChanged)

public:
    // One cached file; also the element of "index.json".
    struct Record {
        CacheKey key{};
        std::string fileName{};
        AudioFormat delivered{};
        std::optional<std::string> containerHint{};

        bool operator==(const Record &) const = default;
        static constexpr auto fields()
        {
            return std::tuple{jsonField("key", &Record::key), jsonField("fileName", &Record::fileName),
                              jsonField("delivered", &Record::delivered),
                              jsonField("containerHint", &Record::containerHint)};
        }
    };

    // The whole "index.json".
    struct Index {
        std::string accountKey{};
        std::vector<Record> records{};

        static constexpr auto fields()
        {
            return std::tuple{jsonField("accountKey", &Index::accountKey), jsonField("records", &Index::records)};
        }
    };

    struct Setup {
        QString directory;
        std::string accountKey; // Account::key of the owning account
        std::shared_ptr<MusicServer> server;
        std::function<void(const ServerError &)> onServerError;
        // Where downloads go through; the cache makes its own loader on the main thread when none is given.
        std::shared_ptr<HttpLoading> loader;
        DownloadLimits limits;
    };

    explicit StreamCache(Setup setup, QObject *parent = nullptr);
    ~StreamCache() override;

    // Incremented by one whenever the set of cached files changes.
    int64_t revision() const override { return m_revision; }
    // The lookup map; the same object for the cache's whole life.
    std::shared_ptr<const CachedFileLookup> files() const override { return m_files; }
    // The same map with its own operations (how many keys it names).
    const std::shared_ptr<StreamCacheFiles> &fileTable() const { return m_files; }

    // pinned: repeated keys count once.
    void setWindow(std::vector<CacheTarget> targets, std::vector<CacheKey> pinned) override;
    // Stops for good: cancels the download in flight and forgets the window. With clearing, also deletes
    // every cached file and "index.json".
    void stop(bool clearing) override;

    bool isStopped() const { return m_isStopped; }
    // The key being downloaded, if any.
    std::optional<CacheKey> fetchingKey() const;
    // The keys cached now.
    std::vector<CacheKey> cachedKeys() const;

    // The idle time-out of one download: 30 s; for a track transcoded to "mp4" on the fly, the larger of
    // 30 s and 10 s + 0.04 s per second of the track.
    static std::chrono::milliseconds fetchTimeout(const Track &track, const AudioFormat &delivered);
    // The file name of a new download: a fresh UUID, plus "." and the hint when that is a safe name.
    static std::string newFileName(const std::optional<std::string> &containerHint);

private:
    struct Fetched;
    struct Fetch {
        CacheKey key;
        std::shared_ptr<CancelSource> cancel;
    };
    struct Shared; // what a download task needs, kept alive by the task

    void load();
    void publishFiles();
    void saveIndex();
    void dropMissingFiles();
    void bumpRevision();
    void removeRecord(const CacheKey &key);
    QString pathOf(const std::string &fileName) const;
    void startNextFetch();
    void cancelFetch();
    void finishFetch(const CacheTarget &target, std::optional<Fetched> outcome, int64_t generation);
    // The owner guard reads the cache as gone once its task scope is cancelled (during its destruction).
    static QCoro::Task<void> runFetch(OwnerGuard owner, StreamCache *self, std::shared_ptr<Shared> shared,
                                      CacheTarget target, int64_t generation, CancelToken token);
    static QCoro::Task<std::optional<Fetched>> fetchTarget(std::shared_ptr<Shared> shared, CacheTarget target,
                                                           CancelToken token);

    // Main thread only.
    int64_t m_revision = 0;
    std::shared_ptr<StreamCacheFiles> m_files = std::make_shared<StreamCacheFiles>();
    std::shared_ptr<Shared> m_shared;
    std::string m_accountKey;
    std::function<void(const ServerError &)> m_onServerError;
    std::unordered_map<CacheKey, Record> m_records;
    std::vector<CacheTarget> m_window;
    std::unordered_set<CacheKey> m_pinned;
    std::unordered_set<CacheKey> m_failedThisRun;
    std::optional<Fetch> m_fetch;
    int64_t m_generation = 0;
    bool m_isStopped = false;
    TaskScope m_tasks; // last: destroyed first, cancelling the download in flight
};

} // namespace ostrel
