#pragma once
// ADTSHeader: the fixed header in front of every ADTS AAC frame, and what the decoder needs from it.
//
// The file-stream source hands ADTS frames to the decoder without their header, with the AudioSpecificConfig
// as extradata (the config MP4 files keep in their esds box), so that AAC from ADTS and AAC from MP4 reach
// the decoder alike.
#include <QByteArray>
#include <array>
#include <cstdint>
#include <optional>

namespace ostrel {

// MPEG-4 audio sampling frequencies by samplingFrequencyIndex, as ADTS headers and AudioSpecificConfig
// name them (index 15 spells the rate out; 13 and 14 are reserved).
inline constexpr std::array<uint32_t, 13> mpeg4SampleRates{96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                                           22050, 16000, 12000, 11025, 8000,  7350};

struct ADTSHeader {
    uint32_t objectType = 0; // MPEG-4 audio object type: the ADTS profile + 1 (2 = AAC LC)
    uint32_t sampleRateIndex = 0;
    uint32_t channelConfiguration = 0;
    uint32_t sampleRate = 0;   // from the index
    uint32_t headerLength = 0; // 7, or 9 with a CRC
    uint32_t frameLength = 0;  // the whole frame, header included

    // The header at the start of `bytes`; nothing when they do not start with a valid one.
    static std::optional<ADTSHeader> parse(const QByteArray &bytes);

    // The two-byte AudioSpecificConfig of this stream: the decoder's extradata.
    QByteArray audioSpecificConfig() const;
};

} // namespace ostrel
