#pragma once
// The stores ostrel-player gives the Player where the application's own are not wired here: nothing
// downloaded, a stream cache that never fetches, an outbox kept in memory that marks plays through the
// server, a history kept in memory, and a network that is always online. Each outbox step is told to
// an observer (the tool prints it).
#include "OstrelCore/playback/PlayOutbox.h"
#include "OstrelServer/MusicServer.h"
#include "OstrelStore/ports/DownloadLookup.h"
#include "OstrelStore/ports/HistoryRecorder.h"
#include "OstrelStore/ports/NetworkStatus.h"
#include "OstrelStore/ports/ReportOutbox.h"
#include "OstrelStore/ports/StreamCacheControl.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ostrel::tool {

class NoDownloads final : public DownloadLookup {
public:
    std::vector<DownloadedTrack> downloads() const override { return {}; }
    std::optional<DownloadedTrack> downloadedTrack(const ItemID &) const override { return std::nullopt; }
    QUrl fileURL(const DownloadedTrack &) const override { return {}; }
};

class NoStreamCache final : public StreamCacheControl {
public:
    std::shared_ptr<const CachedFileLookup> files() const override { return m_files; }
    int64_t revision() const override { return 0; }
    void setWindow(std::vector<CacheTarget>, std::vector<CacheKey>) override {}
    void stop(bool) override {}

private:
    struct Empty final : CachedFileLookup {
        std::optional<CachedFile> file(const CacheKey &) const override { return std::nullopt; }
    };
    std::shared_ptr<const CachedFileLookup> m_files = std::make_shared<Empty>();
};

class AlwaysOnline final : public NetworkStatus {
public:
    bool isOnline() const override { return true; }
    NetworkKind kind() const override { return NetworkKind::wifi; }
};

class MemoryHistory final : public HistoryRecorder {
public:
    void record(HistoryEntry entry) override { entries.push_back(std::move(entry)); }
    std::vector<HistoryEntry> entries;
};

class MemoryOutbox final : public ReportOutbox {
public:
    // step: "hold", "drop", "release", "enqueue", "send" or "sent"; item: the report's item (none for
    // "send").
    using Observer = std::function<void(const std::string &step, const std::optional<ItemID> &item)>;

    MemoryOutbox(std::shared_ptr<MusicServer> server, Observer observer);

    PlayReport hold(ItemID item, Date playedAt) override;
    void drop(QUuid id) override;
    void release(PlayReport report) override;
    void enqueue(ItemID item, Date playedAt) override;
    // One pass over the pending reports; a pass asked for while one runs runs once more after it.
    QCoro::Task<void> send() override;

    size_t pendingCount() const { return m_pending.pending.size(); }
    bool isSending() const { return m_sending; }

private:
    std::shared_ptr<MusicServer> m_server;
    Observer m_observer;
    PlayOutbox m_pending;
    std::vector<PlayReport> m_held;
    bool m_sending = false;
    bool m_sendAgain = false;
};

} // namespace ostrel::tool
