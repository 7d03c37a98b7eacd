import QtQuick
import QtQuick.Controls.Basic
import QtTest
import Ostrel.UI

// The track table in a window: keyboard selection, playing and the row menu, one Tab stop with the
// focus on the current row, Space left to others, type-to-select with and without a text field
// holding the focus, and column layouts stored and restored.
TestCase {
    id: testCase
    name: "TrackTable"
    width: 800
    height: 500
    visible: true
    when: windowShown

    ColumnLayoutStore { id: layouts }

    function track(id, title, extra) {
        const value = {id: {kind: "jellyfin", rawValue: id}, title: title};
        for (const key in extra)
            value[key] = extra[key];
        return value;
    }
    readonly property var someTracks: [
        track("a", "Alpha", {duration: 200}), track("b", "Bravo", {duration: 100}),
        track("c", "Charlie", {duration: 300}), track("d", "Beta", {duration: 50}),
        track("e", "Echo", {duration: 250})
    ]

    Component {
        id: tableComponent
        OstrelTrackTable {
            width: 700
            height: 400
            kind: "playlist"
            layoutStore: layouts
        }
    }
    // Tables that take the window's store from the environment, as the session's pages do.
    ColumnLayoutStore { id: windowLayouts }
    Component {
        id: windowComponent
        Item {
            width: 700
            height: 400
            OstrelEnvironment.columnLayouts: windowLayouts
            property alias table: environmentTable
            OstrelTrackTable {
                id: environmentTable
                anchors.fill: parent
                kind: "album"
            }
        }
    }
    Component {
        id: fieldComponent
        TextField { width: 200 }
    }
    Component {
        id: spyComponent
        SignalSpy {}
    }
    Component {
        id: buttonComponent
        Button { width: 60; height: 30 }
    }
    // A track menu as the pages give one: its entries move into the table's menu.
    Component {
        id: menuComponent
        Menu {
            property var track
            MenuItem { text: "Play Next" }
            MenuItem { text: "Add to Queue" }
        }
    }
    // The row menu the table opened, or null.
    function openMenu(table) {
        return table.shownMenu && table.shownMenu.opened ? table.shownMenu : null;
    }

    function makeTable(properties) {
        const table = createTemporaryObject(tableComponent, testCase, Object.assign({tracks: someTracks}, properties || {}));
        tryCompare(table.trackTableModel, "count", (properties && properties.tracks ? properties.tracks : someTracks).length);
        return table;
    }

    // The selected rows' track ids, from the model (rows out of view included).
    function selectedInModel(table) {
        const model = table.trackTableModel;
        const ids = [];
        for (let r = 0; r < model.count; ++r)
            if (model.data(model.index(r, 0), Qt.UserRole + 8))
                ids.push(model.data(model.index(r, 0), Qt.UserRole + 5));
        return ids;
    }

    function selectedIDs(table) {
        const ids = [];
        const model = table.trackTableModel;
        for (let r = 0; r < model.count; ++r)
            if (table.list.itemAtIndex(r) && table.list.itemAtIndex(r).selected)
                ids.push(table.list.itemAtIndex(r).trackID);
        return ids;
    }

    function test_arrowsSelectAndReturnPlays() {
        const table = makeTable();
        const played = createTemporaryObject(spyComponent, testCase, {target: table, signalName: "play"});
        table.list.forceActiveFocus();
        compare(selectedIDs(table), ["a"], "entering the table makes its first row current");
        keyClick(Qt.Key_Down);
        compare(selectedIDs(table), ["b"]);
        keyClick(Qt.Key_Down, Qt.ShiftModifier);
        compare(selectedIDs(table), ["b", "c"]);
        keyClick(Qt.Key_Return);
        compare(played.count, 1);
        compare(played.signalArguments[0][1], 2, "from the current row");
        compare(played.signalArguments[0][0].count, 5);
        compare(played.signalArguments[0][0].at(2).title, "Charlie");
    }

    function test_keysMoveTheCurrentRow_data() {
        return [
            {tag: "End", keys: [[Qt.Key_End]], current: 4, selected: ["e"]},
            {tag: "End, Home", keys: [[Qt.Key_End], [Qt.Key_Home]], current: 0, selected: ["a"]},
            // Three rows shown: a page is two rows.
            {tag: "Page Down", keys: [[Qt.Key_PageDown]], current: 2, selected: ["c"]},
            {tag: "Page Up", keys: [[Qt.Key_End], [Qt.Key_PageUp]], current: 2, selected: ["c"]},
            {tag: "Shift+End", keys: [[Qt.Key_Down], [Qt.Key_End, Qt.ShiftModifier]], current: 4,
             selected: ["b", "c", "d", "e"]},
            {tag: "Ctrl+Down, Ctrl+Space", keys: [[Qt.Key_Down, Qt.ControlModifier], [Qt.Key_Down, Qt.ControlModifier],
                                                  [Qt.Key_Space, Qt.ControlModifier]], current: 2, selected: ["a", "c"]},
            {tag: "Ctrl+A", keys: [[Qt.Key_A, Qt.ControlModifier]], current: 0, selected: ["a", "b", "c", "d", "e"]},
        ];
    }

    // Page keys, Home and End, Shift and Ctrl, as in a desktop list; the current row has the focus and
    // reads as selected while it is.
    function test_keysMoveTheCurrentRow(data) {
        const table = makeTable({height: 26 + 28 * 3});
        table.list.forceActiveFocus();
        for (const key of data.keys)
            keyClick(key[0], key[1] ?? Qt.NoModifier);
        compare(table.trackTableModel.currentRow, data.current);
        compare(selectedInModel(table), data.selected);
        const row = table.list.itemAtIndex(data.current);
        verify(row !== null, "the current row is shown");
        verify(row.activeFocus, "the current row has the focus");
        compare(row.Accessible.selected, data.selected.indexOf(row.trackID) >= 0);
        compare(table.list.Accessible.description, "Row " + (data.current + 1) + " of 5");
    }

    // The Menu key and Shift+F10 open the current row's menu under it, with that row's track; the focus
    // comes back to the row when it closes.
    function test_menuKeyOpensTheRowsMenuAtTheRow() {
        const table = makeTable({trackMenu: menuComponent});
        table.list.forceActiveFocus();
        keyClick(Qt.Key_Down);
        keyClick(Qt.Key_Down);
        for (const key of [[Qt.Key_Menu, Qt.NoModifier], [Qt.Key_F10, Qt.ShiftModifier]]) {
            keyClick(key[0], key[1]);
            let menu = null;
            tryVerify(() => (menu = openMenu(table)) !== null, 1000, "a menu opened");
            compare(menu.track.title, "Charlie");
            const row = table.list.itemAtIndex(2);
            const rowTop = row.mapToItem(null, 0, 0).y;
            const menuTop = menu.contentItem.mapToItem(null, 0, 0).y;
            verify(menuTop >= rowTop && menuTop <= rowTop + row.height + 8, "the menu opens at the row");
            keyClick(Qt.Key_Escape);
            tryVerify(() => openMenu(table) === null);
            tryVerify(() => row.activeFocus, 1000, "the focus is back on the row");
        }
    }

    // A table is one Tab stop: Tab enters it on its current row and the next Tab leaves it, both ways.
    function test_tableIsOneTabStop() {
        const before = createTemporaryObject(buttonComponent, testCase, {x: 720, y: 0, text: "Before"});
        const table = makeTable({y: 40});
        const after = createTemporaryObject(buttonComponent, testCase, {x: 720, y: 460, text: "After"});
        before.forceActiveFocus();
        keyClick(Qt.Key_Tab);
        verify(table.list.itemAtIndex(0).activeFocus, "Tab enters on the first row");
        keyClick(Qt.Key_Down);
        keyClick(Qt.Key_Down);
        keyClick(Qt.Key_Tab);
        verify(after.activeFocus, "the next Tab leaves the table");
        keyClick(Qt.Key_Tab, Qt.ShiftModifier);
        verify(table.list.itemAtIndex(2).activeFocus, "back on the current row");
        keyClick(Qt.Key_Tab, Qt.ShiftModifier);
        verify(before.activeFocus, "Shift+Tab leaves the table backwards");
    }

    // The rows read in words: title, artist, duration, and "playing" on the playing row.
    function test_rowsReadAsWords() {
        const table = makeTable({tracks: [track("a", "So What", {artist: "Miles Davis", duration: 562}),
                                          track("b", "Freddie", {duration: 46})]});
        const row = table.list.itemAtIndex(0);
        compare(row.Accessible.role, Accessible.Row);
        compare(row.Accessible.name, "So What, Miles Davis, 9:22");
        table.playingID = "a";
        compare(row.Accessible.name, "So What, Miles Davis, 9:22, playing");
        compare(table.list.itemAtIndex(1).Accessible.name, "Freddie, 0:46");
        compare(table.list.Accessible.role, Accessible.Table);
        compare(table.list.Accessible.name, "Tracks");
    }

    function test_deleteAsksOnlyAnEditableList() {
        const table = makeTable();
        const removed = createTemporaryObject(spyComponent, testCase, {target: table, signalName: "remove"});
        table.list.forceActiveFocus();
        keyClick(Qt.Key_Delete);
        compare(removed.count, 0);
        table.canRemove = true;
        table.trackTableModel.applyNow();
        keyClick(Qt.Key_Delete);
        compare(removed.count, 1);
        compare(removed.signalArguments[0][0], [0]);
    }

    function test_clickAndCtrlClickSelect() {
        const table = makeTable();
        const rowTop = table.headerHeight;
        mouseClick(table, 200, rowTop + 28 * 1 + 14);
        mouseClick(table, 200, rowTop + 28 * 3 + 14, Qt.LeftButton, Qt.ControlModifier);
        compare(selectedIDs(table), ["b", "d"]);
        mouseClick(table, 200, rowTop + 28 * 4 + 14, Qt.LeftButton, Qt.ShiftModifier);
        compare(selectedIDs(table), ["d", "e"]);
    }

    function test_spaceIsLeftToOthers() {
        const table = makeTable();
        table.list.forceActiveFocus();
        let seen = false;
        table.Keys.onPressed.connect(event => { if (event.key === Qt.Key_Space) seen = true; });
        keyClick(Qt.Key_Space);
        verify(seen, "Space went on past the table");
        compare(selectedIDs(table), ["a"]);
    }

    function test_typingSelectsUnlessAFieldHasTheFocus() {
        const table = makeTable();
        mouseClick(table, 600, table.headerHeight + 28 * 4 + 14); // makes the table the target
        keyClick("b");
        keyClick("e");
        compare(selectedIDs(table), ["d"]); // "Beta", not "Bravo"

        const field = createTemporaryObject(fieldComponent, testCase, {y: 450});
        field.forceActiveFocus();
        keyClick("c");
        compare(field.text, "c");
        compare(selectedIDs(table), ["d"]);
    }

    function test_typingFollowsTheSortedColumn() {
        const table = makeTable({tracks: [track("x", "Zulu", {albumTitle: "Quiet"}), track("y", "Yankee", {albumTitle: "Loud"})],
                                 defaultColumns: ["number", "title", "album"]});
        table.trackTableModel.sortBy("album");
        mouseClick(table, 600, table.headerHeight + 14);
        keyClick("q");
        compare(selectedIDs(table), ["x"]);
    }

    function test_hiddenColumnsAndWidthsAreStoredAndRestored() {
        const first = makeTable();
        first.trackTableModel.toggleColumn("year");
        first.trackTableModel.toggleColumn("artist");
        first.trackTableModel.resizeColumn("time", 90);
        const stored = JSON.parse(layouts.storedText("playlist"));
        // Shown columns keep their declaration order once the table is rebuilt.
        compare(stored.visible, ["number", "title", "year", "time", "favourite"]);
        compare(stored.widths, ["time", 90]);

        const second = makeTable();
        const columns = second.trackTableModel.columns;
        const names = [];
        for (let i = 0; i < columns.count; ++i)
            names.push(columns.data(columns.index(i, 0), Qt.UserRole + 1));
        compare(names, ["number", "title", "year", "time", "favourite"]);
        compare(columns.data(columns.index(3, 0), Qt.UserRole + 5), 90);

        layouts.storeText("playlist", "{\"visible\":[\"bogus\"],\"widths\":[]}");
        const third = makeTable();
        compare(third.trackTableModel.columns.count, 5, "an unreadable layout gives the defaults");
    }

    function columnNames(table) {
        const columns = table.trackTableModel.columns;
        const names = [];
        for (let i = 0; i < columns.count; ++i)
            names.push(columns.data(columns.index(i, 0), Qt.UserRole + 1));
        return names;
    }

    function test_tablesWithoutAStoreOfTheirOwnShareTheWindowsStore() {
        const first = createTemporaryObject(windowComponent, testCase, {});
        first.table.tracks = someTracks;
        tryCompare(first.table.trackTableModel, "count", someTracks.length);
        compare(first.table.trackTableModel.layoutStore, windowLayouts);
        first.table.trackTableModel.toggleColumn("artist");
        compare(JSON.parse(windowLayouts.storedText("album")).visible, ["number", "title", "time", "favourite"]);
        first.destroy();

        // A table of the same kind opened later (the page shown again) opens with that layout.
        const second = createTemporaryObject(windowComponent, testCase, {});
        second.table.tracks = someTracks;
        tryCompare(second.table.trackTableModel, "count", someTracks.length);
        compare(columnNames(second.table), ["number", "title", "time", "favourite"]);
    }

    function test_headerClickSortsAndShowsTheArrow() {
        const table = makeTable({defaultColumns: ["number", "title", "time"]});
        const model = table.trackTableModel;
        const columns = model.columns;
        const timeX = columns.data(columns.index(2, 0), Qt.UserRole + 4);
        mouseClick(table, timeX + 10, 13);
        compare(model.sortColumn, "time");
        compare(columns.data(columns.index(2, 0), Qt.UserRole + 2), "Time \u25B2");
        mouseClick(table, timeX + 10, 13);
        compare(model.sortAscending, false);
        compare(table.list.itemAtIndex(0).trackID, "c");
        // In the narrow Time column the title shows whole and the arrow inside the column.
        const title = findChild(table, "headerTitle:time");
        const arrow = findChild(table, "headerArrow:time");
        verify(!title.truncated);
        compare(title.text, "Time");
        compare(arrow.text, "\u25BC");
        const timeWidth = columns.data(columns.index(2, 0), Qt.UserRole + 5);
        // The row of title and arrow lays itself out at the next polish, so the geometry is awaited.
        const arrowEnd = () => arrow.mapToItem(title.parent.parent, arrow.width, 0).x;
        const titleStart = () => title.mapToItem(title.parent.parent, 0, 0).x;
        tryVerify(() => titleStart() >= 0 && arrowEnd() <= timeWidth, 2000,
                  titleStart() + " … " + arrowEnd() + " in " + timeWidth);
        // Read aloud, the header is named by its title and says how it sorts.
        const header = title.parent.parent;
        compare(header.Accessible.name, "Time");
        compare(header.Accessible.description, "Sorted descending");
    }

    // A row draws its texts as one painted item; hovered, the number gives way to the play glyph.
    function test_aRowDrawsItsCells() {
        const table = makeTable();
        const row = table.list.itemAtIndex(2);
        verify(row !== null);
        const cells = findChild(row, "cells");
        verify(cells !== null);
        compare(cells.text, "3, Charlie, 5:00");
        verify(cells.showsNumber);
        table.trackTableModel.hoverRow = 2;
        verify(!cells.showsNumber);
        table.trackTableModel.hoverRow = -1;
    }

    // An editor's table: each row leads with its remove button and ends with a drag handle, both
    // outside the columns; a press on the button asks to remove that row, and nothing while removing
    // is not allowed.
    function test_editorRowsShowRemoveButtonsAndHandles() {
        const table = makeTable({editControls: true, canRemove: true, canReorder: true,
                                 defaultColumns: ["title", "time"]});
        const removed = createTemporaryObject(spyComponent, testCase, {target: table, signalName: "remove"});
        const row = table.list.itemAtIndex(1);
        const remove = findChild(row, "removeControl");
        const handle = findChild(row, "dragHandle");
        verify(remove.visible && handle.visible);
        const columns = table.trackTableModel.columns;
        const first = columns.data(columns.index(0, 0), Qt.UserRole + 4);
        const last = columns.data(columns.index(1, 0), Qt.UserRole + 4) + columns.data(columns.index(1, 0), Qt.UserRole + 5);
        verify(remove.x + remove.width <= first, "the remove button stands before the first column");
        verify(handle.x >= last, "the handle stands after the last column");
        compare(handle.x + handle.width, row.width);
        mouseClick(remove);
        compare(removed.count, 1);
        compare(removed.signalArguments[0][0], [1]);
        table.canRemove = false;
        table.trackTableModel.applyNow();
        mouseClick(remove);
        compare(removed.count, 1, "no remove while removing is not allowed");

        const plain = makeTable();
        verify(!findChild(plain.list.itemAtIndex(1), "removeControl").visible);
        verify(!findChild(plain.list.itemAtIndex(1), "dragHandle").visible);
    }

    // The heart keeps its place in the favourite column when the row is hovered and "…" appears.
    function test_heartStaysInItsColumnOnHover() {
        const table = makeTable({tracks: [track("a", "Alpha", {isFavourite: true}), track("b", "Bravo")]});
        const heartX = r => {
            const cell = findChild(table.list.itemAtIndex(r), "heartCell");
            return cell.mapToItem(table, cell.width / 2, 0).x;
        };
        const atRest = heartX(0);
        table.trackTableModel.hoverRow = 0;
        waitForRendering(table);
        compare(heartX(0), atRest);
        table.trackTableModel.hoverRow = 1;
        waitForRendering(table);
        compare(heartX(1), atRest, "the hovered row's empty heart in the same place");
        table.trackTableModel.hoverRow = -1;
    }
}
