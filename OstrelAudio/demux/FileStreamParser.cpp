/*
 * Feeds bytes from a ByteReading into libavformat and turns what comes back into packets of one
 * audio stream, with frame counts. The constructor opens the container, picks the stream and reads
 * one packet ahead; nextPacket hands that one out before reading another, and a seek leaves its
 * landing packet in the same slot. m_nextFrame carries the exact frame position between nextPacket
 * and the seeks, and is emptied when a packet's length is unknown. Exceptions from a read must not
 * unwind through the C library, so readCallback parks them and the calling method throws them
 * again.
 */
#include "OstrelAudio/demux/FileStreamParser.h"

#include "OstrelAudio/demux/PacketSource.h"
#include "OstrelAudio/io/AudioReadError.h"
#include "OstrelAudio/io/ByteReading.h"

#include "OstrelAudio/decode/FFmpegLibrary.h"

#include <algorithm>
#include <cstring>

namespace ostrel {

namespace {

constexpr int ioBufferSize = 65536;

// FFmpeg's status in words, with its code: "the data is not valid (FFmpeg error -1094995529)".
std::string statusText(int status)
{
    const std::string code = "(FFmpeg error " + std::to_string(status) + ")";
    if (status == AVERROR_INVALIDDATA)
        return "the data is not valid " + code;
    if (status == AVERROR_EOF)
        return "the data ended early " + code;
    if (status == AVERROR(ENOMEM))
        return "out of memory " + code;
    if (status == AVERROR_PATCHWELCOME || status == AVERROR(ENOSYS) || status == AVERROR_DEMUXER_NOT_FOUND)
        return "this kind of data is not supported " + code;
    return code;
}

} // namespace

FileStreamParser::FileStreamParser(std::shared_ptr<ByteReading> reader, const std::string &demuxer)
    : m_reader(std::move(reader))
{
    m_packet.reset(ffmpeg::lib().av_packet_alloc());
    // The buffer has to come from av_malloc, because libavformat may free or replace it once the
    // I/O context holds it.
    ffmpeg::BufferPtr buffer(static_cast<uint8_t *>(ffmpeg::lib().av_malloc(ioBufferSize)));
    if (!m_packet || !buffer)
        throw AudioReadError::unsupported("AudioFileStream open " + statusText(AVERROR(ENOMEM)));
    // A known length is what makes the reader count as seekable; without one no seek callback is
    // installed and libavformat reads strictly forward.
    const bool seekable = m_reader->length().has_value();
    m_io.reset(ffmpeg::lib().avio_alloc_context(buffer.get(), ioBufferSize, 0, this, &FileStreamParser::readCallback,
                                                nullptr, seekable ? &FileStreamParser::seekCallback : nullptr));
    if (!m_io)
        throw AudioReadError::unsupported("AudioFileStream open " + statusText(AVERROR(ENOMEM)));
    buffer.release(); // the I/O context owns it now
    if (!seekable)
        m_io->seekable = 0;

    // A raw pointer, because avformat_open_input takes its address and frees the context on
    // failure; a unique_ptr holding it already would free it twice.
    AVFormatContext *context = ffmpeg::lib().avformat_alloc_context();
    if (!context)
        throw AudioReadError::unsupported("AudioFileStream open " + statusText(AVERROR(ENOMEM)));
    context->pb = m_io.get();
    // Marks the I/O context as the caller's, so closing the format leaves m_io for its own
    // deleter.
    context->flags |= AVFMT_FLAG_CUSTOM_IO;
    const AVInputFormat *format = demuxer.empty() ? nullptr : ffmpeg::lib().av_find_input_format(demuxer.c_str());
    // On failure avformat_open_input frees the context itself.
    const int opened = ffmpeg::lib().avformat_open_input(&context, nullptr, format, nullptr);
    if (opened < 0) {
        // Goes first: a failed read also surfaces as a libavformat error and would otherwise be
        // reported as a malformed container.
        rethrowReaderError();
        if (opened == AVERROR_EOF || m_position == 0)
            throw AudioReadError::malformed("the data ended before the header did");
        // Without a named demuxer, invalid data means that probing recognised nothing, which is
        // unsupported; with a named one the header itself is wrong, which is malformed.
        if (!format && opened == AVERROR_INVALIDDATA)
            throw AudioReadError::unsupported("AudioFileStream open " + statusText(opened));
        if (m_sawEnd)
            throw AudioReadError::malformed("the data ended before the header did");
        throw AudioReadError::malformed("the container could not be parsed: " + statusText(opened));
    }
    m_format.reset(context);

    // Both values must be positive before going on: the sample rate is the divisor of the frame
    // time base in toFrames and toStreamTime.
    const auto hasAudioFormat = [&] {
        const int index = ffmpeg::lib().av_find_best_stream(context, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (index < 0)
            return false;
        const AVCodecParameters *parameters = context->streams[index]->codecpar;
        return parameters->sample_rate > 0 && parameters->ch_layout.nb_channels > 0;
    };
    if (!hasAudioFormat()) {
        // Raw streams (ADTS) state their format only in their frames: let libavformat read a few.
        const int found = ffmpeg::lib().avformat_find_stream_info(context, nullptr);
        rethrowReaderError();
        // Reaching the end is tolerated here, since a very short stream can end while its format
        // is being worked out; the check below decides whether enough was learnt.
        if (found < 0 && found != AVERROR_EOF)
            throw AudioReadError::malformed("the container could not be parsed: " + statusText(found));
    }
    m_streamIndex = ffmpeg::lib().av_find_best_stream(context, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (m_streamIndex < 0 || !hasAudioFormat())
        throw AudioReadError::malformed("no audio format");
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        if (int(i) != m_streamIndex)
            context->streams[i]->discard = AVDISCARD_ALL;
    }

    // m_firstTime is still 0 during this read, so the startFrame it computes may be off and is
    // overwritten with 0 below. With no packet at all, the data offset stays 0 and m_nextFrame
    // stays empty.
    m_pending = readPacket();
    if (m_pending) {
        m_dataOffset = std::max<int64_t>(m_pending->position, 0);
        m_firstPacketBytes = m_pending->bytes;
        if (m_lastTime != AV_NOPTS_VALUE)
            m_firstTime = m_lastTime;
        m_pending->startFrame = 0;
        m_nextFrame = 0;
    }
}

FileStreamParser::~FileStreamParser() = default;

const AVCodecParameters &FileStreamParser::codecParameters() const
{
    return *m_format->streams[m_streamIndex]->codecpar;
}

QByteArray FileStreamParser::extradata() const
{
    const AVCodecParameters &parameters = codecParameters();
    if (!parameters.extradata || parameters.extradata_size <= 0)
        return {};
    return QByteArray(reinterpret_cast<const char *>(parameters.extradata), parameters.extradata_size);
}

std::optional<int64_t> FileStreamParser::durationFrames() const
{
    const AVStream *stream = m_format->streams[m_streamIndex];
    if (stream->duration == AV_NOPTS_VALUE || stream->duration <= 0)
        return std::nullopt;
    return toFrames(stream->duration);
}

bool FileStreamParser::seeksExactly() const
{
    const AVCodecID codec = codecParameters().codec_id;
    return codec == AV_CODEC_ID_FLAC || CodecConfig::isPCMCodec(codec);
}

// A packet without a duration in a stream whose frame_size is 1024 counts as 1024 frames; a
// negative frame_size becomes 0, unknown.
int64_t FileStreamParser::framesOf(const Packet &packet) const
{
    return packet.frames > 0 ? packet.frames : std::max(codecParameters().frame_size, 0);
}

// Rescales from the stream's time base to 1/sample_rate, rounding to the nearest frame: at 44100
// Hz with a time base of 1/14112000, 368640 ticks are 1152 frames.
int64_t FileStreamParser::toFrames(int64_t streamTime) const
{
    const AVStream *stream = m_format->streams[m_streamIndex];
    return ffmpeg::lib().av_rescale_q(streamTime, stream->time_base, AVRational{1, stream->codecpar->sample_rate});
}

int64_t FileStreamParser::toStreamTime(int64_t frames) const
{
    const AVStream *stream = m_format->streams[m_streamIndex];
    return ffmpeg::lib().av_rescale_q(frames, AVRational{1, stream->codecpar->sample_rate}, stream->time_base);
}

std::optional<FileStreamParser::Packet> FileStreamParser::nextPacket()
{
    std::optional<Packet> packet = std::move(m_pending);
    // Moving out of an optional leaves it engaged, so without this reset the emptied packet would
    // be handed out again.
    m_pending.reset();
    if (!packet)
        packet = readPacket();
    // Moves the count past the packet being returned. One packet of unknown length ends the count
    // until a seek establishes it again.
    if (packet && m_nextFrame) {
        const int64_t frames = framesOf(*packet);
        if (frames > 0)
            *m_nextFrame += frames;
        else
            m_nextFrame.reset();
    }
    return packet;
}

std::optional<FileStreamParser::Packet> FileStreamParser::readPacket()
{
    AVPacket *packet = m_packet.get();
    while (true) {
        const int status = ffmpeg::lib().av_read_frame(m_format.get(), packet);
        if (status < 0) {
            rethrowReaderError();
            // A demuxer may report a cut-off last packet as some other error; once the reader has
            // run dry and the I/O context is at its end, that counts as a normal end.
            if (status == AVERROR_EOF || (m_sawEnd && ffmpeg::lib().avio_feof(m_io.get())))
                return std::nullopt;
            throw AudioReadError::malformed("the container could not be parsed: " + statusText(status));
        }
        if (packet->stream_index != m_streamIndex || packet->size <= 0) {
            ffmpeg::lib().av_packet_unref(packet);
            continue;
        }
        if (packet->size > maxPacketBytes) {
            ffmpeg::lib().av_packet_unref(packet);
            throw AudioReadError::malformed("packet too large");
        }
        Packet result;
        // Copies the data, because the packet is unreferenced below and reused for the next read.
        result.bytes = QByteArray(reinterpret_cast<const char *>(packet->data), packet->size);
        result.position = packet->pos;
        result.frames = packet->duration > 0 ? toFrames(packet->duration) : 0;
        // Stored even when unknown, so that the constructor can tell a missing time from a real
        // one.
        m_lastTime = packet->pts;
        if (packet->pts != AV_NOPTS_VALUE)
            result.startFrame = toFrames(packet->pts - m_firstTime);
        ffmpeg::lib().av_packet_unref(packet);
        return result;
    }
}

std::optional<FileStreamParser::Landing> FileStreamParser::seek(int64_t frame)
{
    // When counting gives up, the demuxer's own seek below takes over and its landing is reported
    // as estimated.
    if (!seeksExactly()) {
        if (auto landing = seekByCounting(frame))
            return landing;
    }
    const auto seekTo = [&](int64_t time) {
        // The packet read ahead and the count both belong to the old position, so they go before
        // the demuxer moves.
        m_pending.reset();
        m_nextFrame.reset();
        const int status = ffmpeg::lib().av_seek_frame(m_format.get(), m_streamIndex, time, AVSEEK_FLAG_BACKWARD);
        rethrowReaderError();
        return status >= 0;
    };
    if (!seekTo(m_firstTime + toStreamTime(frame)))
        return std::nullopt;
    m_pending = readPacket();
    // No packet follows the landing, so there is no start to report: the requested frame is
    // returned as an estimate.
    if (!m_pending)
        return Landing{frame, true};
    if (m_pending->startFrame && *m_pending->startFrame > frame) {
        // The demuxer landed after the frame: start over from the first packet.
        if (!seekTo(m_firstTime))
            return std::nullopt;
        m_pending = readPacket();
        m_nextFrame = 0;
        return Landing{0, false};
    }
    if (!m_pending->startFrame)
        return Landing{frame, true};
    // Only an exact landing may restart the count; an estimate stored here would make later
    // counted seeks wrong while they claim to be exact.
    if (seeksExactly())
        m_nextFrame = *m_pending->startFrame;
    return Landing{*m_pending->startFrame, !seeksExactly()};
}

// Relies on m_nextFrame being the first frame of m_pending, or of the next packet read when
// nothing is pending. A target ahead continues from there; one behind, or a lost count, starts
// again at the first packet, so the cost grows with the packets passed.
std::optional<FileStreamParser::Landing> FileStreamParser::seekByCounting(int64_t frame)
{
    if (!m_nextFrame || *m_nextFrame > frame) {
        // Back to the first packet, by its byte offset: the one point whose frame is known.
        m_pending.reset();
        m_nextFrame.reset();
        const int status = ffmpeg::lib().av_seek_frame(m_format.get(), m_streamIndex, m_dataOffset, AVSEEK_FLAG_BYTE);
        rethrowReaderError();
        if (status < 0)
            return std::nullopt;
        m_nextFrame = 0;
    }
    for (;;) {
        if (!m_pending)
            m_pending = readPacket();
        if (!m_pending)
            return Landing{*m_nextFrame, false}; // the target lies past the end
        const int64_t frames = framesOf(*m_pending);
        if (frames <= 0) {
            m_nextFrame.reset();
            return std::nullopt; // a packet of unknown length: no count
        }
        // With packets of 1152 frames and a target of 3000, the packets at 0 and 1152 are dropped
        // and the one at 2304 stays pending, since 2304 + 1152 = 3456 is past 3000. A target of
        // exactly 2304 lands there too.
        if (*m_nextFrame + frames > frame)
            return Landing{*m_nextFrame, false};
        *m_nextFrame += frames;
        m_pending.reset();
    }
}

int FileStreamParser::readCallback(void *opaque, uint8_t *buffer, int size)
{
    auto *self = static_cast<FileStreamParser *>(opaque);
    // After a failure the reader is not called again until the parked error has been rethrown, so
    // the first error is the one reported.
    if (self->m_readerError)
        return AVERROR_EXIT;
    try {
        const QByteArray bytes = self->m_reader->read(self->m_position, size);
        if (bytes.isEmpty()) {
            self->m_sawEnd = true;
            return AVERROR_EOF;
        }
        const int count = std::min<int>(size, int(bytes.size()));
        std::memcpy(buffer, bytes.constData(), size_t(count));
        // Appends only when the read continues exactly where the head stops, so reads after a jump
        // or a rewind leave no gaps or repeats. With 65000 bytes held and 4096 arriving, 536 are
        // kept.
        if (self->m_position == self->m_head.size() && self->m_head.size() < headLimit)
            self->m_head.append(bytes.constData(),
                                qsizetype(std::min<int64_t>(count, headLimit - self->m_head.size())));
        self->m_position += count;
        return count;
    } catch (...) {
        self->m_readerError = std::current_exception();
        return AVERROR_EXIT;
    }
}

int64_t FileStreamParser::seekCallback(void *opaque, int64_t offset, int whence)
{
    auto *self = static_cast<FileStreamParser *>(opaque);
    const auto length = self->m_reader->length();
    switch (whence & ~AVSEEK_FORCE) {
    // A query for the size, not a move: m_position must stay as it is.
    case AVSEEK_SIZE:
        return length ? *length : AVERROR(ENOSYS);
    case SEEK_SET:
        break;
    case SEEK_CUR:
        offset += self->m_position;
        break;
    case SEEK_END:
        if (!length)
            return AVERROR(ENOSYS);
        offset += *length;
        break;
    default:
        return AVERROR(EINVAL);
    }
    if (offset < 0)
        return AVERROR(EINVAL);
    self->m_position = offset;
    // The end was seen at the old position; left set, it could make a later parse error pass for
    // the end of the data.
    self->m_sawEnd = false;
    return offset;
}

void FileStreamParser::rethrowReaderError()
{
    if (!m_readerError)
        return;
    const std::exception_ptr error = m_readerError;
    // Cleared before throwing, so that the callback reads again and the same error is not thrown
    // twice.
    m_readerError = nullptr;
    std::rethrow_exception(error);
}

} // namespace ostrel
