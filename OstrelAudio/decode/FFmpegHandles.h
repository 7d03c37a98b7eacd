#pragma once
// FFmpegHandles: every FFmpeg handle the audio engine holds, each wrapped once in a std::unique_ptr
// with its deleter (through the bound functions, FFmpegLibrary.h). The FFmpeg headers stay out of this
// one: the deleters are defined in the .cpp.
#include <cstddef>
#include <cstdint>
#include <memory>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVIOContext;
struct AVPacket;

namespace ostrel::ffmpeg {

struct CodecContextDeleter {
    void operator()(AVCodecContext *context) const; // avcodec_free_context
};
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;

// For a context opened by avformat_open_input (which frees the context itself when opening fails).
struct FormatContextDeleter {
    void operator()(AVFormatContext *context) const; // avformat_close_input
};
using FormatContextPtr = std::unique_ptr<AVFormatContext, FormatContextDeleter>;

// A custom I/O context together with its current buffer (which libavformat may have replaced).
struct IOContextDeleter {
    void operator()(AVIOContext *context) const;
};
using IOContextPtr = std::unique_ptr<AVIOContext, IOContextDeleter>;

struct FrameDeleter {
    void operator()(AVFrame *frame) const; // av_frame_free
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

struct PacketDeleter {
    void operator()(AVPacket *packet) const; // av_packet_free
};
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;

// Memory from av_malloc not yet handed to FFmpeg.
struct BufferDeleter {
    void operator()(uint8_t *buffer) const; // av_free
};
using BufferPtr = std::unique_ptr<uint8_t, BufferDeleter>;

// FFmpeg's own log lines ("[flac @ 0x…] Could not find codec parameters") go through ours
// (OstrelPlatform/system/Log.h), area "ffmpeg", at debug level whatever FFmpeg's level, instead of
// standard error: routed when the libraries are bound (FFmpegLibrary.h). Lines FFmpeg writes in pieces
// are joined per thread.

// The largest single block FFmpeg may allocate in this process (av_max_alloc), 64 MiB: far above what
// decoding audio or reading its tags needs (a cover picture of a FLAC file is at most 16 MiB), far below
// what a size field of a damaged file can claim (a WAV LIST chunk of 3 GB in a 240-byte file). A larger
// request fails inside FFmpeg and the file is refused as malformed. Set together with the log route.
inline constexpr size_t maxAllocationBytes = size_t(64) << 20;

} // namespace ostrel::ffmpeg
