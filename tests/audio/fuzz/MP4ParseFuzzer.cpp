// libFuzzer target for the MP4 parser: any bytes, read as a moov, as a moof, and as a whole file or
// stream through the MP4 packet source. A damaged input may only end in AudioReadError; any other
// exception, a crash, undefined behaviour or an allocation past the fuzzer's limit is a finding.
#include "OstrelAudio/demux/MP4Movie.h"
#include "OstrelAudio/demux/MP4PacketSource.h"
#include "OstrelAudio/io/AudioReadError.h"
#include "OstrelAudio/io/ByteReading.h"
#include "tests/audio/fuzz/FuzzReader.h"

#include <cstddef>
#include <cstdint>

using ostrel::fuzz::FuzzReader;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace ostrel;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    try {
        // The bytes stand for the whole file: sizes are bounded by them as the packet source bounds them.
        const MP4Movie movie = MP4Movie::parse(bytes, int64_t(size));
        movie.playableRange(movie.samples, false);
        movie.fragmentSamples(bytes, 0, MP4Movie::maxSampleCount, int64_t(size));
    } catch (const AudioReadError &) {
    }
    try {
        MP4Movie movie;
        movie.trackID = 1;
        movie.mediaTimescale = 48000;
        movie.asbd.mSampleRate = 44100;
        movie.fragmentSamples(bytes, 1000, MP4Movie::maxSampleCount, 1000 + int64_t(size));
    } catch (const AudioReadError &) {
    }
    for (const bool stream : {false, true}) {
        try {
            auto source = MP4PacketSource::open(std::make_shared<FuzzReader>(bytes, stream));
            source->seek(size % 3 == 0 ? 0 : int64_t(size) * 37);
            for (int i = 0; i < 256 && source->nextBatch(); ++i) {
            }
        } catch (const AudioReadError &) {
        }
    }
    return 0;
}
