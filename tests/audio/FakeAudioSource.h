#pragma once
// FakeAudioSource: an AudioSource over bytes in memory that records every read and stream and can
// hold reads back, fail them, or answer like a server that ignores ranges (WholeFileAnswers).
// Reads and streams run on whatever thread calls them (the audio network thread in these tests).
#include "OstrelCore/playback/AudioSource.h"
#include "OstrelCore/playback/WholeFileAnswers.h"

#include <QCoro/QCoroAsyncGenerator>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace ostrel::test {

class FakeAudioSource : public AudioSource, public WholeFileAnswers {
public:
    struct ReadCall {
        int64_t lower = 0;
        int64_t upper = 0;
        friend bool operator==(const ReadCall &, const ReadCall &) = default;
    };

    // data: the bytes served; length: what access() declares (defaults to the data's size).
    explicit FakeAudioSource(QByteArray data, std::optional<int64_t> length = std::nullopt);

    // --- behaviour (set before use, or while reads are held) ---
    std::optional<std::string> hint;
    bool streamOnly = false;    // access() is restartAtTime; read() fails with ServerError::other()
    bool ignoresRanges = false; // each read downloads the whole file; answeredWholeFile() after one
    int64_t streamChunkSize = 4096;
    // Called before each read answers: an exception to throw instead (nullptr: answer). The index is
    // the read's number, counting from 0.
    std::function<std::exception_ptr(const ReadCall &, int index)> failRead;
    // A read whose range starts at an offset for which this answers true waits until it is false.
    std::function<bool(int64_t lower)> holdRead;
    // Stream failure: after this many bytes the stream throws this error, in the first
    // `failingStreams` streams opened.
    std::optional<int64_t> streamFailsAfter;
    int failingStreams = 1 << 30;
    std::exception_ptr streamError;
    // The local copy answered by localCopy().
    std::shared_ptr<LocalFileSource> local;

    // --- what happened ---
    std::vector<ReadCall> reads() const;
    std::vector<ReadCall> cancelledReads() const;
    std::vector<double> streamStarts() const;
    int wholeFileDownloads() const { return m_wholeFileDownloads; }
    // Reads and streams that have started and not yet ended.
    int inFlight() const { return m_inFlight; }
    // Releases every held read (holdRead is cleared).
    void releaseHeldReads();

    std::string description() const override { return "FakeAudioSource"; }
    AudioSourceAccess access() const override;
    std::optional<std::string> containerHint() const override { return hint; }
    QCoro::Task<QByteArray> read(int64_t lower, int64_t upper, CancelToken token) override;
    QCoro::AsyncGenerator<QByteArray> stream(double startSeconds, CancelToken token) override;
    QCoro::Task<> close() override { co_return; }
    std::shared_ptr<LocalFileSource> localCopy() const override;
    bool answeredWholeFile() const override { return m_answeredWholeFile; }

private:
    bool held(int64_t lower) const;

    const QByteArray m_data;
    const int64_t m_length;
    mutable std::mutex m_recordLock; // guards the records and holdRead
    std::vector<ReadCall> m_reads;
    std::vector<ReadCall> m_cancelled;
    std::vector<double> m_streamStarts;
    std::atomic<int> m_wholeFileDownloads = 0;
    std::atomic<int> m_inFlight = 0;
    std::atomic<bool> m_answeredWholeFile = false;
};

} // namespace ostrel::test
