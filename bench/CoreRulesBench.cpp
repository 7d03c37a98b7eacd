// The library rules that run over whole lists: the artist page's album blocks (5,000 tracks on 400
// albums), the genre classification of 2,000 server genre names, and the album jump-bar anchors of
// 5,000 albums.
#include "OstrelCore/library/ArtistAlbumBlock.h"
#include "OstrelCore/library/MainGenre.h"
#include "OstrelCore/library/NameRules.h"

#include <benchmark/benchmark.h>

#include <random>

using namespace ostrel;

namespace {

// Accented and lower-case initials, digits and a hyphen are mixed in so that the name rules meet
// more than plain capitals.
const char *const words[] = {"Rivers", "of",    "Glass", "Électrique", "Noir", "Ça",      "Tide",
                             "Zephyr", "Öland", "night", "9",          "10",   "Hip-Hop", "Über",
                             "quiet",  "Ember", "Åsa",   "light",      "Dub",  "Station"};

// Draws words with replacement, so one can repeat within a name; a count of 0 gives an empty
// string. The generator is passed by reference and moves on with each word, so adding or
// reordering calls changes all the names that follow.
std::string name(std::mt19937 &random, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            out += ' ';
        out += words[random() % std::size(words)];
    }
    return out;
}

void blocks(benchmark::State &state)
{
    // The fixed seed gives the same albums and tracks in every run, which keeps figures
    // comparable.
    std::mt19937 random(7);
    std::vector<ArtistAlbum> albums;
    for (int i = 0; i < 400; ++i) {
        ArtistAlbum album;
        album.album.id = ItemID::jellyfin("a" + std::to_string(i));
        album.album.title = name(random, 3);
        // Albums 0, 5, 10 and so on carry no year, 80 of the 400; the others get one from 1960 to
        // 2019.
        if (i % 5 != 0)
            album.album.year = 1960 + static_cast<int>(random() % 60);
        albums.push_back(album);
    }
    std::vector<Track> tracks;
    for (int i = 0; i < 5000; ++i) {
        Track track;
        track.setID(ItemID::jellyfin("t" + std::to_string(i)));
        track.setTitle(name(random, 4));
        // Picks one of the albums made above, so `albums` must not be empty. Disc and index are
        // drawn separately, so two tracks of an album can share a position.
        track.setAlbumID(albums[random() % albums.size()].album.id);
        track.setDiscNumber(1 + static_cast<int>(random() % 2));
        track.setIndexNumber(1 + static_cast<int>(random() % 14));
        tracks.push_back(track);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(ArtistAlbumBlock::blocks(albums, tracks));
}
BENCHMARK(blocks)->Unit(benchmark::kMillisecond);

void classifyGenres(benchmark::State &state)
{
    std::mt19937 random(11);
    std::vector<std::string> names;
    // Two words out of twenty allow 400 different names, so many of the 2,000 are repeats. One
    // pass of the timed loop classifies them all.
    for (int i = 0; i < 2000; ++i)
        names.push_back(name(random, 2));
    for (auto _ : state) {
        for (const std::string &genre : names)
            benchmark::DoNotOptimize(classify(genre));
    }
}
BENCHMARK(classifyGenres)->Unit(benchmark::kMillisecond);

void anchors(benchmark::State &state)
{
    std::mt19937 random(13);
    std::vector<Album> albums;
    std::unordered_set<ItemID> pinned;
    for (int i = 0; i < 5000; ++i) {
        Album album;
        album.id = ItemID::jellyfin("a" + std::to_string(i));
        album.title = name(random, 2);
        // Pins every tenth album, 500 in all, spread evenly through the list.
        if (i % 10 == 0)
            pinned.insert(album.id);
        albums.push_back(album);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(letterAnchors(albums, pinned));
}
BENCHMARK(anchors)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
