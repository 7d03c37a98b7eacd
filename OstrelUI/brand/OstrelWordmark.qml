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
    // Fitted, the line is as tall as the shrunk text (the 120 px face scaled to the width), not as the
    // face it was set from.
    height: fits && implicitWidth > 0 ? Math.ceil(implicitHeight * fitWidth / implicitWidth) : implicitHeight
    horizontalAlignment: Text.AlignHCenter
    fontSizeMode: fits ? Text.HorizontalFit : Text.FixedSize
    minimumPixelSize: Math.max(1, Math.round(OstrelFont.wordmarkLarge.pixelSize * 0.05))
    maximumLineCount: 1
    textFormat: Text.PlainText
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
