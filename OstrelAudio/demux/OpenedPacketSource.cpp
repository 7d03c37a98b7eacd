/*
 * Picks the demuxer from the data's first bytes and hands it the same reader, returning the opened
 * source with the detected container.
 */
#include "OstrelAudio/demux/OpenedPacketSource.h"

#include "OstrelAudio/demux/FileStreamPacketSource.h"
#include "OstrelAudio/demux/MP4PacketSource.h"
#include "OstrelAudio/io/AudioReadError.h"
#include "OstrelAudio/io/ByteReading.h"

namespace ostrel {

OpenedPacketSource openPacketSource(std::shared_ptr<ByteReading> reader,
                                    const std::optional<std::string> &containerHint)
{
    const QByteArray head = reader->read(0, 16);
    // Fewer than 16 bytes still go to the sniffer; only an empty read stops here.
    if (head.isEmpty())
        throw AudioReadError::malformed("the source is empty");
    OpenedPacketSource opened;
    opened.container = sniffContainer(head, containerHint);
    // Either branch moves the reader away, so read nothing through it afterwards.
    if (opened.container == AudioContainer::mp4)
        opened.packets = MP4PacketSource::open(std::move(reader));
    else
        opened.packets = FileStreamPacketSource::open(std::move(reader), opened.container);
    return opened;
}

} // namespace ostrel
