import QtQuick
import Ostrel.Screens

// The queue menu of a cell in a long grid: it catches the right click over its parent and makes the
// menu (QueueContextMenu, for the collection of `rows`' row `row`) at the first one, so the many cells
// a grid makes while it scrolls make no menu and work out no reference.
//
//     CellQueueMenu { queueActions: page.queueActions; rows: albums.rows; row: cell.index }
MouseArea {
    id: area
    property var queueActions: null
    property var rows: null
    property int row: -1

    anchors.fill: parent
    acceptedButtons: Qt.RightButton
    onClicked: mouse => {
        menu.active = true;
        menu.item.popupAt(mouse.x, mouse.y);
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
