#pragma once
// MP3InfoTag: the first MPEG audio frame of an MP3 file and the Xing/Info tag with its LAME extension that
// encoders put in it, read for what FFmpeg's demuxer does not publish: the encoder delay and padding.
//
// With a frame count and a LAME extension (written by LAME and by FFmpeg as "LAME", "Lavf" or "Lavc") the
// gapless range follows: priming = delay + 529 (the decoder's own delay), valid frames = frames × samples
// per frame − delay − padding, remainder = the rest.
#include <QByteArray>
#include <cstdint>
#include <optional>

namespace ostrel {

struct MP3FrameHeader {
    int layer = 0;      // 1, 2 or 3
    bool mpeg1 = false; // MPEG-1 (else MPEG-2 or 2.5)
    uint32_t sampleRate = 0;
    uint32_t channels = 0;
    uint32_t samplesPerFrame = 0;
    uint32_t frameLength = 0;    // bytes, header included; 0 for the free bit rate
    uint32_t sideInfoLength = 0; // layer 3 only

    // The header at `offset`; nothing when no valid header is there.
    static std::optional<MP3FrameHeader> parse(const QByteArray &bytes, int64_t offset);
};

struct MP3InfoTag {
    // Where the decoder's output lags its input in every MPEG audio layer 3 decoder.
    static constexpr int64_t decoderDelay = 529;

    MP3FrameHeader header;                  // of the first frame
    int64_t frameOffset = 0;                // file offset of the first frame
    std::optional<int64_t> frames;          // audio frames after the tag's frame (Xing/Info frame count)
    std::optional<uint32_t> encoderDelay;   // LAME extension
    std::optional<uint32_t> encoderPadding; // LAME extension

    // Reads the first frame of the bytes at the start of a file (past any ID3v2 tags) and its tag.
    // Nothing when no frame header is found in the bytes.
    static std::optional<MP3InfoTag> find(const QByteArray &head);

    // The length in bytes (header, body and footer) of the ID3v2 tag whose 10-byte header starts at
    // offset; nothing when no valid tag header is there.
    static std::optional<int64_t> id3v2Length(const QByteArray &bytes, int64_t offset);

    struct Gapless {
        int64_t priming = 0;
        int64_t validFrames = 0;
        int64_t remainder = 0;
    };
    // The gapless range, when the tag gives a frame count and the LAME delay and padding.
    std::optional<Gapless> gapless() const;
};

} // namespace ostrel
