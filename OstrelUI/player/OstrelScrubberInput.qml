import QtQuick
import Ostrel.UI

// What a scrubber's bar takes from a person, laid over the bar (it fills its parent): a press or drag
// moves the shown fraction (`dragging`, undefined when none) and seeks once where it ends, and gives the
// bar the keyboard focus, as a desktop slider takes it. Focused (Tab or a press), Left and Right (Down
// and Up) seek 5 s back and forward, Home to the start and End to the end (OstrelTime.keyTarget). Read
// aloud it is the slider "Position", its value the whole elapsed seconds and its description the
// elapsed time in words of the length ("1:23 of 4:05"). What it tells is the position when the person
// reaches it, moves it (a key, a drag, a screen reader's increase or decrease) or the track changes:
// playing on, it tells nothing, so that a screen reader does not speak a number every second. It is
// disabled, and leaves the focus chain, while nothing can be sought (no track, or no duration).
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
    onActiveFocusChanged: {
        if (!activeFocus)
            focusedByPointer = false;
        else
            tell();
    }

    // The position last told (whole seconds), and what follows the frame for a moment after a move.
    property real toldSeconds: 0
    Component.onCompleted: tell()
    function tell() {
        root.toldSeconds = Math.floor(root.frame.shownSeconds);
        telling.restart();
    }
    onFrameChanged: if (telling.running) root.toldSeconds = Math.floor(root.frame.shownSeconds)
    // A new length (a new track) is told; the player's bindings hand the same length again at every
    // change of any of its values, which tells nothing.
    property real toldDuration: NaN
    onDurationChanged: {
        const length = Number(duration);
        if (length === toldDuration || (isNaN(length) && isNaN(toldDuration)))
            return;
        toldDuration = length;
        tell();
    }
    // A seek lands a moment after the key: the frames of that moment are told.
    Timer {
        id: telling
        interval: 1000
    }

    // The accessible value interface reads these.
    readonly property real value: toldSeconds
    readonly property real from: 0
    readonly property real to: frame.canDrag ? Number(duration) : 0
    readonly property real stepSize: OstrelTime.keyStepSeconds

    function seekByKey(key) {
        const target = OstrelTime.scrubberKeyTarget(Number(root.position()), root.duration, key);
        if (target === undefined)
            return false;
        root.seek(target);
        root.tell();
        return true;
    }

    anchors.fill: parent
    enabled: frame.canDrag
    activeFocusOnTab: true

    Accessible.role: Accessible.Slider
    Accessible.name: "Position"
    Accessible.description: OstrelSpoken.position(toldSeconds, frame.canDrag ? Number(duration) : undefined)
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
            if (target !== undefined) {
                root.seek(target);
                root.tell();
            }
        }
        onCanceled: root.dragging = undefined
    }
    OstrelFocusRing {
        shown: root.activeFocus && !root.focusedByPointer
        cornerRadius: root.cornerRadius
    }
}
