import QtQuick
import Ostrel.UI

// The toolbar display's seek row: elapsed time (34 wide), a 3-high bar and the remaining time, in
// 10-pt digits. It reads the position itself through `position` (a function returning seconds) every
// 250 ms while `isAdvancing` and shown, once otherwise; a drag moves the fill and seeks once, where it
// ends.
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
    property var dragging: undefined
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
        MouseArea {
            anchors.fill: parent
            preventStealing: true
            // The playback position as a screen reader reads it: a slider with the elapsed time.
            Accessible.role: Accessible.Slider
            Accessible.name: "Position"
            Accessible.description: root.frame.elapsedText
            onPressed: mouse => root.dragging = OstrelTime.scrubberDragFraction(mouse.x, bar.width, root.duration)
            onPositionChanged: mouse => {
                if (pressed)
                    root.dragging = OstrelTime.scrubberDragFraction(mouse.x, bar.width, root.duration);
            }
            onReleased: mouse => {
                const target = OstrelTime.scrubberSeekTarget(mouse.x, bar.width, root.duration);
                root.dragging = undefined;
                if (target !== undefined)
                    root.seek(target);
            }
            onCanceled: root.dragging = undefined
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
