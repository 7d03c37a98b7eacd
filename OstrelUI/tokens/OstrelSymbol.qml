import QtQuick
import Ostrel.UI

// One symbol of the icon font by its name ("play.fill"); an unknown name draws nothing.
Text {
    required property string symbol
    property real size: 18

    text: OstrelGlyph.symbol(symbol)
    rotation: OstrelGlyph.rotation(symbol)
    font.family: OstrelGlyph.family
    font.pixelSize: size
    color: OstrelColor.ink
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    textFormat: Text.PlainText
    Accessible.ignored: true
}
