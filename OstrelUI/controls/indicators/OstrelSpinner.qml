import QtQuick
import Ostrel.UI

// The indeterminate progress mark of the shared controls: eight dots on a circle, fading from full ink
// round to a fifth, turning once a second while `running`. Drawn whole from the first frame at any
// size (the smallest dot stays at least 2 px), so a picture taken at once shows it.
//
// The wheel turns in eighths of a turn, eight steps a second (the dots take each other's places, so it
// reads as the same turn). Each step changes the wheel alone, once: the software renderer repaints only
// the spinner's square, and a window drawn whole at each frame (OpenGL, llvmpipe) draws eight frames a
// second instead of one per refresh of the display. It steps only while shown.
Item {
    id: root
    property bool running: true
    property color color: OstrelColor.ink
    // The eighth of a turn the wheel stands at (0 … 7).
    property int step: 0

    implicitWidth: 20
    implicitHeight: 20
    Accessible.role: Accessible.Animation
    Accessible.name: qsTr("In progress")

    Item {
        id: wheel
        anchors.centerIn: parent
        width: Math.min(root.width, root.height)
        height: width
        rotation: root.step * 45
        readonly property real dot: Math.max(2, width * 0.18)

        Repeater {
            model: 8
            Rectangle {
                required property int index
                readonly property real angle: index * Math.PI / 4
                width: wheel.dot
                height: wheel.dot
                radius: wheel.dot / 2
                x: (wheel.width - wheel.dot) / 2 * (1 + Math.sin(angle))
                y: (wheel.height - wheel.dot) / 2 * (1 - Math.cos(angle))
                color: root.color
                opacity: 1 - index * 0.1
            }
        }
    }
    Timer {
        objectName: "stepTimer"
        interval: 125
        repeat: true
        running: root.running && root.visible && root.Window.visibility !== Window.Hidden
        onTriggered: root.step = (root.step + 1) % 8
    }
}
