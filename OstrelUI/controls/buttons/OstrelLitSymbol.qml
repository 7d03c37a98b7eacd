import QtQuick
import Ostrel.UI

// A glyph of the glass chrome that can be lit: lit, "heart" draws "heart.fill" (and the other entries
// of the lit table their filled forms) in pale green on the dark scheme and deep green on the light
// one; unlit, the plain symbol in the scheme's primary label colour.
OstrelSymbol {
    property bool isLit: false
    property string name

    symbol: OstrelControls.litSymbol(name, isLit)
    color: OstrelControls.litInk(isLit, OstrelEnvironment.scheme === OstrelScheme.dark)
}
