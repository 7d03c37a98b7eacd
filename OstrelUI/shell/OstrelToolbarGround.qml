import QtQuick
import Ostrel.UI

// The ground of the window's toolbar band: the top slice of a window-sized muted wash of `palette`,
// darkened by the scrim, with a 1-pt hairline along the bottom; clipped to the band.
Item {
    id: root
    property var palette: undefined
    property real windowWidth: width
    property real windowHeight: height

    clip: true

    OstrelWash {
        objectName: "wash"
        x: 0
        y: 0
        width: root.windowWidth
        height: root.windowHeight
        palette: root.palette
        muted: true
    }
    Rectangle {
        anchors.fill: parent
        color: OstrelColor.scrim
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: OstrelColor.rule
    }
}
