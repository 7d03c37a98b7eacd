#include "OstrelAudio/decode/FFmpegHandles.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
}

namespace ostrel::ffmpeg {

void CodecContextDeleter::operator()(AVCodecContext *context) const
{
    avcodec_free_context(&context);
}

void FormatContextDeleter::operator()(AVFormatContext *context) const
{
    avformat_close_input(&context);
}

void IOContextDeleter::operator()(AVIOContext *context) const
{
    if (context)
        av_freep(&context->buffer);
    avio_context_free(&context);
}

void FrameDeleter::operator()(AVFrame *frame) const
{
    av_frame_free(&frame);
}

void PacketDeleter::operator()(AVPacket *packet) const
{
    av_packet_free(&packet);
}

void BufferDeleter::operator()(uint8_t *buffer) const
{
    av_free(buffer);
}

} // namespace ostrel::ffmpeg
