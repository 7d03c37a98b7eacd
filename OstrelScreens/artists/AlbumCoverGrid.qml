import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI
import Ostrel.Screens

// The artists browser's grid of album covers (All or Compilations without a chosen album): as many
// columns as the width less 48 holds at the layout scale, 24 in from the sides and 16 from the top and
// bottom; a click chooses the album (chosen(id)), a right click offers its queue menu.
Item {
    id: root
    required property QAbstractItemModel albums
    property QueueActions queueActions: null
    signal chosen(string albumID)

    OstrelGrid {
        id: grid
        objectName: "albumCovers"
        anchors { fill: parent; leftMargin: 24; rightMargin: 24 }
        topMargin: 16
        bottomMargin: 16
        columns: OstrelLayout.columns(false, undefined, root.width - 48, root.OstrelEnvironment.scale)
        model: root.albums
        delegate: AbstractButton {
            id: cell
            required property int index
            required property string id
            required property string title
            required property var artist
            required property var artworkItem
            required property var artworkTag
            width: grid.tileWidth
            implicitHeight: gridCell.implicitHeight
            contentItem: GridCell {
                id: gridCell
                title: cell.title
                detail: cell.artist === undefined || cell.artist === null ? "" : cell.artist
                centred: false
                picture: OstrelCover {
                    artwork: cell.artworkItem ? ({item: cell.artworkItem, tag: cell.artworkTag}) : null
                    title: cell.title
                }
            }
            background: null
            onClicked: root.chosen(cell.id)
            Accessible.role: Accessible.Button
            Accessible.name: cell.title
            Accessible.onPressAction: clicked()
            QueueContextMenu {
                queueActions: root.queueActions
                reference: LibraryLinks.reference(root.albums, cell.index)
            }
        }
    }
}
