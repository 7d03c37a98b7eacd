/*
 * Turns packet batches into interleaved stereo floats by one of two paths, chosen once in the
 * TrackDecoder constructor. Linear PCM in a layout that RawPCM::from accepts is converted straight
 * from its bytes; other streams get a libavcodec context from openCodec, and their packets go
 * through sendPacket and receiveFrames to appendFrame, which picks the sample type and appends to
 * the caller's vector. Both paths add to m_decodedFrames, and on the codec path the output rate
 * can still change while that count is zero. The bit reader serves aacOutputRate, which finds the
 * rate an AAC config names before any frame is decoded.
 */
#include "OstrelAudio/decode/TrackDecoder.h"

#include "OstrelAudio/demux/ADTSHeader.h"
#include "OstrelAudio/io/AudioReadError.h"

#include "OstrelAudio/decode/FFmpegLibrary.h"
#include "OstrelPlatform/system/FreshMemory.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace ostrel {

namespace {

// An FFmpeg error code, for a message: "(FFmpeg error -22)".
std::string status(int code)
{
    return "(FFmpeg error " + std::to_string(code) + ")";
}

// The codecs the decoder takes, for the message that refuses another one.
constexpr const char *decodedCodecs = "AAC, ALAC, FLAC, MPEG audio layers 1 to 3 and PCM are";

// FFmpeg's name of the codec as a message names it: the ones taken in capitals ("AAC", "PCM_S16LE"),
// any other with a capital first letter ("Opus", "Vorbis").
std::string codecName(AVCodecID codecID, bool known)
{
    const char *name = ffmpeg::lib().avcodec_get_name(codecID);
    std::string text = name && *name ? name : "unknown";
    // The condition ends the loop after index 0 for a codec that is not taken. Letters are
    // compared by hand, so the result does not depend on the locale, and digits and underscores
    // pass unchanged.
    for (std::size_t i = 0; i < text.size() && (known || i == 0); ++i)
        if (text[i] >= 'a' && text[i] <= 'z')
            text[i] = char(text[i] - 'a' + 'A');
    return text;
}

// Scales one stored sample to a float.
template <typename Sample>
float toFloat(Sample value);
template <>
float toFloat(uint8_t value)
{
    // Unsigned samples have their silence at 128: 0 gives -1.0, 128 gives 0.0 and 255 gives
    // 127/128, about 0.992.
    return float((int(value) - 128) * (1.0 / 128.0));
}
// Every 16-bit value fits a float's 24 significant bits, so single precision loses nothing here:
// -32768 gives exactly -1.0 and 16384 gives 0.5.
template <>
float toFloat(int16_t value)
{
    return float(value) * (1.0f / 32768.0f);
}
// The product is made in double, which holds each 32-bit integer exactly, so rounding happens
// once, in the cast to float. 2147483647 rounds up to 1.0 there.
template <>
float toFloat(int32_t value)
{
    return float(double(value) * (1.0 / 2147483648.0));
}
// The divisor is 2 to the power 63. A large value may already round on its way to double, but far
// below what the returned float can show.
template <>
float toFloat(int64_t value)
{
    return float(double(value) * (1.0 / 9223372036854775808.0));
}
// Float samples are not clipped: a stored 1.5 stays 1.5, here and in the double version.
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

// Appends the frame's channels 0 and 1 (channel 0 twice for mono) to out as interleaved stereo, through
// a small block on the stack: nothing of out is cleared before it is written.
template <typename Sample>
void appendStereo(const AVFrame &frame, bool planar, int channels, std::vector<float> &out)
{
    const int right = channels >= 2 ? 1 : 0;
    const auto *leftSamples = reinterpret_cast<const Sample *>(frame.extended_data[0]);
    // A planar frame has one array per channel. An interleaved frame has a single array, where the
    // right sample lies `right` places after the left one; for mono that is the same sample.
    const auto *rightSamples =
        planar ? reinterpret_cast<const Sample *>(frame.extended_data[right]) : leftSamples + right;
    // The distance between two samples of one channel. Interleaved mono also has a step of 1, so
    // it shares the first branch below with planar frames.
    const size_t step = planar ? 1 : size_t(channels);
    constexpr size_t blockFrames = 512;
    float block[2 * blockFrames];
    // A frame of 1152 samples goes out in blocks of 512, 512 and 128. A negative sample count is
    // taken as 0 and appends nothing.
    for (size_t done = 0, frames = size_t(std::max(frame.nb_samples, 0)); done < frames;) {
        const size_t count = std::min(blockFrames, frames - done);
        if (step == 1) { // planar, or mono: two runs of samples side by side
            const Sample *left = leftSamples + done;
            const Sample *rightRun = rightSamples + done;
            for (size_t i = 0; i < count; ++i) {
                block[2 * i] = toFloat<Sample>(left[i]);
                block[2 * i + 1] = toFloat<Sample>(rightRun[i]);
            }
        } else if (channels == 2) { // interleaved stereo: already in the block's order
            const Sample *both = leftSamples + 2 * done;
            for (size_t i = 0; i < 2 * count; ++i)
                block[i] = toFloat<Sample>(both[i]);
        } else {
            // Three or more interleaved channels: with 6 channels, frame 10 reads elements 60 and
            // 61 and passes over 62 to 65.
            for (size_t i = 0; i < count; ++i) {
                block[2 * i] = toFloat<Sample>(leftSamples[(done + i) * step]);
                block[2 * i + 1] = toFloat<Sample>(rightSamples[(done + i) * step]);
            }
        }
        out.insert(out.end(), block, block + 2 * count);
        done += count;
    }
}

// Chooses the sample type once per frame, so that the loops in appendStereo run on a fixed type.
// The planar and packed forms of a format share one case, because the switch is on the packed form
// and `planar` carries the difference.
void appendFrame(const AVFrame &frame, int channels, std::vector<float> &out)
{
    const auto format = AVSampleFormat(frame.format);
    const bool planar = ffmpeg::lib().av_sample_fmt_is_planar(format);
    switch (ffmpeg::lib().av_get_packed_sample_fmt(format)) {
    case AV_SAMPLE_FMT_U8:
        return appendStereo<uint8_t>(frame, planar, channels, out);
    case AV_SAMPLE_FMT_S16:
        return appendStereo<int16_t>(frame, planar, channels, out);
    case AV_SAMPLE_FMT_S32:
        return appendStereo<int32_t>(frame, planar, channels, out);
    case AV_SAMPLE_FMT_S64:
        return appendStereo<int64_t>(frame, planar, channels, out);
    case AV_SAMPLE_FMT_FLT:
        return appendStereo<float>(frame, planar, channels, out);
    case AV_SAMPLE_FMT_DBL:
        return appendStereo<double>(frame, planar, channels, out);
    default:
        // A sample format without a case becomes silence of the frame's length, so the floats in
        // out stay in step with the frames receiveFrames counts.
        out.insert(out.end(), 2 * size_t(std::max(frame.nb_samples, 0)), 0.0f);
    }
}

// Makes room in out for the frames a batch states, once, before its packets are decoded (a decoder that
// returns more grows it as a vector grows). What a batch may claim is bounded, so the room is too. New
// room is written at once, so it is mapped in one step.
void makeRoom(std::vector<float> &out, int64_t frames)
{
    // The clamp comes before the conversion to size_t, which would turn a negative count into a
    // huge one. With 500 floats in out and 1000 frames stated, 2500 are wanted.
    const size_t wanted = out.size() + 2 * size_t(std::clamp<int64_t>(frames, 0, 2 * batchFrameLimit));
    if (out.capacity() < wanted)
        reserveMapped(out, wanted);
}

// Reads bits most significant first; reads past the end answer 0 and set `overrun`.
struct BitReader {
    // Held by reference, so the byte array has to outlive the reader.
    const QByteArray &bytes;
    int64_t position = 0;
    bool overrun = false;

    // Once set, `overrun` stays set, so a caller can make a whole series of reads and check it
    // once at the end. A read that runs out midway drops the bits it already took and answers 0.
    // The result holds 32 bits, which bounds count.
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

// The value 31 is an escape: six more bits then hold the type less 32, so 11111 followed by 001010
// gives 42.
uint32_t readObjectType(BitReader &bits)
{
    const uint32_t type = bits.read(5);
    return type == 31 ? 32 + bits.read(6) : type;
}

// Answers 0 for the reserved indexes 13 and 14. After an overrun the index reads as 0, which would
// name 96000 Hz; this is why aacOutputRate checks `overrun` before it uses the rate.
int readSampleRate(BitReader &bits)
{
    const uint32_t index = bits.read(4);
    if (index == 15)
        return int(bits.read(24));
    return index < mpeg4SampleRates.size() ? int(mpeg4SampleRates[index]) : 0;
}

} // namespace

// Reads the fields in their stored order, since each read moves the position for the next. The
// config 0x12 0x10 splits into 00010 (type 2), 0100 (index 4, 44100 Hz), 0010 (two channels) and
// three flag bits; no bits are left for an extension, so the answer is 44100.
std::optional<int> aacOutputRate(const QByteArray &config)
{
    BitReader bits{config};
    uint32_t objectType = readObjectType(bits);
    const int coreRate = readSampleRate(bits);
    const uint32_t channelConfig = bits.read(4);
    int outputRate = coreRate;
    // With these types the first rate is the core's and a second one follows the channel field.
    // The object type after it is read too, so a config cut off there counts as an overrun.
    if (objectType == 5 || objectType == 29) { // explicit hierarchical SBR (and PS) signalling
        outputRate = readSampleRate(bits);
        objectType = readObjectType(bits);
    } else if (objectType == 2 && channelConfig != 0) {
        // GASpecificConfig, then an optional backward-compatible sync extension naming SBR.
        bits.read(1);     // frameLengthFlag
        // These 14 bits exist only when the flag before them is set; skipping them keeps the later
        // reads aligned.
        if (bits.read(1)) // dependsOnCoreCoder
            bits.read(14);
        bits.read(1); // extensionFlag
        // The tests run left to right and each read consumes bits: 11 for the sync word, 5 for the
        // object type, 1 for the SBR flag. The length test has to come first: without it a plain
        // config would be read past its end, which would set `overrun` and lose a good core rate.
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
    // Has to come before the blockAlign test: 0 channels with a blockAlign of 0 would pass that
    // test, and appendStereo would then divide by zero.
    if (config.channels < 1)
        return std::nullopt;
    for (const Layout &layout : layouts) {
        if (layout.codec != config.codecID)
            continue;
        // Stereo 24-bit must have a blockAlign of 6. Any other value means the frames are not
        // tightly packed, and the fixed strides of decode and appendStereo would read the wrong
        // bytes. With no RawPCM the constructor turns to openCodec.
        if (config.blockAlign != config.channels * layout.bytesPerSample)
            return std::nullopt;
        return RawPCM{layout.bytesPerSample, config.channels, layout.isFloat, layout.bigEndian};
    }
    return std::nullopt;
}

float RawPCM::sample(const uint8_t *p) const
{
    // The sample's bytes, most significant first.
    uint64_t value = 0;
    // Builds the number by shifting, so the result does not depend on the host's byte order. The
    // little-endian bytes 00 00 80 are taken last to first and give 0x800000.
    for (int b = 0; b < bytesPerSample; ++b)
        value = (value << 8) | p[bigEndian ? b : bytesPerSample - 1 - b];
    // The bit pattern is copied into the float with memcpy, since reading it through a cast
    // pointer would break the aliasing rules.
    if (isFloat && bytesPerSample == 4) {
        const uint32_t word = uint32_t(value);
        float sample = 0;
        std::memcpy(&sample, &word, 4);
        return sample;
    }
    if (isFloat) {
        double wide = 0;
        std::memcpy(&wide, &value, 8);
        return float(wide);
    }
    if (bytesPerSample == 2)
        return float(int16_t(uint16_t(value)) * (1.0 / 32768.0));
    if (bytesPerSample == 3) {
        // 0x800000 moves up to 0x80000000, which is negative as int32_t, and the shift back copies
        // the sign down: -8388608, which scales to -1.0.
        const int32_t extended = int32_t(uint32_t(value) << 8) >> 8; // sign-extend bit 23
        return float(extended * (1.0 / 8388608.0));
    }
    // Four bytes is the one integer width left in the table of RawPCM::from.
    return float(int32_t(uint32_t(value)) * (1.0 / 2147483648.0));
}

std::vector<float> RawPCM::decode(const QByteArray &bytes, int64_t frames) const
{
    // Counts samples, not frames, so the result may end inside a frame: 7 bytes of 16-bit stereo
    // with 5 frames asked for give min(3, 10) = 3 samples. A negative frame count gives none.
    const int64_t count = std::min<int64_t>(bytes.size() / bytesPerSample, std::max<int64_t>(frames, 0) * channels);
    std::vector<float> samples(size_t(std::max<int64_t>(count, 0)));
    const auto *data = reinterpret_cast<const uint8_t *>(bytes.constData());
    for (int64_t i = 0; i < count; ++i)
        samples[size_t(i)] = sample(data + i * bytesPerSample);
    return samples;
}

int64_t RawPCM::appendStereo(const QByteArray &bytes, int64_t frames, std::vector<float> &out) const
{
    // Counts whole frames: 7 bytes of 16-bit stereo hold one frame, and the last 3 bytes are not
    // used.
    const int64_t whole =
        std::min<int64_t>(bytes.size() / (int64_t(bytesPerSample) * channels), std::max<int64_t>(frames, 0));
    const auto *data = reinterpret_cast<const uint8_t *>(bytes.constData());
    const int64_t frameBytes = int64_t(bytesPerSample) * channels;
    // An offset of 0 for mono makes the loop read the same sample for both sides.
    const int64_t right = channels >= 2 ? bytesPerSample : 0;
    // Room is made for the frames the bytes really hold, not for the number passed in.
    makeRoom(out, whole);
    for (int64_t f = 0; f < whole; ++f) {
        const uint8_t *frame = data + f * frameBytes;
        out.push_back(sample(frame));
        out.push_back(sample(frame + right));
    }
    return whole;
}

std::vector<float> stereoFold(std::vector<float> samples, int channels)
{
    if (channels == 2)
        return samples;
    // A channel count of 0 or less is treated as mono, which also keeps it away from the division
    // below.
    if (channels <= 1) {
        std::vector<float> out(samples.size() * 2);
        for (size_t i = 0; i < samples.size(); ++i)
            out[2 * i] = out[2 * i + 1] = samples[i];
        return out;
    }
    // The division drops an incomplete last frame: 13 samples of 6 channels make 2 frames, so 4
    // floats.
    const size_t frames = samples.size() / size_t(channels);
    std::vector<float> out(frames * 2);
    for (size_t f = 0; f < frames; ++f) {
        out[2 * f] = samples[f * size_t(channels)];
        out[2 * f + 1] = samples[f * size_t(channels) + 1];
    }
    return out;
}

// Leaves exactly one path ready: either m_rawPCM is set and no codec is opened, or openCodec has
// succeeded. A failure there throws out of the constructor, so no half-open decoder reaches a
// caller.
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

// Checks the codec first, so that a refusal comes before anything is allocated. The context's
// fields and extradata must be in place before avcodec_open2, which reads them while it sets the
// decoder up.
void TrackDecoder::openCodec(const CodecConfig &config)
{
    const AVCodecID codecID = config.codecID;
    const bool known = codecID == AV_CODEC_ID_AAC || codecID == AV_CODEC_ID_ALAC || codecID == AV_CODEC_ID_FLAC ||
                       codecID == AV_CODEC_ID_MP3 || codecID == AV_CODEC_ID_MP2 || codecID == AV_CODEC_ID_MP1 ||
                       CodecConfig::isPCMCodec(codecID);
    const std::string name = codecName(codecID, known);
    if (!known)
        throw AudioReadError::unsupported("the " + name + " codec is not supported (" + decodedCodecs + ")");
    const AVCodec *codec = ffmpeg::lib().avcodec_find_decoder(codecID);
    if (!codec)
        throw AudioReadError::unsupported("the FFmpeg libraries on this system have no " + name + " decoder");
    m_context.reset(ffmpeg::lib().avcodec_alloc_context3(codec));
    m_frame.reset(ffmpeg::lib().av_frame_alloc());
    m_packet.reset(ffmpeg::lib().av_packet_alloc());
    if (!m_context || !m_frame || !m_packet)
        throw AudioReadError::unsupported("out of memory while opening the " + name + " decoder");

    QByteArray extradata = config.extradata;
    // The first four bytes are the atom's big-endian size: 0x24 is 36, the 12 header bytes plus
    // the 24 of the config. The length 12 is passed explicitly because the literal contains zero
    // bytes. Extradata of another size goes on unchanged.
    if (codecID == AV_CODEC_ID_ALAC && extradata.size() == 24) // the bare ALAC specific config: give it its atom header
        extradata.prepend(QByteArray::fromRawData("\0\0\0\x24"
                                                  "alac"
                                                  "\0\0\0\0",
                                                  12));

    AVCodecContext *context = m_context.get();
    context->sample_rate = config.sampleRate;
    // A channel count below 1 is set up as mono. The output does not rest on this value, as
    // receiveFrames takes the count from each decoded frame.
    ffmpeg::lib().av_channel_layout_default(&context->ch_layout, std::max(config.channels, 1));
    context->thread_count = 1; // one decode thread per item; no frame delay
    context->block_align = config.blockAlign;
    context->bits_per_coded_sample = config.isLinearPCM() ? config.bitsPerSample : 0;
    if (!extradata.isEmpty()) {
        // Allocated with FFmpeg's own allocator because the context takes ownership and frees it.
        // The zeroed padding is there for bit readers that run a little past the end;
        // extradata_size leaves it out.
        context->extradata =
            static_cast<uint8_t *>(ffmpeg::lib().av_mallocz(size_t(extradata.size()) + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!context->extradata)
            throw AudioReadError::unsupported("out of memory while opening the " + name + " decoder");
        std::memcpy(context->extradata, extradata.constData(), size_t(extradata.size()));
        context->extradata_size = int(extradata.size());
    }
    const int opened = ffmpeg::lib().avcodec_open2(context, codec, nullptr);
    if (opened < 0) {
        if (!extradata.isEmpty())
            throw AudioReadError::malformed(
                "the " + name + " decoder rejected the codec's setup data (the magic cookie) " + status(opened));
        throw AudioReadError::unsupported("the " + name + " decoder did not open " + status(opened));
    }
    if (codecID == AV_CODEC_ID_AAC) {
        // libavcodec names the core rate until its first frame; an SBR config names the output rate.
        const std::optional<int> configured = extradata.isEmpty() ? std::nullopt : aacOutputRate(extradata);
        // With a stream rate of 22050 and a config that names 44100 the result is 44100. Taking
        // the higher one also keeps the stream's rate when it already is the output rate; if
        // neither is above 0, the context's rate is used.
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
        m_decodedFrames += m_rawPCM->appendStereo(batch.data, batch.frames, out);
        return;
    }
    // A batch without packets leaves out and the frame count as they were.
    if (!m_context || batch.packetCount < 1)
        return;
    makeRoom(out, batch.frames);

    // `out` grows by what the decoder returns, never by what the batch claims.
    if (batch.descriptions.empty()) {
        // Without descriptions all the data goes in as one packet, whatever packetCount says. PCM
        // batches come this way, with packetCount holding their number of frames.
        sendPacket(batch.data.constData(), batch.data.size(), out);
    } else {
        for (const AudioStreamPacketDescription &packet : batch.descriptions) {
            const int64_t start = packet.mStartOffset;
            const int64_t size = packet.mDataByteSize;
            // sendPacket copies from the pointer without a bounds check, so the range is checked
            // here. In 100 bytes of data, start 90 with size 10 passes and size 11 throws; frames
            // from earlier packets are by then already in out.
            if (start < 0 || size < 0 || start + size > batch.data.size())
                throw AudioReadError::malformed("decode failed " + status(AVERROR_INVALIDDATA));
            sendPacket(batch.data.constData() + start, size, out);
        }
    }
}

void TrackDecoder::sendPacket(const char *bytes, int64_t size, std::vector<float> &out)
{
    // libavcodec takes a packet without data as the end of the stream and would refuse the packets
    // after it, so an empty one is skipped.
    if (size <= 0)
        return;
    AVPacket *packet = m_packet.get();
    ffmpeg::lib().av_packet_unref(packet);
    const int made = ffmpeg::lib().av_new_packet(packet, int(size)); // padded as libavcodec requires
    if (made < 0)
        throw AudioReadError::malformed("decode failed " + status(made));
    std::memcpy(packet->data, bytes, size_t(size));
    int sent = ffmpeg::lib().avcodec_send_packet(m_context.get(), packet);
    // The decoder refuses input while it holds finished frames. The packet was not consumed, so it
    // is sent again once the frames are taken; a second refusal is an error like any other.
    if (sent == AVERROR(EAGAIN)) {
        receiveFrames(out);
        sent = ffmpeg::lib().avcodec_send_packet(m_context.get(), packet);
    }
    // Released before the check, so the copied bytes do not stay in m_packet when the send failed.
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
        // The normal way out: EAGAIN means that the decoder needs another packet before it can
        // return more.
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            return;
        if (received < 0)
            throw AudioReadError::malformed("decode failed " + status(received));
        const int channels = std::max(1, frame->ch_layout.nb_channels);
        const int frames = frame->nb_samples;
        // Runs before this frame is counted, so the rate can change only while nothing has been
        // decoded. A caller that read sampleRate() before the first batch has to read it again
        // after it.
        if (frame->sample_rate > 0 && frame->sample_rate != int(m_sampleRate) && m_decodedFrames == 0)
            m_sampleRate = frame->sample_rate; // the codec learned its real rate from the first frame
        appendFrame(*frame, channels, out);
        m_decodedFrames += frames;
        ffmpeg::lib().av_frame_unref(frame);
    }
}

} // namespace ostrel
