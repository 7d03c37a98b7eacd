// The stored forms' codec on a download-sized list: 5,000 full tracks (as the offline index and
// the play-on queue carry them), written and read back.
#include "OstrelCore/values/Track.h"

#include <benchmark/benchmark.h>

using namespace ostrel;

namespace {

// Each value is fixed or derived from the index, so both benchmarks work on the same list in every
// run.
std::vector<Track> makeTracks(int count)
{
    std::vector<Track> tracks;
    tracks.reserve(count);
    for (int i = 0; i < count; ++i) {
        Track t{ItemID::jellyfin("track-" + std::to_string(i)), "Title number " + std::to_string(i)};
        // Twelve tracks make an album and the index number restarts with each: track 25 is on
        // album-2 with index number 2.
        t.setAlbumID(ItemID::jellyfin("album-" + std::to_string(i / 12)));
        t.setAlbumTitle("An album title");
        t.setArtist("Some Artist, Another Artist");
        t.setArtistID(ItemID::jellyfin("artist-" + std::to_string(i / 40)));
        t.setDiscNumber(1);
        t.setIndexNumber(i % 12 + 1);
        t.setDuration(201.5 + i);
        t.setGainDB(-6.25);
        t.setFormat(AudioFormat::make(std::string("flac"), std::string("flac"), 16, 44100, 900000));
        // Reads back the album id, so setAlbumID has to come first.
        t.setArtwork(Artwork{*t.albumID(), "0123456789abcdef"});
        t.setLastPlayed(Date{789000000.25 + i});
        t.setPlayCount(i % 7);
        t.setYear(1990 + i % 30);
        t.setGenres(std::vector<std::string>{"Rock", "Indie"});
        t.setPrimaryArtist("Some Artist");
        t.setIsFavourite(i % 2 == 0);
        tracks.push_back(std::move(t));
    }
    return tracks;
}

void encodeTracks(benchmark::State &state)
{
    // Built before the loop, so the timing covers the encoding and not the making of the tracks.
    const auto tracks = makeTracks(5000);
    for (auto _ : state)
        benchmark::DoNotOptimize(encodeJson(tracks));
}
BENCHMARK(encodeTracks)->Unit(benchmark::kMillisecond);

void decodeTracks(benchmark::State &state)
{
    // The text comes from the encoder itself, so a change to the stored form changes this
    // benchmark's input as well.
    const std::string text = encodeJson(makeTracks(5000));
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeJson<std::vector<Track>>(text));
    // Bytes of one text times the passes made, from which the library reports a throughput.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(decodeTracks)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
