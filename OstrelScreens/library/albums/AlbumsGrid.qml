import QtQuick
import Ostrel.UI
import Ostrel.Screens

// The albums of a category (albums, compilations, soundtracks) in a browse grid: cells open the
// album's page and offer its queue menu; the page's sort menu (Name, Artist, Year, Date added, and
// "Downloaded only" when the list has the switch) reloads the list, which shows a sort it already
// holds without a request. The letter strip shows only for the name sort. While the list fell back to
// downloaded music the notice line stands over it.
Item {
    id: root
    required property AlbumsModel model
    property LibraryNavigator navigator: null
    property QueueActions queueActions: null
    // The page item whose chrome takes the sort menu.
    property Item chromePage: root
    // Extra content over the grid (the genre page's heading); none by default.
    property Component header: null

    readonly property var rows: model.rows
    readonly property bool hasSwitch: model.showsDownloadedOnly !== undefined
    property int count: rows.rowCount()

    // The model last loaded: the first model comes with the grid (its change and the completion both
    // tell of it) and loads once.
    property AlbumsModel loadedModel: null

    function loadModel() {
        if (root.loadedModel === root.model)
            return;
        root.loadedModel = root.model;
        root.model.reload();
        root.count = root.rows.rowCount();
    }

    objectName: "albumsGrid"
    // A load may answer at once, before the reset connection below is made.
    Component.onCompleted: root.loadModel()
    // Another category's list in the same place (albums, compilations, soundtracks).
    onModelChanged: root.loadModel()
    Connections {
        target: root.model
        function onSortChanged() { root.model.reload(); }
        function onShowsDownloadedOnlyChanged() { root.model.reload(); }
    }
    Connections {
        target: root.rows
        function onModelReset() { root.count = root.rows.rowCount(); }
    }
    Binding {
        target: root.chromePage.OstrelPageChrome
        property: "actions"
        value: sortMenu
    }
    Binding {
        target: root.chromePage.OstrelPageChrome
        property: "actionStyle"
        value: OstrelPageChrome.single
    }
    Component {
        id: sortMenu
        OstrelSortMenu {
            objectName: "sortMenu"
            title: "Sort"
            choices: [{value: "name", label: "Name"}, {value: "artist", label: "Artist"},
                      {value: "year", label: "Year"}, {value: "dateAdded", label: "Date added"}]
            defaultChoice: "name"
            selection: root.model.sort
            hasDownloadedOnly: root.hasSwitch
            downloadedOnly: root.hasSwitch && root.model.showsDownloadedOnly === true
            onChosen: value => root.model.sort = value
            onDownloadedOnlyToggled: isOn => root.model.showsDownloadedOnly = isOn
        }
    }

    BrowseGrid {
        id: grid
        anchors.fill: parent
        model: root.rows
        count: root.count
        loadState: root.model.state
        emptyText: root.hasSwitch && root.model.showsDownloadedOnly === true ? "Nothing downloaded here yet."
                                                                              : "No albums yet."
        index: root.model.index
        idOf: row => LibraryLinks.idOf(root.rows, row)
        key: row => LibraryLinks.key(root.rows, row, root.model.sort)
        queueActions: root.queueActions
        cellMenu: row => LibraryLinks.reference(root.rows, row)
        isListedFirst: row => root.model.compilationIDs.indexOf(LibraryLinks.idOf(root.rows, row)) >= 0
        header: Component {
            Column {
                width: parent ? parent.width : 0
                Loader {
                    width: parent.width
                    sourceComponent: root.header
                }
                PlainLine {
                    width: parent.width
                    visible: root.model.fellBack
                    text: "Can't reach your Jellyfin server. Showing what is downloaded."
                    isNotice: true
                }
            }
        }
        cell: Component {
            GridCell {
                id: cell
                // The grid's rows follow the tallest cell: tell it once the picture has its size.
                onImplicitHeightChanged: Qt.callLater(GridView.view.settleCells)
                // The row's roles, given to the cell as it is made (an absent artist or artwork reads
                // as undefined).
                required property int index
                required title
                required property var artist
                required property var artworkItem
                required property var artworkTag
                width: GridView.view.tileWidth
                detail: cell.artist === undefined || cell.artist === null ? "" : cell.artist
                alignment: Qt.AlignLeft
                // The cover as one painted item (an OstrelCover's own square is the cell's width).
                picture: LoadedArtwork {
                    width: cell.width
                    height: cell.width
                    artwork: cell.artworkItem ? ({item: cell.artworkItem, tag: cell.artworkTag}) : null
                    title: cell.title
                    showsPlaceholder: true
                    cornerRadius: 8
                }
                onActivated: LibraryLinks.open(root.navigator, root.rows, cell.index)
            }
        }
        onRetry: root.model.reload()
    }
}
