// The colours of both schemes read on what lies under them, as the accessibility guidelines ask: text at
// 4.5:1, glyphs, field edges and focus rings at 3:1. One table of ink and ground pairs with the least
// ratio each must keep, so that a change to a token, the wash, the tiles or the sign-in palette that
// loses contrast is caught here. The grounds are the lightest the window can put under each ink: every
// glow the wash can make from a light, a bright and a pale cover, and both colours of every tile.
#include "OstrelScreens/signin/SignInColours.h"
#include "OstrelUI/brand/PavrinMark.h"
#include "OstrelUI/controls/ControlRules.h"
#include "OstrelUI/environment/OstrelSurface.h"
#include "OstrelUI/tokens/OstrelColor.h"
#include "OstrelUI/wash/WashColours.h"
#include "tests/ui/Contrast.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrel {
namespace {

using test::contrastRatio;
using test::laidOver;

constexpr double text = 4.5;
constexpr double glyph = 3;

struct Ground {
    std::string name;
    QColor colour;
};

// Every colour the wash lays behind the window in a scheme (base and glows, muted and not), for covers
// from white to dark, bright and pale.
std::vector<Ground> washGrounds(ColourScheme scheme)
{
    const auto colour = [](int r, int g, int b) { return ArtworkPalette::Colour::fromBytes(r, g, b); };
    const std::vector<ArtworkPalette::Colour> covers = {colour(255, 255, 255), colour(255, 240, 60),
                                                        colour(120, 230, 255), colour(200, 200, 190),
                                                        colour(255, 120, 200), colour(30, 30, 30)};
    std::vector<Ground> grounds;
    const auto add = [&](const WashColours &wash, const std::string &name) {
        grounds.push_back({name + " base", wash.base});
        for (const QColor &glow : wash.glows)
            grounds.push_back({name + " glow " + glow.name().toStdString(), glow});
    };
    for (const bool muted : {false, true}) {
        const std::string name = std::string(muted ? "muted" : "full") + " wash";
        add(washColours(std::nullopt, scheme, muted), name + " without a cover");
        for (const auto &cover : covers)
            add(washColours(ArtworkPalette{{cover, cover, cover, cover}, cover}, scheme, muted), name);
    }
    return grounds;
}

// Both colours of every tile gradient, as a scheme shows them.
std::vector<Ground> tileGrounds(bool dark)
{
    std::vector<Ground> grounds;
    for (int slot = 0; slot < 12; ++slot) {
        // A key of each slot: the decades cover all twelve.
        for (int decade = 1000; decade < 1120; decade += 10) {
            const std::string key = std::to_string(decade) + "s";
            if (OstrelColor::tileGradientSlot(key) != slot)
                continue;
            const auto [first, second] = ControlRules::tileFillColours(QString::fromStdString(key), dark);
            grounds.push_back({"tile " + std::to_string(slot) + " first", first});
            grounds.push_back({"tile " + std::to_string(slot) + " second", second});
            break;
        }
    }
    return grounds;
}

TEST(SchemeContrast, everyInkReadsOnWhatLiesUnderItInBothSchemes)
{
    const OstrelSurface &window = OstrelSurface::standard();
    for (const bool dark : {true, false}) {
        const ColourScheme scheme = dark ? ColourScheme::dark : ColourScheme::light;
        const std::vector<Ground> wash = washGrounds(scheme);
        const std::vector<Ground> tiles = tileGrounds(dark);
        ASSERT_EQ(tiles.size(), 24u);
        const OstrelSurface signIn = SignInColours::surfaceFor(dark);
        const QColor cream = SignInColours().ground(dark);
        const PavrinPalette &brand = PavrinPalette::forScheme(dark);
        const QColor menuHighlight = laidOver(OstrelColor::tableSelection(), OstrelColor::menuFill());
        // The sidebar: its scrim over the wash. The sheets: their panel.
        std::vector<Ground> sidebar;
        for (const Ground &ground : wash)
            sidebar.push_back({"sidebar over " + ground.name, laidOver(OstrelColor::scrim(), ground.colour)});
        const std::vector<Ground> sheet = {{"sheet", QColor(0x2a, 0x2a, 0x2d)}};

        struct Pair {
            const char *name;
            QColor ink;
            std::vector<Ground> grounds;
            double least;
        };
        std::vector<Pair> pairs = {
            {"ink on the wash", OstrelColor::ink(), wash, text},
            {"secondary ink on the wash", OstrelColor::inkSecondary(), wash, text},
            {"focus ring on the wash", window.focus, wash, glyph},
            {"field edge on the wash", window.edge, wash, glyph},
            {"search field edge on the sidebar", window.edge, sidebar, glyph},
            {"sheet field edge", window.edge, sheet, glyph},
            // The glass chrome is dark in both schemes: its glyphs keep the dark ground's inks.
            {"unlit glyph on the glass", ControlRules::litInk(false, true), wash, glyph},
            {"lit glyph on the glass", ControlRules::litInk(true, true), wash, glyph},
            {"tile title", OstrelColor::ink(), tiles, text},
            {"menu item", OstrelColor::ink(), {{"menu", OstrelColor::menuFill()}}, text},
            {"menu item highlighted", OstrelColor::ink(), {{"menu highlight", menuHighlight}}, text},
            {"sign-in title", signIn.text, {{"sign-in ground", cream}}, text},
            {"sign-in explanation", signIn.secondary, {{"sign-in ground", cream}}, text},
            {"sign-in prompt", signIn.placeholder, {{"sign-in field", laidOver(signIn.fill, cream)}}, text},
            {"sign-in error", SignInColours::errorFor(dark), {{"sign-in ground", cream}}, text},
            {"sign-in button title", signIn.buttonInk, {{"sign-in button", signIn.buttonFill}}, text},
            {"sign-in field edge", signIn.edge, {{"sign-in ground", cream}}, glyph},
            {"sign-in focus ring", signIn.focus, {{"sign-in ground", cream}}, glyph},
            {"brand mark", brand.first, {{"sign-in ground", cream}}, glyph},
            {"brand mark's knob", brand.knob, {{"sign-in ground", cream}}, glyph},
        };
        for (const Pair &pair : pairs) {
            for (const Ground &ground : pair.grounds)
                EXPECT_GE(contrastRatio(pair.ink, ground.colour), pair.least)
                    << pair.name << " on " << ground.name << (dark ? " (dark)" : " (light)");
        }
    }
}

} // namespace
} // namespace ostrel
