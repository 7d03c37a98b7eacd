import QtQuick
import Ostrel.UI
import Ostrel.Screens

// The artists of the library in a browse grid (the tabs shell's Artists page): the Compilations tile
// first when the library has compilations and the list is ready or not empty, then one centred cell
// per artist opening the artist's page with the queue menu. The filter menu switches the library to
// downloaded music.
Item {
    id: root
    required property ArtistsModel model
    property bool hasCompilations: false
    property LibraryNavigator navigator: null
    property QueueActions queueActions: null
    property Item chromePage: root

    readonly property var rows: model.rows
    property int artistCount: rows.rowCount()
    // The Compilations tile is held back while the first list loads with nothing shown.
    readonly property bool showsCompilations: hasCompilations && (artistCount > 0 || model.state === "ready")
    readonly property int offset: showsCompilations ? 1 : 0

    objectName: "artistsGrid"
    // A load may answer at once, before the reset connection below is made.
    Component.onCompleted: {
        model.reload();
        root.artistCount = root.rows.rowCount();
    }
    Connections {
        target: root.model
        function onShowsDownloadedOnlyChanged() { root.model.reload(); }
    }
    Connections {
        target: root.rows
        function onModelReset() { root.artistCount = root.rows.rowCount(); }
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
            isOn: root.model.showsDownloadedOnly
            onFilterToggled: isOn => root.model.showsDownloadedOnly = isOn
        }
    }

    function openCompilations() {
        if (!root.navigator)
            return;
        const fold = OstrelEnvironment.fold;
        if (fold && fold.separates)
            root.navigator.showCategoryNamed("compilations");
        else
            LibraryLinks.openCategory(root.navigator, "compilations");
    }

    BrowseGrid {
        anchors.fill: parent
        // The tiles: the Compilations tile (when shown), then the artists.
        model: root.artistCount + root.offset
        count: root.artistCount + root.offset
        loadState: root.model.state
        emptyText: root.model.showsDownloadedOnly ? "Nothing downloaded here yet." : "No artists yet."
        index: root.model.index
        idOf: row => row < root.offset ? "" : LibraryLinks.idOf(root.rows, row - root.offset)
        key: row => row < root.offset ? "" : LibraryLinks.key(root.rows, row - root.offset, "")
        // The Compilations tile has no queue menu.
        queueActions: root.queueActions
        cellMenu: row => row < root.offset ? "" : LibraryLinks.reference(root.rows, row - root.offset)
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
                required property int index
                readonly property bool isCompilations: cell.index < root.offset
                readonly property int row: cell.index - root.offset
                width: GridView.view.tileWidth
                title: isCompilations ? "Compilations" : root.rows.data(root.rows.index(row, 0), Qt.UserRole + 1)
                detail: {
                    if (isCompilations)
                        return "";
                    const genre = root.rows.data(root.rows.index(row, 0), Qt.UserRole + 3);
                    return genre === undefined || genre === null ? "" : genre;
                }
                alignment: Qt.AlignHCenter
                picture: cell.isCompilations ? symbolPhoto.createObject(cell, {width: cell.width, height: cell.width})
                                             : artistPhoto.createObject(cell, {width: cell.width, height: cell.width})
                onActivated: cell.isCompilations ? root.openCompilations()
                                                 : LibraryLinks.open(root.navigator, root.rows, cell.row)
                Component {
                    id: symbolPhoto
                    OstrelSymbolPhoto { symbol: "rectangle.stack" }
                }
                Component {
                    id: artistPhoto
                    OstrelArtistPhoto {
                        artwork: {
                            const item = root.rows.data(root.rows.index(cell.row, 0), Qt.UserRole + 5);
                            return item ? ({item: item, tag: root.rows.data(root.rows.index(cell.row, 0), Qt.UserRole + 6)})
                                        : null;
                        }
                        name: cell.title
                    }
                }
            }
        }
        onRetry: root.model.reload()
    }
}
