import QtQuick
import Ostrel.UI

// The indeterminate progress mark of the shared controls: eight dots on a circle, fading from full ink
// round to a fifth, turning once a second while `running`. Drawn whole from the first frame at any
// size (the smallest dot stays at least 2 px), so a picture taken at once shows it.
Item {
    id: root
    property bool running: true
    property color color: OstrelColor.ink

    implicitWidth: 20
    implicitHeight: 20
    Accessible.role: Accessible.Animation
    Accessible.name: qsTr("In progress")

    Item {
        id: wheel
        anchors.centerIn: parent
        width: Math.min(root.width, root.height)
        height: width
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
        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
            running: root.running && root.visible
        }
    }
}
