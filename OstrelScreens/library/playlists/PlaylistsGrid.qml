import QtQuick
import Ostrel.UI
import Ostrel.Screens

// The Playlists category in a browse grid (no letter strip): cells open the playlist's page with its
// track count as detail and offer its queue menu; the page's filter menu switches the library to
// downloaded music. Reloads when the switch turns or a playlist was made, renamed, deleted or edited
// anywhere (the edits' playlists revision).
Item {
    id: root
    required property PlaylistsModel model
    property LibraryEdits edits: null
    property LibraryNavigator navigator: null
    property QueueActions queueActions: null
    property Item chromePage: root

    readonly property var rows: model.rows
    property int count: rows.rowCount()

    objectName: "playlistsGrid"
    // A load may answer at once, before the reset connection below is made.
    Component.onCompleted: {
        model.reload();
        root.count = root.rows.rowCount();
    }
    Connections {
        target: root.model
        function onShowsDownloadedOnlyChanged() { root.model.reload(); }
    }
    Connections {
        target: root.edits
        function onPlaylistsRevisionChanged() { root.model.reload(); }
    }
    Connections {
        target: root.rows
        function onModelReset() { root.count = root.rows.rowCount(); }
    }
    Binding {
        target: root.chromePage.OstrelPageChrome
        property: "actions"
        value: filterMenu
    }
    Binding {
        target: root.chromePage.OstrelPageChrome
        property: "actionStyle"
        value: OstrelPageChrome.single
    }
    Component {
        id: filterMenu
        OstrelDownloadedOnlyMenu {
            objectName: "filterMenu"
            isOn: root.model.showsDownloadedOnly
            onFilterToggled: isOn => root.model.showsDownloadedOnly = isOn
        }
    }

    BrowseGrid {
        anchors.fill: parent
        model: root.rows
        count: root.count
        loadState: root.model.state
        emptyText: root.model.showsDownloadedOnly ? "Nothing downloaded here yet." : "No playlists yet."
        idOf: row => LibraryLinks.idOf(root.rows, row)
        key: row => LibraryLinks.key(root.rows, row, "")
        queueActions: root.queueActions
        navigator: root.navigator
        cellMenu: row => LibraryLinks.reference(root.rows, row)
        header: Component {
            PlainLine {
                width: parent ? parent.width : 0
                visible: root.model.fellBack
                height: visible ? implicitHeight : 0
                text: "Can't reach your Jellyfin server. Showing what is downloaded."
                isNotice: true
            }
        }
        cell: Component {
            GridCell {
                id: cell
                // The grid's rows follow the tallest cell: tell it once the picture has its size.
                onImplicitHeightChanged: Qt.callLater(GridView.view.settleCells)
                required property var model
                required property int index
                width: GridView.view.tileWidth
                title: cell.model.name
                detail: cell.model.trackCount === undefined || cell.model.trackCount === null
                    ? "" : LibraryLinks.countText(cell.model.trackCount, "track")
                alignment: Qt.AlignLeft
                picture: OstrelCover {
                    width: cell.width
                    height: cell.width
                    artwork: cell.model.artworkItem ? ({item: cell.model.artworkItem, tag: cell.model.artworkTag})
                                                    : null
                    title: cell.model.name
                }
                onActivated: LibraryLinks.open(root.navigator, root.rows, cell.index)
            }
        }
        onRetry: root.model.reload()
    }
}
