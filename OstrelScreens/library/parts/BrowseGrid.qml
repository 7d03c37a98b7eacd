import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI
import Ostrel.Screens

// The grid of the artists, albums and playlists pages: the header over cells in columns that follow
// the width, a letter strip, type-to-select, and the waiting, empty and failure states.
//
//     BrowseGrid {
//         anchors.fill: parent
//         model: albums.rows                 // any GridView model
//         count: albums.rows.rowCount()      // rows in the model (kept current by the page)
//         loadState: albums.state            // number or case name
//         emptyText: "No albums yet."
//         index: albums.index                // {letter: item id} or undefined (no strip)
//         idOf: row => …                     // the item id of a row (for the strip's jumps)
//         key: row => …                      // the text type-to-select matches ("" never matches)
//         isListedFirst: row => false        // rows a first search passes over (pinned rows)
//         header: Component { … }            // scrolls with the grid; stays over a state view
//         queueActions: page.queueActions    // with cellMenu, a right click on a cell offers its
//         cellMenu: row => LibraryLinks.reference(albums.rows, row)  // queue menu ("": none)
//         cell: Component { GridCell { required property var model; width: GridView.view.tileWidth … } }
//         onRetry: albums.reload()
//     }
//
// By state: unreachable or failed shows LoadFailure under the header, also while items are held;
// loading with no items shows Waiting; no items shows the empty text; otherwise the grid (items held
// while reloading stay). Columns: LibraryLayout.gridColumns (width less 68 with the strip's room, an
// index in the tabs shell, else 48; an even count when a real hinge splits the window). Cells are 16
// apart, 24 from the leading edge, 44 from the trailing one with the strip's room (else 24), 16 above
// and below. The strip shows whenever an index is given; a letter with an item scrolls it to the top.
Item {
    id: root
    property var model: null
    property int count: 0
    property var loadState
    property string emptyText
    property var index: undefined
    property var idOf: row => ""
    property var key: row => ""
    property var isListedFirst: row => false
    property Component header: null
    property Component cell: null
    // The queue menu of a row's cell: its collection's reference ("" offers none); null, no cell has one.
    property var cellMenu: null
    property var queueActions: null
    // Where a playlist cell's editing entries open its page.
    property LibraryNavigator navigator: null
    signal retry()

    readonly property string stateName: LibraryLayout.loadStateName(loadState)
    readonly property bool hasIndex: index !== undefined && index !== null
    readonly property bool stripRoom: hasIndex && OstrelEnvironment.shell === OstrelShell.tabs
    readonly property int columns: LibraryLayout.gridColumns(OstrelEnvironment.fold, width, stripRoom,
                                                             OstrelEnvironment.scale)
    // "failure", "waiting", "empty" or "grid".
    readonly property string shows: stateName === "unreachable" || stateName === "failed" ? "failure"
        : count === 0 ? (stateName === "loading" ? "waiting" : "empty")
        : "grid"
    readonly property alias grid: grid

    objectName: "browseGrid"

    function scrollTo(id) {
        for (let row = 0; row < count; ++row) {
            if (idOf(row) === id) {
                grid.positionViewAtIndex(row, GridView.Beginning);
                return true;
            }
        }
        return false;
    }

    // Opens the queue menu of the cell that holds the keyboard focus, at its centre; false when no cell
    // has the focus or the cell has no such menu.
    function openFocusedCellMenu() {
        let cell = root.Window.activeFocusItem;
        while (cell && cell.parent !== grid.contentItem)
            cell = cell.parent;
        return cell !== null && cellMenus.openFor(cell);
    }

    // A state view: the header at the top, the message under it.
    Column {
        id: message
        objectName: "stateView"
        visible: root.shows !== "grid"
        width: root.width
        Loader {
            width: parent.width
            active: message.visible
            sourceComponent: root.header
        }
        LoadFailure {
            width: parent.width
            visible: root.shows === "failure"
            loadState: root.loadState
            onRetry: root.retry()
        }
        Waiting {
            width: parent.width
            visible: root.shows === "waiting"
        }
        PlainLine {
            width: parent.width
            visible: root.shows === "empty"
            text: root.emptyText
            isNotice: false
        }
    }

    Item {
        anchors.fill: parent
        visible: root.shows === "grid"
        clip: true
        OstrelGrid {
            id: grid
            objectName: "grid"
            // A row of tiles leaves its spare room (what the columns' spacing leaves over) after its
            // last tile; right to left the grid flows from its right edge and leaves that room at the
            // leading side, so it moves over by it: the tiles stand 24 from the page's leading edge.
            x: LayoutMirroring.enabled ? 24 + cellWidth - tileWidth : 24
            width: Math.max(0, root.width - 24 - (root.stripRoom ? 44 : 24))
            height: parent.height
            clip: false
            columns: root.columns
            topMargin: 16
            bottomMargin: 16
            // A GridCell's room under its square picture: 8 and 2, then a title and a detail line.
            tileExtraHeight: 8 + 2 + Math.ceil(titleLine.ascent + titleLine.descent) + 2
                             + Math.ceil(detailLine.ascent + detailLine.descent)
            model: root.model
            delegate: root.cell
            header: Item {
                width: grid.width
                height: headerLoader.height
                Loader {
                    id: headerLoader
                    x: -grid.x
                    width: root.width
                    sourceComponent: root.header
                }
            }
            ScrollBar.vertical: ScrollBar {}
            // The focused cell's queue menu from the keyboard (the Menu key, Shift+F10): the key comes
            // up from the cell, which takes neither.
            Keys.onPressed: event => {
                if (event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier)))
                    event.accepted = root.openFocusedCellMenu();
            }
        }
        // One right-click catcher for all the cells' queue menus, under the scroll bar and the strip.
        GridQueueMenu {
            id: cellMenus
            anchors.fill: grid
            enabled: root.cellMenu !== null
            view: grid
            queueActions: root.queueActions
            navigator: root.navigator
            reference: row => root.cellMenu ? root.cellMenu(row) : ""
        }
        OstrelIndexStrip {
            objectName: "indexStrip"
            visible: root.hasIndex
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.topMargin: 8
            anchors.bottom: parent.bottom
            // As far from the bottom as from the top: the last letter keeps clear of the window's edge.
            anchors.bottomMargin: 8
            available: root.hasIndex ? Object.keys(root.index) : []
            onSelected: letter => {
                if (root.hasIndex && root.index[letter] !== undefined)
                    root.scrollTo(root.index[letter]);
            }
        }
    }

    FontMetrics {
        id: titleLine
        font: OstrelFont.captionStrong
    }
    FontMetrics {
        id: detailLine
        font: OstrelFont.caption
    }

    TypeSelectList {
        view: root
        count: root.shows === "grid" ? root.count : 0
        key: row => root.key(row) ?? ""
        isListedFirst: row => root.isListedFirst(row) === true
        onSelectRequested: row => grid.positionViewAtIndex(row, GridView.Beginning)
    }
}
