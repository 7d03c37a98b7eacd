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
//   2. read info() once: the decoder is built from `asbd` and `cookie`;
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
// it was.
#include <QByteArray>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class ByteReading;

// A four-character code as the audio formats name them: fourCC("lpcm").
constexpr uint32_t fourCC(const char (&code)[5])
{
    return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) | (uint32_t(uint8_t(code[2])) << 8) |
           uint32_t(uint8_t(code[3]));
}

// Format identifiers of AudioStreamBasicDescription::mFormatID.
inline constexpr uint32_t audioFormatLinearPCM = fourCC("lpcm");
inline constexpr uint32_t audioFormatMPEG4AAC = fourCC("aac ");
inline constexpr uint32_t audioFormatAppleLossless = fourCC("alac");
inline constexpr uint32_t audioFormatMPEGLayer3 = fourCC(".mp3");
inline constexpr uint32_t audioFormatFLAC = fourCC("flac");

// Flags of linear PCM (mFormatFlags when mFormatID is audioFormatLinearPCM).
inline constexpr uint32_t linearPCMIsFloat = 0x1;
inline constexpr uint32_t linearPCMIsBigEndian = 0x2;
inline constexpr uint32_t linearPCMIsSignedInteger = 0x4;
inline constexpr uint32_t linearPCMIsPacked = 0x8;
inline constexpr uint32_t linearPCMIsNonInterleaved = 0x20;

// Source bit depth flags of Apple Lossless (mFormatFlags when mFormatID is audioFormatAppleLossless).
inline constexpr uint32_t appleLossless16BitSourceData = 1;
inline constexpr uint32_t appleLossless20BitSourceData = 2;
inline constexpr uint32_t appleLossless24BitSourceData = 3;
inline constexpr uint32_t appleLossless32BitSourceData = 4;

// The Apple Lossless flags of a source bit depth (16, 20, 24 or 32), 0 for any other depth.
constexpr uint32_t appleLosslessBitDepthFlags(int bits)
{
    switch (bits) {
    case 16:
        return appleLossless16BitSourceData;
    case 20:
        return appleLossless20BitSourceData;
    case 24:
        return appleLossless24BitSourceData;
    case 32:
        return appleLossless32BitSourceData;
    default:
        return 0;
    }
}

// MPEG-4 audio object types (mFormatFlags when mFormatID is audioFormatMPEG4AAC).
inline constexpr uint32_t mpeg4ObjectAACLowComplexity = 2;

// MPEG-4 audio sampling frequencies by samplingFrequencyIndex, as ADTS headers and AudioSpecificConfig
// name them (index 15 spells the rate out; 13 and 14 are reserved).
inline constexpr std::array<uint32_t, 13> mpeg4SampleRates{96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                                           22050, 16000, 12000, 11025, 8000,  7350};

// The stream description of coded input, in the shape audio APIs publish it.
// For coded formats mBytesPerPacket, mBytesPerFrame and mBitsPerChannel are 0 and mFramesPerPacket is the
// frames of a full packet (1024 for AAC, 1152 for MPEG layer 3, the block size for FLAC, frameLength for
// ALAC). For linear PCM a packet is one frame: mFramesPerPacket 1, mBytesPerPacket = mBytesPerFrame.
struct AudioStreamBasicDescription {
    double mSampleRate = 0;
    uint32_t mFormatID = 0;
    uint32_t mFormatFlags = 0;
    uint32_t mBytesPerPacket = 0;
    uint32_t mFramesPerPacket = 0;
    uint32_t mBytesPerFrame = 0;
    uint32_t mChannelsPerFrame = 0;
    uint32_t mBitsPerChannel = 0;

    friend bool operator==(const AudioStreamBasicDescription &, const AudioStreamBasicDescription &) = default;
};

// Where one packet lies in a batch's data.
struct AudioStreamPacketDescription {
    int64_t mStartOffset = 0;             // offset of the packet inside PacketBatch::data
    uint32_t mVariableFramesInPacket = 0; // 0: the format's mFramesPerPacket
    uint32_t mDataByteSize = 0;

    friend bool operator==(const AudioStreamPacketDescription &, const AudioStreamPacketDescription &) = default;
};

// How a source's packets are decoded and which decoded frames are real audio. Every frame count is at
// the stream's own rate (asbd.mSampleRate), never at the output rate.
//
// The cookie (the decoder's codec configuration) holds, by asbd.mFormatID:
//   "aac "  the MPEG-4 ES_Descriptor (the esds box's contents after version and flags; tag 0x03), whose
//           DecoderSpecificInfo (tag 0x05) is the AudioSpecificConfig. ADTS files get the same form,
//           built from their first frame header; their packets carry no ADTS header.
//   "alac"  the whole 36-byte "alac" box, header included (the ALAC specific config starts at byte 12).
//   "flac"  the 34-byte STREAMINFO block body.
//   ".mp3", "lpcm": no cookie.
struct StreamInfo {
    std::string codec; // for diagnostics only: "aac", "alac", "mp3", "flac", "wav", "aiff" or a number
    AudioStreamBasicDescription asbd;
    std::optional<QByteArray> cookie;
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
