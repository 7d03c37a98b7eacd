/*
 * Unpacks the bit fields of an ADTS frame header and packs three of them again as an
 * AudioSpecificConfig.
 */
#include "OstrelAudio/demux/ADTSHeader.h"

namespace ostrel {

std::optional<ADTSHeader> ADTSHeader::parse(const QByteArray &bytes)
{
    if (bytes.size() < 7)
        return std::nullopt;
    const auto *b = reinterpret_cast<const uint8_t *>(bytes.constData());
    // The mask leaves out the MPEG version bit and the CRC bit, so 0xF0, 0xF1, 0xF8 and 0xF9 all
    // pass.
    if (b[0] != 0xFF || (b[1] & 0xF6) != 0xF0) // sync word, layer 0
        return std::nullopt;
    ADTSHeader header;
    header.headerLength = (b[1] & 0x01) ? 7 : 9;
    header.objectType = uint32_t((b[2] >> 6) & 0x3) + 1;
    header.sampleRateIndex = uint32_t((b[2] >> 2) & 0xF);
    header.channelConfiguration = uint32_t(((b[2] & 0x1) << 2) | ((b[3] >> 6) & 0x3));
    header.frameLength = (uint32_t(b[3] & 0x3) << 11) | (uint32_t(b[4]) << 3) | uint32_t(b[5] >> 5);
    if (header.sampleRateIndex >= mpeg4SampleRates.size() || header.frameLength < header.headerLength)
        return std::nullopt;
    header.sampleRate = mpeg4SampleRates[header.sampleRateIndex];
    return header;
}

QByteArray ADTSHeader::audioSpecificConfig() const
{
    // Type 2, index 4 and two channels give 0x1000 + 0x200 + 0x10 = 0x1210, stored high byte
    // first.
    const uint32_t bits = (objectType << 11) | (sampleRateIndex << 7) | (channelConfiguration << 3);
    return QByteArray(1, char(bits >> 8)) + QByteArray(1, char(bits & 0xFF));
}

} // namespace ostrel
