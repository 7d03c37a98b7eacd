// What a screen reader is told as states change and places are reached (SpokenStates): modes, the
// queue, the Quick Connect code spelled out, positions and download progress in words.
#include "OstrelUI/accessibility/SpokenStates.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace ostrel {
namespace {

// NaN compares false with every number, so a plain range check lets it through. The position and
// progress cases below therefore test it on its own.
constexpr double nanSeconds = std::numeric_limits<double>::quiet_NaN();
constexpr double endlessSeconds = std::numeric_limits<double>::infinity();

TEST(SpokenStatesTest, modesAreNamedByTheirNewState)
{
    EXPECT_EQ(SpokenStates::shuffle(true), "Shuffle on");
    EXPECT_EQ(SpokenStates::shuffle(false), "Shuffle off");
    // The symbol counts only while repeating: "repeat.1" with repeating off still reads "Repeat
    // off". While repeating, "repeat.1" means one track, and an empty symbol reads the same as
    // "repeat".
    const struct {
        const char *symbol;
        bool isRepeating;
        const char *spoken;
    } cases[] = {
        {"repeat", false, "Repeat off"},   {"repeat", true, "Repeat all"}, {"repeat.1", true, "Repeat one"},
        {"repeat.1", false, "Repeat off"}, {"", true, "Repeat all"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SpokenStates::repeat(SpokenStates::repeatMode(c.symbol, c.isRepeating)), c.spoken)
            << c.symbol << " " << c.isRepeating;
    EXPECT_EQ(SpokenStates::repeat("shuffled"), "Repeat off") << "an unknown mode reads off";
}

TEST(SpokenStatesTest, aQueuedTrackIsNamed)
{
    EXPECT_EQ(SpokenStates::addedToQueue("Salt Wind"), "Added Salt Wind to the queue");
    // Spaces at the ends are dropped and the line break inside becomes a single space, so the
    // title reads as one phrase. An empty title leaves its place out of the sentence altogether.
    EXPECT_EQ(SpokenStates::addedToQueue("  Salt\nWind "), "Added Salt Wind to the queue");
    EXPECT_EQ(SpokenStates::addedToQueue(""), "Added to the queue");
}

TEST(SpokenStatesTest, theQuickConnectCodeIsSpelledCharacterByCharacter)
{
    // Surrounding white space is removed before the spelling, so it adds no gaps. An empty or
    // blank code gives an empty text, not the introduction with nothing after it.
    const struct {
        QString code;
        QString spoken;
    } cases[] = {
        {"481523", "Quick Connect code: 4 8 1 5 2 3"},
        {" 481523\n", "Quick Connect code: 4 8 1 5 2 3"},
        {"AB12", "Quick Connect code: A B 1 2"},
        {"", ""},
        {"   ", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SpokenStates::quickConnectCode(c.code), c.spoken) << c.code.toStdString();
}

TEST(SpokenStatesTest, positionsReadAsTimesOfTheLength)
{
    // Seconds are cut, not rounded: 8.9 reads 0:08. The elapsed time is held between 0 and the
    // length, and NaN counts as 0. A length that is missing, zero, NaN or endless drops the "of"
    // part. Minutes never carry into hours: 3725 s is 62 × 60 + 5, so 62:05.
    const struct {
        double elapsed;
        std::optional<double> duration;
        const char *spoken;
    } cases[] = {
        {8.9, 12.0, "0:08 of 0:12"},      {0, 245.0, "0:00 of 4:05"},
        {83.2, 245.0, "1:23 of 4:05"},    {300, 245.0, "4:05 of 4:05"}, // past the end reads the end
        {-4, 60.0, "0:00 of 1:00"},       {nanSeconds, 60.0, "0:00 of 1:00"},
        {8, std::nullopt, "0:08"},        {8, 0.0, "0:08"},
        {8, nanSeconds, "0:08"},          {8, endlessSeconds, "0:08"},
        {3725, 4000.0, "62:05 of 66:40"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SpokenStates::position(c.elapsed, c.duration), c.spoken) << c.elapsed;
}

TEST(SpokenStatesTest, nowPlayingIsReachedByItsTrackArtistAndPosition)
{
    EXPECT_EQ(SpokenStates::nowPlaying("Harbour Lights", "The Tidewater Band", 8, 60.0),
              "Harbour Lights, The Tidewater Band, 0:08 of 1:00");
    // An empty artist takes its comma with it. An empty title, further down, means nothing is
    // playing, even with an artist and a position given.
    EXPECT_EQ(SpokenStates::nowPlaying("Harbour Lights", "", 8, 60.0), "Harbour Lights, 0:08 of 1:00");
    EXPECT_EQ(SpokenStates::nowPlaying("Harbour Lights", "The Tidewater Band", 8, std::nullopt),
              "Harbour Lights, The Tidewater Band, 0:08");
    EXPECT_EQ(SpokenStates::nowPlaying("", "The Tidewater Band", 8, 60.0), "Nothing playing");
}

TEST(SpokenStatesTest, downloadProgressReadsWholeTensOfPercent)
{
    // The percentage is cut down to a whole ten, so 0.49 reads 40 and 0.999 reads 90; 100 is not
    // announced before the download is complete. The two ends differ: 1.7 is held at 100, but a
    // negative fraction counts as unknown and gives no number, like NaN or no value.
    const struct {
        std::optional<double> fraction;
        const char *spoken;
    } cases[] = {
        {0.0, "Downloading, 0 %"},    {0.4, "Downloading, 40 %"},    {0.49, "Downloading, 40 %"},
        {0.999, "Downloading, 90 %"}, {1.0, "Downloading, 100 %"},   {1.7, "Downloading, 100 %"},
        {-1.0, "Downloading"},        {std::nullopt, "Downloading"}, {nanSeconds, "Downloading"},
    };
    // The -99 only labels a missing fraction in the failure message.
    for (const auto &c : cases)
        EXPECT_EQ(SpokenStates::downloadProgress(c.fraction), c.spoken) << c.fraction.value_or(-99);
}

} // namespace
} // namespace ostrel
