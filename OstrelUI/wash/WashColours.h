#pragma once
// The colours of the artwork wash behind the window: a dark base and up to four large radial glows,
// derived from an ArtworkPalette so that white text stays readable on them.
//
//   muted (the sidebar and rail shells): the palette's hues at low brightness; no palette, the fallback
//     palette or one of two colours or fewer uses the fallback palette's colours.
//   not muted, a usable palette: dark scheme: dim base, glows at 0.18 v + 0.12; light scheme: stronger
//     colours. In both, each glow is darkened by 0.93 steps (at most 24) until its WCAG luminance is at
//     most 0.07 (secondary ink, white at 62 %, reads on it at 4.5:1).
//   not muted, no usable palette: the scheme's fixed colours.
//
// A palette read from outside (a stored sampler result) may hold anything: every component is taken as
// 0...1, NaN as 0, before any colour is derived (sanitised()).
#include "OstrelCore/library/ArtworkPalette.h"

#include <QColor>
#include <QPointF>
#include <QVariant>

#include <array>
#include <optional>
#include <vector>

namespace ostrel {

enum class ColourScheme { dark, light };

struct WashColours {
    QColor base;
    std::vector<QColor> glows; // at most four, opaque

    bool operator==(const WashColours &) const = default;
};

struct Hsb {
    double hue = 0; // 0...1
    double saturation = 0;
    double brightness = 0;
};

struct GlowPlace {
    QPointF centre; // unit point within the layer
    double radiusFactor;
};

// The four glows' places, in order.
const std::array<GlowPlace, 4> &glowPlaces();

Hsb toHsb(const ArtworkPalette::Colour &colour);
QColor fromHsb(double hue, double saturation, double brightness);
// WCAG 2 relative luminance of an opaque colour.
double relativeLuminance(const QColor &colour);

// Every component clamped to 0...1, NaN read as 0.
ArtworkPalette sanitised(const ArtworkPalette &palette);

WashColours washColours(const std::optional<ArtworkPalette> &palette, ColourScheme scheme, bool muted);

// A palette from QML: an ArtworkPalette, or an object {colours: [colour…], base: colour} whose colours
// are QML colours or colour texts. Anything else (undefined, null, no base) is no palette.
std::optional<ArtworkPalette> paletteFromVariant(const QVariant &value);

} // namespace ostrel
