/*
 * Builds a constant palette in place, turning 8-bit channels into fractions on each call.
 */
#include "OstrelCore/library/ArtworkPalette.h"

namespace ostrel {

ArtworkPalette ArtworkPalette::fallback()
{
    return ArtworkPalette{{Colour::fromBytes(20, 81, 68), Colour::fromBytes(88, 67, 51), Colour::fromBytes(96, 64, 51)},
                          Colour::fromBytes(48, 41, 31)};
}

} // namespace ostrel
