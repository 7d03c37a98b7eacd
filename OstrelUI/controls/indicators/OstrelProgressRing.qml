import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Shapes
import Ostrel.UI

// The progress of a running action in a 22 by 22 ring: a fraction (`progress` a number) draws a
// 2.5-px track and a pale green arc from twelve o'clock clockwise (at least 4% of the circle, at most
// all of it; NaN draws the minimal arc); `progress` undefined or "indeterminate" spins instead.
Item {
    id: root
    property var progress: "indeterminate"

    readonly property bool isFraction: typeof progress === "number"
    readonly property real arc: isFraction ? OstrelControls.ringArc(progress) : 0

    implicitWidth: 22
    implicitHeight: 22
    Accessible.role: Accessible.ProgressBar
    Accessible.name: isFraction ? Math.round(arc * 100) + "%" : qsTr("In progress")

    OstrelSpinner {
        anchors.fill: parent
        anchors.margins: 2
        visible: !root.isFraction
        running: !root.isFraction && root.visible
    }
    Shape {
        anchors.fill: parent
        visible: root.isFraction
        ShapePath {
            strokeColor: OstrelColor.rule
            strokeWidth: 2.5
            fillColor: "transparent"
            capStyle: ShapePath.FlatCap
            PathAngleArc {
                centerX: 11
                centerY: 11
                radiusX: 9.75
                radiusY: 9.75
                startAngle: 0
                sweepAngle: 360
            }
        }
        ShapePath {
            strokeColor: OstrelColor.accentInk
            strokeWidth: 2.5
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: 11
                centerY: 11
                radiusX: 9.75
                radiusY: 9.75
                startAngle: -90
                sweepAngle: 360 * root.arc
            }
        }
    }
}
