#pragma once
// FileStreamPacketSource: the packet source for every container other than MP4 — FLAC, MP3, ADTS AAC,
// WAV, AIFF, and data whose container the sniffing did not recognise. The container is parsed by
// FileStreamParser (libavformat over our byte reader); this source turns what it learns into the
// StreamInfo, batches its packets (a batch ends after readSize bytes of data or batchFrameLimit frames,
// PacketSource.h), and positions it for seeks.
//
// What the decoder receives, by format (see CodecConfig in PacketSource.h for the extradata):
//   FLAC: whole frames; extradata = STREAMINFO; realFrames = STREAMINFO's total samples when stated.
//   MP3: whole frames; the Xing/Info frame is not a packet; priming, realFrames and remainder come from
//        the LAME extension of the Info tag (MP3InfoTag.h) when it is there.
//   ADTS AAC: raw AAC frames without their ADTS header; extradata = the AudioSpecificConfig built from the
//        first header; no realFrames (the length is unknown).
//   WAV, AIFF (linear PCM): whole frames, no descriptions; realFrames from the data chunk's size. A seek
//        to a frame above 0 switches to reading the sample bytes directly from the data offset.
// FFmpeg's FLAC demuxer emits the last frame of a file itself, so no frame boundary needs to be fed
// after the data.
//
// Seeks land exactly, one packet before the packet that holds the target (twelve for MP3, whose frames
// take data from the frames before them): FLAC and linear PCM through
// their own tables, MP3 and ADTS by counting the frames of every packet from the first (their headers
// state no position), so the gapless values stay. Only a stream whose packets state no length in frames
// lands on an estimate, and then realFrames and remainderFrames become absent.
//
// Threads and errors: see PacketSource.h. Failures are AudioReadError; the reader's errors pass through.
#include "OstrelAudio/demux/PacketSource.h"
#include "OstrelAudio/io/AudioContainer.h"

#include <memory>

namespace ostrel {

class FileStreamParser;

class FileStreamPacketSource final : public PacketSource {
public:
    static constexpr int64_t readSize = 65536;

    // Opens the source over a reader, with the container the sniffing found.
    static std::unique_ptr<FileStreamPacketSource> open(std::shared_ptr<ByteReading> reader, AudioContainer container);
    ~FileStreamPacketSource() override;

    const StreamInfo &info() const override { return m_info; }
    SeekResult seek(int64_t toFrame) override;
    std::optional<PacketBatch> nextBatch() override;

    // For tests and tools: whether a seek switched the source to raw linear PCM reads, and the file
    // offset where the audio data starts.
    bool readsRawPCM() const { return m_rawPCM.has_value(); }
    int64_t dataOffset() const { return m_dataOffset; }

private:
    FileStreamPacketSource() = default;
    std::optional<PacketBatch> nextRawBatch();
    std::optional<PacketBatch> nextParsedBatch();

    struct RawPCMRange {
        int64_t position = 0; // file offset of the next raw read
        int64_t end = 0;      // file offset where the sample bytes end
    };

    // Immutable after open.
    std::shared_ptr<ByteReading> m_reader;
    std::unique_ptr<FileStreamParser> m_parser;
    AudioContainer m_container = AudioContainer::unknown;
    bool m_stripsADTSHeaders = false;
    int64_t m_dataOffset = 0;
    std::optional<int64_t> m_byteCount; // linear PCM: bytes of audio data, when stated

    // Decode thread only.
    bool m_atEnd = false;
    QByteArray m_carry; // linear PCM, on either path: the bytes of an incomplete frame left from the last batch
    std::optional<RawPCMRange> m_rawPCM;
    StreamInfo m_info;
};

} // namespace ostrel
