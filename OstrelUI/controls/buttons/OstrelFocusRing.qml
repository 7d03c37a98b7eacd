import QtQuick
import Ostrel.UI

// The keyboard-focus mark of the shared controls: a 2-px outline just outside its parent in the
// surface's focus colour (pale green on the window's dark), shown while `shown` (bind it to the
// control's visualFocus).
Rectangle {
    property bool shown: false
    property real cornerRadius: 8

    anchors.fill: parent
    anchors.margins: -3
    radius: cornerRadius + 3
    color: "transparent"
    border.width: 2
    border.color: OstrelEnvironment.surface.focus
    visible: shown
    Accessible.ignored: true
}
