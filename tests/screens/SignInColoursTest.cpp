// The sign-in screen's colours read on its ground in both schemes: titles, explanations and links,
// prompts in the fields and error lines at 4.5:1 or more; errors in a colour of their own; the fields'
// fill visibly apart from the ground.
#include "OstrelScreens/signin/SignInColours.h"
#include "tests/ui/Contrast.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using test::contrastRatio;

TEST(SignInColours, everyInkReadsOnTheGroundInBothSchemes)
{
    SignInColours colours;
    for (const bool dark : {true, false}) {
        const QColor ground = colours.ground(dark);
        const OstrelSurface surface = SignInColours::surfaceFor(dark);
        const struct {
            const char *name;
            QColor ink;
        } inks[] = {
            {"ink", colours.ink(dark)},
            {"secondary", surface.secondary},
            {"placeholder", surface.placeholder},
            {"error", colours.error(dark)},
        };
        for (const auto &ink : inks)
            EXPECT_GE(contrastRatio(ink.ink, ground), 4.5) << ink.name << (dark ? " dark" : " light");
        EXPECT_GE(contrastRatio(surface.buttonInk, surface.buttonFill), 4.5) << (dark ? "dark" : "light");
        EXPECT_NE(colours.error(dark).rgb(), colours.ink(dark).rgb()) << "an error must not read as a message";
        // A field stands apart from the ground: its fill changes the ground by a visible step.
        EXPECT_GE(contrastRatio(surface.fill, ground), 1.25) << (dark ? "dark" : "light");
    }
}

} // namespace
} // namespace ostrel
