#pragma once
// The structure of an MP4 or M4A file as far as audio playback needs it.
//
// From the bytes of the moov box MP4Movie::parse builds the single sound track to play: its decoder
// configuration, its samples (one coded packet each) and its gapless information. From the bytes of one
// moof box fragmentSamples builds that fragment's samples. playableRange works out the frame fields of
// the StreamInfo that MP4PacketSource publishes. Everything works on in-memory arrays with the box
// reader (MP4Box.h); MP4PacketSource reads the file.
//
// Boxes other than those named here are passed over: stz2, sample groups, composition offsets, and
// udta/meta/ilst other than through the byte search for "iTunSMPB".
//
// Bounds: every fixed field is checked against its box's end before it is read, and a box too short for
// its fixed fields fails with "short " and the box type. Table counts are capped by the bytes of the table
// that holds them. A sample list never grows past maxSampleCount ("too many samples"), one sample whose
// duration comes to more than maxPacketFrames fails ("sample duration too long"), one of more than
// maxPacketBytes fails ("sample too large"), samples that cannot fit in the bytes that carry them fail
// ("samples beyond the data"), a walk of one box's children stops being
// read after MP4Box::maxChildren boxes ("too many boxes"), chunk and data offsets beyond
// 2^62 fail ("bad chunk offset", "bad data offset"), and edit times whose frame count passes 2^53 fail
// ("edit out of range"). An iTunSMPB record with a negative count or one beyond 2^53 is not taken.
// All failures are AudioReadError::malformed, except "mp4 codec <type>" (unsupported).
#include "OstrelAudio/demux/PacketSource.h"

#include <QByteArray>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// A four-character code as the MP4 sample entries name formats: fourCC("alac").
constexpr uint32_t fourCC(const char (&code)[5])
{
    return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) | (uint32_t(uint8_t(code[2])) << 8) |
           uint32_t(uint8_t(code[3]));
}

// Format identifiers of MP4AudioFormat::mFormatID.
inline constexpr uint32_t audioFormatMPEG4AAC = fourCC("aac ");
inline constexpr uint32_t audioFormatAppleLossless = fourCC("alac");

// The Apple Lossless flags of a source bit depth (16 → 1, 20 → 2, 24 → 3, 32 → 4), 0 for any other depth.
constexpr uint32_t appleLosslessBitDepthFlags(int bits)
{
    switch (bits) {
    case 16:
        return 1;
    case 20:
        return 2;
    case 24:
        return 3;
    case 32:
        return 4;
    default:
        return 0;
    }
}

// MPEG-4 audio object types (mFormatFlags when mFormatID is audioFormatMPEG4AAC).
inline constexpr uint32_t mpeg4ObjectAACLowComplexity = 2;

// The stream description of a sample entry, in the shape the MP4 sample entries publish it. It stays
// inside the MP4 demuxer: playableRange turns it and the cookie into the decoder's CodecConfig. For these
// coded formats mFramesPerPacket is the frames of a full packet (1024 for AAC, frameLength for ALAC).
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

// The AudioSpecificConfig inside an MPEG-4 ES_Descriptor (the esds box's body after version and
// flags): the body of its DecoderSpecificInfo (tag 5). None when the descriptors hold none.
std::optional<QByteArray> audioSpecificConfig(const QByteArray &esDescriptor);

// One sample of the track: one coded packet.
struct MP4Sample {
    int64_t offset = 0;  // absolute file offset of the sample's first byte
    uint32_t size = 0;   // bytes
    uint32_t frames = 0; // duration in frames at the sample rate

    friend bool operator==(const MP4Sample &, const MP4Sample &) = default;
};

// The iTunes gapless record, in frames.
struct ITunSMPB {
    int64_t priming = 0;
    int64_t remainder = 0;
    int64_t validFrames = 0;

    // The record in the byte range [from, to) of the array: the first "iTunSMPB", the first "data" after
    // it, and its text's hexadecimal words 1 to 3. Nothing when any step fails.
    static std::optional<ITunSMPB> find(const QByteArray &bytes, int64_t from, int64_t to);

    friend bool operator==(const ITunSMPB &, const ITunSMPB &) = default;
};

struct MP4Movie {
    // The most samples a movie, a fragment or a source holds: about 53 hours of AAC at 44.1 kHz.
    static constexpr int64_t maxSampleCount = int64_t(1) << 23;

    uint32_t movieTimescale = 0;          // units per second of the movie header (mvhd)
    uint32_t mediaTimescale = 0;          // units per second of the track's media header (mdhd)
    uint32_t trackID = 0;                 // the track's ID (tkhd); 0 without a tkhd
    std::string codec;                    // the sample entry's type: "mp4a" or "alac"
    AudioStreamBasicDescription asbd;     // decoder input format from the sample entry
    std::optional<QByteArray> cookie;     // esds contents for "mp4a", the whole alac box for "alac"
    std::optional<int64_t> editMediaTime; // media time of the first non-empty edit, in frames
    int64_t editFrames = 0;               // duration of that edit in frames; 0 when there is none
    std::optional<ITunSMPB> smpb;         // the gapless record found in the moov
    std::vector<MP4Sample> samples;       // the sample table (empty for a fragmented file)
    bool hasMovieExtends = false;         // the moov holds an mvex box
    uint32_t defaultSampleFrames = 0;     // the track's trex default_sample_duration, in media units
    uint32_t defaultSampleSize = 0;       // the track's trex default_sample_size

    // Parses the bytes of a moov box (the first top-level moov of the array). With the file's length,
    // samples of one constant size that cannot all fit in the file fail ("samples beyond the data").
    static MP4Movie parse(const QByteArray &moovBytes, std::optional<int64_t> fileLength = std::nullopt);

    // The samples of this movie's track in a moof box (the first top-level moof of the array); `base` is
    // the moof's absolute file offset. More than `sampleBudget` samples fail with "too many samples".
    // `dataEnd` is the end of the bytes that can carry the samples (the file's length, or the end of the
    // mdat after the moof in a stream): a run whose samples do not fit there fails ("samples beyond the
    // data"), counting each sample as at least one byte, so a run of millions of samples sized by the
    // defaults cannot come from a small file.
    std::vector<MP4Sample> fragmentSamples(const QByteArray &moofBytes, int64_t base,
                                           int64_t sampleBudget = maxSampleCount,
                                           std::optional<int64_t> dataEnd = std::nullopt) const;

    // The decoder's configuration: AAC with the AudioSpecificConfig found in the esds cookie (the cookie
    // itself when it holds none), ALAC with the alac box as extradata.
    CodecConfig codecConfig() const;

    // The frame fields, codec and codec configuration of the StreamInfo for the given samples.
    StreamInfo playableRange(const std::vector<MP4Sample> &sampleList, bool fragmented) const;

    // A media time in frames at the sample rate: unchanged when mediaTimescale is 0 or equals the rate.
    int64_t mediaToFrames(int64_t value) const;
};

} // namespace ostrel
