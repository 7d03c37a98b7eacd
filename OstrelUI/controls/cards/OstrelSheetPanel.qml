import QtQuick
import Ostrel.UI

// The panel of a sheet (a centred modal Popup's background): rounded 12, the dark sheet colour under
// the window wash of `washPalette` (rounded with it), a thin light border and a soft shadow around it.
//
//     Popup { background: OstrelSheetPanel { washPalette: root.washPalette } }
Item {
    id: root
    property var washPalette: null

    objectName: "sheetPanel"
    // A soft shadow: rings of falling strength around the panel, a little lower than it.
    Repeater {
        model: 6
        Rectangle {
            required property int index
            x: -(index + 1)
            y: -(index + 1) + 3
            width: root.width + 2 * (index + 1)
            height: root.height + 2 * (index + 1)
            radius: 12 + index + 1
            color: "transparent"
            border.width: 1
            border.color: Qt.rgba(0, 0, 0, 0.30 - 0.045 * index)
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: 12
        color: "#1c1c1e"
    }
    OstrelWash {
        anchors.fill: parent
        cornerRadius: 12
        palette: root.washPalette
    }
    Rectangle {
        anchors.fill: parent
        radius: 12
        color: "transparent"
        border.width: 1
        border.color: OstrelColor.toolbarStroke
    }
}
