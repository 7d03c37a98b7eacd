import QtQuick
import Ostrel.UI

// What a scrubber's bar takes from a person, laid over the bar (it fills its parent): a press or drag
// moves the shown fraction (`dragging`, undefined when none) and seeks once where it ends, and gives the
// bar the keyboard focus, as a desktop slider takes it. Focused (Tab or a press), Left and Right (Down
// and Up) seek 5 s back and forward, Home to the start and End to the end (OstrelTime.keyTarget). Read
// aloud it is the slider "Position", its value the whole elapsed seconds and its description the
// elapsed time in words of the length ("1:23 of 4:05"), so that it tells a new value at most once a
// second while playing; it is disabled, and leaves the focus chain, while nothing can be sought (no
// track, or no duration).
Item {
    id: root
    // Reads the playback position in seconds (called at the moment a key is pressed).
    property var position: function () { return 0; }
    property var duration: undefined
    // What the scrubber shows under the bar (its ScrubberFrame).
    property var frame: OstrelTime.scrubberFrame(0, undefined, undefined)
    property real cornerRadius: height / 2
    property var dragging: undefined
    signal seek(real seconds)

    // The focus came from a press: no focus ring (the ring marks where the keyboard is).
    property bool focusedByPointer: false
    onActiveFocusChanged: if (!activeFocus) focusedByPointer = false

    // The accessible value interface reads these.
    readonly property real value: Math.floor(frame.shownSeconds)
    readonly property real from: 0
    readonly property real to: frame.canDrag ? Number(duration) : 0
    readonly property real stepSize: OstrelTime.keyStepSeconds

    function seekByKey(key) {
        const target = OstrelTime.scrubberKeyTarget(Number(root.position()), root.duration, key);
        if (target === undefined)
            return false;
        root.seek(target);
        return true;
    }

    anchors.fill: parent
    enabled: frame.canDrag
    activeFocusOnTab: true

    Accessible.role: Accessible.Slider
    Accessible.name: "Position"
    Accessible.description: frame.canDrag ? frame.elapsedText + " of " + OstrelTime.format(Number(duration))
                                          : frame.elapsedText
    Accessible.focusable: true
    Accessible.onIncreaseAction: root.seekByKey(Qt.Key_Right)
    Accessible.onDecreaseAction: root.seekByKey(Qt.Key_Left)

    // Ctrl, Alt and Meta with these keys belong to the window's shortcuts (Ctrl+Left: previous track).
    Keys.onPressed: event => {
        const plain = (event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier)) === 0;
        if (plain && root.seekByKey(event.key))
            event.accepted = true;
    }

    MouseArea {
        anchors.fill: parent
        preventStealing: true
        Accessible.ignored: true
        onPressed: mouse => {
            if (!root.activeFocus) {
                root.focusedByPointer = true;
                root.forceActiveFocus(Qt.MouseFocusReason);
            }
            root.dragging = OstrelTime.scrubberDragFraction(mouse.x, width, root.duration);
        }
        onPositionChanged: mouse => {
            if (pressed)
                root.dragging = OstrelTime.scrubberDragFraction(mouse.x, width, root.duration);
        }
        onReleased: mouse => {
            const target = OstrelTime.scrubberSeekTarget(mouse.x, width, root.duration);
            root.dragging = undefined;
            if (target !== undefined)
                root.seek(target);
        }
        onCanceled: root.dragging = undefined
    }
    OstrelFocusRing {
        shown: root.activeFocus && !root.focusedByPointer
        cornerRadius: root.cornerRadius
    }
}
