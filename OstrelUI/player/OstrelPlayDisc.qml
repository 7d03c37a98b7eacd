import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI

// The round play button: the symbol at 0.42 of the disc in semibold white ("play.fill" 2 px right of
// centre), or a spinning indicator while buffering, on a circle of OstrelColor.controlFill. Pressed,
// it shrinks to 94% and dims to 80% at once. Still clickable while buffering. `label` is its
// accessible name. Emits clicked().
Button {
    id: control
    property string symbol: "play.fill"
    property string label
    property real size: 40
    property bool isBuffering: false

    implicitWidth: size
    implicitHeight: size
    padding: 0
    focusPolicy: Qt.StrongFocus
    scale: down ? 0.94 : 1
    opacity: !enabled ? 0.45 : down ? 0.8 : 1
    Accessible.name: label

    contentItem: Item {
        OstrelSymbol {
            anchors.centerIn: parent
            anchors.horizontalCenterOffset: OstrelControls.playDiscGlyphOffset(control.symbol)
            visible: !control.isBuffering
            symbol: control.symbol
            size: OstrelControls.playDiscGlyphSize(control.size)
            font.weight: Font.DemiBold
            color: OstrelColor.ink
        }
        OstrelSpinner {
            objectName: "spinner"
            anchors.centerIn: parent
            width: Math.min(28, control.size * 0.5)
            height: width
            visible: control.isBuffering
            running: control.isBuffering && control.visible
        }
    }
    background: Rectangle {
        radius: width / 2
        color: OstrelColor.controlFill
        OstrelFocusRing {
            shown: control.visualFocus
            cornerRadius: parent.width / 2
        }
    }
}
