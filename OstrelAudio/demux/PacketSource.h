#pragma once
// Packet sources: the step between a byte reader and the decoder.
//
// A packet source turns the bytes of one audio file or stream into batches of coded packets, and states
// once, before the first batch, how those packets are decoded and which decoded frames are real audio.
// There are exactly two sources:
//   - MP4PacketSource (OstrelAudio/demux/MP4PacketSource.h): MP4 and M4A, plain or fragmented, parsed by our own
//     box reader;
//   - FileStreamPacketSource (OstrelAudio/demux/FileStreamPacketSource.h): FLAC, MP3, ADTS AAC, WAV, AIFF and data
//     the sniffing did not recognise, parsed by FFmpeg's libavformat over our byte reader.
// Both are made by a static, throwing `open(std::shared_ptr<ByteReading> reader, ...)` that answers a
// ready std::unique_ptr of the source.
//
// Lifecycle, as the deck loader uses a source:
//   1. open the source over a byte reader;
//   2. read info() once: the decoder is built from its `config`;
//   3. call seek() exactly once, also for a fresh start (frame 0). For frame 0 or less both sources move
//      nothing and answer {primingFrames, 0}, so the loader drops the priming of the first packets;
//   4. call nextBatch() until it answers nothing or throws.
// When `realFrames` is known the loader takes realFrames - reached as the number of frames still to come.
//
// Threads: a source is used by one decode thread at a time (the item's deck decode thread) and has no
// lock. Every call may block while the byte reader fetches bytes; the reader's own errors (including the
// stop of a cancelled attempt) pass through unchanged. The source keeps the reader alive but never closes
// it: closing the reader after the attempt is the deck loader's business.
//
// Errors: damaged or inconsistent data throws AudioReadError::malformed(message); data that is valid but
// will not be handled throws AudioReadError::unsupported(message). A failed batch leaves the source where
// it was. Both sources refuse, while they open (requirePlayable below), a rate outside 8 kHz to 768 kHz,
// no channels, and a stated playable length of 0 frames; a packet beyond maxPacketBytes, or one that
// claims more than maxPacketFrames, is malformed.
#include <QByteArray>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/codec_id.h>
}

namespace ostrel {

class ByteReading;

// How a source's packets are decoded, in libavcodec's own terms: the codec and the fields of its
// context that the decoder sets before it opens it.
//   AV_CODEC_ID_AAC   extradata = the AudioSpecificConfig (from the esds box of MP4, built from the first
//                     header of ADTS; ADTS packets carry no header); frameSize 1024
//   AV_CODEC_ID_ALAC  extradata = the whole 36-byte "alac" atom, header included; frameSize = frameLength
//   AV_CODEC_ID_FLAC  extradata = the 34-byte STREAMINFO block body; frameSize = its maximum block size
//   AV_CODEC_ID_MP3 (MP2, MP1): no extradata; frameSize 1152 or 576
//   AV_CODEC_ID_PCM_*: no extradata; frameSize 1, blockAlign = bytes per frame, bitsPerSample the width
struct CodecConfig {
    AVCodecID codecID = AV_CODEC_ID_NONE;
    QByteArray extradata;
    int sampleRate = 0;
    int channels = 0;
    int frameSize = 0;     // frames of a full packet
    int bitsPerSample = 0; // the source's bit depth (lossless) or sample width (linear PCM); 0 when unknown
    int blockAlign = 0;    // linear PCM: bytes of one frame; else 0

    // Whether the packets are linear PCM of a constant frame size (blockAlign bytes, one frame each).
    bool isLinearPCM() const;
    // Whether a codec is one of libavcodec's linear PCM codecs.
    static bool isPCMCodec(AVCodecID codec);

    friend bool operator==(const CodecConfig &, const CodecConfig &) = default;
};

// The rates a source may have: 8 kHz to 768 kHz.
inline constexpr int minSampleRate = 8000;
inline constexpr int maxSampleRate = 768000;
// What one packet may hold and claim: no real audio packet comes near these.
inline constexpr int64_t maxPacketBytes = int64_t(1) << 23;  // 8 MiB
inline constexpr int64_t maxPacketFrames = int64_t(1) << 18; // 262 144 frames, about 6 s at 44.1 kHz
// A batch ends once its packets hold this many frames (1.5 s at 44.1 kHz; 512 KiB decoded): a well-
// compressed file (silence, a plain tone) fits minutes into a few kilobytes, and its decoded batch would
// otherwise be as long, in one block the decoder allocates and the deck buffer holds past its capacity.
inline constexpr int64_t batchFrameLimit = int64_t(1) << 16;

// Where one packet lies in a batch's data.
struct AudioStreamPacketDescription {
    int64_t mStartOffset = 0;             // offset of the packet inside PacketBatch::data
    uint32_t mVariableFramesInPacket = 0; // 0: the config's frameSize
    uint32_t mDataByteSize = 0;

    friend bool operator==(const AudioStreamPacketDescription &, const AudioStreamPacketDescription &) = default;
};

// How a source's packets are decoded and which decoded frames are real audio. Every frame count is at
// the stream's own rate (config.sampleRate), never at the output rate.
struct StreamInfo {
    std::string codec; // for diagnostics only: "aac", "alac", "mp3", "flac", "wav", "aiff" or a codec name
    CodecConfig config;
    int64_t primingFrames = 0;              // decoded frames at the very start that are encoder delay
    std::optional<int64_t> realFrames;      // playable frames after the priming; absent when unknown
    std::optional<int64_t> remainderFrames; // frames after the playable ones; absent when unknown

    friend bool operator==(const StreamInfo &, const StreamInfo &) = default;
};

// Coded packets back to back. `descriptions` has one entry per packet, or is empty when every packet has
// the size and frame count of the format (linear PCM). `frames` counts priming frames like any other.
struct PacketBatch {
    QByteArray data;
    std::vector<AudioStreamPacketDescription> descriptions;
    int64_t packetCount = 0;
    int64_t frames = 0;
};

// What a seek answers: the batches that follow decode, from their first packet on, to `skip` frames that
// are thrown away, and the frame after them is playable frame `reached`.
struct SeekResult {
    int64_t skip = 0;
    int64_t reached = 0;

    friend bool operator==(const SeekResult &, const SeekResult &) = default;
};

// Throws AudioReadError::malformed when the stream cannot be played: "sample rate N Hz is outside 8 kHz to
// 768 kHz", "no channels", "no playable frames" (realFrames stated as 0).
void requirePlayable(const StreamInfo &info);

class PacketSource {
public:
    virtual ~PacketSource() = default;

    // The stream information. Read once, right after open. It changes afterwards only in two ways: an MP4
    // stream adds each newly read fragment's frames to realFrames, and a file-stream seek that lands on an
    // estimated byte offset clears realFrames and remainderFrames.
    virtual const StreamInfo &info() const = 0;

    // Positions the source at playable frame `toFrame` (0 is the first frame after the priming), at the
    // stream's rate. `reached` is the requested frame, except where a source cannot position (frame 0 or
    // less, or an MP4 stream without a length) and answers 0.
    virtual SeekResult seek(int64_t toFrame) = 0;

    // The next batch in stream order, or nothing at the end of the stream.
    virtual std::optional<PacketBatch> nextBatch() = 0;
};

} // namespace ostrel
