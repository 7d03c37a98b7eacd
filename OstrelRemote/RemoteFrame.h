#pragma once
// Frames of the play-on link: a 4-byte big-endian payload length, then the payload (the JSON of one
// RemoteMessage). Nothing else: no magic, version, checksum or padding.
//
// Both directions keep to remoteFrameMaxPayloadBytes (16 MiB): makeFrame refuses a longer payload, so a
// sender never puts on the wire what the peer's reader would close the connection for (and a queue too
// large to send fails at once instead of being resent after every reconnect).
//
// FrameReader cuts frames out of the received byte stream, chunk by chunk. It reads with an offset and
// compacts its buffer once per feed, so many small frames in one chunk cost linear time. Each payload
// returned is an independent copy. A plain value: its owner serialises calls.
#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace ostrel {

inline constexpr uint32_t remoteFrameMaxPayloadBytes = 16 * 1024 * 1024;
inline constexpr int remoteFrameHeaderBytes = 4;

class RemoteFrameError : public std::runtime_error {
public:
    // tooLarge: a frame header announced (or a payload to send held) more than remoteFrameMaxPayloadBytes.
    enum class Kind { tooLarge };

    explicit RemoteFrameError(Kind kind);
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// The 4-byte length followed by the payload. Throws RemoteFrameError::tooLarge above the bound.
QByteArray makeFrame(QByteArrayView payload);

class FrameReader {
public:
    // Appends chunk and returns the payloads it completes, in stream order (a zero length gives an empty
    // payload). Throws RemoteFrameError::tooLarge when a header announces more than the bound: the
    // payloads cut in this call are discarded with it and the buffer begins with the offending header.
    std::vector<QByteArray> feed(QByteArrayView chunk);

    // Bytes received that do not yet form a complete frame.
    qsizetype bufferedBytes() const { return m_buffer.size(); }

private:
    QByteArray m_buffer;
};

} // namespace ostrel
