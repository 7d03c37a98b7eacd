#pragma once
// Fakes of the stores the Player calls, a source that records its closing, and small builders of
// tracks and plans, for the Player's tests.
#include "OstrelCore/playback/AudioSource.h"
#include "OstrelServer/PlaybackPlan.h"
#include "OstrelStore/ports/DownloadLookup.h"
#include "OstrelStore/ports/HistoryRecorder.h"
#include "OstrelStore/ports/NetworkStatus.h"
#include "OstrelStore/ports/ReportOutbox.h"
#include "OstrelStore/ports/StreamCacheControl.h"

#include <QTemporaryDir>

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace ostrel::test {

// A source that reads nothing and counts its closes.
class RecordingSource final : public AudioSource {
public:
    std::string description() const override { return "RecordingSource"; }
    AudioSourceAccess access() const override;
    std::optional<std::string> containerHint() const override { return "flac"; }
    QCoro::Task<QByteArray> read(int64_t, int64_t, CancelToken) override;
    QCoro::AsyncGenerator<QByteArray> stream(double, CancelToken) override;
    QCoro::Task<> close() override;
    int closes = 0;
};

// A track "t<n>" of album "a", number n, FLAC, with a duration.
Track track(int n, double duration = 200);
// A plan for the track with session "s-<id>" and a RecordingSource.
PlaybackPlan plan(const Track &track, PlayMethod method = PlayMethod::asStored);

class FakeDownloads final : public DownloadLookup {
public:
    explicit FakeDownloads(QString folder) : m_folder(std::move(folder)) {}
    // Adds a download of the track, with its file written (or not); delivered as the track's format
    // unless given.
    void add(const Track &track, const std::string &fileName, bool writeFile = true,
             std::optional<AudioFormat> delivered = std::nullopt);
    std::vector<DownloadedTrack> downloads() const override { return m_downloads; }
    std::optional<DownloadedTrack> downloadedTrack(const ItemID &track) const override;
    QUrl fileURL(const DownloadedTrack &download) const override;

private:
    QString m_folder;
    std::vector<DownloadedTrack> m_downloads;
};

class FakeCachedFiles final : public CachedFileLookup {
public:
    std::optional<CachedFile> file(const CacheKey &key) const override;
    void put(const CacheKey &key, CachedFile file);

private:
    mutable std::mutex m_lock; // guards m_files
    std::vector<std::pair<CacheKey, CachedFile>> m_files;
};

class FakeStreamCache final : public StreamCacheControl {
public:
    explicit FakeStreamCache(QString folder) : m_folder(std::move(folder)) {}
    std::shared_ptr<const CachedFileLookup> files() const override { return m_files; }
    int64_t revision() const override { return m_revision; }
    void setWindow(std::vector<CacheTarget> targets, std::vector<CacheKey> pinned) override;
    void stop(bool clearing) override;

    // Writes a file for the key (ten bytes of digits unless given) and raises the revision.
    void addFile(const CacheKey &key, const std::string &fileName, const QByteArray &bytes = "0123456789");
    std::vector<std::vector<CacheTarget>> windows;
    std::vector<std::vector<CacheKey>> pins;
    std::vector<bool> stops;

private:
    QString m_folder;
    std::shared_ptr<FakeCachedFiles> m_files = std::make_shared<FakeCachedFiles>();
    int64_t m_revision = 0;
};

// Records every call as "hold <item>", "holdStop <item> <session>", "drop <item>", "release <item>",
// "enqueue <item>", "send"; a dropped or released end of a play session reads "stop <item>".
class FakeOutbox final : public ReportOutbox {
public:
    PlayReport hold(ItemID item, Date playedAt) override;
    void drop(QUuid id) override;
    void release(PlayReport report) override;
    void enqueue(ItemID item, Date playedAt) override;
    PlayReport holdStop(ItemID item, SessionStop stop, Date at) override;
    QCoro::Task<void> send() override;
    std::vector<std::string> log;
    std::map<QUuid, PlayReport> held;
};

class FakeHistory final : public HistoryRecorder {
public:
    void record(HistoryEntry entry) override { entries.push_back(std::move(entry)); }
    std::vector<HistoryEntry> entries;
};

class FakeNetwork final : public NetworkStatus {
public:
    bool isOnline() const override { return m_online; }
    NetworkKind kind() const override { return NetworkKind::wifi; }
    void setOnline(bool online);

private:
    bool m_online = true;
};

// Writes a file (ten bytes of digits unless given) and gives its path.
QString writeFile(const QString &folder, const std::string &name, const QByteArray &bytes = "0123456789");

} // namespace ostrel::test
