#pragma once
// The FFmpeg functions the audio engine calls, bound when they are first needed (the first file parsed
// or decoded) rather than when the process starts: libavformat and libavcodec bring some ninety shared
// libraries with them (every codec and protocol library FFmpeg was built with), which would otherwise
// be mapped and relocated before the window appears and stay resident whether anything plays or not.
//
// ffmpeg::lib() opens the libraries of the major versions the engine was compiled against, binds every
// function below, routes FFmpeg's log through ours and sets its allocation limit (FFmpegHandles.h),
// once per process. Every FFmpeg call goes through it: the engine does not link FFmpeg, so a call made
// directly does not link either.
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
#include <libavutil/mem.h>
#include <libavutil/samplefmt.h>
}

// X(function) for every FFmpeg function the engine calls.
#define OSTREL_FFMPEG_FUNCTIONS(X)                                                                                     \
    X(av_channel_layout_default)                                                                                       \
    X(av_find_best_stream)                                                                                             \
    X(av_find_input_format)                                                                                            \
    X(av_frame_alloc)                                                                                                  \
    X(av_frame_free)                                                                                                   \
    X(av_frame_unref)                                                                                                  \
    X(av_free)                                                                                                         \
    X(av_freep)                                                                                                        \
    X(av_get_bits_per_sample)                                                                                          \
    X(av_get_packed_sample_fmt)                                                                                        \
    X(av_log_format_line2)                                                                                             \
    X(av_log_get_level)                                                                                                \
    X(av_log_set_callback)                                                                                             \
    X(av_malloc)                                                                                                       \
    X(av_mallocz)                                                                                                      \
    X(av_max_alloc)                                                                                                    \
    X(av_new_packet)                                                                                                   \
    X(av_packet_alloc)                                                                                                 \
    X(av_packet_free)                                                                                                  \
    X(av_packet_unref)                                                                                                 \
    X(av_read_frame)                                                                                                   \
    X(av_rescale_q)                                                                                                    \
    X(av_sample_fmt_is_planar)                                                                                         \
    X(av_seek_frame)                                                                                                   \
    X(avcodec_alloc_context3)                                                                                          \
    X(avcodec_find_decoder)                                                                                            \
    X(avcodec_free_context)                                                                                            \
    X(avcodec_get_name)                                                                                                \
    X(avcodec_open2)                                                                                                   \
    X(avcodec_receive_frame)                                                                                           \
    X(avcodec_send_packet)                                                                                             \
    X(avformat_alloc_context)                                                                                          \
    X(avformat_close_input)                                                                                            \
    X(avformat_find_stream_info)                                                                                       \
    X(avformat_open_input)                                                                                             \
    X(avio_alloc_context)                                                                                              \
    X(avio_context_free)                                                                                               \
    X(avio_feof)

namespace ostrel::ffmpeg {

struct Functions {
#define OSTREL_FFMPEG_POINTER(function) decltype(&::function) function = nullptr;
    OSTREL_FFMPEG_FUNCTIONS(OSTREL_FFMPEG_POINTER)
#undef OSTREL_FFMPEG_POINTER
};

// The file names of the libraries, libavutil first: the major versions of the headers compiled against.
std::vector<std::string> libraryFiles();

// Opens `files` in order and binds every function from them. Empty when all are bound; else why not, in
// words naming the library or the function (the libraries opened by this call are closed again).
std::string bindFunctions(Functions &functions, const std::vector<std::string> &files);

// The process's FFmpeg, bound on the first call. Throws AudioReadError::unsupported("the decoding
// libraries could not be loaded: …") when they cannot be, on that call and every later one.
const Functions &lib();

} // namespace ostrel::ffmpeg
