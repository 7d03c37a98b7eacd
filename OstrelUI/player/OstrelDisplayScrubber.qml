import QtQuick
import Ostrel.UI

// The toolbar display's seek row: elapsed time (34 wide), a 3-high bar and the remaining time, in
// 10-pt digits. It reads the position itself through `position` (a function returning seconds) every
// 250 ms while `isAdvancing` and shown, once otherwise; a drag moves the fill and seeks once, where it
// ends; focused, the arrow keys, Home and End seek (OstrelScrubberInput: the slider "Position").
Item {
    id: root
    property var position: function () { return 0; }
    property var duration: undefined
    property bool isAdvancing: false
    // Raised by every seek (the player's seekCount): the position is read again at once, also while
    // it does not advance.
    property int seekCount: 0
    signal seek(real seconds)

    property real positionSeconds: 0
    property alias dragging: input.dragging
    readonly property var frame: OstrelTime.scrubberFrame(positionSeconds, duration, dragging)

    function readPosition() {
        const value = Number(root.position());
        root.positionSeconds = isFinite(value) ? value : 0;
    }

    implicitHeight: 11
    Component.onCompleted: readPosition()
    onIsAdvancingChanged: readPosition()
    onPositionChanged: readPosition()
    onSeekCountChanged: readPosition()
    onDurationChanged: readPosition()

    Timer {
        interval: 250
        repeat: true
        running: root.isAdvancing && root.visible && root.Window.window !== null && root.Window.window.visible
        onTriggered: root.readPosition()
    }

    Item {
        width: 34
        height: parent.height
        DigitText {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: root.frame.elapsedText
            font: OstrelFont.displayTime
        }
    }
    Item {
        id: bar
        objectName: "bar"
        x: 38
        width: Math.max(root.width - 2 * 38, 0)
        height: parent.height
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            height: 3
            radius: 1.5
            color: OstrelColor.rule
        }
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width * root.frame.fraction
            height: 3
            radius: 1.5
            color: OstrelColor.ink
        }
        OstrelScrubberInput {
            id: input
            objectName: "positionSlider"
            position: root.position
            duration: root.duration
            frame: root.frame
            cornerRadius: 4
            onSeek: seconds => root.seek(seconds)
        }
    }
    Item {
        x: root.width - 34
        width: 34
        height: parent.height
        DigitText {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.duration !== undefined && root.duration !== null
            text: root.frame.remainingText
            font: OstrelFont.displayTime
        }
    }
}
