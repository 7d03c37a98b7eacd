import QtQuick
import Ostrel.UI

// The seek bar of the Now Playing page: a 22-high bar (5-high track, played part and a 16-wide thumb)
// over the elapsed and remaining times. It reads the position itself through `position` (a function
// returning seconds), every 250 ms while `isAdvancing` and the item is visible, once otherwise; a drag
// moves the thumb and seeks once, where it ends (`seek(seconds)`); focused, the arrow keys, Home and
// End seek (OstrelScrubberInput: the slider "Position" of the accessibility tree).
Column {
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

    spacing: 4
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
        id: bar
        width: root.width
        height: 22

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            height: 5
            radius: 2.5
            color: OstrelColor.rule
        }
        // The thumb travels inside the track (its edge on the track's ends at 0 and at 1); the played
        // part reaches its centre. Without a duration there is nothing to seek: no thumb.
        readonly property real thumbX: (width - 16) * root.frame.fraction
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: root.frame.canDrag ? bar.thumbX + 8 : parent.width * root.frame.fraction
            height: 5
            radius: 2.5
            color: OstrelColor.ink
        }
        Rectangle {
            objectName: "thumb"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.frame.canDrag
            x: bar.thumbX
            width: 16
            height: 16
            radius: 8
            color: OstrelColor.ink
        }
        OstrelScrubberInput {
            id: input
            objectName: "positionSlider"
            position: root.position
            duration: root.duration
            frame: root.frame
            onSeek: seconds => root.seek(seconds)
        }
    }
    Item {
        width: root.width
        height: elapsed.height
        DigitText {
            id: elapsed
            text: root.frame.elapsedText
        }
        DigitText {
            anchors.right: parent.right
            visible: root.frame.hasRemaining
            text: root.frame.remainingText
        }
    }
}
