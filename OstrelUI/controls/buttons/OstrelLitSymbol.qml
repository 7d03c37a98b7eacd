import QtQuick
import Ostrel.UI

// A glyph of the glass chrome that can be lit: lit, "heart" draws "heart.fill" (and the other entries
// of the lit table their filled forms) in pale green; unlit, the plain symbol in white. The glass chrome
// of this window (the toolbar band, the mini player) is dark in both colour schemes, so its glyphs take
// the dark ground's inks in both: the light ground's deep green and near-black would not read on it.
OstrelSymbol {
    property bool isLit: false
    property string name

    symbol: OstrelControls.litSymbol(name, isLit)
    color: OstrelControls.litInk(isLit, true)
}
