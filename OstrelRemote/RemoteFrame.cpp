/*
 * Turns payloads into length-prefixed frames and cuts them back out of a byte stream, holding an
 * incomplete tail between calls.
 */
#include "OstrelRemote/RemoteFrame.h"

#include <QtEndian>

namespace ostrel {

RemoteFrameError::RemoteFrameError(Kind kind) : std::runtime_error("frame too large"), m_kind(kind) {}

QByteArray makeFrame(QByteArrayView payload)
{
    if (payload.size() > static_cast<qsizetype>(remoteFrameMaxPayloadBytes))
        throw RemoteFrameError(RemoteFrameError::Kind::tooLarge);
    // Left uninitialized because the two writes below fill every byte: a payload of 5 gives 9
    // bytes, starting 00 00 00 05.
    QByteArray frame(remoteFrameHeaderBytes + payload.size(), Qt::Uninitialized);
    qToBigEndian(static_cast<uint32_t>(payload.size()), frame.data());
    std::copy(payload.begin(), payload.end(), frame.begin() + remoteFrameHeaderBytes);
    return frame;
}

std::vector<QByteArray> FrameReader::feed(QByteArrayView chunk)
{
    m_buffer.append(chunk);
    std::vector<QByteArray> payloads;
    qsizetype offset = 0;
    while (m_buffer.size() - offset >= remoteFrameHeaderBytes) {
        const auto length = qFromBigEndian<uint32_t>(m_buffer.constData() + offset);
        // Checked as soon as the header is in, so an oversized frame is refused before its payload
        // is buffered.
        if (length > remoteFrameMaxPayloadBytes) {
            m_buffer.remove(0, offset);
            throw RemoteFrameError(RemoteFrameError::Kind::tooLarge);
        }
        const qsizetype frameEnd = offset + remoteFrameHeaderBytes + static_cast<qsizetype>(length);
        // With 12 bytes buffered and lengths 3 and 6, the first frame ends at 7, the second needs
        // 17, and 5 bytes stay for the next feed.
        if (m_buffer.size() < frameEnd)
            break;
        payloads.push_back(m_buffer.mid(offset + remoteFrameHeaderBytes, length));
        offset = frameEnd;
    }
    m_buffer.remove(0, offset);
    return payloads;
}

} // namespace ostrel
