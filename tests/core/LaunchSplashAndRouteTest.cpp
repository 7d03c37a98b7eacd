// The launch splash rules and the output route titles and symbols.
#include "OstrelCore/library/LaunchSplash.h"
#include "OstrelCore/playback/OutputRoute.h"

#include <gtest/gtest.h>

using namespace ostrel;

namespace {

// Checks two sets of pure rules: when the launch splash appears and may end, and how an audio
// output route is titled and drawn. The splash tests start from one launch that shows it and then
// vary the conditions and timings. The route tests go from the title of a single route to the
// display functions, which also take a missing route and an overriding flag. Nothing is shared
// between the tests, so they can run in any order.
TEST(LaunchSplashTest, showsOnlyForAColdForegroundStartByAPersonOnThePhone)
{
    using LaunchSplash::Launch;
    using LaunchSplash::Opener;
    const Launch phone{true, true, Opener::person, false, false};
    EXPECT_TRUE(LaunchSplash::shouldShow(phone));

    // Each variant is reset from the accepted launch before one member changes, so every refusal
    // has a single cause. Without the reset, earlier changes would pile up and hide a condition
    // that no longer works.
    Launch variant = phone;
    variant.isMac = true;
    EXPECT_FALSE(LaunchSplash::shouldShow(variant));
    variant = phone;
    variant.opener = Opener::widget;
    EXPECT_FALSE(LaunchSplash::shouldShow(variant));
    variant = phone;
    variant.isPlaying = true;
    EXPECT_FALSE(LaunchSplash::shouldShow(variant));
    variant = phone;
    variant.isColdStart = false;
    EXPECT_FALSE(LaunchSplash::shouldShow(variant));
    variant = phone;
    variant.isForeground = false;
    EXPECT_FALSE(LaunchSplash::shouldShow(variant));
}

TEST(LaunchSplashTest, canFinishTable)
{
    struct Case {
        bool pageReady;
        bool paletteReady;
        double elapsed;
        double minimum;
        bool expected;
    };
    // Without a palette the minimum is not enough: 0.2 seconds past it is too short (1.0 against
    // 0.8), while 0.3 past it will do (0.5 against 0.2). With the page and palette both ready,
    // reaching the minimum exactly is enough.
    const Case cases[] = {
        {false, false, 2.5, 0.8, true},                                 // the maximum ends it whatever else holds
        {false, true, 2.4, 0.8, false},                                 // never while the page is not ready
        {true, false, 0.7, 0.8, false}, {true, false, 1.0, 0.8, false}, // waits for the settle margin without a palette
        {true, false, 1.2, 0.8, true},  {true, true, 0.79, 0.8, false},
        {true, true, 0.8, 0.8, true},   {true, true, 0.2, 0.2, true}, // reduced motion
        {true, false, 0.5, 0.2, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LaunchSplash::canFinish(c.pageReady, c.paletteReady, c.elapsed, c.minimum), c.expected)
            << c.pageReady << c.paletteReady << " " << c.elapsed << " " << c.minimum;
}

TEST(OutputRouteTest, titles)
{
    using K = OutputRoute::Kind;
    struct Case {
        OutputRoute route;
        const char *title;
    };
    // AirPlay and HDMI put their own label before the name. The name is dropped when it only
    // repeats the label, whatever its case, so "airplay" gives plain "AirPlay". An empty name
    // counts as none, and a built-in route ignores its name altogether.
    const Case cases[] = {
        {{K::airPlay, "Kitchen"}, "AirPlay \u00B7 Kitchen"},
        {{K::airPlay, "airplay"}, "AirPlay"},
        {{K::bluetooth, std::nullopt}, "Bluetooth"},
        {{K::bluetooth, ""}, "Bluetooth"},
        {{K::builtIn, "Speakers"}, "This device"},
        {{K::other, "Dock"}, "Dock"},
        {{K::other, std::nullopt}, "This device"},
        {{K::other, ""}, "This device"},
        {{K::usb, "USB"}, "USB"},
        {{K::hdmi, "LG TV"}, "HDMI \u00B7 LG TV"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.route.title(), c.title);
}

TEST(OutputRouteTest, displayTitleAndSymbol)
{
    using K = OutputRoute::Kind;
    const OutputRoute kitchen{K::airPlay, "Kitchen"};
    // The flag wins over the route: even a named AirPlay route then reads as this device. A
    // missing route gives the same text without the flag.
    EXPECT_EQ(OutputRoute::displayTitle(kitchen, true), "This device");
    EXPECT_EQ(OutputRoute::displayTitle(std::nullopt, false), "This device");
    EXPECT_EQ(OutputRoute::displayTitle(kitchen, false), "AirPlay \u00B7 Kitchen");

    using Symbol = OutputRoute::Symbol;
    // For the symbol the same flag does not hide the route, and the result is still marked true.
    EXPECT_EQ(OutputRoute::symbolName(kitchen, true), (Symbol{"airplayaudio", true}));
    EXPECT_EQ(OutputRoute::symbolName(std::nullopt, false), (Symbol{"airplayaudio", false}));
    // A built-in route gives the same symbol as no route. Both are marked false, unlike the other
    // kinds in the table below.
    EXPECT_EQ(OutputRoute::symbolName(OutputRoute{K::builtIn, std::nullopt}, false), (Symbol{"airplayaudio", false}));
    const std::pair<K, const char *> symbols[] = {
        {K::airPlay, "airplayaudio"},
        {K::bluetooth, "headphones"},
        {K::headphones, "headphones"},
        {K::usb, "hifispeaker"},
        {K::hdmi, "tv"},
        {K::carPlay, "car"},
        {K::other, "hifispeaker"},
    };
    for (const auto &[kind, name] : symbols)
        EXPECT_EQ(OutputRoute::symbolName(OutputRoute{kind, std::nullopt}, false), (Symbol{name, true}));
}

TEST(OutputRouteTest, absentAndEmptyNamesAreDifferentRoutes)
{
    using K = OutputRoute::Kind;
    const OutputRoute absent{K::bluetooth, std::nullopt};
    const OutputRoute empty{K::bluetooth, ""};
    // Equality keeps an absent name apart from an empty one although both give the same title, so
    // comparing titles cannot stand in for comparing routes.
    EXPECT_NE(absent, empty);
    EXPECT_EQ(absent.title(), empty.title());
    EXPECT_EQ(OutputRoute::kindFromRawValue("carPlay"), K::carPlay);
    // Raw values match case-sensitively, and an unknown one gives no kind instead of a default.
    EXPECT_EQ(OutputRoute::kindFromRawValue("CarPlay"), std::nullopt);
}

} // namespace
