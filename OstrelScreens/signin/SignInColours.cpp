/*
 * Derives the sign-in colours from the brand palette of the light or dark scheme. surfaceFor fades
 * the palette's first colour by the header's opacities to make the softer inks, fill and edge;
 * only the focus ring and the error ink come from elsewhere.
 */
#include "OstrelScreens/signin/SignInColours.h"

#include "OstrelUI/brand/PavrinMark.h"
#include "OstrelUI/tokens/OstrelColor.h"

namespace ostrel {

namespace {

QColor withOpacity(QColor colour, double opacity)
{
    // Scales the alpha the colour already has instead of replacing it: 0.5 at opacity 0.10 gives
    // 0.05.
    colour.setAlphaF(float(colour.alphaF() * opacity));
    return colour;
}

} // namespace

OstrelSurface SignInColours::surfaceFor(bool dark)
{
    const PavrinPalette &palette = PavrinPalette::forScheme(dark);
    OstrelSurface surface;
    surface.text = palette.first;
    surface.secondary = withOpacity(palette.first, dark ? secondaryOpacity : lightSecondaryOpacity);
    surface.placeholder = withOpacity(palette.first, dark ? placeholderOpacity : lightPlaceholderOpacity);
    surface.fill = withOpacity(palette.first, dark ? fillOpacity : lightFillOpacity);
    // Fill and ink are the text and ground colours swapped, at full strength.
    surface.buttonFill = palette.first;
    surface.buttonInk = palette.ground;
    surface.edge = withOpacity(palette.first, dark ? edgeOpacity : lightEdgeOpacity);
    surface.focus = dark ? OstrelColor::accentInk() : OstrelColor::accentDeep();
    return surface;
}

QColor SignInColours::errorFor(bool dark)
{
    return dark ? QColor(240, 130, 100) : QColor(160, 50, 34);
}

QColor SignInColours::ground(bool dark) const
{
    return PavrinPalette::forScheme(dark).ground;
}

QColor SignInColours::ink(bool dark) const
{
    return PavrinPalette::forScheme(dark).first;
}

} // namespace ostrel
