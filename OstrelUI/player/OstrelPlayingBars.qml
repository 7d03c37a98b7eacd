import QtQuick
import Ostrel.UI

// The three-bar level meter of the playing row: the bars bounce while `isMoving` and stand at their
// rest heights otherwise. They redraw at most 24 times a second, and only while the item is visible,
// its window shown and the content not covered (OstrelEnvironment.isCovered); covered bars keep the
// heights of their last frame. Hidden from accessibility.
Item {
    id: root
    property bool isMoving: false

    readonly property bool windowShown: Window.window !== null && Window.window.visible
                                        && Window.window.visibility !== Window.Minimized
    readonly property bool animating: isMoving && !OstrelEnvironment.isCovered && visible && windowShown
    property var heights: OstrelControls.barHeights(false, 0)

    function redraw() {
        heights = OstrelControls.barHeights(isMoving, OstrelControls.referenceSeconds());
    }

    implicitWidth: 3 * 3 + 2 * 2
    implicitHeight: 14
    Accessible.ignored: true
    onIsMovingChanged: redraw()

    Timer {
        interval: OstrelControls.barsInterval
        repeat: true
        triggeredOnStart: true
        running: root.animating
        onTriggered: root.redraw()
    }

    Row {
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        height: 14
        spacing: 2
        Repeater {
            model: 3
            Rectangle {
                required property int index
                objectName: "bar" + index
                anchors.bottom: parent.bottom
                width: 3
                height: root.heights[index]
                radius: 1.5
                color: OstrelColor.accentInk
            }
        }
    }
}
