// Repeat mode, track transitions, disc groups, format badges and levelling gain.
#include "OstrelCore/library/DiscGroup.h"
#include "OstrelCore/library/FormatBadge.h"
#include "OstrelCore/playback/RepeatMode.h"
#include "OstrelCore/playback/TrackTransition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ostrel;

namespace {

using Positions = std::vector<int64_t>;

// Positions count from 0. With repeat off the list stops at the last track; with repeat all it
// wraps but holds no position twice, so {1, 3, all, 2} goes to 2 and then to 3 mod 3 = 0. Repeat
// one gives the current position once, whatever the positive limit.
TEST(RepeatModeTest, upcomingTable)
{
    struct Case {
        int64_t position;
        int64_t length;
        RepeatMode mode;
        // An upper bound on the result's size. Zero and negative values give an empty list, also
        // with repeat one.
        int64_t limit;
        Positions expected;
    };
    // The last row uses the largest int64 as limit, so code that computes position + limit for a
    // position above 0, or reserves that much room, must not be introduced; the bound has to be
    // compared with what is left of the queue.
    const Case cases[] = {
        {0, 5, RepeatMode::off, 2, {1, 2}},
        {3, 5, RepeatMode::off, 3, {4}},
        {4, 5, RepeatMode::off, 3, {}},        // end of the queue
        {4, 5, RepeatMode::all, 1, {0}},       // wraps
        {0, 3, RepeatMode::all, 5, {1, 2, 0}}, // the current one last after a full pass
        {1, 3, RepeatMode::all, 2, {2, 0}},
        {0, 1, RepeatMode::all, 3, {0}},
        {2, 5, RepeatMode::one, 3, {2}},
        {5, 5, RepeatMode::off, 3, {}}, // position outside the queue
        {5, 5, RepeatMode::all, 3, {}},
        {5, 5, RepeatMode::one, 3, {}},
        {-1, 5, RepeatMode::one, 3, {}},
        {-1, 5, RepeatMode::all, 3, {}},
        {0, 0, RepeatMode::all, 3, {}},
        {0, 5, RepeatMode::all, 0, {}},
        {0, 5, RepeatMode::one, -1, {}},
        {0, 3, RepeatMode::off, std::numeric_limits<int64_t>::max(), {1, 2}}, // no overflow
    };
    for (const Case &c : cases)
        EXPECT_EQ(upcoming(c.position, c.length, c.mode, c.limit), c.expected)
            << c.position << "/" << c.length << " " << rawValue(c.mode) << " " << c.limit;
}

TEST(RepeatModeTest, cycleAndRawTexts)
{
    // Three steps lead back to the start for each mode. Together with the two checks below this
    // also fixes the step from one back to off.
    for (const RepeatMode mode : allCases<RepeatMode>())
        EXPECT_EQ(next(next(next(mode))), mode);
    EXPECT_EQ(next(RepeatMode::off), RepeatMode::all);
    EXPECT_EQ(next(RepeatMode::all), RepeatMode::one);
    EXPECT_EQ(encodeJson(RepeatMode::all), "\"all\"");
    EXPECT_EQ(decodeJson<RepeatMode>("\"one\""), RepeatMode::one);
    // The raw texts are case sensitive: an unknown spelling throws instead of falling back to a
    // default mode.
    EXPECT_THROW(decodeJson<RepeatMode>("\"One\""), JsonError);
}

// A null album leaves the album id unset. The tracks share one id and title, so the results can
// depend just on album, disc and index.
Track albumTrack(const char *album, std::optional<int64_t> disc, std::optional<int64_t> index)
{
    Track track;
    track.setID(ItemID::jellyfin("t"));
    track.setTitle("t");
    if (album)
        track.setAlbumID(ItemID::jellyfin(album));
    track.setDiscNumber(disc);
    track.setIndexNumber(index);
    return track;
}

TEST(TrackTransitionTest, followsOnAlbumTable)
{
    struct Case {
        Track previous;
        Track next;
        bool follows;
    };
    const std::optional<int64_t> none;
    // Two ways to follow within one album: same disc and index one higher, or disc one higher and
    // index 1. Two tracks without an album do not count as the same album. In the last row a
    // wrapped max + 1 would equal min and look consecutive, and signed overflow is undefined, so
    // the comparison must not add to an unchecked index.
    const Case cases[] = {
        {albumTrack("a", 1, 3), albumTrack("a", 1, 4), true},
        {albumTrack("a", 1, 12), albumTrack("a", 2, 1), true},    // first track of the next disc
        {albumTrack("a", 2, 1), albumTrack("a", none, 2), false}, // absent disc counts as disc 1
        {albumTrack("a", none, 1), albumTrack("a", 1, 2), true},
        {albumTrack("a", 1, 3), albumTrack("a", 1, 5), false},   // a gap
        {albumTrack("a", 1, 3), albumTrack("a", 1, 3), false},   // the same number twice
        {albumTrack("a", 1, 4), albumTrack("a", 1, 3), false},   // backwards
        {albumTrack("a", 1, 9), albumTrack("a", 2, 0), false},   // a next disc starting at 0
        {albumTrack("a", 1, 9), albumTrack("a", 3, 1), false},   // skips a disc
        {albumTrack("a", 1, none), albumTrack("a", 1, 7), true}, // missing numbers count as consecutive
        {albumTrack("a", 1, 3), albumTrack("b", 1, 4), false},   // other album
        {albumTrack(nullptr, 1, 3), albumTrack(nullptr, 1, 4), false},
        {albumTrack("a", 1, std::numeric_limits<int64_t>::max()),
         albumTrack("a", 1, std::numeric_limits<int64_t>::min()), false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(TrackTransition::followsOnAlbum(cases[i].previous, cases[i].next), cases[i].follows) << "case " << i;
}

TEST(TrackTransitionTest, betweenTable)
{
    const Track three = albumTrack("a", 1, 3);
    const Track four = albumTrack("a", 1, 4);
    const Track five = albumTrack("a", 1, 5);
    // NaN compares false with everything, so a test such as seconds <= 0 does not catch it; the
    // rule needs a finite, positive length.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const Track *previous;
        const Track *next;
        bool sweetFades;
        bool gapless;
        double seconds;
        TrackTransition expected;
    };
    // Gapless wins when fades are off, when the length is not usable, or when the gapless setting
    // is on and the tracks are consecutive. Tracks 3 and 4 therefore fade for 6 seconds once the
    // gapless setting is off, and tracks 3 and 5 fade even with it on.
    const Case cases[] = {
        {&three, &four, true, true, 6, TrackTransition::gapless()},
        {&three, &four, true, false, 6, TrackTransition::fade(6)},
        {&three, &five, true, true, 6, TrackTransition::fade(6)}, // not consecutive: crossfade
        {&three, &five, false, false, 6, TrackTransition::gapless()},
        {&three, &five, true, true, 0, TrackTransition::gapless()},
        {&three, &five, true, true, -2, TrackTransition::gapless()},
        {&three, &five, true, true, nan, TrackTransition::gapless()},
        {&three, &five, true, true, inf, TrackTransition::gapless()},
        {&three, &five, true, true, 0.5, TrackTransition::fade(0.5)},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        EXPECT_EQ(TrackTransition::between(*c.previous, *c.next, c.sweetFades, c.gapless, c.seconds), c.expected)
            << "case " << i;
    }
    EXPECT_NE(TrackTransition::fade(6), TrackTransition::fade(5));
    // A fade of length 0 is still a different value from gapless, so between() has to pick gapless
    // itself for 0 seconds; returning fade(0) would fail the table above.
    EXPECT_NE(TrackTransition::fade(0), TrackTransition::gapless());
}

Track discTrack(const char *id, std::optional<int64_t> disc, std::optional<double> duration)
{
    Track track;
    track.setID(ItemID::jellyfin(id));
    track.setTitle(id);
    track.setDiscNumber(disc);
    track.setDuration(duration);
    return track;
}

TEST(DiscGroupTest, groupsByDisc)
{
    const std::optional<int64_t> none;
    const Track a2 = discTrack("a", 2, 10), b2 = discTrack("b", 2, 20);
    // all on disc 2: one group without a number
    EXPECT_EQ(DiscGroup::groups({a2, b2}), (std::vector<DiscGroup>{{std::nullopt, {a2, b2}, 30.0}}));

    const Track n = discTrack("n", none, 1), one = discTrack("one", 1, 2), two = discTrack("two", 2, 4);
    // A track without a disc number counts as disc 1, so these two share one disc and the group
    // carries no number.
    EXPECT_EQ(DiscGroup::groups({n, one}), (std::vector<DiscGroup>{{std::nullopt, {n, one}, 3.0}}));
    // With two discs present the groups are numbered and sorted by disc, while n stays ahead of
    // one as in the input. Disc 1 lasts 1 + 2 = 3 seconds.
    EXPECT_EQ(DiscGroup::groups({two, n, one}), (std::vector<DiscGroup>{{1, {n, one}, 3.0}, {2, {two}, 4.0}}));

    const Track w = discTrack("w", 2, 1), x = discTrack("x", 1, 1), y = discTrack("y", 2, 1), z = discTrack("z", 1, 1);
    // The discs alternate in the input, so tracks have to be collected per disc; starting a new
    // group at each change of disc would give four groups.
    EXPECT_EQ(DiscGroup::groups({w, x, y, z}), (std::vector<DiscGroup>{{1, {x, z}, 2.0}, {2, {w, y}, 2.0}}));

    const Track zero = discTrack("zero", 0, 5);
    const auto withZero = DiscGroup::groups({one, zero});
    // ASSERT ends the test here on a wrong size, so the index below cannot run past the end.
    ASSERT_EQ(withZero.size(), 2u);
    // Disc 0 is a group of its own and sorts first; it is not treated as an absent number.
    EXPECT_EQ(withZero[0].disc, 0);

    const Track noDuration = discTrack("nd", 2, std::nullopt);
    // A group whose track has no duration gets an absent total instead of 0, whereas the total of
    // an empty list is 0.
    EXPECT_EQ(DiscGroup::groups({one, noDuration}),
              (std::vector<DiscGroup>{{1, {one}, 2.0}, {2, {noDuration}, std::nullopt}}));

    EXPECT_TRUE(DiscGroup::groups({}).empty());
    EXPECT_EQ(DiscGroup::totalDuration({}), 0.0);
}

std::optional<AudioFormat> format(const char *codec, std::optional<int64_t> rate, std::optional<int64_t> depth,
                                  std::optional<int64_t> bitrate = std::nullopt)
{
    // The order changes here: the helper takes rate before depth, make() takes depth before rate.
    // Swapping them would still compile, since both have the same type.
    return AudioFormat::make(codec ? std::optional<std::string>(codec) : std::nullopt, std::nullopt, depth, rate,
                             bitrate);
}

TEST(FormatBadgeTest, badgeTable)
{
    const std::optional<int64_t> none;
    using Formats = std::vector<std::optional<AudioFormat>>;
    struct Case {
        Formats formats;
        std::optional<std::string> text;
    };
    // Absent formats are skipped; a differing codec, rate or depth gives "Mixed formats", and a
    // depth known on one side alone counts as differing. Without a rate the depth is left out.
    // Rates are cut, not rounded, to a tenth of a kHz: 44999 becomes 44.9 and 22050 becomes 22.
    // Bitrates are averaged over the known ones: (256000 + 128000) / 2 gives 192 kbps.
    const Case cases[] = {
        {{format("flac", 44100, 16)}, "FLAC 44.1 / 16"},
        {{format("flac", 44100, none)}, "FLAC 44.1"},
        {{format("flac", none, 16)}, "FLAC"},
        {{format("aac", none, none, 256000), format("aac", none, none, 128000)}, "AAC 192 kbps"},
        {{format("aac", none, none)}, "AAC"},
        {{format("aac", none, none, 128500)}, "AAC 129 kbps"}, // the half rounds up
        {{format("aac", none, none, 127499)}, "AAC 127 kbps"},
        {{format("aac", none, none, 128000), format("aac", none, none)}, "AAC 128 kbps"}, // only known rates
        {{format("flac", 44100, 16), format("flac", 48000, 16)}, "Mixed formats"},
        {{format("flac", 44100, 16), format("flac", 44100, none)}, "Mixed formats"},
        {{format("mp3", none, none, 320000), format("mp3", none, none, 128000)}, "MP3 224 kbps"},
        {{format("flac", 44100, 16), format("alac", 44100, 16)}, "Mixed formats"},
        {{std::nullopt, std::nullopt}, std::nullopt},
        {{format(nullptr, 44100, 16)}, std::nullopt},
        {{std::nullopt, format("flac", 96000, 24), std::nullopt, format("flac", 96000, 24)}, "FLAC 96 / 24"},
        {{format("pcm_s16le", 44100, 16)}, "PCM 44.1 / 16"},
        {{format("opus", none, none, 160000)}, "OPUS 160 kbps"},
        {{format("flac", 22050, 16)}, "FLAC 22 / 16"},
        {{format("flac", 44999, 16)}, "FLAC 44.9 / 16"},
        {{format("flac", 176400, 24)}, "FLAC 176.4 / 24"},
        {{format("aac", none, none, std::numeric_limits<int64_t>::max()),
          format("aac", none, none, std::numeric_limits<int64_t>::max())},
         "AAC 9223372036854776 kbps"},
    };
    // In the last row two maximal bitrates would overflow an int64 sum, so the mean has to be
    // formed without one. 9223372036854775807 / 1000 ends in 775.807 and rounds up to 776.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::optional<FormatBadge> badge = FormatBadge::from(cases[i].formats);
        // An absent badge is mapped to an absent text, so rows expecting no badge use the same
        // comparison.
        EXPECT_EQ(badge ? std::optional(badge->text) : std::nullopt, cases[i].text) << "case " << i;
    }
}

TEST(FormatBadgeTest, playbackBadgeNamesTheSourceOfATranscode)
{
    const AudioFormat aac = *format("aac", std::nullopt, std::nullopt, 256000);
    const auto flac = format("flac", 44100, 16);
    // The source is named just when the flag is set and the source has a known codec; the next
    // three checks take away one of these conditions at a time.
    EXPECT_EQ(FormatBadge::forPlayback(aac, flac, true)->text, "AAC 256 kbps \u00B7 from FLAC");
    EXPECT_EQ(FormatBadge::forPlayback(aac, flac, false)->text, "AAC 256 kbps");
    EXPECT_EQ(FormatBadge::forPlayback(aac, format(nullptr, 44100, 16), true)->text, "AAC 256 kbps");
    EXPECT_EQ(FormatBadge::forPlayback(aac, std::nullopt, true)->text, "AAC 256 kbps");
    // Without a codec for the format being played there is no badge at all, even though the source
    // codec is known.
    EXPECT_EQ(FormatBadge::forPlayback(*format(nullptr, std::nullopt, std::nullopt), flac, true), std::nullopt);
}

TEST(FormatBadgeTest, levellingGain)
{
    // The expected values fit adding 4 and capping at 0: -9 gives -5, -2 would give 2 and becomes
    // 0, and 3 becomes 0 as well. The gain can lower the level but does not raise it.
    EXPECT_EQ(levellingGain(-9.0), -5.0);
    EXPECT_EQ(levellingGain(-2.0), 0.0);
    EXPECT_EQ(levellingGain(3.0), 0.0);
    EXPECT_EQ(levellingGain(std::nullopt), std::nullopt);
    // NaN and infinite inputs give no gain, so a non-finite number does not get passed on as a
    // level.
    EXPECT_EQ(levellingGain(std::numeric_limits<double>::quiet_NaN()), std::nullopt);
    EXPECT_EQ(levellingGain(-std::numeric_limits<double>::infinity()), std::nullopt);
}

} // namespace
