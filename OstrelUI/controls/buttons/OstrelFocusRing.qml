import QtQuick
import Ostrel.UI

// The keyboard-focus mark of the shared controls: a 2-px pale green outline just outside its parent,
// shown while `shown` (bind it to the control's visualFocus).
Rectangle {
    property bool shown: false
    property real cornerRadius: 8

    anchors.fill: parent
    anchors.margins: -3
    radius: cornerRadius + 3
    color: "transparent"
    border.width: 2
    border.color: OstrelColor.accentInk
    visible: shown
    Accessible.ignored: true
}
