// The window root's splash decision: only a fresh launch by a person, with nothing playing, away from
// the desktop, plays the launch splash; the desktop application never does.
#include "OstrelScreens/root/RootLaunch.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using LaunchSplash::Launch;
using LaunchSplash::Opener;

// Starts from one launch that plays and changes one fact at a time: each rejected row that has a
// launch differs from fresh in a single field, so a failing row points to the condition that
// broke.
TEST(RootLaunch, theSplashPlaysOnlyForAFreshLaunchByAPersonAwayFromTheDesktop)
{
    const Launch fresh{
        .isColdStart = true, .isForeground = true, .opener = Opener::person, .isPlaying = false, .isMac = false};
    // The launches are written by position: cold start, foreground, opener, playing, desktop. So
    // {true, true, person, true, false} is fresh with something already playing.
    const struct {
        const char *name;
        std::optional<Launch> launch;
        bool plays;
    } cases[] = {
        {"no launch description", std::nullopt, false},
        {"fresh launch by a person", fresh, true},
        {"on the desktop", Launch{true, true, Opener::person, false, true}, false},
        {"not a cold start", Launch{false, true, Opener::person, false, false}, false},
        {"in the background", Launch{true, false, Opener::person, false, false}, false},
        {"opened by a widget", Launch{true, true, Opener::widget, false, false}, false},
        {"opened by a remote player", Launch{true, true, Opener::remotePlayer, false, false}, false},
        {"already playing", Launch{true, true, Opener::person, true, false}, false},
    };
    for (const auto &entry : cases)
        EXPECT_EQ(RootLaunch::splashPlays(entry.launch), entry.plays) << entry.name;
}

// Tries 2 × 2 × 5 × 2 = 40 launches with the last field, isMac, held true. Among them is the cold,
// foreground, person-opened launch with nothing playing, which plays away from the desktop, so
// isMac alone has to refuse it.
TEST(RootLaunch, noDescriptionOfTheDesktopApplicationPlaysTheSplash)
{
    for (const bool cold : {false, true})
        for (const bool foreground : {false, true})
            for (const Opener opener :
                 {Opener::person, Opener::widget, Opener::intent, Opener::url, Opener::remotePlayer})
                for (const bool playing : {false, true})
                    EXPECT_FALSE(RootLaunch::splashPlays(Launch{cold, foreground, opener, playing, true}));
}

} // namespace
} // namespace ostrel
