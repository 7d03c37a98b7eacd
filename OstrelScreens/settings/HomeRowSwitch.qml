import QtQuick
import Ostrel.UI

// One home row on the settings page: its switch, and the whole row as a drag handle: dropped on
// another row, the dragged row takes that row's place (the owner decides through droppedOn).
Item {
    id: root
    required property string row
    required property string title
    required property string detail
    required property bool shown

    signal shownChangedByUser(bool isOn)
    signal droppedOn(string dragged, string target)

    objectName: "homeRow-" + row
    implicitHeight: toggle.implicitHeight
    height: toggle.height

    OstrelToggleRow {
        id: toggle
        width: root.width
        title: root.title
        detail: root.detail
        showsRule: true
        isOn: root.shown
        onToggled: isOn => root.shownChangedByUser(isOn)
    }
    // What a drag carries: a faint copy of the row that follows the pointer.
    Rectangle {
        id: ghost
        width: root.width
        height: root.height
        color: OstrelColor.fill
        radius: 8
        visible: dragger.active
        property string dragText: root.row
        Drag.active: dragger.active
        Drag.keys: ["ostrel-home-row"]
        Drag.hotSpot.x: width / 2
        Drag.hotSpot.y: height / 2
    }
    DragHandler {
        id: dragger
        target: ghost
        xAxis.enabled: false
        onActiveChanged: {
            if (!active) {
                ghost.Drag.drop();
                ghost.y = 0;
            }
        }
    }
    DropArea {
        anchors.fill: parent
        keys: ["ostrel-home-row"]
        onDropped: drop => {
            if (drop.source && drop.source.dragText !== undefined)
                root.droppedOn(drop.source.dragText, root.row);
        }
    }
}
