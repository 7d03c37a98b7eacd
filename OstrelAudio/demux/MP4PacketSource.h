#pragma once
// MP4PacketSource: the packet source for MP4 and M4A data, plain or fragmented, read through a byte reader
// that either knows the total length (a file) or does not (a stream).
//
// open() walks the top-level boxes through the reader until it has the moov and either a complete
// sample table or the fragments it needs: a file is indexed whole while it opens (every moof read, mdat
// boxes stepped over by their headers), a fragmented stream is opened on its first fragment and indexed
// one fragment at a time while it plays. Samples are handed out in file order, one sample per packet, up
// to 64 per batch and none more once a batch holds batchFrameLimit frames (PacketSource.h); touching
// samples are read with one call per run.
//
// Limits: a moov of 256 MiB or more fails with "moov too large", a moof of 64 MiB or more with "moof too
// large" (while opening and while walking a stream's fragments), and a file's sample list never holds
// more than MP4Movie::maxSampleCount samples ("too many samples"). The top-level walk steps over at most
// 1024 boxes other than moov and moof, plus 4 for each moof read (a stream's walk: 1024 between two
// moofs), and fails with "too many boxes" beyond. A stream whose moov already holds the
// whole sample table ends when those samples run out.
//
// Threads and errors: see PacketSource.h. Failures are AudioReadError; the reader's errors pass through.
#include "OstrelAudio/demux/MP4Movie.h"
#include "OstrelAudio/demux/PacketSource.h"

#include <memory>

namespace ostrel {

class MP4PacketSource final : public PacketSource {
public:
    static constexpr int64_t maxMoovSize = int64_t(1) << 28; // 256 MiB
    static constexpr int64_t maxMoofSize = int64_t(1) << 26; // 64 MiB
    static constexpr int batchPacketLimit = 64;
    static constexpr int64_t batchByteLimit = 65536;

    // Opens the source over a reader; throws AudioReadError or the reader's errors.
    static std::unique_ptr<MP4PacketSource> open(std::shared_ptr<ByteReading> reader);

    const StreamInfo &info() const override { return m_info; }
    SeekResult seek(int64_t toFrame) override;
    std::optional<PacketBatch> nextBatch() override;

    // For tools and tests: the parsed movie, the samples held, and the next sample's index.
    const MP4Movie &movie() const { return m_movie; }
    const std::vector<MP4Sample> &samples() const { return m_samples; }
    size_t cursor() const { return m_cursor; }
    bool isFragmented() const { return m_fragmented; }

private:
    MP4PacketSource() = default;

    // Streams only: reads the next fragment; answers whether it brought samples.
    bool walkMore();
    PacketBatch buildBatch();
    QByteArray readRun(int64_t offset, int64_t count);

    // Immutable after open.
    std::shared_ptr<ByteReading> m_reader;
    bool m_isStream = false;
    MP4Movie m_movie;
    bool m_fragmented = false;

    // Decode thread only.
    std::vector<MP4Sample> m_samples;
    size_t m_cursor = 0;
    int64_t m_walkPosition = 0;
    bool m_walkEnd = false;
    StreamInfo m_info;
};

} // namespace ostrel
