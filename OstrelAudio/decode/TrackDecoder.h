#pragma once
// TrackDecoder: decodes the packet batches of a packet source into 32-bit float samples, two
// interleaved channels (left, right), at the decoder's output rate.
//
// Linear PCM that the engine reads itself (RawPCM: interleaved signed 16/24/32-bit integer or
// 32/64-bit float) is converted directly; everything else goes through libavcodec, set up from the
// source's CodecConfig (PacketSource.h) as it stands: AAC, ALAC, FLAC, MPEG layers 1 to 3, and the other
// linear PCM layouts (8-bit, unsigned) through libavcodec's PCM decoders. Any other codec has no decoder.
// More than two channels are folded to the first two (nothing is mixed down); mono is doubled.
//
// sampleRate() is the rate of the decoded output. For AAC it is the higher of the stream's rate and
// the output rate its AudioSpecificConfig names (HE-AAC with SBR signalled explicitly, or by a sync
// extension, decodes at twice its core rate); for the others it is the codec's own rate once open.
// A decoder whose first frames come out at another rate (SBR found without any signalling) updates
// it before it hands out any frame; the deck loader then makes its resampler for that rate.
//
// Lifecycle: made fresh for every decode attempt from the StreamInfo, used by one thread; the codec
// context is freed with it.
//
// Errors: AudioReadError::unsupported naming the codec when it is not one of those taken ("the Opus
// codec is not supported (AAC, ALAC, ... are)") or no decoder can be opened for it,
// AudioReadError::malformed("the AAC decoder rejected the codec's setup data ... (status)") when the
// codec refuses its extradata, AudioReadError::malformed("decode failed (status)") when a packet
// fails to decode. The status is libavcodec's error code in decimal: "(FFmpeg error -22)".
#include "OstrelAudio/decode/FFmpegHandles.h"
#include "OstrelAudio/demux/PacketSource.h"

#include <memory>
#include <optional>
#include <vector>

namespace ostrel {

// Linear PCM the decoder reads itself.
struct RawPCM {
    int bytesPerSample = 0;
    int channels = 0;
    bool isFloat = false;
    bool bigEndian = false;

    // Present for interleaved signed 16/24/32-bit integer or 32/64-bit float PCM whose bytes per
    // frame (blockAlign) match its channels and width; none for anything else (8-bit, unsigned, planar).
    static std::optional<RawPCM> from(const CodecConfig &config);
    // min(bytes / bytesPerSample, frames × channels) samples, with the source's channel count.
    std::vector<float> decode(const QByteArray &bytes, int64_t frames) const;
    // The whole frames of the bytes, at most `frames`, appended to out as interleaved stereo (folded as
    // stereoFold does); answers how many.
    int64_t appendStereo(const QByteArray &bytes, int64_t frames, std::vector<float> &out) const;

    friend bool operator==(const RawPCM &, const RawPCM &) = default;

private:
    float sample(const uint8_t *bytes) const; // one stored sample
};

// Interleaved samples of n channels to interleaved stereo: mono doubled, stereo unchanged, more
// channels keep channels 0 and 1 of each whole frame.
std::vector<float> stereoFold(std::vector<float> samples, int channels);

// The output rate an AudioSpecificConfig names: the SBR extension rate when SBR is signalled,
// else the core rate. None when the config is cut short or names no rate.
std::optional<int> aacOutputRate(const QByteArray &config);

class TrackDecoder {
public:
    explicit TrackDecoder(const StreamInfo &info);
    ~TrackDecoder();
    TrackDecoder(const TrackDecoder &) = delete;
    TrackDecoder &operator=(const TrackDecoder &) = delete;

    // Interleaved stereo at sampleRate(); adds the frames decoded to decodedFrames().
    std::vector<float> decode(const PacketBatch &batch);
    // The same, appended to `out`: a caller that reuses one vector lets its storage be reused. Room for
    // the frames the batch states is made once, before its packets are decoded; nothing is cleared.
    void decode(const PacketBatch &batch, std::vector<float> &out);

    double sampleRate() const { return m_sampleRate; }
    int64_t decodedFrames() const { return m_decodedFrames; }
    bool usesRawPCM() const { return m_rawPCM.has_value(); }

private:
    void openCodec(const CodecConfig &config);
    void sendPacket(const char *bytes, int64_t size, std::vector<float> &out);
    void receiveFrames(std::vector<float> &out);

    ffmpeg::CodecContextPtr m_context;
    ffmpeg::FramePtr m_frame;
    ffmpeg::PacketPtr m_packet;
    std::optional<RawPCM> m_rawPCM;
    double m_sampleRate = 0;
    int64_t m_decodedFrames = 0;
};

} // namespace ostrel
