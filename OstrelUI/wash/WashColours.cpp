/*
 * Turns an artwork palette into a dark base colour and up to four glows. washColours() clamps the
 * palette, then takes the muted, fixed, dark or light path. The paths that use palette colours
 * split them with toHsb(), reshape saturation and brightness, and rebuild them with fromHsb().
 * Unmuted palette glows also go through readableGlow(), which holds their luminance down.
 * paletteFromVariant() reads palettes from QML but clamps nothing, so its result depends on
 * washColours() for that.
 */
#include "OstrelUI/wash/WashColours.h"

#include "OstrelUI/environment/QmlValues.h"

#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

constexpr int maximumDarkeningSteps = 24;
constexpr double darkeningFactor = 0.93;
// A glow's luminance at most (in both schemes): the window's secondary ink (white at 62 %) reads on it at
// 4.5:1 (white ink at 8:1).
constexpr double luminanceLimit = 0.07;

ArtworkPalette::Colour colourOf(const QColor &colour)
{
    return {colour.redF(), colour.greenF(), colour.blueF()};
}

// A palette equal to the fallback counts as no artwork, so an unmuted wash then takes the scheme's
// fixed colours.
bool isUsable(const std::optional<ArtworkPalette> &palette)
{
    return palette && *palette != ArtworkPalette::fallback() && palette->colours.size() > 2;
}

double mutedSaturation(double saturation)
{
    return saturation < 0.08 ? saturation : std::min(0.45 * saturation, 0.6);
}

// Raises weak tints to 0.45 so they show as colour, but leaves near-greys grey: 0.2 becomes 0.45,
// while 0.05 and 0.7 stay.
double lightSaturation(double saturation)
{
    return saturation >= 0.08 && saturation <= 0.45 ? 0.45 : saturation;
}

WashColours fixedColours(ColourScheme scheme)
{
    if (scheme == ColourScheme::dark)
        return {QColor(25, 21, 14), {QColor(30, 48, 40), QColor(48, 38, 29), QColor(51, 34, 28)}};
    return {QColor(48, 41, 31), {QColor(20, 81, 68), QColor(88, 67, 51), QColor(96, 64, 51)}};
}

// The glow of this hue and saturation at this brightness, darkened by steps of 0.93 (at most 24) until
// its luminance is at most the limit.
QColor readableGlow(double hue, double saturation, double brightness)
{
    QColor glow = fromHsb(hue, saturation, brightness);
    // Lowering only the brightness scales red, green and blue alike, so hue and saturation hold.
    // White from brightness 1 stops after 17 steps at about 0.29; all 24 steps would leave about
    // 0.175 of the start.
    for (int step = 0; step < maximumDarkeningSteps && relativeLuminance(glow) > luminanceLimit; ++step) {
        brightness *= darkeningFactor;
        glow = fromHsb(hue, saturation, brightness);
    }
    return glow;
}

template <typename Glow>
std::vector<QColor> firstFourGlows(const ArtworkPalette &palette, Glow glow)
{
    std::vector<QColor> glows;
    // Palette order is kept and colours past the fourth are ignored; a palette of three gives
    // three glows.
    for (std::size_t i = 0; i < palette.colours.size() && i < 4; ++i)
        glows.push_back(glow(toHsb(palette.colours[i])));
    return glows;
}

} // namespace

const std::array<GlowPlace, 4> &glowPlaces()
{
    static const std::array<GlowPlace, 4> places{{
        {QPointF(0.15, 0.0), 1.0},
        {QPointF(1.0, 0.45), 0.8},
        {QPointF(0.3, 1.0), 1.0},
        {QPointF(0.9, 0.95), 0.7},
    }};
    return places;
}

Hsb toHsb(const ArtworkPalette::Colour &colour)
{
    const double r = colour.red, g = colour.green, b = colour.blue;
    const double largest = std::max({r, g, b});
    const double smallest = std::min({r, g, b});
    const double d = largest - smallest;
    double hue = 0;
    // Greys have no spread between channels; they keep hue 0 and skip a division by zero.
    if (d > 0) {
        // The largest channel picks the third of the colour circle. For (0.2, 0.4, 0.8), blue
        // leads with d = 0.6: (0.2 - 0.4) / 0.6 + 4 = 3.667, a hue of about 0.611, with saturation
        // 0.75.
        if (largest == r)
            hue = std::fmod((g - b) / d, 6.0);
        else if (largest == g)
            hue = (b - r) / d + 2;
        else
            hue = (r - g) / d + 4;
        hue /= 6;
        // fmod keeps the sign, so reds leaning to blue come out negative: (1, 0, 0.5) gives
        // -0.083, wrapped to 0.917.
        if (hue < 0)
            hue += 1;
    }
    return {hue, largest > 0 ? d / largest : 0, largest};
}

QColor fromHsb(double hue, double saturation, double brightness)
{
    const double s = std::min(saturation, 1.0);
    const double v = std::min(brightness, 1.0);
    // Subtracting the floor wraps any finite hue onto the circle: 1 becomes 0 and -0.1 becomes
    // 0.9.
    const double h = (hue - std::floor(hue)) * 6;
    // A tiny negative hue can round up to a full turn, making h exactly 6; the modulo brings that
    // back to sextant 0.
    const int sextant = int(h) % 6;
    const double f = h - std::floor(h);
    const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    // These are the values for sextant 0, which the default case leaves as they are. Hue 0.611,
    // saturation 0.75 and brightness 0.8 land in sextant 3 and give back (0.2, 0.4, 0.8).
    double r = v, g = t, b = p;
    switch (sextant) {
    case 1:
        r = q, g = v, b = p;
        break;
    case 2:
        r = p, g = v, b = t;
        break;
    case 3:
        r = p, g = q, b = v;
        break;
    case 4:
        r = t, g = p, b = v;
        break;
    case 5:
        r = v, g = p, b = q;
        break;
    default:
        break;
    }
    return QColor::fromRgbF(float(r), float(g), float(b));
}

double relativeLuminance(const QColor &colour)
{
    const auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    // Channels must be made linear before weighting. The weights add up to 1, so white gives 1;
    // alpha plays no part.
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

ArtworkPalette sanitised(const ArtworkPalette &palette)
{
    const auto clampColour = [](const ArtworkPalette::Colour &c) {
        return ArtworkPalette::Colour{clampUnit(c.red), clampUnit(c.green), clampUnit(c.blue)};
    };
    ArtworkPalette clean;
    clean.base = clampColour(palette.base);
    for (const auto &colour : palette.colours)
        clean.colours.push_back(clampColour(colour));
    return clean;
}

WashColours washColours(const std::optional<ArtworkPalette> &given, ColourScheme scheme, bool muted)
{
    // Clamping comes before isUsable() and the HSB steps, so both see only components within
    // 0...1.
    const std::optional<ArtworkPalette> palette = given ? std::optional(sanitised(*given)) : std::nullopt;
    if (muted) {
        const ArtworkPalette source = isUsable(palette) ? *palette : ArtworkPalette::fallback();
        const Hsb base = toHsb(source.base);
        WashColours colours;
        colours.base = fromHsb(base.hue, mutedSaturation(base.saturation), 0.03 * base.brightness + 0.06);
        // Glow brightness runs from 0.13 to 0.27. Even a white at 0.27 has a luminance of about
        // 0.06, under the limit, so readableGlow() is not needed here.
        colours.glows = firstFourGlows(source, [](const Hsb &c) {
            return fromHsb(c.hue, mutedSaturation(c.saturation), 0.14 * c.brightness + 0.13);
        });
        return colours;
    }
    if (!isUsable(palette))
        return fixedColours(scheme);
    const Hsb base = toHsb(palette->base);
    WashColours colours;
    if (scheme == ColourScheme::dark) {
        colours.base = fromHsb(base.hue, 0.55 * base.saturation, 0.04 * base.brightness + 0.05);
        // Brightness starts between 0.12 and 0.30, so only the palest glows need darkening: a
        // white at 0.30 takes one step, to 0.279.
        colours.glows = firstFourGlows(*palette, [](const Hsb &c) {
            return readableGlow(c.hue, 0.55 * c.saturation, 0.18 * c.brightness + 0.12);
        });
        return colours;
    }
    // The base stays dark in the light scheme too, since its brightness is held within
    // 0.16...0.26.
    colours.base = fromHsb(base.hue, lightSaturation(base.saturation), std::clamp(base.brightness, 0.16, 0.26));
    // The floor of 0.35 lifts dark artwork colours first; readableGlow() may then take them back
    // below it.
    colours.glows = firstFourGlows(*palette, [](const Hsb &c) {
        return readableGlow(c.hue, lightSaturation(c.saturation), std::max(c.brightness, 0.35));
    });
    return colours;
}

std::optional<ArtworkPalette> paletteFromVariant(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<ArtworkPalette>())
        return value.value<ArtworkPalette>();
    const QVariant plain = plainValue(value);
    if (plain.metaType() != QMetaType::fromType<QVariantMap>())
        return std::nullopt;
    const QVariantMap map = plain.toMap();
    const auto toColour = [](const QVariant &v) -> std::optional<ArtworkPalette::Colour> {
        // A missing key arrives as an invalid variant, whose text names no colour, so it ends as
        // no colour.
        const QColor colour = v.metaType() == QMetaType::fromType<QColor>() ? v.value<QColor>() : QColor(v.toString());
        if (!colour.isValid())
            return std::nullopt;
        return colourOf(colour);
    };
    const auto base = toColour(map.value(QStringLiteral("base")));
    if (!base)
        return std::nullopt;
    ArtworkPalette palette;
    palette.base = *base;
    for (const QVariant &entry : map.value(QStringLiteral("colours")).toList()) {
        // Unreadable entries are dropped and later ones move up. If fewer than three remain,
        // isUsable() turns the palette down.
        if (const auto colour = toColour(entry))
            palette.colours.push_back(*colour);
    }
    return palette;
}

} // namespace ostrel
