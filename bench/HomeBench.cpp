// Costs of the home and radio rules at the sizes the app meets: a history of 60 entries, 60
// server-played tracks, an artist pool of 500 tracks with 3 instant mixes of 30.
#include "OstrelCore/home/RadioBatch.h"
#include "OstrelCore/home/RecentLists.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace ostrel;

namespace {

// Entries go in newest first: entry 0 is dated 1000 and entry 59 is dated 941, each with its own
// album id.
ListeningHistory fullHistory()
{
    std::vector<HistoryEntry> entries;
    for (int i = 0; i < 60; ++i)
        entries.push_back(HistoryEntry{
            HistorySubject::album(ItemID::jellyfin("album-" + std::to_string(i))), "Album " + std::to_string(i),
            "Artist", Artwork{ItemID::jellyfin("album-" + std::to_string(i)), "tag"}, std::nullopt, Date{1000.0 - i}});
    return ListeningHistory{entries};
}

// albums must not be zero, as it divides the index. With 60 tracks over 15 albums, tracks 0, 15,
// 30 and 45 share one album. Dates rise with the index, so the last track is the most recently
// played.
std::vector<Track> tracks(const std::string &prefix, int count, int albums)
{
    std::vector<Track> result;
    for (int i = 0; i < count; ++i) {
        Track t;
        t.setID(ItemID::jellyfin(prefix + std::to_string(i)));
        t.setTitle("Track " + std::to_string(i));
        t.setAlbumID(ItemID::jellyfin(prefix + "album-" + std::to_string(i % albums)));
        t.setAlbumTitle("Album");
        t.setLastPlayed(Date{500.0 + i});
        t.setPlayCount(i % 17);
        result.push_back(std::move(t));
    }
    return result;
}

void recordIntoFullHistory(benchmark::State &state)
{
    const ListeningHistory history = fullHistory();
    // Dated 2000, later than the newest entry, and a station rather than an album, so it matches
    // no subject already in the history.
    const HistoryEntry played{HistorySubject::station(Station::library),
                              "Library radio",
                              std::nullopt,
                              std::nullopt,
                              std::nullopt,
                              Date{2000}};
    for (auto _ : state)
        benchmark::DoNotOptimize(history.recording(played));
}
BENCHMARK(recordIntoFullHistory);

void recentlyPlayedRow(benchmark::State &state)
{
    const ListeningHistory history = fullHistory();
    // The prefix gives album ids such as salbum-3, which never equal the history's album-3, so the
    // two sources share no album.
    const std::vector<Track> serverPlayed = tracks("s", 60, 15);
    for (auto _ : state)
        benchmark::DoNotOptimize(recentlyPlayed(history, serverPlayed, {}, {}, 60));
}
BENCHMARK(recentlyPlayedRow);

void artistRadioBatch(benchmark::State &state)
{
    const std::vector<Track> pool = tracks("own", 500, 40);
    // Different prefixes keep the track ids of the pool and of the three mixes apart.
    const TrackLists mixes{tracks("m1-", 30, 10), tracks("m2-", 30, 10), tracks("m3-", 30, 10)};
    // Made once with a fixed seed, so every run of the function starts from the same random state.
    SeededRandomSource random(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(assembleMixBatch(pool, mixes, {}, 50, random));
}
BENCHMARK(artistRadioBatch);

} // namespace

BENCHMARK_MAIN();
