import QtQuick
import Ostrel.UI

// One home row on the settings page: its switch, and the whole row as a drag handle (a grip at its end,
// the open-hand pointer over it): dropped on another row, the dragged row takes that row's place (the
// owner decides through droppedOn). While a row is dragged over, a line in the accent colour marks it.
// From the keyboard, Alt+Up and Alt+Down on the row's switch move the row one place (moveBy).
Item {
    id: root
    required property string row
    required property string title
    required property string detail
    required property bool shown

    signal shownChangedByUser(bool isOn)
    signal droppedOn(string dragged, string target)
    signal moveBy(int steps)

    objectName: "homeRow-" + row
    implicitHeight: toggle.implicitHeight
    height: toggle.height
    // The row being dragged is drawn above its neighbours.
    z: dragger.active ? 1 : 0

    // Unhandled keys of the switch come here.
    Keys.onPressed: event => {
        if (event.modifiers !== Qt.AltModifier || (event.key !== Qt.Key_Up && event.key !== Qt.Key_Down))
            return;
        event.accepted = true;
        root.moveBy(event.key === Qt.Key_Up ? -1 : 1);
    }

    OstrelToggleRow {
        id: toggle
        width: root.width
        title: root.title
        detail: root.detail
        showsRule: true
        isOn: root.shown
        onToggled: isOn => root.shownChangedByUser(isOn)
        // Before the switch, so the switch stays in line with those of the other groups.
        beforeSwitch: OstrelSymbol {
            objectName: "grip"
            width: 20
            height: 28
            symbol: "line.3.horizontal"
            size: 16
            color: OstrelColor.inkSecondary
            Accessible.ignored: true
        }
    }
    // The pointer shows that the row can be taken.
    HoverHandler {
        cursorShape: dragger.active ? Qt.ClosedHandCursor : Qt.OpenHandCursor
    }
    // What a drag carries: a faint copy of the row that follows the pointer.
    Rectangle {
        id: ghost
        objectName: "dragGhost"
        width: root.width
        height: root.height
        color: OstrelColor.fill
        border.width: 1
        border.color: OstrelColor.rule
        radius: 8
        opacity: 0.9
        visible: dragger.active
        property string dragText: root.row
        Drag.active: dragger.active
        Drag.keys: ["ostrel-home-row"]
        Drag.hotSpot.x: width / 2
        Drag.hotSpot.y: height / 2

        Text {
            x: 12
            width: parent.width - 24
            height: parent.height
            verticalAlignment: Text.AlignVCenter
            text: root.title
            font: OstrelFont.downloadsBody
            color: OstrelColor.ink
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
    }
    DragHandler {
        id: dragger
        target: ghost
        xAxis.enabled: false
        // Once the row is taken, the scrolling page does not take the pointer from it.
        grabPermissions: PointerHandler.CanTakeOverFromItems | PointerHandler.CanTakeOverFromHandlersOfDifferentType
        // A drag that ends anywhere, or is taken away, drops where the ghost is: onto a row, or nowhere.
        onActiveChanged: {
            if (!active) {
                ghost.Drag.drop();
                ghost.y = 0;
            }
        }
    }
    DropArea {
        id: dropArea
        anchors.fill: parent
        keys: ["ostrel-home-row"]
        onDropped: drop => {
            const source = drop.source;
            const dragged = source && source.dragText !== undefined ? String(source.dragText) : "";
            if (dragged === "" || dragged === root.row)
                return;
            drop.accept();
            root.droppedOn(dragged, root.row);
        }
    }
    // Where the dragged row will land.
    Rectangle {
        objectName: "dropMark"
        visible: dropArea.containsDrag && !dragger.active
        width: root.width
        height: 2
        radius: 1
        color: OstrelColor.accent
    }
}
