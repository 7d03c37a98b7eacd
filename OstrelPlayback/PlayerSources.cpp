// Player: where an entry's bytes come from. A download first (an unreadable download makes the
// entry unplayable rather than falling back), then a stream-cache file at the stream quality, then a
// playback plan from the server (the stored file, or a transcode). A streamed slot keeps a way back to
// the stream cache: when the engine asks for a local copy after read errors, the cache is asked at
// that moment.
#include "OstrelCore/playback/CachedStreamSource.h"
#include "OstrelCore/playback/LocalFileSource.h"
#include "OstrelPlatform/system/Log.h"
#include "OstrelPlayback/Player.h"

namespace ostrel {

namespace {

// A local file is taken for a transcode when it is kept as MP4 while the track is stored otherwise.
bool isLocalTranscode(const AudioFormat &delivered, const Track &track)
{
    if (delivered.container != std::optional<std::string>("mp4"))
        return false;
    return !track.format() || !track.format()->container || *track.format()->container != "mp4";
}

// The local copy of a streamed item: the stream cache's file for the key at the time of the call.
CachedStreamSource::CopyFunction localCopy(std::shared_ptr<const CachedFileLookup> files, CacheKey key)
{
    return [files = std::move(files), key = std::move(key)]() -> std::shared_ptr<LocalFileSource> {
        if (!files)
            return nullptr;
        const auto file = files->file(key);
        if (!file)
            return nullptr;
        try {
            return std::make_shared<LocalFileSource>(file->url, file->containerHint);
        } catch (const std::exception &error) {
            log::debug("player", std::string("cached copy cannot be opened: ") + error.what());
            return nullptr;
        }
    };
}

} // namespace

Quality Player::streamQuality() const
{
    if (m_qualityOverride)
        return *m_qualityOverride;
    const bool cellular = m_services.network && m_services.network->kind() == NetworkKind::cellular;
    return cellular ? m_settings.streamQualityCellular : m_settings.streamQualityWiFi;
}

Player::Slot Player::downloadSlot(const QueueEntry &entry, const DownloadedTrack &download) const
{
    // Throws when the file's size cannot be read.
    auto source = std::make_shared<LocalFileSource>(m_services.downloads->fileURL(download), download.fileExtension());
    Slot slot;
    slot.token = newToken();
    slot.entryID = entry.id;
    slot.track = entry.track;
    slot.kind = PlayerSourceKind::download;
    slot.delivered = download.delivered;
    slot.stored = entry.track.format();
    slot.isTranscode = isLocalTranscode(download.delivered, entry.track);
    slot.source = std::move(source);
    return slot;
}

std::optional<Player::Slot> Player::cachedSlot(const QueueEntry &entry, std::optional<AudioItemToken> token) const
{
    if (!m_services.streamCache)
        return std::nullopt;
    const CacheKey key = CacheKey::forTrack(entry.track, streamQuality());
    const auto files = m_services.streamCache->files();
    const auto file = files ? files->file(key) : std::nullopt;
    if (!file)
        return std::nullopt;
    std::shared_ptr<LocalFileSource> source;
    try {
        source = std::make_shared<LocalFileSource>(file->url, file->containerHint);
    } catch (const std::exception &error) {
        log::debug("player", std::string("cached file cannot be opened: ") + error.what());
        return std::nullopt;
    }
    Slot slot;
    slot.token = token ? *token : newToken();
    slot.entryID = entry.id;
    slot.track = entry.track;
    slot.kind = PlayerSourceKind::cache;
    slot.delivered = file->delivered;
    slot.stored = entry.track.format();
    slot.isTranscode = isLocalTranscode(file->delivered, entry.track);
    slot.source = std::move(source);
    slot.cacheKey = key;
    return slot;
}

Player::Slot Player::planSlot(const QueueEntry &entry, PlaybackPlan plan, Quality quality) const
{
    const CacheKey key = CacheKey::forTrack(entry.track, quality);
    const auto files = m_services.streamCache ? m_services.streamCache->files() : nullptr;
    Slot slot;
    slot.token = newToken();
    slot.entryID = entry.id;
    slot.track = entry.track;
    slot.kind = plan.method == PlayMethod::transcode ? PlayerSourceKind::transcode : PlayerSourceKind::asStored;
    slot.delivered = plan.delivered;
    slot.stored = plan.stored ? plan.stored : entry.track.format();
    slot.isTranscode = plan.method == PlayMethod::transcode;
    slot.source = std::make_shared<CachedStreamSource>(plan.source, localCopy(files, key));
    slot.plan = std::move(plan);
    slot.cacheKey = key;
    return slot;
}

QCoro::Task<std::vector<Player::SlotResult>> Player::makeSlot(std::vector<QueueEntry> entries)
{
    std::vector<std::optional<SlotResult>> results(entries.size());
    std::vector<size_t> pending;
    for (size_t i = 0; i < entries.size(); ++i) {
        const QueueEntry &entry = entries[i];
        if (const auto download =
                m_services.downloads ? m_services.downloads->downloadedTrack(entry.track.id()) : std::nullopt) {
            try {
                results[i] = downloadSlot(entry, *download);
            } catch (const std::exception &error) {
                log::debug("player", std::string("downloaded file cannot be read: ") + error.what());
                results[i] = ServerError::notFound();
            }
        } else if (auto cached = cachedSlot(entry)) {
            results[i] = std::move(*cached);
        } else {
            pending.push_back(i);
        }
    }
    if (!pending.empty()) {
        const Quality quality = streamQuality();
        // Every request starts now; they run at once and are collected in entry order.
        std::vector<QCoro::Task<PlaybackPlan>> requests;
        requests.reserve(pending.size());
        // Under the Player's tasks: its shutdown ends a request still waiting for the server, which
        // would otherwise outlive the event loop (a slow server's length probe when the application quits).
        const CancelToken token = m_tasks.token();
        for (const size_t i : pending)
            requests.push_back(m_services.server->playbackPlan(entries[i].track, quality, token));
        QPointer<Player> self(this);
        std::vector<std::optional<PlaybackPlan>> plans(pending.size());
        for (size_t k = 0; k < pending.size(); ++k) {
            try {
                plans[k] = co_await requests[k];
            } catch (const ServerError &error) {
                results[pending[k]] = error;
            } catch (const CancellationError &) {
                results[pending[k]] = ServerError::other(); // the Player has gone: nobody uses it
            }
        }
        for (size_t k = 0; k < pending.size(); ++k) {
            if (!plans[k])
                continue;
            if (!self) {
                // The Player is gone: nobody will use the plan.
                if (plans[k]->source)
                    co_await plans[k]->source->close();
                results[pending[k]] = ServerError::other();
                continue;
            }
            results[pending[k]] = self->planSlot(entries[pending[k]], std::move(*plans[k]), quality);
        }
    }
    std::vector<SlotResult> answer;
    answer.reserve(results.size());
    for (auto &result : results)
        answer.push_back(std::move(*result));
    co_return answer;
}

QCoro::Task<void> Player::releaseSlots(std::vector<Slot> slotList)
{
    for (const Slot &slot : slotList) {
        if (slot.plan && slot.source)
            co_await slot.source->close();
    }
}

} // namespace ostrel
