import QtQuick
import Ostrel.UI

// A thin storage bar: a 6-high capsule track with a pale green part `fraction` of its width (within
// 0...1; negative or NaN draws empty); full (fraction 1 or more) the part turns the notice colour. Hidden from accessibility: the screen states the amounts.
Rectangle {
    id: root
    property real fraction: 0

    implicitHeight: 6
    implicitWidth: 200
    radius: 3
    color: OstrelColor.progressTrack
    Accessible.ignored: true

    Rectangle {
        objectName: "filled"
        // Fills from the leading side (the right in a mirrored window).
        anchors.left: parent.left
        height: parent.height
        width: root.width * OstrelControls.storageFill(root.fraction)
        radius: 3
        color: root.fraction >= 1 ? OstrelColor.highlight : OstrelColor.accentInk
    }
}
