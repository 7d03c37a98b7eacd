/*
 * Opens an audio file through FileStreamParser, works out the decoder's setup and the number of
 * real frames, and hands the data on in batches. open fills m_info, on which seek and both batch
 * readers rely. Batches come from the parser's packets until a seek in linear PCM sets m_rawPCM;
 * from then on byte ranges are read straight from the reader. On both paths the bytes of an
 * incomplete PCM frame wait in m_carry for the next batch.
 */
#include "OstrelAudio/demux/FileStreamPacketSource.h"

#include "OstrelAudio/demux/ADTSHeader.h"
#include "OstrelAudio/demux/FileStreamParser.h"
#include "OstrelAudio/demux/MP3InfoTag.h"
#include "OstrelAudio/io/AudioReadError.h"
#include "OstrelAudio/io/ByteReading.h"

#include "OstrelAudio/decode/FFmpegLibrary.h"

#include <algorithm>
#include <limits>

namespace ostrel {

namespace {

// Containers without a name of their own here give an empty string. The switch has no default, so
// a compiler that checks enum switches can point out a container added later.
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

// The first MPEG audio frame and its Info tag, past any ID3v2 tags at the start of the file: from the
// bytes the parser already read, else (ID3v2 tags longer than those, in a source that can read back)
// from the reader.
std::optional<MP3InfoTag> readMP3InfoTag(ByteReading &reader, const QByteArray &head)
{
    if (auto tag = MP3InfoTag::find(head))
        return tag;
    // A reader that knows no length is not asked to read back, so only the bytes in `head` count
    // for it.
    if (!reader.length())
        return std::nullopt;
    int64_t offset = 0;
    // The limit of 16 ends the walk even in a file that is one tag after another. Tags with
    // lengths of 5000 and 300 put the offset at 5300.
    for (int tags = 0; tags < 16; ++tags) {
        const auto length = MP3InfoTag::id3v2Length(reader.read(offset, 10), 0);
        if (!length)
            break;
        offset += *length;
    }
    auto tag = MP3InfoTag::find(reader.read(offset, 8192));
    // The tag was found in a window that starts at `offset`; the sum makes its position one in the
    // file.
    if (tag)
        tag->frameOffset += offset;
    return tag;
}

std::string codecName(const CodecConfig &config, AudioContainer container)
{
    switch (config.codecID) {
    case AV_CODEC_ID_MP3:
        return "mp3";
    case AV_CODEC_ID_AAC:
        return "aac";
    case AV_CODEC_ID_FLAC:
        return "flac";
    default:
        if (config.isLinearPCM())
            return container == AudioContainer::aiff ? "aiff" : "wav";
        return ffmpeg::lib().avcodec_get_name(config.codecID);
    }
}

// How many packets before the one holding a seek's target the landing is. An MPEG layer 3 frame takes
// part of its data from up to 511 bytes before it (the bit reservoir), as much as eleven small frames
// back: the decoder is given those before the target, so that the target decodes as it does in a
// whole-file decode. Every other codec needs one packet to fill its overlap.
int64_t packetsBeforeTarget(AVCodecID codec)
{
    return codec == AV_CODEC_ID_MP3 ? 12 : 1;
}

// Cuts linear PCM bytes to whole frames; the bytes of an incomplete last frame go to `carry`. Answers the
// whole frames kept.
int64_t keepWholeFrames(QByteArray &data, QByteArray &carry, int64_t bytesPerFrame)
{
    // 10 bytes at 4 per frame keep 8 and carry 2. The old carry is overwritten, so a caller must
    // already have put it in front of data, and bytesPerFrame must not be 0.
    const int64_t whole = data.size() / bytesPerFrame;
    carry = data.right(qsizetype(data.size() % bytesPerFrame));
    data.truncate(qsizetype(whole * bytesPerFrame));
    return whole;
}

// Accepts the bare 34-byte block, or cuts it out from behind the 4-byte marker and the 4-byte
// block header, hence the minimum of 4 + 4 + 34 = 42. Anything else gives an empty array, and open
// then sets no extradata.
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
    // The parser has to be made before the next line moves `reader` away.
    source->m_parser = std::make_unique<FileStreamParser>(reader, demuxerFor(container));
    source->m_reader = std::move(reader);
    source->m_container = container;
    source->m_dataOffset = source->m_parser->dataOffset();
    const FileStreamParser &parser = *source->m_parser;
    const AVCodecParameters &parameters = parser.codecParameters();

    CodecConfig config;
    config.codecID = parameters.codec_id;
    config.sampleRate = parameters.sample_rate;
    config.channels = std::max(parameters.ch_layout.nb_channels, 0);
    config.bitsPerSample = parameters.bits_per_raw_sample;
    struct PacketTable {
        int64_t validFrames;
        int64_t priming;
        int64_t remainder;
    };
    std::optional<PacketTable> packetTable;

    switch (parameters.codec_id) {
    case AV_CODEC_ID_AAC: {
        config.frameSize = 1024;
        // The first packet shows whether the AAC frames carry ADTS headers. If they do, the
        // header's rate and channels replace the demuxer's, and nextParsedBatch strips the
        // headers. Channel configuration 0 names no count, so the demuxer's stays.
        if (const auto header = ADTSHeader::parse(parser.firstPacketBytes())) {
            source->m_stripsADTSHeaders = true;
            config.sampleRate = int(header->sampleRate);
            if (header->channelConfiguration != 0)
                config.channels = int(header->channelConfiguration);
            config.extradata = header->audioSpecificConfig();
        } else {
            config.extradata = parser.extradata();
        }
        break;
    }
    case AV_CODEC_ID_MP3:
    case AV_CODEC_ID_MP2:
    case AV_CODEC_ID_MP1: {
        config.frameSize = parameters.frame_size > 0 ? parameters.frame_size : 1152;
        if (const auto tag = readMP3InfoTag(*source->m_reader, parser.headBytes())) {
            config.frameSize = int(tag->header.samplesPerFrame);
            if (const auto gapless = tag->gapless())
                packetTable = PacketTable{gapless->validFrames, gapless->priming, gapless->remainder};
        }
        break;
    }
    case AV_CODEC_ID_FLAC: {
        const QByteArray streamInfo = flacStreamInfo(parser.extradata());
        if (!streamInfo.isEmpty()) {
            config.extradata = streamInfo;
            const auto *b = reinterpret_cast<const uint8_t *>(streamInfo.constData());
            config.frameSize = (int(b[2]) << 8) | b[3]; // maximum block size
            // The total is a 36-bit number: the low 4 bits of byte 13, then bytes 14 to 17. Each
            // part is widened before its shift, which would overflow an int. Bytes 00 0A C4 40
            // after a zero nibble give 705600 samples, 16 seconds at 44100 Hz; a total of 0 means
            // unknown.
            const int64_t totalSamples = (int64_t(b[13] & 0x0F) << 32) | (int64_t(b[14]) << 24) |
                                         (int64_t(b[15]) << 16) | (int64_t(b[16]) << 8) | int64_t(b[17]);
            if (totalSamples > 0)
                packetTable = PacketTable{totalSamples, 0, 0};
        }
        break;
    }
    case AV_CODEC_ID_ALAC:
        config.frameSize = parameters.frame_size > 0 ? parameters.frame_size : 4096;
        config.extradata = parser.extradata();
        break;
    default:
        if (CodecConfig::isPCMCodec(parameters.codec_id)) {
            const int bits = ffmpeg::lib().av_get_bits_per_sample(parameters.codec_id);
            config.bitsPerSample = bits;
            // For PCM a packet is one frame: 16-bit stereo has a blockAlign of 4 and a frameSize
            // of 1.
            config.blockAlign = bits / 8 * config.channels;
            config.frameSize = 1;
        }
        break;
    }

    // Without channels the blockAlign of PCM would be 0, and it is a divisor below and in
    // keepWholeFrames.
    if (config.sampleRate <= 0 || config.channels == 0)
        throw AudioReadError::malformed("no audio format");

    StreamInfo &info = source->m_info;
    // Frame counts from the gapless data or the FLAC header come first; the parser's duration is
    // used only for PCM. Other streams leave realFrames as it was.
    if (packetTable && packetTable->validFrames > 0) {
        info.primingFrames = packetTable->priming;
        info.realFrames = packetTable->validFrames;
        info.remainderFrames = packetTable->remainder;
    } else if (config.isLinearPCM()) {
        if (const auto frames = parser.durationFrames()) {
            info.realFrames = std::max<int64_t>(*frames, 1);
            // Dividing the limit tests for overflow before the product is made. If it would not
            // fit, m_byteCount stays empty and seek sets no end short of the largest offset.
            if (*frames <= std::numeric_limits<int64_t>::max() / config.blockAlign)
                source->m_byteCount = *frames * config.blockAlign;
        }
    }
    info.codec = codecName(config, container);
    // Moves config away, so the codec's name has to be taken before this.
    info.config = std::move(config);
    requirePlayable(info);
    return source;
}

SeekResult FileStreamPacketSource::seek(int64_t toFrame)
{
    if (toFrame < 1)
        return {m_info.primingFrames, 0};
    const CodecConfig &config = m_info.config;
    if (config.isLinearPCM()) {
        // The sum is made in 128 bits, so a very large toFrame cannot overflow; it is then cut to
        // `end`, where nextRawBatch finds nothing to read. With data at byte 44 and a blockAlign
        // of 4, frame 1000 starts at byte 4044.
        const __int128 start = __int128(m_dataOffset) + __int128(toFrame) * config.blockAlign;
        const int64_t end = m_byteCount ? m_dataOffset + *m_byteCount : std::numeric_limits<int64_t>::max();
        m_rawPCM = RawPCMRange{int64_t(std::min<__int128>(start, end)), end};
        m_carry.clear();
        return {0, toFrame};
    }
    const int64_t fpp = std::max<int64_t>(config.frameSize, 1);
    const int64_t target = toFrame + m_info.primingFrames;
    // For MP3 with 1105 priming frames, frame 100000 is target 101105, in packet 87 of 1152
    // frames. Twelve packets earlier is packet 75, at frame 86400; a landing there returns 101105
    // - 86400 = 14705 frames before the target.
    const int64_t packet = std::max<int64_t>(target / fpp - packetsBeforeTarget(config.codecID), 0);
    const auto landing = m_parser->seek(packet * fpp);
    if (!landing)
        throw AudioReadError::unsupported("this file cannot seek");
    // After an estimated landing the position is not exact, so the counts that would fix where the
    // audio ends are dropped.
    if (landing->estimated) {
        m_info.realFrames.reset();
        m_info.remainderFrames.reset();
    }
    // Lets nextParsedBatch read again after an earlier pass reached the end; the carried bytes
    // belong to the old position.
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
    const int64_t bytesPerFrame = m_info.config.blockAlign;
    // Goes round again when a read, together with the carry, is still shorter than one frame. An
    // empty read ends the data even before raw.end.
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
    const CodecConfig &config = m_info.config;
    const bool constantPackets = config.isLinearPCM();
    PacketBatch batch;
    if (constantPackets)
        batch.data = m_carry;
    // The limits are tested before each packet, so a batch can pass them by one packet. PCM is
    // held by size alone, as its frames are counted after the loop.
    while (!m_atEnd && batch.data.size() < readSize && batch.frames < batchFrameLimit) {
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
            // Only a header that leaves some audio behind it is removed; a packet that does not
            // parse goes on as it is.
            if (const auto header = ADTSHeader::parse(bytes); header && header->headerLength < uint32_t(bytes.size()))
                bytes.remove(0, qsizetype(header->headerLength));
        }
        // Checked on the 64-bit value, before the next line narrows it to 32 bits.
        if (packet->frames > maxPacketFrames)
            throw AudioReadError::malformed("packet too long");
        const auto frames = uint32_t(std::max<int64_t>(packet->frames, 0));
        // Has to come before the bytes are appended, because the size of the data so far is this
        // packet's start offset.
        batch.descriptions.push_back({int64_t(batch.data.size()), frames, uint32_t(bytes.size())});
        // A packet that states no length counts as one codec frame in the batch's total, while its
        // description keeps the 0.
        batch.frames += frames != 0 ? int64_t(frames) : int64_t(config.frameSize);
        batch.data += bytes;
        ++batch.packetCount;
    }
    if (constantPackets) {
        const int64_t whole = keepWholeFrames(batch.data, m_carry, config.blockAlign);
        batch.packetCount = whole;
        batch.frames = whole;
    }
    // At the end of PCM data a remainder shorter than one frame stays in m_carry and is not handed
    // out.
    if (batch.packetCount == 0)
        return std::nullopt;
    return batch;
}

} // namespace ostrel
