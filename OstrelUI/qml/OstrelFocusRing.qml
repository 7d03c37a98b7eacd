import QtQuick
import Ostrel.UI

// The keyboard focus ring of a control: shown only while the control has focus from the keyboard
// (Tab), never after a click. Place it inside the control; it follows the control's size.
Rectangle {
    property bool shown: false
    property real cornerRadius: Math.min(width, height) / 2

    anchors.fill: parent
    anchors.margins: -2
    radius: cornerRadius + 2
    color: "transparent"
    border.width: 2
    border.color: OstrelColor.accentInk
    visible: shown
}
