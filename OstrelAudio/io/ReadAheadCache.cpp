/*
 * Turns a byte range into fetches of whole chunks and assembles the answer from them. read() looks
 * up or starts the fetches under tableLock, then waits on fetchChanged, while runFetch() runs on
 * the network thread, stores the outcome in the shared Fetch and wakes the waiters. Once the
 * source is seen to answer with whole files, one fetch replaces the chunk table. Fetches to cancel
 * are gathered under the lock and cancelled after it is released, because a fetch that ends takes
 * the same lock.
 */
#include "OstrelAudio/io/ReadAheadCache.h"

#include "OstrelAudio/io/ReadAbandoned.h"
#include "OstrelCore/playback/AudioSource.h"
#include "OstrelCore/playback/WholeFileAnswers.h"
#include "OstrelPlatform/async/Post.h"
#include "OstrelPlatform/system/Log.h"

#include <QCoro/QCoroTask>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

namespace ostrel {

namespace {

// One fetch of a chunk (or of the whole file). Shared by the table and the fetch coroutine.
struct Fetch {
    uint64_t id = 0;
    CancelSource cancel;
    // Guarded by Table::tableLock.
    bool finished = false;
    // Lets a waiting read tell the table's own cancellation, which it answers with a new fetch,
    // from an error it must pass on.
    bool evicted = false;
    QByteArray bytes;
    std::exception_ptr error;
};

} // namespace

// Must be owned by a shared_ptr, as startFetch() calls weak_from_this(). Fetches hold it weakly,
// so one still running does not keep a destroyed cache's table alive.
struct ReadAheadCache::Table : std::enable_shared_from_this<ReadAheadCache::Table> {
    // Immutable after construction.
    std::shared_ptr<AudioSource> source;
    int64_t total = 0;
    QObject *networkContext = nullptr;

    mutable std::mutex tableLock; // guards everything below
    std::condition_variable_any fetchChanged;
    std::map<int64_t, std::shared_ptr<Fetch>> chunks;
    std::deque<int64_t> recent; // least recent first; each index at most once
    uint64_t nextID = 1;
    bool closed = false;
    std::shared_ptr<Fetch> wholeFile; // set once the source answered a range with the whole file

    // Starts fetching [start, end) on the network thread. Call with tableLock held.
    std::shared_ptr<Fetch> startFetch(int64_t index, int64_t start, int64_t end);
    // The chunk's fetch, made when missing; fetches cancelled by eviction are added to evicted.
    // Call with tableLock held.
    std::shared_ptr<Fetch> chunk(int64_t index, std::vector<std::shared_ptr<Fetch>> &evicted);
    // Drops a failed fetch from the table, so that the next read of its range fetches it again.
    // Call with tableLock held.
    void forgetChunk(int64_t index, uint64_t id);
    bool sourceAnsweredWholeFile() const;
};

namespace {

// Parameters are taken by value because the coroutine outlives the call that starts it. index is
// -1 for the whole file, which has no entry in chunks to forget.
QCoro::Task<> runFetch(std::shared_ptr<AudioSource> source, int64_t start, int64_t end, int64_t index,
                       std::shared_ptr<Fetch> fetch, std::weak_ptr<ReadAheadCache::Table> weakTable)
{
    QByteArray bytes;
    std::exception_ptr error;
    try {
        bytes = co_await source->read(start, end, fetch->cancel.token());
    } catch (...) {
        error = std::current_exception();
    }
    std::shared_ptr<ReadAheadCache::Table> table = weakTable.lock();
    if (!table)
        co_return;
    {
        std::lock_guard lock(table->tableLock);
        fetch->finished = true;
        fetch->bytes = std::move(bytes);
        fetch->error = error;
        // A failed chunk leaves the table under the same lock that marks it finished, so no later
        // read finds it; a read already waiting holds its own pointer and still gets the error.
        if (error && index >= 0)
            table->forgetChunk(index, fetch->id);
    }
    table->fetchChanged.notify_all();
}

// Fails the fetch with ReadAbandoned when its posted start is dropped (the network thread is gone).
struct FetchDelivery {
    std::shared_ptr<Fetch> fetch;
    std::weak_ptr<ReadAheadCache::Table> table;
    bool delivered = false;
    // Runs when the last copy of the posted call goes. If the call never ran, a waiting read would
    // otherwise block until stop or close.
    ~FetchDelivery()
    {
        if (delivered)
            return;
        if (auto owner = table.lock()) {
            {
                std::lock_guard lock(owner->tableLock);
                fetch->finished = true;
                fetch->error = std::make_exception_ptr(ReadAbandoned("the audio network thread is gone"));
            }
            owner->fetchChanged.notify_all();
        }
    }
};

void cancelAll(const std::vector<std::shared_ptr<Fetch>> &fetches)
{
    for (const auto &fetch : fetches)
        fetch->cancel.cancel();
}

} // namespace

std::shared_ptr<Fetch> ReadAheadCache::Table::startFetch(int64_t index, int64_t start, int64_t end)
{
    auto fetch = std::make_shared<Fetch>();
    fetch->id = nextID++;
    if (!networkContext) {
        fetch->finished = true;
        fetch->error = std::make_exception_ptr(ReadAbandoned("no audio network thread"));
        return fetch;
    }
    auto delivery = std::make_shared<FetchDelivery>();
    delivery->fetch = fetch;
    delivery->table = weak_from_this();
    postTo(networkContext, [source = source, start, end, index, delivery]() {
        delivery->delivered = true;
        [[maybe_unused]] QCoro::Task<> task = runFetch(source, start, end, index, delivery->fetch, delivery->table);
    });
    return fetch;
}

std::shared_ptr<Fetch> ReadAheadCache::Table::chunk(int64_t index, std::vector<std::shared_ptr<Fetch>> &evicted)
{
    if (auto found = chunks.find(index); found != chunks.end()) {
        recent.erase(std::remove(recent.begin(), recent.end(), index), recent.end());
        recent.push_back(index);
        return found->second;
    }
    const int64_t start = index * chunkSize;
    // The last chunk is cut at total: with 600,000 bytes, chunk 2 covers 524,288 to 600,000, so
    // 75,712 bytes.
    const int64_t end = std::min(start + chunkSize, total);
    std::shared_ptr<Fetch> fetch = startFetch(index, start, end);
    chunks[index] = fetch;
    recent.push_back(index);
    // The new index sits at the back, so the loop drops an older one. A finished fetch needs no
    // cancelling and just leaves.
    while (recent.size() > size_t(keep)) {
        const int64_t oldest = recent.front();
        recent.pop_front();
        if (auto found = chunks.find(oldest); found != chunks.end()) {
            found->second->evicted = true;
            if (!found->second->finished)
                evicted.push_back(found->second);
            chunks.erase(found);
        }
    }
    return fetch;
}

void ReadAheadCache::Table::forgetChunk(int64_t index, uint64_t id)
{
    auto found = chunks.find(index);
    // After an eviction the index may belong to a newer fetch; the id check keeps a late failure
    // of the old one from removing it.
    if (found == chunks.end() || found->second->id != id)
        return;
    chunks.erase(found);
    recent.erase(std::remove(recent.begin(), recent.end(), index), recent.end());
}

bool ReadAheadCache::Table::sourceAnsweredWholeFile() const
{
    const auto *answers = dynamic_cast<const WholeFileAnswers *>(source.get());
    return answers && answers->answeredWholeFile();
}

ReadAheadCache::ReadAheadCache(std::shared_ptr<AudioSource> source, int64_t total, QObject *networkContext,
                               std::stop_token stop)
    : m_table(std::make_shared<Table>()), m_total(total), m_stop(std::move(stop))
{
    m_table->source = std::move(source);
    m_table->total = total;
    m_table->networkContext = networkContext;
}

ReadAheadCache::~ReadAheadCache()
{
    close();
}

QByteArray ReadAheadCache::read(int64_t offset, int64_t count)
{
    if (offset < 0 || count <= 0 || offset >= m_total)
        return {};
    Table &table = *m_table;
    // Clamping count before adding keeps a huge count from overflowing. With 600,000 bytes, offset
    // 500,000 and count 200,000, end is 600,000, first 1 and last 2; end is exclusive, hence end -
    // 1 below.
    const int64_t end = offset + std::min(count, m_total - offset);
    const int64_t first = offset / chunkSize;
    const int64_t last = (end - 1) / chunkSize;

    if (table.sourceAnsweredWholeFile()) {
        // One download of the whole file serves every read from now on.
        std::vector<std::shared_ptr<Fetch>> dropped;
        std::shared_ptr<Fetch> whole;
        {
            std::lock_guard lock(table.tableLock);
            if (table.closed)
                throw ReadAbandoned();
            if (!table.wholeFile) {
                log::debug("audio", "read-ahead: the server sends whole files; reading this one once, start to end");
                for (auto &[index, fetch] : table.chunks) {
                    if (!fetch->finished)
                        dropped.push_back(fetch);
                }
                table.chunks.clear();
                table.recent.clear();
                // Index -1 keeps runFetch() from touching chunks; a failure stays in wholeFile
                // until the waiting read clears it.
                table.wholeFile = table.startFetch(-1, 0, m_total);
            }
            whole = table.wholeFile;
        }
        cancelAll(dropped);
        std::unique_lock lock(table.tableLock);
        if (!table.fetchChanged.wait(lock, m_stop, [&] { return whole->finished || table.closed; }))
            throw CancellationError();
        if (!whole->finished)
            throw ReadAbandoned();
        if (whole->error) {
            table.wholeFile.reset(); // the next read downloads it again
            if (table.closed)
                throw ReadAbandoned();
            std::rethrow_exception(whole->error);
        }
        return whole->bytes.mid(offset, end - offset);
    }

    QByteArray result;
    result.reserve(end - offset);
    for (int64_t i = first; i <= last; ++i) {
        QByteArray bytes;
        // Repeats until chunk i is in hand: each turn asks the table again, which starts a new
        // fetch if the old one was evicted.
        for (;;) {
            std::vector<std::shared_ptr<Fetch>> evicted;
            std::shared_ptr<Fetch> fetch;
            {
                std::lock_guard lock(table.tableLock);
                if (table.closed)
                    throw ReadAbandoned();
                fetch = table.chunk(i, evicted);
            }
            cancelAll(evicted);
            std::unique_lock lock(table.tableLock);
            if (!table.fetchChanged.wait(lock, m_stop,
                                         [&] { return fetch->finished || fetch->evicted || table.closed; }))
                throw CancellationError();
            // Bytes that arrived are used even after close or eviction. closed is tested first, so
            // a closed cache does not retry and the cancellation close() caused surfaces as
            // ReadAbandoned.
            if (table.closed && !(fetch->finished && !fetch->error))
                throw ReadAbandoned();
            if (fetch->evicted && !(fetch->finished && !fetch->error))
                continue; // dropped from the table while still needed: fetch it again
            if (fetch->error) {
                table.forgetChunk(i, fetch->id); // a fetch that failed before it could start
                std::rethrow_exception(fetch->error);
            }
            bytes = fetch->bytes;
            break;
        }
        const int64_t chunkStart = i * chunkSize;
        // Positions inside the chunk. For bytes 500,000 to 600,000, chunk 1 gives 237,856 to
        // 262,144 (24,288 bytes) and chunk 2 gives 0 to 75,712, together 100,000.
        const int64_t from = std::max(offset, chunkStart) - chunkStart;
        const int64_t to = std::min(chunkStart + int64_t(bytes.size()), end) - chunkStart;
        if (to > from)
            result.append(bytes.constData() + from, to - from);
        if (bytes.size() < chunkSize)
            break; // the source ended sooner than its length said
    }

    // Read-ahead starts once the wanted bytes are in hand and is not waited for. With last = 2 and
    // 2,000,000 bytes it asks for chunks 3 to 7, as chunk 8 would start at 2,097,152. It touches
    // at most 8 indexes, fewer than keep, so it cannot evict what it just asked for.
    std::vector<std::shared_ptr<Fetch>> evicted;
    {
        std::lock_guard lock(table.tableLock);
        if (!table.closed) {
            for (int k = 1; k <= ahead; ++k) {
                if ((last + k) * chunkSize < m_total)
                    table.chunk(last + k, evicted);
            }
        }
    }
    cancelAll(evicted);
    return result;
}

// Setting closed and emptying the table happen under one lock, so a read sees either both or
// neither. Waiting reads keep their own Fetch and are woken by the notify. A second call finds
// nothing left to cancel.
void ReadAheadCache::close()
{
    std::vector<std::shared_ptr<Fetch>> running;
    {
        std::lock_guard lock(m_table->tableLock);
        m_table->closed = true;
        for (auto &[index, fetch] : m_table->chunks)
            running.push_back(fetch);
        if (m_table->wholeFile)
            running.push_back(m_table->wholeFile);
        m_table->chunks.clear();
        m_table->recent.clear();
        m_table->wholeFile.reset();
    }
    cancelAll(running);
    m_table->fetchChanged.notify_all();
}

std::vector<int64_t> ReadAheadCache::chunkIndexes() const
{
    std::lock_guard lock(m_table->tableLock);
    std::vector<int64_t> indexes;
    for (const auto &[index, fetch] : m_table->chunks)
        indexes.push_back(index);
    return indexes;
}

std::vector<int64_t> ReadAheadCache::recentIndexes() const
{
    std::lock_guard lock(m_table->tableLock);
    return {m_table->recent.begin(), m_table->recent.end()};
}

// Turns false again after a read clears a failed download, or after close().
bool ReadAheadCache::readsWholeFile() const
{
    std::lock_guard lock(m_table->tableLock);
    return m_table->wholeFile != nullptr;
}

} // namespace ostrel
