#include "OstrelAudio/decode/FFmpegHandles.h"

#include "OstrelPlatform/system/Log.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include <cstdarg>
#include <mutex>
#include <string>

namespace ostrel::ffmpeg {

namespace {

// A line longer than this is written in parts.
constexpr size_t longestLine = 4096;

void writeLogLine(void *object, int level, const char *format, va_list arguments)
{
    if (level > av_log_get_level() || !log::debugEnabled())
        return;
    thread_local std::string pending;
    thread_local int printPrefix = 1;
    char piece[1024];
    av_log_format_line2(object, level, format, arguments, piece, int(sizeof piece), &printPrefix);
    pending += piece;
    const bool ended = !pending.empty() && pending.back() == '\n';
    if (!ended && pending.size() < longestLine)
        return;
    if (ended)
        pending.pop_back();
    log::debug("ffmpeg", pending);
    pending.clear();
}

} // namespace

void routeLogThroughOurs()
{
    static std::once_flag routed;
    std::call_once(routed, [] {
        av_log_set_callback(&writeLogLine);
        av_max_alloc(maxAllocationBytes);
    });
}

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
