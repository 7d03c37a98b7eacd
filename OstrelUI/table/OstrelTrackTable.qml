import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI

// The track table of the library screens: a 26-high header of sortable, resizable columns (right
// click for the column menu) over a list of recycled rows (tracks, disc headings, block headings and
// spacers) from a TrackTableModel. Always drawn dark. The table never changes its tracks: it asks
// with play, remove, move and favourite, and the owner passes new tracks.
//
// `tracks` takes a TrackList (a page model's list, read in C++) or the tracks' JSON forms; with
// `discSections` the rows are grouped by disc, else `sections` and `blocks` take the values' JSON
// forms; `marks` (the library's actions) gives the favourite marks, read again as `marksRevision`
// moves; `trackMenu` is a Menu component
// with a `track` property, shown by a right click on a row and by the row's "ellipsis" button;
// `blockHeading` and `blockAccessory` are components given `blockID` and `blockIndex`.
// `editControls` (an editor's table) gives each track row a remove button in a margin before the
// columns and a drag handle in a margin after them.
// By keys the table is one Tab stop: Tab enters it on its current row (the first track row when
// none), Up, Down, Page Up, Page Down, Home and End move the current row (Shift extends the
// selection, Ctrl moves only the current row and Ctrl+Space selects it or not), Ctrl+A selects every
// row, Return and Enter play from the current row, and the Menu key or Shift+F10 opens its menu at
// the row. The current row has the keyboard focus, so a screen reader reads it as it moves.
// `listHeader` and `listFooter` (components) scroll with the rows: a head above them (the column
// header then scrolls with it, under the head) and a part after the last row, for a table that is a
// whole page. Alt+Up and Alt+Down move the selected rows one place while the table reorders.
// `layoutStore` keeps the column layout of `kind` (shown columns, widths); unset, the table uses the
// window's store (OstrelEnvironment.columnLayouts), and without one it keeps the layout in memory.
Item {
    id: root
    property var tracks: []
    property string kind: "list"
    property var defaultColumns: ["number", "title", "artist", "time", "favourite"]
    property string playingID: ""
    property var sections: null
    property bool discSections: false
    property QtObject marks: null
    property real marksRevision: 0
    property var blocks: null
    property bool canRemove: false
    property bool canReorder: false
    property bool fitsRows: false
    property real gutter: 0
    property bool editControls: false
    readonly property real editMargin: editControls ? 32 : 0
    property ColumnLayoutStore layoutStore: null
    // What a screen reader calls the list of rows.
    property string accessibleName: "Tracks"
    property Component trackMenu: null
    property Component blockHeading: null
    property Component blockAccessory: null
    property Component listHeader: null
    property Component listFooter: null

    signal play(var tracks, int index)
    signal remove(var offsets)
    signal move(var offsets, int destination)
    signal favourite(var track)

    readonly property TrackTableModel trackTableModel: tableModel
    readonly property alias list: rows
    readonly property real headerHeight: 26
    // The row menu open now (null for none).
    property var shownMenu: null

    implicitHeight: fitsRows ? headerHeight + tableModel.contentHeight : 400
    // The hover mark goes when the window stops being the active one.
    readonly property bool windowActive: Window.active
    onWindowActiveChanged: if (!windowActive) tableModel.clearHover()
    OstrelEnvironment.scheme: OstrelScheme.dark

    // At the pointer, or under the row's title when `atRow` is given (the keyboard's menu).
    function showMenu(track, row, atRow) {
        if (!track)
            return;
        const menu = rowMenu.createObject(root, {track: track, row: row});
        root.shownMenu = menu;
        if (atRow)
            menu.popup(atRow, root.gutter + 24, atRow.height);
        else
            menu.popup();
    }

    TrackTableModel {
        id: tableModel
        tracks: root.tracks
        kind: root.kind
        defaultColumns: root.defaultColumns
        playingID: root.playingID
        sections: root.sections
        discSections: root.discSections
        marks: root.marks
        marksRevision: root.marksRevision
        blocks: root.blocks
        canRemove: root.canRemove
        canReorder: root.canReorder
        gutter: root.gutter + root.editMargin
        layoutStore: root.layoutStore ?? root.OstrelEnvironment.columnLayouts
        availableWidth: root.width - root.editMargin
        onPlayRequested: (tracks, index) => root.play(tracks, index)
        onRemoveRequested: offsets => root.remove(offsets)
        onMoveRequested: (offsets, destination) => root.move(offsets, destination)
        onFavouriteRequested: track => root.favourite(track)
        onPositionRequested: row => rows.positionViewAtIndex(row, ListView.Contain)
    }

    TypeSelectList {
        view: root
        source: tableModel
        onSelectRequested: row => {
            tableModel.typeSelectRow(row);
            rows.forceActiveFocus();
        }
    }

    Component {
        id: columnHeader
        OstrelTrackTableHeader {
            height: root.headerHeight
            columns: tableModel.columns
            gutter: root.gutter + root.editMargin
            onSortRequested: column => tableModel.sortBy(column)
            onResizeRequested: (column, width) => tableModel.resizeColumn(column, width)
            onMenuRequested: columnMenu.popup()
        }
    }
    Loader {
        id: header
        width: root.width
        height: active ? root.headerHeight : 0
        active: root.listHeader === null
        sourceComponent: columnHeader
    }

    ListView {
        id: rows
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom }
        model: tableModel
        clip: true
        reuseItems: true
        // No rows are kept ready beyond the view: a long jump rebinds only the rows it shows.
        cacheBuffer: 0
        header: root.listHeader === null ? null : listHead
        footer: root.listFooter
        Component {
            id: listHead
            Column {
                width: rows.width
                Loader {
                    width: parent.width
                    sourceComponent: root.listHeader
                }
                Loader {
                    width: parent.width
                    height: root.headerHeight
                    sourceComponent: columnHeader
                }
            }
        }
        interactive: !root.fitsRows
        boundsBehavior: Flickable.StopAtBounds
        activeFocusOnTab: true
        // The current row holds the focus inside the list (its delegate binds focus to it).
        currentIndex: tableModel.currentRow
        highlightFollowsCurrentItem: false
        keyNavigationEnabled: false
        Accessible.role: Accessible.Table
        Accessible.name: root.accessibleName
        Accessible.description: tableModel.currentRow >= 0 && tableModel.currentRow < count
            ? "Row " + (tableModel.currentRow + 1) + " of " + count : count + " rows"
        // The rows a page key moves over: those the list shows.
        readonly property int pageRows: Math.max(1, Math.floor(height / 28) - 1)
        ScrollBar.vertical: ScrollBar { visible: !root.fitsRows; policy: ScrollBar.AsNeeded }

        delegate: OstrelTrackRow {
            width: rows.width
            table: tableModel
            columns: tableModel.columns
            gutter: root.gutter + root.editMargin
            playingID: root.playingID
            canRemove: root.canRemove
            canReorder: root.canReorder
            editControls: root.editControls
            editMargin: root.editMargin
            blockHeading: root.blockHeading
            blockAccessory: root.blockAccessory
            onPressedRow: (row, modifiers) => {
                tableModel.click(row, modifiers);
                rows.forceActiveFocus();
            }
            onMenuRequested: (track, row) => root.showMenu(track, row)
        }

        Keys.onPressed: event => {
            const shift = (event.modifiers & Qt.ShiftModifier) !== 0;
            const control = (event.modifiers & Qt.ControlModifier) !== 0;
            const moves = {[Qt.Key_Up]: -1, [Qt.Key_Down]: 1, [Qt.Key_PageUp]: -pageRows,
                           [Qt.Key_PageDown]: pageRows, [Qt.Key_Home]: -tableModel.count,
                           [Qt.Key_End]: tableModel.count};
            const alt = (event.modifiers & Qt.AltModifier) !== 0;
            if (alt && (event.key === Qt.Key_Up || event.key === Qt.Key_Down)) {
                tableModel.moveSelectedBy(event.key === Qt.Key_Up ? -1 : 1);
                event.accepted = true;
            } else if (moves[event.key] !== undefined && !alt) {
                tableModel.moveCurrent(moves[event.key], event.modifiers);
                event.accepted = true;
            } else if (event.key === Qt.Key_Space && control) {
                tableModel.toggleCurrent();
                event.accepted = true;
            } else if (event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && shift)) {
                const current = tableModel.currentRow;
                if (current >= 0) {
                    rows.positionViewAtIndex(current, ListView.Contain);
                    root.showMenu(tableModel.trackAt(current), current, rows.currentItem);
                }
                event.accepted = true;
            } else if (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab) {
                // One Tab stop: leave from the list itself, not from the row that has the focus.
                const forward = event.key === Qt.Key_Tab && !shift;
                const next = rows.nextItemInFocusChain(forward);
                if (next && next !== rows) {
                    next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason);
                    event.accepted = true;
                } else {
                    event.accepted = false;
                }
            } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                tableModel.playCurrent();
                event.accepted = true;
            } else if (event.key === Qt.Key_Delete || event.key === Qt.Key_Backspace) {
                tableModel.removeSelected();
                event.accepted = true;
            } else if (event.key === Qt.Key_A && (event.modifiers & Qt.ControlModifier)) {
                tableModel.selectAll();
                event.accepted = true;
            } else {
                // Space and everything else go on, so a play shortcut on Space works here.
                event.accepted = false;
            }
        }
        onActiveFocusChanged: {
            if (activeFocus)
                tableModel.enter();
            else
                tableModel.clearHover();
        }

        // The row above which a drop at y lands: the row under the pointer, or the count below the end.
        function dropRow(y) {
            const at = y + contentY;
            if (at < 0)
                return 0; // over a head above the rows
            const row = indexAt(0, at);
            return row < 0 ? count : row;
        }
    }

    // Over the list's own box, in its coordinates whatever it scrolled.
    DropArea {
        id: drop
        property int destination: -1
        anchors.fill: rows
        keys: ["dev.tolvane.ostrel.table-rows"]
        onEntered: drag => {
            drag.accepted = tableModel.canDropFrom(drag.source);
            destination = drag.accepted ? rows.dropRow(drag.y) : -1;
        }
        onPositionChanged: drag => destination = tableModel.canDropFrom(drag.source) ? rows.dropRow(drag.y) : -1
        onExited: destination = -1
        onDropped: drop => {
            const taken = tableModel.dropRows(drop.source, drop.getDataAsString("dev.tolvane.ostrel.table-rows"),
                                              destination);
            destination = -1;
            if (taken)
                drop.accept(Qt.MoveAction);
        }
        Rectangle {
            visible: drop.destination >= 0
            x: root.LayoutMirroring.enabled ? 0 : root.gutter
            width: parent.width - root.gutter
            height: 2
            color: OstrelColor.accentInk
            // Track rows are 28 high while rows can move (no headings, no blocks); the first row's top is 0.
            y: drop.destination * 28 - rows.contentY - 1
        }
    }

    OstrelMenu {
        id: columnMenu
        Instantiator {
            model: columnMenu.visible ? tableModel.columnMenu() : []
            delegate: MenuItem {
                required property var modelData
                text: modelData.title
                checkable: true
                checked: modelData.checked
                enabled: modelData.enabled
                onTriggered: tableModel.toggleColumn(modelData.column)
            }
            onObjectAdded: (index, object) => columnMenu.insertItem(index, object)
            onObjectRemoved: (index, object) => columnMenu.removeItem(object)
        }
    }

    Component {
        id: rowMenu
        OstrelMenu {
            id: menu
            property var track
            property int row: -1
            // The menu the entries came from: their handlers live in it, so it stays until this closes.
            property var content: null
            onClosed: {
                if (root.shownMenu === menu)
                    root.shownMenu = null;
                // The focus comes back to the row, unless an entry took it elsewhere.
                const focus = root.Window.activeFocusItem;
                if (root.visible && (!focus || focus === root.Window.contentItem || !focus.visible))
                    rows.forceActiveFocus();
                if (content)
                    content.destroy();
                destroy();
            }
            Component.onCompleted: {
                if (root.trackMenu) {
                    content = root.trackMenu.createObject(menu, {track: menu.track});
                    if (content) {
                        while (content.count > 0)
                            menu.addItem(content.takeItem(0));
                    }
                }
                if (root.canRemove) {
                    if (menu.count > 0)
                        menu.addItem(separator.createObject(menu.contentItem ?? menu));
                    menu.addItem(removeItem.createObject(menu.contentItem ?? menu, {row: menu.row}));
                }
            }
        }
    }
    Component {
        id: separator
        MenuSeparator {}
    }
    Component {
        id: removeItem
        MenuItem {
            property int row: -1
            text: "Remove from playlist"
            onTriggered: tableModel.removeRow(row)
        }
    }
}
