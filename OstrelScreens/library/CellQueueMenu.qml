import QtQuick
import Ostrel.Screens

// The queue menu of a cell in a long grid: it catches the right click over its parent and makes the
// menu (QueueContextMenu, for the collection of `rows`' row `row`) at the first one, so the many cells
// a grid makes while it scrolls make no menu and work out no reference. The focused cell opens it from
// the keyboard too (the Menu key, Shift+F10).
//
//     CellQueueMenu { queueActions: page.queueActions; rows: albums.rows; row: cell.index }
MouseArea {
    id: area
    property var queueActions: null
    property var rows: null
    property int row: -1

    // Opens the menu at a point of the cell, making it first.
    function openAt(x, y) {
        menu.active = true;
        menu.item.popupAt(x, y);
    }

    anchors.fill: parent
    acceptedButtons: Qt.RightButton
    onClicked: mouse => area.openAt(mouse.x, mouse.y)

    // The menu from the keyboard: the Menu key or Shift+F10 on the focused cell, as elsewhere on the
    // desktop. The cell itself is the control a screen reader reads (its name, its press action); the
    // menu's entries are accessible menu items once it is open.
    Accessible.role: Accessible.PopupMenu
    Accessible.name: qsTr("Queue actions")
    Accessible.ignored: true
    Connections {
        target: area.parent ? area.parent.Keys : null
        function onPressed(event) {
            if (event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier))) {
                area.openAt(area.width / 2, area.height / 2);
                event.accepted = true;
            }
        }
    }

    Loader {
        id: menu
        objectName: "queueMenu"
        anchors.fill: parent
        active: false
        sourceComponent: QueueContextMenu {
            queueActions: area.queueActions
            reference: LibraryLinks.reference(area.rows, area.row)
        }
    }
}
