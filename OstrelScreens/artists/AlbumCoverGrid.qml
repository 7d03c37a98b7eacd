import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI
import Ostrel.Screens

// The artists browser's grid of album covers (All or Compilations without a chosen album): as many
// columns as the width less 48 holds at the layout scale, 24 in from the sides (the first tile's side
// the right one right to left) and 16 from the top and bottom; a click chooses the album
// (chosen(id)), a right click, the Menu key and Shift+F10 offer the album's one menu.
Item {
    id: root
    required property var albums
    property QueueActions queueActions: null
    signal chosen(string albumID)

    OstrelGrid {
        id: grid
        objectName: "albumCovers"
        // A list of its own in the accessibility tree: its cells, and where it cuts them, are its own.
        Accessible.role: Accessible.List
        Accessible.name: "Albums"
        // A row of tiles leaves its spare room (what the columns' spacing leaves over) after its last
        // tile; right to left the grid flows from its right edge and leaves that room at the leading
        // side, so it moves over by it: the tiles stand 24 from the leading edge, as on the Albums page.
        x: LayoutMirroring.enabled ? 24 + cellWidth - tileWidth : 24
        width: Math.max(0, root.width - 48)
        height: root.height
        topMargin: 16
        bottomMargin: 16
        columns: OstrelLayout.columns(false, undefined, root.width - 48, root.OstrelEnvironment.scale)
        model: root.albums
        delegate: GridCell {
            id: cell
            // The grid's rows follow the tallest cell: tell it once the picture has its size.
            onImplicitHeightChanged: Qt.callLater(grid.settleCells)
            required property var model
            required property int index
            width: grid.tileWidth
            title: cell.model.title
            detail: cell.model.artist === undefined || cell.model.artist === null ? "" : cell.model.artist
            alignment: Qt.AlignLeft
            picture: OstrelCover {
                width: cell.width
                height: cell.width
                artwork: cell.model.artworkItem ? ({item: cell.model.artworkItem, tag: cell.model.artworkTag}) : null
                title: cell.model.title
            }
            onActivated: root.chosen(cell.model.id)
        }
        // The focused cell's menu from the keyboard: the key comes up from the cell, which takes neither.
        Keys.onPressed: event => {
            if (event.key !== Qt.Key_Menu && !(event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier)))
                return;
            const focus = grid.Window.window ? grid.Window.window.activeFocusItem : null;
            const index = focus ? grid.cellIndexOf(focus) : -1;
            event.accepted = index >= 0 && cellMenus.openFor(grid.itemAtIndex(index));
        }
    }
    // One right-click catcher for all the cells' queue menus.
    GridQueueMenu {
        id: cellMenus
        anchors.fill: grid
        view: grid
        queueActions: root.queueActions
        reference: row => LibraryLinks.reference(root.albums, row)
    }
}
