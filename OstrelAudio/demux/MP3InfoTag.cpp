/*
 * Finds the first MPEG audio frame in the opening bytes of a stream and reads the Xing/Info and
 * encoder fields that gapless playback needs. The search steps past ID3v2 tags, tries a frame
 * header at successive offsets, then walks the optional tag fields with a cursor bounded by the
 * frame and the bytes held. A tag that stops early still yields what was read up to there, so
 * gapless checks that every value it needs is present.
 */
#include "OstrelAudio/demux/MP3InfoTag.h"

#include <QByteArrayView>
#include <algorithm>

namespace ostrel {

namespace {

// Does no bounds check; callers compare the offset with the size first.
const uint8_t *at(const QByteArray &bytes, int64_t offset)
{
    return reinterpret_cast<const uint8_t *>(bytes.constData() + offset);
}

uint32_t be32(const uint8_t *p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// kbit/s by [mpeg1 ? 0 : 1][layer - 1][index]
constexpr uint16_t bitRates[2][3][16] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}},
};
constexpr uint32_t mpeg1Rates[3] = {44100, 48000, 32000};

// Past every ID3v2 tag at the start of the bytes.
int64_t pastID3v2(const QByteArray &head)
{
    // A tag is at least 10 bytes long, so the loop advances and ends. The result may lie beyond
    // the bytes held, and then find returns nothing.
    int64_t offset = 0;
    while (const auto length = MP3InfoTag::id3v2Length(head, offset))
        offset += *length;
    return offset;
}

} // namespace

std::optional<int64_t> MP3InfoTag::id3v2Length(const QByteArray &bytes, int64_t offset)
{
    if (offset < 0 || offset + 10 > bytes.size() ||
        QByteArrayView(bytes.constData() + offset, 3) != QByteArrayView("ID3"))
        return std::nullopt;
    const uint8_t *p = at(bytes, offset);
    if ((p[6] | p[7] | p[8] | p[9]) & 0x80)
        return std::nullopt; // the size is not synchsafe
    // Each size byte carries seven bits: 0, 0, 2, 1 give 2 * 128 + 1 = 257, so the whole tag is
    // 267 bytes, or 277 with a footer.
    const int64_t size = (int64_t(p[6]) << 21) | (int64_t(p[7]) << 14) | (int64_t(p[8]) << 7) | int64_t(p[9]);
    return 10 + size + ((p[5] & 0x10) ? 10 : 0);
}

std::optional<MP3FrameHeader> MP3FrameHeader::parse(const QByteArray &bytes, int64_t offset)
{
    if (offset < 0 || offset + 4 > bytes.size())
        return std::nullopt;
    const uint8_t *b = at(bytes, offset);
    if (b[0] != 0xFF || (b[1] & 0xE0) != 0xE0)
        return std::nullopt;
    const int versionBits = (b[1] >> 3) & 0x3;
    const int layerBits = (b[1] >> 1) & 0x3;
    const int bitRateIndex = b[2] >> 4;
    const int rateIndex = (b[2] >> 2) & 0x3;
    // These are the reserved or invalid field values. Bit rate index 0 passes, but its table entry
    // is 0, so no frame length is computed.
    if (versionBits == 1 || layerBits == 0 || bitRateIndex == 15 || rateIndex == 3)
        return std::nullopt;
    MP3FrameHeader header;
    // The field counts down: 3 is layer 1 and 1 is layer 3.
    header.layer = 4 - layerBits;
    header.mpeg1 = versionBits == 3;
    // The lower versions use half or a quarter of the MPEG-1 rate: 44100 becomes 22050 or 11025.
    header.sampleRate = mpeg1Rates[rateIndex] >> (versionBits == 3 ? 0 : versionBits == 2 ? 1 : 2);
    header.channels = (b[3] >> 6) == 3 ? 1 : 2;
    header.samplesPerFrame = header.layer == 1 ? 384 : (header.layer == 3 && !header.mpeg1) ? 576 : 1152;
    const uint32_t padding = (b[2] >> 1) & 0x1;
    const uint32_t bitRate = uint32_t(bitRates[header.mpeg1 ? 0 : 1][header.layer - 1][bitRateIndex]) * 1000;
    if (bitRate != 0) {
        // Layer 1 is measured in slots of 4 bytes, so its padding adds 4. For the others, 1152
        // samples at 128 kbit/s and 44100 Hz give 144 * 128000 / 44100 = 417 bytes, or 418 with
        // padding.
        if (header.layer == 1)
            header.frameLength = (12 * bitRate / header.sampleRate + padding) * 4;
        else
            header.frameLength = header.samplesPerFrame / 8 * bitRate / header.sampleRate + padding;
    }
    if (header.layer == 3)
        header.sideInfoLength = header.mpeg1 ? (header.channels == 1 ? 17 : 32) : (header.channels == 1 ? 9 : 17);
    return header;
}

std::optional<MP3InfoTag> MP3InfoTag::find(const QByteArray &head)
{
    MP3InfoTag tag;
    std::optional<MP3FrameHeader> header;
    for (int64_t offset = pastID3v2(head); offset + 4 <= head.size(); ++offset) {
        header = MP3FrameHeader::parse(head, offset);
        // When the frame length is unknown or the next header lies beyond the bytes held, the
        // check cannot be made and the candidate is accepted.
        if (!header)
            continue;
        // A sync word inside other data is taken only when the next frame follows it.
        const bool nextFollows = header->frameLength == 0 || offset + header->frameLength + 4 > head.size() ||
                                 MP3FrameHeader::parse(head, offset + header->frameLength).has_value();
        if (nextFollows) {
            tag.frameOffset = offset;
            break;
        }
        // Without this, a candidate rejected at the last offset would outlive the loop and be
        // taken as found.
        header.reset();
    }
    if (!header)
        return std::nullopt;
    tag.header = *header;

    // The tag sits after the 4-byte header and the side information: 36 bytes into an MPEG-1
    // stereo frame.
    const int64_t xing = tag.frameOffset + 4 + header->sideInfoLength;
    const int64_t frameEnd =
        header->frameLength != 0 ? std::min<int64_t>(tag.frameOffset + header->frameLength, head.size()) : head.size();
    if (header->layer != 3 || xing + 8 > frameEnd)
        return tag;
    const QByteArrayView name(head.constData() + xing, 4);
    if (name != QByteArrayView("Xing") && name != QByteArrayView("Info"))
        return tag;
    const uint32_t flags = be32(at(head, xing + 4));
    int64_t cursor = xing + 8;
    if (flags & 0x1) {
        if (cursor + 4 > frameEnd)
            return tag;
        tag.frames = be32(at(head, cursor));
        cursor += 4;
    }
    // These fields are not used, but their sizes must be skipped to reach the encoder name.
    cursor += (flags & 0x2) ? 4 : 0;
    cursor += (flags & 0x4) ? 100 : 0;
    cursor += (flags & 0x8) ? 4 : 0;
    if (cursor + 24 > frameEnd)
        return tag;
    const QByteArrayView encoder(head.constData() + cursor, 4);
    if (encoder != QByteArrayView("LAME") && encoder != QByteArrayView("Lavf") && encoder != QByteArrayView("Lavc"))
        return tag;
    const uint8_t *delayPadding = at(head, cursor + 21);
    // Two 12-bit values share three bytes: 0x24 0x04 0x80 is a delay of 0x240 = 576 and a padding
    // of 0x480 = 1152.
    tag.encoderDelay = (uint32_t(delayPadding[0]) << 4) | (delayPadding[1] >> 4);
    tag.encoderPadding = (uint32_t(delayPadding[1] & 0x0F) << 8) | delayPadding[2];
    return tag;
}

std::optional<MP3InfoTag::Gapless> MP3InfoTag::gapless() const
{
    if (!frames || !encoderDelay || !encoderPadding || header.layer != 3)
        return std::nullopt;
    const int64_t total = *frames * int64_t(header.samplesPerFrame);
    Gapless result;
    result.priming = int64_t(*encoderDelay) + decoderDelay;
    // For 100 frames of 1152 samples, delay 576 and padding 1152, this is 115200 - 1728 = 113472.
    result.validFrames = total - int64_t(*encoderDelay) - int64_t(*encoderPadding);
    if (result.validFrames <= 0 || result.priming >= total)
        return std::nullopt;
    // The decoder's delay pushes the audio later, into the padding. If the padding is shorter than
    // that delay, the valid length is cut so that the three parts still add up to total, and the
    // remainder is 0.
    result.validFrames = std::min(result.validFrames, total - result.priming);
    result.remainder = total - result.priming - result.validFrames;
    return result;
}

} // namespace ostrel
