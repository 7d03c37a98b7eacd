/*
 * Decides which codecs count as linear PCM and refuses stream descriptions that cannot be played.
 */
#include "OstrelAudio/demux/PacketSource.h"

#include "OstrelAudio/io/AudioReadError.h"

namespace ostrel {

bool CodecConfig::isPCMCodec(AVCodecID codec)
{
    // Relies on libavcodec numbering its PCM codecs in one block below the first ADPCM ID.
    return codec >= AV_CODEC_ID_PCM_S16LE && codec < AV_CODEC_ID_ADPCM_IMA_QT;
}

bool CodecConfig::isLinearPCM() const
{
    return isPCMCodec(codecID) && blockAlign > 0;
}

void requirePlayable(const StreamInfo &info)
{
    const int rate = info.config.sampleRate;
    if (rate < minSampleRate || rate > maxSampleRate)
        throw AudioReadError::malformed("sample rate " + std::to_string(rate) + " Hz is outside 8 kHz to 768 kHz");
    if (info.config.channels < 1)
        throw AudioReadError::malformed("no channels");
    // An unknown length passes; a stated zero or negative one throws.
    if (info.realFrames && *info.realFrames < 1)
        throw AudioReadError::malformed("no playable frames");
}

} // namespace ostrel
