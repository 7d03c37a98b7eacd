import QtQuick
import Ostrel.Screens

// The queue menu of a cell in a long grid: it catches the right click over its parent and makes the
// menu (QueueContextMenu, for the collection of `rows`' row `row`) at the first one, so the many cells
// a grid makes while it scrolls make no menu and work out no reference. The focused cell opens it from
// the keyboard too (the Menu key, Shift+F10) through the grid, which calls openAt().
//
//     CellQueueMenu { queueActions: page.queueActions; rows: albums.rows; row: cell.index }
MouseArea {
    id: area
    objectName: "cellQueueMenu"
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
    Accessible.role: Accessible.PopupMenu
    Accessible.name: qsTr("Queue actions")
    Accessible.ignored: true

    // The menu from the keyboard (the Menu key or Shift+F10 on the focused cell) is opened by the grid
    // around the cell (BrowseGrid), so a cell holds no key handler of its own. The cell itself is the
    // control a screen reader reads (its name, its press action); this catcher is no part of the
    // accessibility tree, and the menu's entries are accessible menu items once it is open.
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
