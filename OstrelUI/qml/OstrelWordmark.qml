import QtQuick
import Ostrel.UI

// The wordmark "ostrel" in the surface's text colour: 34 px at its natural size, or, with a
// `fitWidth`, set from 120 px on one line and shrunk (down to 5%) to exactly that width.
Text {
    id: root
    property var fitWidth: undefined
    readonly property bool fits: fitWidth !== undefined && fitWidth !== null

    text: qsTr("ostrel")
    color: OstrelEnvironment.surface.text
    font: fits ? OstrelFont.wordmarkLarge : OstrelFont.wordmark
    width: fits ? fitWidth : implicitWidth
    horizontalAlignment: Text.AlignHCenter
    fontSizeMode: fits ? Text.HorizontalFit : Text.FixedSize
    minimumPixelSize: Math.max(1, Math.round(OstrelFont.wordmarkLarge.pixelSize * 0.05))
    maximumLineCount: 1
    textFormat: Text.PlainText
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
