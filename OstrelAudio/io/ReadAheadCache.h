#pragma once
// ReadAheadCache: random access over an AudioSource read by byte ranges (a local file, a cached
// download, a server file read with HTTP range requests).
//
// It fetches fixed 262,144-byte chunks, fetches 8 chunks ahead of the last chunk a read asked for,
// and keeps the 24 most recently used chunks; the least recently used one is dropped (its fetch
// cancelled if still running) when a 25th is made. Reads of a chunk being fetched join that fetch
// (one AudioSource::read per chunk). A chunk whose fetch failed leaves the table, so the next read of
// its range fetches it again.
//
// When the source is also WholeFileAnswers and its server answered a range request with the whole
// file, the cache stops reading range by range (every range would download the whole file again)
// and fetches the file once, from start to end; every later read is served from that one download.
//
// Threads: read() blocks the calling decode thread; fetches run as coroutines on the audio network
// thread (networkContext). The chunk table is guarded by `tableLock` and is never held across a call
// out. The decode thread's stop token wakes a blocked read, which then throws CancellationError.
//
// Errors: a failed fetch fails every read that awaits it with the fetch's error (ServerError, a file
// error). A fetch the cache cancelled itself is never passed on as a cancellation: an evicted chunk
// a read still needs is fetched again, and a read that waits while the cache is closed throws
// ReadAbandoned. Short data (the source ends before its declared length) gives short reads.
#include "OstrelAudio/io/ByteReading.h"

#include <QObject>
#include <memory>
#include <stop_token>
#include <vector>

namespace ostrel {

class AudioSource;

class ReadAheadCache final : public ByteReading {
public:
    static constexpr int64_t chunkSize = 262144;
    static constexpr int ahead = 8;
    static constexpr int keep = 24;

    // total: the access's length, bounding reads and chunks. networkContext: an object on the audio
    // network thread. stop: the decode thread's stop token.
    ReadAheadCache(std::shared_ptr<AudioSource> source, int64_t total, QObject *networkContext,
                   std::stop_token stop = {});
    ~ReadAheadCache() override;

    std::optional<int64_t> length() const override { return m_total; }
    QByteArray read(int64_t offset, int64_t count) override;
    void close() override;

    // For tests: the chunk indexes in the table (ascending) and in use order (least recent first),
    // and whether the cache switched to one whole-file download.
    std::vector<int64_t> chunkIndexes() const;
    std::vector<int64_t> recentIndexes() const;
    bool readsWholeFile() const;

    struct Table;

private:
    std::shared_ptr<Table> m_table;
    const int64_t m_total;
    std::stop_token m_stop;
};

} // namespace ostrel
