// libFuzzer target for the whole decode path short of the resampler: any bytes are sniffed and opened
// as the deck loader opens them (MP4 through our parser, everything else through libavformat), seeked,
// and their batches decoded. A damaged input may only end in AudioReadError; any other exception, a
// crash, undefined behaviour, or an allocation past the fuzzer's limit (a frame count taken from the
// file and trusted) is a finding.
#include "OstrelAudio/decode/TrackDecoder.h"
#include "OstrelAudio/demux/OpenedPacketSource.h"
#include "OstrelAudio/io/AudioReadError.h"
#include "OstrelAudio/io/ByteReading.h"
#include "tests/audio/fuzz/FuzzReader.h"

#include <cstddef>
#include <cstdint>

extern "C" {
#include <libavutil/log.h>
}

using ostrel::fuzz::FuzzReader;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace ostrel;
    av_log_set_level(AV_LOG_QUIET);
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // The last byte picks the container hint and whether the bytes are a file or a stream.
    const uint8_t pick = size > 0 ? data[size - 1] : 0;
    static const char *const hints[] = {"mp3", "flac", "m4a", "aac", "wav", "aiff", "ogg", ""};
    const std::optional<std::string> hint =
        (pick & 7) == 7 ? std::nullopt : std::optional<std::string>(hints[pick & 7]);
    const bool stream = pick & 8;
    try {
        OpenedPacketSource opened = openPacketSource(std::make_shared<FuzzReader>(bytes, stream), hint);
        PacketSource &packets = *opened.packets;
        TrackDecoder decoder(packets.info());
        packets.seek((pick & 16) ? int64_t(size) * 13 : 0);
        for (int i = 0; i < 64; ++i) {
            const auto batch = packets.nextBatch();
            if (!batch)
                break;
            decoder.decode(*batch);
        }
    } catch (const AudioReadError &) {
    }
    return 0;
}
