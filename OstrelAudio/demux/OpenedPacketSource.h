#pragma once
// Opening the packet source that an item's bytes call for, as the deck loader and the developer tools
// do it: the first 16 bytes are sniffed (the container hint decides only when no magic matches), MP4 goes
// to MP4PacketSource and everything else to FileStreamPacketSource.
//
// Throws AudioReadError::malformed("the source is empty") when the reader has no bytes, and whatever the
// chosen source's open() or the reader throws. Runs on the calling (decode) thread and blocks on reads.
#include "OstrelAudio/demux/PacketSource.h"
#include "OstrelAudio/io/AudioContainer.h"

#include <memory>
#include <optional>
#include <string>

namespace ostrel {

struct OpenedPacketSource {
    AudioContainer container = AudioContainer::unknown;
    std::unique_ptr<PacketSource> packets;
};

OpenedPacketSource openPacketSource(std::shared_ptr<ByteReading> reader,
                                    const std::optional<std::string> &containerHint);

} // namespace ostrel
