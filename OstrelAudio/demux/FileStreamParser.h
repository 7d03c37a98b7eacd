#pragma once
// FileStreamParser: the audio file stream parser behind FileStreamPacketSource, built on FFmpeg's
// libavformat reading our byte reader through a custom AVIOContext.
//
// It opens the container (with the demuxer the sniffed container names, or by probing when the container
// is unknown), finds the audio stream, and hands out that stream's packets in order with their byte
// position and length in frames. It answers what the source needs to know of the stream: the codec
// parameters, the extradata, the first packet's position (the data offset), the stream's duration, and a
// packet-to-frame seek that says whether its landing is exact or only estimated.
//
// Every call runs on the item's decode thread and may block in the byte reader. An error the reader
// throws inside libavformat's read callback is kept and thrown again, unchanged, once libavformat has
// returned. Each libavformat handle is held once, in a unique_ptr with its deleter.
#include "OstrelAudio/decode/FFmpegHandles.h"

#include <QByteArray>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>

struct AVCodecParameters;

namespace ostrel {

class ByteReading;

class FileStreamParser {
public:
    // One packet of the audio stream.
    struct Packet {
        QByteArray bytes;
        int64_t position = -1;             // file offset of its first byte, -1 when unknown
        int64_t frames = 0;                // frames it decodes to, 0 when unknown
        std::optional<int64_t> startFrame; // its first frame counted from the first packet's, when known
    };

    // Where a seek landed: the first frame of the next packet, counted from the first packet's.
    struct Landing {
        int64_t frame = 0;
        bool estimated = false;
    };

    // Opens the container over the reader from offset 0. `demuxer` names a libavformat input format
    // ("flac", "mp3", "aac", "wav", "aiff"), or is empty to probe. Throws AudioReadError:
    // unsupported("AudioFileStream open <status>") when libavformat cannot be set up or no demuxer
    // recognises the data, malformed("the data ended before the header did") when the data ran out
    // before the header was read, malformed("the container could not be parsed: <status in words>")
    // when the demuxer rejected the header, malformed("no audio format") when no audio stream is there;
    // or the reader's error. A status reads "the data is not valid (FFmpeg error -1094995529)".
    FileStreamParser(std::shared_ptr<ByteReading> reader, const std::string &demuxer);
    ~FileStreamParser();
    FileStreamParser(const FileStreamParser &) = delete;
    FileStreamParser &operator=(const FileStreamParser &) = delete;

    const AVCodecParameters &codecParameters() const;
    QByteArray extradata() const;
    // The stream's length in frames when the container states it.
    std::optional<int64_t> durationFrames() const;
    // The file offset of the first audio packet (the data offset), and that packet's bytes.
    int64_t dataOffset() const { return m_dataOffset; }
    const QByteArray &firstPacketBytes() const { return m_firstPacketBytes; }
    // The first bytes of the data (up to headLimit), as libavformat read them: small headers can be
    // looked at again without reading back, which a stream cannot do.
    const QByteArray &headBytes() const { return m_head; }
    static constexpr int64_t headLimit = 65536;
    // Whether the demuxer's packet times are exact after a seek (frame headers that carry their
    // position), rather than worked out from a byte offset.
    bool seeksExactly() const;

    // The next packet, or nothing at the end. Throws malformed("the container could not be parsed:
    // <status in words>"), malformed("packet too large") for a packet of more than maxPacketBytes, or
    // the reader's error.
    std::optional<Packet> nextPacket();

    // Positions the demuxer so that the next packet starts at or before `frame` (counted from the first
    // packet's first frame). Nothing when the demuxer cannot seek. FLAC and linear PCM land through the
    // demuxer's own seek. The others (MP3, ADTS: their frames state no position) land exactly by
    // counting the frames of each packet from a known point: the packet about to be handed out when
    // the count from the first packet is still known and not past `frame`, else the first packet,
    // reached again by its byte offset. Only when a packet's length in frames is unknown does the seek
    // fall back to the demuxer's estimate.
    std::optional<Landing> seek(int64_t frame);

private:
    static int readCallback(void *opaque, uint8_t *buffer, int size);
    static int64_t seekCallback(void *opaque, int64_t offset, int whence);
    void rethrowReaderError();
    std::optional<Packet> readPacket();
    std::optional<Landing> seekByCounting(int64_t frame);
    // A packet's length in frames: its own, else the codec's frame size; 0 when neither is known.
    int64_t framesOf(const Packet &packet) const;
    int64_t toFrames(int64_t streamTime) const;
    int64_t toStreamTime(int64_t frames) const;

    // Immutable after construction.
    std::shared_ptr<ByteReading> m_reader;
    ffmpeg::IOContextPtr m_io; // outlives m_format, which reads through it
    ffmpeg::FormatContextPtr m_format;
    ffmpeg::PacketPtr m_packet;
    int m_streamIndex = -1;
    int64_t m_firstTime = 0; // stream time of the first packet
    int64_t m_dataOffset = 0;
    QByteArray m_firstPacketBytes;

    // Decode thread only.
    int64_t m_position = 0; // where the read callback reads next
    QByteArray m_head;      // the bytes read from offset 0 on, up to headLimit
    bool m_sawEnd = false;  // the reader gave an empty read
    std::exception_ptr m_readerError;
    std::optional<Packet> m_pending;    // a packet read ahead (the first one, or the one after a seek)
    int64_t m_lastTime = 0;             // stream time of the last packet read (AV_NOPTS_VALUE when unknown)
    std::optional<int64_t> m_nextFrame; // the exact first frame of the next packet handed out, when known
};

} // namespace ostrel
