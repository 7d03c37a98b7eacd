#include "OstrelAudio/demux/FileStreamPacketSource.h"

#include "OstrelAudio/demux/ADTSHeader.h"
#include "OstrelAudio/demux/FileStreamParser.h"
#include "OstrelAudio/demux/MP3InfoTag.h"
#include "OstrelAudio/io/AudioReadError.h"
#include "OstrelAudio/io/ByteReading.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <limits>

namespace ostrel {

namespace {

constexpr uint32_t formatIDMPEGLayer1 = fourCC(".mp1");
constexpr uint32_t formatIDMPEGLayer2 = fourCC(".mp2");

std::string demuxerFor(AudioContainer container)
{
    switch (container) {
    case AudioContainer::flac:
        return "flac";
    case AudioContainer::mp3:
        return "mp3";
    case AudioContainer::adts:
        return "aac";
    case AudioContainer::wav:
        return "wav";
    case AudioContainer::aiff:
        return "aiff";
    case AudioContainer::mp4:
    case AudioContainer::unknown:
        break;
    }
    return {};
}

// Linear PCM layouts: bits per sample and format flags, or nothing for other codecs.
std::optional<std::pair<uint32_t, uint32_t>> linearPCMLayout(AVCodecID codec)
{
    constexpr uint32_t sint = linearPCMIsSignedInteger | linearPCMIsPacked;
    constexpr uint32_t flt = linearPCMIsFloat | linearPCMIsPacked;
    constexpr uint32_t be = linearPCMIsBigEndian;
    switch (codec) {
    case AV_CODEC_ID_PCM_U8:
        return std::pair{8u, uint32_t(linearPCMIsPacked)};
    case AV_CODEC_ID_PCM_S8:
        return std::pair{8u, sint};
    case AV_CODEC_ID_PCM_S16LE:
        return std::pair{16u, sint};
    case AV_CODEC_ID_PCM_S16BE:
        return std::pair{16u, sint | be};
    case AV_CODEC_ID_PCM_S24LE:
        return std::pair{24u, sint};
    case AV_CODEC_ID_PCM_S24BE:
        return std::pair{24u, sint | be};
    case AV_CODEC_ID_PCM_S32LE:
        return std::pair{32u, sint};
    case AV_CODEC_ID_PCM_S32BE:
        return std::pair{32u, sint | be};
    case AV_CODEC_ID_PCM_F32LE:
        return std::pair{32u, flt};
    case AV_CODEC_ID_PCM_F32BE:
        return std::pair{32u, flt | be};
    case AV_CODEC_ID_PCM_F64LE:
        return std::pair{64u, flt};
    case AV_CODEC_ID_PCM_F64BE:
        return std::pair{64u, flt | be};
    default:
        return std::nullopt;
    }
}

// The first MPEG audio frame and its Info tag, past any ID3v2 tags at the start of the file: from the
// bytes the parser already read, else (ID3v2 tags longer than those, in a source that can read back)
// from the reader.
std::optional<MP3InfoTag> readMP3InfoTag(ByteReading &reader, const QByteArray &head)
{
    if (auto tag = MP3InfoTag::find(head))
        return tag;
    if (!reader.length())
        return std::nullopt;
    int64_t offset = 0;
    for (int tags = 0; tags < 16; ++tags) {
        const auto length = MP3InfoTag::id3v2Length(reader.read(offset, 10), 0);
        if (!length)
            break;
        offset += *length;
    }
    auto tag = MP3InfoTag::find(reader.read(offset, 8192));
    if (tag)
        tag->frameOffset += offset;
    return tag;
}

std::string codecName(uint32_t formatID, AudioContainer container)
{
    if (formatID == audioFormatMPEGLayer3)
        return "mp3";
    if (formatID == audioFormatMPEG4AAC)
        return "aac";
    if (formatID == audioFormatFLAC)
        return "flac";
    if (formatID == audioFormatLinearPCM)
        return container == AudioContainer::aiff ? "aiff" : "wav";
    return std::to_string(formatID);
}

// Cuts linear PCM bytes to whole frames; the bytes of an incomplete last frame go to `carry`. Answers the
// whole frames kept.
int64_t keepWholeFrames(QByteArray &data, QByteArray &carry, int64_t bytesPerFrame)
{
    const int64_t whole = data.size() / bytesPerFrame;
    carry = data.right(qsizetype(data.size() % bytesPerFrame));
    data.truncate(qsizetype(whole * bytesPerFrame));
    return whole;
}

QByteArray flacStreamInfo(const QByteArray &extradata)
{
    if (extradata.size() == 34)
        return extradata;
    if (extradata.size() >= 42 && extradata.startsWith("fLaC"))
        return extradata.mid(8, 34);
    return {};
}

} // namespace

FileStreamPacketSource::~FileStreamPacketSource() = default;

std::unique_ptr<FileStreamPacketSource> FileStreamPacketSource::open(std::shared_ptr<ByteReading> reader,
                                                                     AudioContainer container)
{
    std::unique_ptr<FileStreamPacketSource> source(new FileStreamPacketSource());
    source->m_parser = std::make_unique<FileStreamParser>(reader, demuxerFor(container));
    source->m_reader = std::move(reader);
    source->m_container = container;
    source->m_dataOffset = source->m_parser->dataOffset();
    const FileStreamParser &parser = *source->m_parser;
    const AVCodecParameters &parameters = parser.codecParameters();

    AudioStreamBasicDescription asbd;
    asbd.mSampleRate = parameters.sample_rate;
    asbd.mChannelsPerFrame = uint32_t(std::max(parameters.ch_layout.nb_channels, 0));
    std::optional<QByteArray> cookie;
    struct PacketTable {
        int64_t validFrames;
        int64_t priming;
        int64_t remainder;
    };
    std::optional<PacketTable> packetTable;

    switch (parameters.codec_id) {
    case AV_CODEC_ID_AAC: {
        asbd.mFormatID = audioFormatMPEG4AAC;
        asbd.mFramesPerPacket = 1024;
        asbd.mFormatFlags = mpeg4ObjectAACLowComplexity;
        if (const auto header = ADTSHeader::parse(parser.firstPacketBytes())) {
            source->m_stripsADTSHeaders = true;
            asbd.mFormatFlags = header->objectType;
            asbd.mSampleRate = header->sampleRate;
            if (header->channelConfiguration != 0)
                asbd.mChannelsPerFrame = header->channelConfiguration;
            cookie = header->esDescriptor();
        } else if (const QByteArray config = parser.extradata(); !config.isEmpty()) {
            asbd.mFormatFlags = uint8_t(config.at(0)) >> 3;
            cookie = ADTSHeader::esDescriptorFor(config);
        }
        break;
    }
    case AV_CODEC_ID_MP3:
    case AV_CODEC_ID_MP2:
    case AV_CODEC_ID_MP1: {
        asbd.mFormatID = parameters.codec_id == AV_CODEC_ID_MP3   ? audioFormatMPEGLayer3
                         : parameters.codec_id == AV_CODEC_ID_MP2 ? formatIDMPEGLayer2
                                                                  : formatIDMPEGLayer1;
        asbd.mFramesPerPacket = parameters.frame_size > 0 ? uint32_t(parameters.frame_size) : 1152;
        if (const auto tag = readMP3InfoTag(*source->m_reader, parser.headBytes())) {
            asbd.mFramesPerPacket = tag->header.samplesPerFrame;
            if (const auto gapless = tag->gapless())
                packetTable = PacketTable{gapless->validFrames, gapless->priming, gapless->remainder};
        }
        break;
    }
    case AV_CODEC_ID_FLAC: {
        asbd.mFormatID = audioFormatFLAC;
        asbd.mFormatFlags = appleLosslessBitDepthFlags(parameters.bits_per_raw_sample);
        const QByteArray streamInfo = flacStreamInfo(parser.extradata());
        if (!streamInfo.isEmpty()) {
            cookie = streamInfo;
            const auto *b = reinterpret_cast<const uint8_t *>(streamInfo.constData());
            asbd.mFramesPerPacket = (uint32_t(b[2]) << 8) | b[3]; // maximum block size
            const int64_t totalSamples = (int64_t(b[13] & 0x0F) << 32) | (int64_t(b[14]) << 24) |
                                         (int64_t(b[15]) << 16) | (int64_t(b[16]) << 8) | int64_t(b[17]);
            if (totalSamples > 0)
                packetTable = PacketTable{totalSamples, 0, 0};
        }
        break;
    }
    case AV_CODEC_ID_ALAC:
        asbd.mFormatID = audioFormatAppleLossless;
        asbd.mFramesPerPacket = parameters.frame_size > 0 ? uint32_t(parameters.frame_size) : 4096;
        asbd.mFormatFlags = appleLosslessBitDepthFlags(parameters.bits_per_raw_sample);
        if (const QByteArray config = parser.extradata(); !config.isEmpty())
            cookie = config;
        break;
    default:
        if (const auto layout = linearPCMLayout(parameters.codec_id)) {
            asbd.mFormatID = audioFormatLinearPCM;
            asbd.mBitsPerChannel = layout->first;
            asbd.mFormatFlags = layout->second;
            asbd.mBytesPerFrame = layout->first / 8 * asbd.mChannelsPerFrame;
            asbd.mBytesPerPacket = asbd.mBytesPerFrame;
            asbd.mFramesPerPacket = 1;
        }
        break;
    }

    if (!(asbd.mSampleRate > 0) || asbd.mChannelsPerFrame == 0)
        throw AudioReadError::malformed("no audio format");

    StreamInfo &info = source->m_info;
    if (packetTable && packetTable->validFrames > 0) {
        info.primingFrames = packetTable->priming;
        info.realFrames = packetTable->validFrames;
        info.remainderFrames = packetTable->remainder;
    } else if (asbd.mFormatID == audioFormatLinearPCM) {
        if (const auto frames = parser.durationFrames()) {
            info.realFrames = std::max<int64_t>(*frames * std::max<uint32_t>(asbd.mFramesPerPacket, 1), 1);
            if (asbd.mBytesPerPacket != 0 && *frames <= std::numeric_limits<int64_t>::max() / asbd.mBytesPerPacket)
                source->m_byteCount = *frames * asbd.mBytesPerPacket;
        }
    }
    info.codec = codecName(asbd.mFormatID, container);
    info.asbd = asbd;
    info.cookie = cookie;
    return source;
}

SeekResult FileStreamPacketSource::seek(int64_t toFrame)
{
    if (toFrame < 1)
        return {m_info.primingFrames, 0};
    const AudioStreamBasicDescription &asbd = m_info.asbd;
    if (asbd.mFormatID == audioFormatLinearPCM && asbd.mBytesPerPacket != 0) {
        const __int128 start = __int128(m_dataOffset) + __int128(toFrame) * asbd.mBytesPerPacket;
        const int64_t end = m_byteCount ? m_dataOffset + *m_byteCount : std::numeric_limits<int64_t>::max();
        m_rawPCM = RawPCMRange{int64_t(std::min<__int128>(start, end)), end};
        m_carry.clear();
        return {0, toFrame};
    }
    const int64_t fpp = std::max<int64_t>(asbd.mFramesPerPacket, 1);
    const int64_t target = toFrame + m_info.primingFrames;
    const int64_t packet = std::max<int64_t>(target / fpp - 1, 0);
    const auto landing = m_parser->seek(packet * fpp);
    if (!landing)
        throw AudioReadError::unsupported("this file cannot seek");
    if (landing->estimated) {
        m_info.realFrames.reset();
        m_info.remainderFrames.reset();
    }
    m_atEnd = false;
    m_carry.clear();
    return {std::max<int64_t>(target - landing->frame, 0), toFrame};
}

std::optional<PacketBatch> FileStreamPacketSource::nextBatch()
{
    return m_rawPCM ? nextRawBatch() : nextParsedBatch();
}

std::optional<PacketBatch> FileStreamPacketSource::nextRawBatch()
{
    RawPCMRange &raw = *m_rawPCM;
    const int64_t bytesPerFrame = m_info.asbd.mBytesPerPacket;
    while (raw.position < raw.end) {
        const QByteArray bytes = m_reader->read(raw.position, std::min(raw.end - raw.position, readSize));
        if (bytes.isEmpty())
            return std::nullopt;
        raw.position += bytes.size();
        QByteArray joined = m_carry + bytes;
        const int64_t whole = keepWholeFrames(joined, m_carry, bytesPerFrame);
        if (whole > 0)
            return PacketBatch{std::move(joined), {}, whole, whole};
    }
    return std::nullopt;
}

std::optional<PacketBatch> FileStreamPacketSource::nextParsedBatch()
{
    const AudioStreamBasicDescription &asbd = m_info.asbd;
    const bool constantPackets = asbd.mFormatID == audioFormatLinearPCM && asbd.mBytesPerPacket != 0;
    PacketBatch batch;
    if (constantPackets)
        batch.data = m_carry;
    while (!m_atEnd && batch.data.size() < readSize) {
        auto packet = m_parser->nextPacket();
        if (!packet) {
            m_atEnd = true;
            break;
        }
        QByteArray bytes = std::move(packet->bytes);
        if (constantPackets) {
            batch.data += bytes;
            continue;
        }
        if (m_stripsADTSHeaders) {
            if (const auto header = ADTSHeader::parse(bytes); header && header->headerLength < uint32_t(bytes.size()))
                bytes.remove(0, qsizetype(header->headerLength));
        }
        const auto frames = uint32_t(std::clamp<int64_t>(packet->frames, 0, std::numeric_limits<uint32_t>::max()));
        batch.descriptions.push_back({int64_t(batch.data.size()), frames, uint32_t(bytes.size())});
        batch.frames += frames != 0 ? int64_t(frames) : int64_t(asbd.mFramesPerPacket);
        batch.data += bytes;
        ++batch.packetCount;
    }
    if (constantPackets) {
        const int64_t whole = keepWholeFrames(batch.data, m_carry, asbd.mBytesPerPacket);
        batch.packetCount = whole;
        batch.frames = whole;
    }
    if (batch.packetCount == 0)
        return std::nullopt;
    return batch;
}

} // namespace ostrel
