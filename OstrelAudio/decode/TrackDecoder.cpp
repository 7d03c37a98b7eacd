#include "OstrelAudio/decode/TrackDecoder.h"

#include "OstrelAudio/demux/ADTSHeader.h"
#include "OstrelAudio/io/AudioReadError.h"

#include "OstrelAudio/decode/FFmpegLibrary.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace ostrel {

namespace {

std::string status(int code)
{
    return "(" + std::to_string(code) + ")";
}

// Scales one stored sample to a float.
template <typename Sample>
float toFloat(Sample value);
template <>
float toFloat(uint8_t value)
{
    return float((int(value) - 128) * (1.0 / 128.0));
}
template <>
float toFloat(int16_t value)
{
    return float(value) * (1.0f / 32768.0f);
}
template <>
float toFloat(int32_t value)
{
    return float(double(value) * (1.0 / 2147483648.0));
}
template <>
float toFloat(int64_t value)
{
    return float(double(value) * (1.0 / 9223372036854775808.0));
}
template <>
float toFloat(float value)
{
    return value;
}
template <>
float toFloat(double value)
{
    return float(value);
}

// Writes the frame's channels 0 and 1 (channel 0 twice for mono) as interleaved stereo to dest.
template <typename Sample>
void copyStereo(const AVFrame &frame, bool planar, int channels, float *dest)
{
    const int frames = frame.nb_samples;
    const int right = channels >= 2 ? 1 : 0;
    if (planar) {
        const auto *leftPlane = reinterpret_cast<const Sample *>(frame.extended_data[0]);
        const auto *rightPlane = reinterpret_cast<const Sample *>(frame.extended_data[right]);
        for (int i = 0; i < frames; ++i) {
            dest[2 * i] = toFloat<Sample>(leftPlane[i]);
            dest[2 * i + 1] = toFloat<Sample>(rightPlane[i]);
        }
    } else {
        const auto *samples = reinterpret_cast<const Sample *>(frame.extended_data[0]);
        for (int i = 0; i < frames; ++i) {
            dest[2 * i] = toFloat<Sample>(samples[i * channels]);
            dest[2 * i + 1] = toFloat<Sample>(samples[i * channels + right]);
        }
    }
}

void copyFrame(const AVFrame &frame, int channels, float *dest)
{
    const auto format = AVSampleFormat(frame.format);
    const bool planar = ffmpeg::lib().av_sample_fmt_is_planar(format);
    switch (ffmpeg::lib().av_get_packed_sample_fmt(format)) {
    case AV_SAMPLE_FMT_U8:
        return copyStereo<uint8_t>(frame, planar, channels, dest);
    case AV_SAMPLE_FMT_S16:
        return copyStereo<int16_t>(frame, planar, channels, dest);
    case AV_SAMPLE_FMT_S32:
        return copyStereo<int32_t>(frame, planar, channels, dest);
    case AV_SAMPLE_FMT_S64:
        return copyStereo<int64_t>(frame, planar, channels, dest);
    case AV_SAMPLE_FMT_FLT:
        return copyStereo<float>(frame, planar, channels, dest);
    case AV_SAMPLE_FMT_DBL:
        return copyStereo<double>(frame, planar, channels, dest);
    default:
        std::fill(dest, dest + 2 * size_t(frame.nb_samples), 0.0f);
    }
}

// Reads bits most significant first; reads past the end answer 0 and set `overrun`.
struct BitReader {
    const QByteArray &bytes;
    int64_t position = 0;
    bool overrun = false;

    uint32_t read(int count)
    {
        uint32_t value = 0;
        for (int i = 0; i < count; ++i) {
            if (position >= bytes.size() * 8) {
                overrun = true;
                return 0;
            }
            const uint8_t byte = uint8_t(bytes[qsizetype(position / 8)]);
            value = (value << 1) | ((byte >> (7 - position % 8)) & 1);
            ++position;
        }
        return value;
    }
    int64_t left() const { return bytes.size() * 8 - position; }
};

uint32_t readObjectType(BitReader &bits)
{
    const uint32_t type = bits.read(5);
    return type == 31 ? 32 + bits.read(6) : type;
}

int readSampleRate(BitReader &bits)
{
    const uint32_t index = bits.read(4);
    if (index == 15)
        return int(bits.read(24));
    return index < mpeg4SampleRates.size() ? int(mpeg4SampleRates[index]) : 0;
}

} // namespace

std::optional<int> aacOutputRate(const QByteArray &config)
{
    BitReader bits{config};
    uint32_t objectType = readObjectType(bits);
    const int coreRate = readSampleRate(bits);
    const uint32_t channelConfig = bits.read(4);
    int outputRate = coreRate;
    if (objectType == 5 || objectType == 29) { // explicit hierarchical SBR (and PS) signalling
        outputRate = readSampleRate(bits);
        objectType = readObjectType(bits);
    } else if (objectType == 2 && channelConfig != 0) {
        // GASpecificConfig, then an optional backward-compatible sync extension naming SBR.
        bits.read(1);     // frameLengthFlag
        if (bits.read(1)) // dependsOnCoreCoder
            bits.read(14);
        bits.read(1); // extensionFlag
        if (bits.left() >= 16 && bits.read(11) == 0x2B7 && readObjectType(bits) == 5 && bits.read(1) == 1)
            outputRate = readSampleRate(bits);
    }
    if (bits.overrun || outputRate <= 0)
        return std::nullopt;
    return outputRate;
}

std::optional<RawPCM> RawPCM::from(const CodecConfig &config)
{
    struct Layout {
        AVCodecID codec;
        int bytesPerSample;
        bool isFloat;
        bool bigEndian;
    };
    static constexpr Layout layouts[] = {
        {AV_CODEC_ID_PCM_S16LE, 2, false, false}, {AV_CODEC_ID_PCM_S16BE, 2, false, true},
        {AV_CODEC_ID_PCM_S24LE, 3, false, false}, {AV_CODEC_ID_PCM_S24BE, 3, false, true},
        {AV_CODEC_ID_PCM_S32LE, 4, false, false}, {AV_CODEC_ID_PCM_S32BE, 4, false, true},
        {AV_CODEC_ID_PCM_F32LE, 4, true, false},  {AV_CODEC_ID_PCM_F32BE, 4, true, true},
        {AV_CODEC_ID_PCM_F64LE, 8, true, false},  {AV_CODEC_ID_PCM_F64BE, 8, true, true},
    };
    if (config.channels < 1)
        return std::nullopt;
    for (const Layout &layout : layouts) {
        if (layout.codec != config.codecID)
            continue;
        if (config.blockAlign != config.channels * layout.bytesPerSample)
            return std::nullopt;
        return RawPCM{layout.bytesPerSample, config.channels, layout.isFloat, layout.bigEndian};
    }
    return std::nullopt;
}

std::vector<float> RawPCM::decode(const QByteArray &bytes, int64_t frames) const
{
    const int64_t count = std::min<int64_t>(bytes.size() / bytesPerSample, std::max<int64_t>(frames, 0) * channels);
    std::vector<float> samples(size_t(std::max<int64_t>(count, 0)));
    const auto *data = reinterpret_cast<const uint8_t *>(bytes.constData());
    for (int64_t i = 0; i < count; ++i) {
        const uint8_t *p = data + i * bytesPerSample;
        // The sample's bytes, most significant first.
        uint64_t value = 0;
        for (int b = 0; b < bytesPerSample; ++b)
            value = (value << 8) | p[bigEndian ? b : bytesPerSample - 1 - b];
        float sample = 0;
        if (isFloat && bytesPerSample == 4) {
            const uint32_t word = uint32_t(value);
            std::memcpy(&sample, &word, 4);
        } else if (isFloat) {
            double wide = 0;
            std::memcpy(&wide, &value, 8);
            sample = float(wide);
        } else if (bytesPerSample == 2) {
            sample = float(int16_t(uint16_t(value)) * (1.0 / 32768.0));
        } else if (bytesPerSample == 3) {
            const int32_t extended = int32_t(uint32_t(value) << 8) >> 8; // sign-extend bit 23
            sample = float(extended * (1.0 / 8388608.0));
        } else {
            sample = float(int32_t(uint32_t(value)) * (1.0 / 2147483648.0));
        }
        samples[size_t(i)] = sample;
    }
    return samples;
}

std::vector<float> stereoFold(std::vector<float> samples, int channels)
{
    if (channels == 2)
        return samples;
    if (channels <= 1) {
        std::vector<float> out(samples.size() * 2);
        for (size_t i = 0; i < samples.size(); ++i)
            out[2 * i] = out[2 * i + 1] = samples[i];
        return out;
    }
    const size_t frames = samples.size() / size_t(channels);
    std::vector<float> out(frames * 2);
    for (size_t f = 0; f < frames; ++f) {
        out[2 * f] = samples[f * size_t(channels)];
        out[2 * f + 1] = samples[f * size_t(channels) + 1];
    }
    return out;
}

TrackDecoder::TrackDecoder(const StreamInfo &info)
{
    const CodecConfig &config = info.config;
    m_rawPCM = RawPCM::from(config);
    m_sampleRate = config.sampleRate;
    if (m_rawPCM)
        return; // read directly: no codec, the extradata is not used
    openCodec(config);
}

TrackDecoder::~TrackDecoder() = default;

void TrackDecoder::openCodec(const CodecConfig &config)
{
    const AVCodecID codecID = config.codecID;
    const bool known = codecID == AV_CODEC_ID_AAC || codecID == AV_CODEC_ID_ALAC || codecID == AV_CODEC_ID_FLAC ||
                       codecID == AV_CODEC_ID_MP3 || codecID == AV_CODEC_ID_MP2 || codecID == AV_CODEC_ID_MP1 ||
                       CodecConfig::isPCMCodec(codecID);
    const AVCodec *codec = known ? ffmpeg::lib().avcodec_find_decoder(codecID) : nullptr;
    if (!codec)
        throw AudioReadError::unsupported("no decoder for this codec " + status(AVERROR_DECODER_NOT_FOUND));
    m_context.reset(ffmpeg::lib().avcodec_alloc_context3(codec));
    m_frame.reset(ffmpeg::lib().av_frame_alloc());
    m_packet.reset(ffmpeg::lib().av_packet_alloc());
    if (!m_context || !m_frame || !m_packet)
        throw AudioReadError::unsupported("no decoder for this codec " + status(AVERROR(ENOMEM)));

    QByteArray extradata = config.extradata;
    if (codecID == AV_CODEC_ID_ALAC && extradata.size() == 24) // the bare ALAC specific config: give it its atom header
        extradata.prepend(QByteArray::fromRawData("\0\0\0\x24"
                                                  "alac"
                                                  "\0\0\0\0",
                                                  12));

    AVCodecContext *context = m_context.get();
    context->sample_rate = config.sampleRate;
    ffmpeg::lib().av_channel_layout_default(&context->ch_layout, std::max(config.channels, 1));
    context->thread_count = 1; // one decode thread per item; no frame delay
    context->block_align = config.blockAlign;
    context->bits_per_coded_sample = config.isLinearPCM() ? config.bitsPerSample : 0;
    if (!extradata.isEmpty()) {
        context->extradata =
            static_cast<uint8_t *>(ffmpeg::lib().av_mallocz(size_t(extradata.size()) + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!context->extradata)
            throw AudioReadError::unsupported("no decoder for this codec " + status(AVERROR(ENOMEM)));
        std::memcpy(context->extradata, extradata.constData(), size_t(extradata.size()));
        context->extradata_size = int(extradata.size());
    }
    const int opened = ffmpeg::lib().avcodec_open2(context, codec, nullptr);
    if (opened < 0) {
        if (!extradata.isEmpty())
            throw AudioReadError::malformed("the decoder rejected the codec's cookie " + status(opened));
        throw AudioReadError::unsupported("no decoder for this codec " + status(opened));
    }
    if (codecID == AV_CODEC_ID_AAC) {
        // libavcodec names the core rate until its first frame; an SBR config names the output rate.
        const std::optional<int> configured = extradata.isEmpty() ? std::nullopt : aacOutputRate(extradata);
        double rate = std::max(config.sampleRate, 0);
        if (configured)
            rate = std::max(rate, double(*configured));
        m_sampleRate = rate > 0 ? rate : double(context->sample_rate);
    } else if (context->sample_rate > 0) {
        m_sampleRate = context->sample_rate;
    }
}

std::vector<float> TrackDecoder::decode(const PacketBatch &batch)
{
    std::vector<float> out;
    decode(batch, out);
    return out;
}

void TrackDecoder::decode(const PacketBatch &batch, std::vector<float> &out)
{
    if (m_rawPCM) {
        std::vector<float> samples = m_rawPCM->decode(batch.data, batch.frames);
        m_decodedFrames += int64_t(samples.size()) / m_rawPCM->channels;
        std::vector<float> folded = stereoFold(std::move(samples), m_rawPCM->channels);
        if (out.empty())
            out = std::move(folded);
        else
            out.insert(out.end(), folded.begin(), folded.end());
        return;
    }
    if (!m_context || batch.packetCount < 1)
        return;

    // `out` grows by what the decoder returns, never by what the batch claims.
    if (batch.descriptions.empty()) {
        sendPacket(batch.data.constData(), batch.data.size(), out);
    } else {
        for (const AudioStreamPacketDescription &packet : batch.descriptions) {
            const int64_t start = packet.mStartOffset;
            const int64_t size = packet.mDataByteSize;
            if (start < 0 || size < 0 || start + size > batch.data.size())
                throw AudioReadError::malformed("decode failed " + status(AVERROR_INVALIDDATA));
            sendPacket(batch.data.constData() + start, size, out);
        }
    }
}

void TrackDecoder::sendPacket(const char *bytes, int64_t size, std::vector<float> &out)
{
    if (size <= 0)
        return;
    AVPacket *packet = m_packet.get();
    ffmpeg::lib().av_packet_unref(packet);
    const int made = ffmpeg::lib().av_new_packet(packet, int(size)); // padded as libavcodec requires
    if (made < 0)
        throw AudioReadError::malformed("decode failed " + status(made));
    std::memcpy(packet->data, bytes, size_t(size));
    int sent = ffmpeg::lib().avcodec_send_packet(m_context.get(), packet);
    if (sent == AVERROR(EAGAIN)) {
        receiveFrames(out);
        sent = ffmpeg::lib().avcodec_send_packet(m_context.get(), packet);
    }
    ffmpeg::lib().av_packet_unref(packet);
    if (sent < 0)
        throw AudioReadError::malformed("decode failed " + status(sent));
    receiveFrames(out);
}

void TrackDecoder::receiveFrames(std::vector<float> &out)
{
    AVFrame *frame = m_frame.get();
    for (;;) {
        const int received = ffmpeg::lib().avcodec_receive_frame(m_context.get(), frame);
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            return;
        if (received < 0)
            throw AudioReadError::malformed("decode failed " + status(received));
        const int channels = std::max(1, frame->ch_layout.nb_channels);
        const int frames = frame->nb_samples;
        if (frame->sample_rate > 0 && frame->sample_rate != int(m_sampleRate) && m_decodedFrames == 0)
            m_sampleRate = frame->sample_rate; // the codec learned its real rate from the first frame
        const size_t at = out.size();
        out.resize(at + size_t(frames) * 2);
        copyFrame(*frame, channels, out.data() + at);
        m_decodedFrames += frames;
        ffmpeg::lib().av_frame_unref(frame);
    }
}

} // namespace ostrel
