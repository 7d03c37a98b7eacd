/*
 * Binds FFmpeg at run time and sends its log lines and its frees through the bound table. The
 * first lib() call builds a process-wide static: the libraries are opened, the function table is
 * filled, then the log callback and the allocation limit are installed. The callback and the
 * deleters fetch that same table through lib().
 */
#include "OstrelAudio/decode/FFmpegHandles.h"

#include "OstrelAudio/decode/FFmpegLibrary.h"
#include "OstrelAudio/io/AudioReadError.h"
#include "OstrelPlatform/system/Log.h"

#include <dlfcn.h>

#include <cstdarg>
#include <string>

namespace ostrel::ffmpeg {

namespace {

// A line longer than this is written in parts.
constexpr size_t longestLine = 4096;

void writeLogLine(void *object, int level, const char *format, va_list arguments)
{
    const Functions &av = lib();
    if (level > av.av_log_get_level() || !log::debugEnabled())
        return;
    thread_local std::string pending;
    thread_local int printPrefix = 1;
    char piece[1024];
    av.av_log_format_line2(object, level, format, arguments, piece, int(sizeof piece), &printPrefix);
    // Appended before the length check, so a part can exceed the limit: 4090 bytes pending plus a
    // piece of 100 go out as one line of 4190.
    pending += piece;
    const bool ended = !pending.empty() && pending.back() == '\n';
    if (!ended && pending.size() < longestLine)
        return;
    if (ended)
        pending.pop_back();
    log::debug("ffmpeg", pending);
    pending.clear();
}

// The bound functions, or why they could not be bound.
struct Bound {
    Functions functions;
    std::string failure;
};

Bound bindProcessLibraries()
{
    Bound bound;
    bound.failure = bindFunctions(bound.functions, libraryFiles());
    if (bound.failure.empty()) {
        bound.functions.av_log_set_callback(&writeLogLine);
        bound.functions.av_max_alloc(maxAllocationBytes);
    }
    return bound;
}

} // namespace

std::vector<std::string> libraryFiles()
{
    return {"libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
            "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
            "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR)};
}

std::string bindFunctions(Functions &functions, const std::vector<std::string> &files)
{
    std::vector<void *> opened;
    const auto fail = [&](std::string why) {
        for (void *library : opened)
            dlclose(library);
        functions = Functions{};
        return why;
    };
    for (const std::string &file : files) {
        // Local: the engine reaches the functions through the handles only.
        void *library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            // Copied into a string before fail() runs, because its dlclose calls can overwrite
            // dlerror's message.
            const char *why = dlerror();
            return fail(why ? std::string(why) : file + ": cannot be opened");
        }
        opened.push_back(library);
    }
    const auto find = [&](const char *name) -> void * {
        for (void *library : opened) {
            if (void *symbol = dlsym(library, name))
                return symbol;
        }
        return nullptr;
    };
    std::string missing;
// The decltype operand is not evaluated, so naming the function needs no link to it. Binding goes
// on after a miss, but only the first missing name is kept.
#define OSTREL_FFMPEG_BIND(function)                                                                                   \
    functions.function = reinterpret_cast<decltype(&::function)>(find(#function));                                     \
    if (!functions.function && missing.empty())                                                                        \
        missing = #function;
    OSTREL_FFMPEG_FUNCTIONS(OSTREL_FFMPEG_BIND)
#undef OSTREL_FFMPEG_BIND
    if (!missing.empty())
        return fail("no function " + missing + " in the libraries opened");
    // The handles stay open: closing them would leave the bound pointers dangling.
    return {};
}

const Functions &lib()
{
    // The failure is stored rather than thrown here, since a static whose initializer throws would
    // be initialized again on the next call.
    static const Bound bound = bindProcessLibraries();
    if (!bound.failure.empty())
        throw AudioReadError::unsupported("the decoding libraries could not be loaded: " + bound.failure);
    return bound.functions;
}

void CodecContextDeleter::operator()(AVCodecContext *context) const
{
    lib().avcodec_free_context(&context);
}

void FormatContextDeleter::operator()(AVFormatContext *context) const
{
    lib().avformat_close_input(&context);
}

// avio_context_free does not free the buffer, so the buffer goes first, while the context can
// still name it.
void IOContextDeleter::operator()(AVIOContext *context) const
{
    if (context)
        lib().av_freep(&context->buffer);
    lib().avio_context_free(&context);
}

void FrameDeleter::operator()(AVFrame *frame) const
{
    lib().av_frame_free(&frame);
}

void PacketDeleter::operator()(AVPacket *packet) const
{
    lib().av_packet_free(&packet);
}

// Release this handle once an I/O context takes the buffer, or both deleters would free it.
void BufferDeleter::operator()(uint8_t *buffer) const
{
    lib().av_free(buffer);
}

} // namespace ostrel::ffmpeg
