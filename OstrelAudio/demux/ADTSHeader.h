#pragma once
// ADTSHeader: the fixed header in front of every ADTS AAC frame, and what the decoder needs from it.
//
// The file-stream source hands ADTS frames to the decoder without their header, with the codec
// configuration as an MPEG-4 ES_Descriptor (the form MP4 files keep in their esds box), so that AAC from
// ADTS and AAC from MP4 reach the decoder alike.
#include <QByteArray>
#include <cstdint>
#include <optional>

namespace ostrel {

struct ADTSHeader {
    uint32_t objectType = 0; // MPEG-4 audio object type: the ADTS profile + 1 (2 = AAC LC)
    uint32_t sampleRateIndex = 0;
    uint32_t channelConfiguration = 0;
    uint32_t sampleRate = 0;   // from the index
    uint32_t headerLength = 0; // 7, or 9 with a CRC
    uint32_t frameLength = 0;  // the whole frame, header included

    // The header at the start of `bytes`; nothing when they do not start with a valid one.
    static std::optional<ADTSHeader> parse(const QByteArray &bytes);

    // The two-byte AudioSpecificConfig of this stream.
    QByteArray audioSpecificConfig() const;
    // The ES_Descriptor (tag 0x03) holding that config, as the esds box holds it after version and flags.
    QByteArray esDescriptor() const { return esDescriptorFor(audioSpecificConfig()); }
    // The ES_Descriptor holding any AudioSpecificConfig of fewer than 100 bytes.
    static QByteArray esDescriptorFor(const QByteArray &audioSpecificConfig);
};

} // namespace ostrel
