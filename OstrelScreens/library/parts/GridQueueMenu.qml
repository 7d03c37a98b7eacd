import QtQuick
import Ostrel.Screens

// The menu of the cells of a long grid: one right-click catcher over the whole view that finds the cell
// under the pointer and opens the collection's menu (QueueContextMenu: the album's, artist's or
// playlist's one menu) for that cell's row, made at the
// first right click, so the many cells a grid makes while it scrolls hold no catcher and no menu. A right
// click beside the cells (the header, the gaps) goes on to what is under it. The grid opens the focused
// cell's menu from the keyboard (the Menu key, Shift+F10) through openFor(cell).
//
//     GridQueueMenu {
//         anchors.fill: view                       // over the view, under its scroll bar and strip
//         view: view                               // a GridView, or a positioner of the cells
//         queueActions: page.queueActions
//         reference: row => LibraryLinks.reference(albums.rows, row)    // "" offers no menu
//     }
//
// A cell is a delegate of the view (or a child of the positioner) with an `index`.
MouseArea {
    id: area
    objectName: "gridQueueMenu"
    property Item view: null
    property var queueActions: null
    property LibraryNavigator navigator: null
    property var reference: row => ""
    // The row whose menu was opened last (-1 before) and its reference, worked out at the opening.
    property int row: -1
    property string rowReference: ""

    // The cell at a point of this area, or null.
    function cellAt(x, y) {
        if (!area.view)
            return null;
        // A view finds the cell of its own (with the gap around it); a positioner, the child under the point.
        const content = area.view.contentItem ?? area.view;
        const at = content.mapFromItem(area, x, y);
        const cell = area.view.itemAt !== undefined ? area.view.itemAt(at.x, at.y) : content.childAt(at.x, at.y);
        if (!cell || cell.index === undefined || cell.index < 0)
            return null;
        return cell.contains(cell.mapFromItem(area, x, y)) ? cell : null;
    }

    // Opens the menu of `cell`'s row at a point of this area (the cell's centre without one), making it
    // first; false when the row offers no menu.
    function openFor(cell, x, y) {
        const reference = cell ? area.reference(cell.index) ?? "" : "";
        if (reference === "")
            return false;
        const point = x === undefined ? area.mapFromItem(cell, cell.width / 2, cell.height / 2) : Qt.point(x, y);
        area.row = cell.index;
        area.rowReference = reference;
        menu.active = true;
        menu.item.popupAt(point.x, point.y);
        return true;
    }

    acceptedButtons: Qt.RightButton
    // A press beside the cells, or over one without a menu, is left to the items under it.
    onPressed: mouse => {
        const cell = area.cellAt(mouse.x, mouse.y);
        mouse.accepted = cell !== null && (area.reference(cell.index) ?? "") !== "";
    }
    onClicked: mouse => area.openFor(area.cellAt(mouse.x, mouse.y), mouse.x, mouse.y)
    // The cells are the controls a screen reader reads (their names, their press actions); this catcher is
    // no part of the accessibility tree, and the menu's entries are accessible menu items once it is open.
    Accessible.ignored: true

    Loader {
        id: menu
        objectName: "queueMenu"
        anchors.fill: parent
        active: false
        sourceComponent: QueueContextMenu {
            // The catcher above takes the clicks; this one only holds the menu.
            acceptedButtons: Qt.NoButton
            queueActions: area.queueActions
            navigator: area.navigator
            reference: area.rowReference
        }
    }
}
