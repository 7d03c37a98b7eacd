import QtQuick
import Ostrel.UI

// The lazy vertical grid of library pages: `columns` equal columns (at least one) across the width, or,
// with `minimumTileWidth`, as many as fit; cells 16 apart, created as they scroll into view, each
// lifting under the pointer (to 1.03 about its centre, easing out over 0.12 s; at once with reduced
// motion). `model` and `delegate` as for a
// GridView; a delegate is `tileWidth` wide, (width − 16 × (columns − 1)) / columns, and gives its
// implicit height: the rows are as high as the tallest delegate made so far, plus 16 (until one is
// made, a square tile and `tileExtraHeight` under it, so the first rows made are the ones in view).
// The view fits exactly `columnCount` cells of width / columnCount across, so the tiles sit at the start of their cells, 16 × (columns − 1) / columns apart, the last one ending that
// much short of the trailing edge.
GridView {
    id: grid
    property int columns: 2
    property var minimumTileWidth: undefined

    readonly property int columnCount: minimumTileWidth === undefined || minimumTileWidth === null
        ? Math.max(columns, 1)
        : Math.max(1, Math.floor((width + 16) / (Number(minimumTileWidth) + 16)))
    // The tallest delegate's height; 0 before any is made.
    property real tileHeight: 0
    // What a delegate is expected to add under its square tile (a caption), for the rows' height until
    // one is made.
    property real tileExtraHeight: 0
    // The cell under the pointer, lifted.
    property Item liftedCell: null

    function settleCells() {
        let tallest = 0;
        const cells = contentItem.children;
        for (let i = 0; i < cells.length; ++i) {
            const cell = cells[i];
            if (!cell.visible || cell.objectName === "highlight")
                continue;
            // The implicit height only: a delegate bound to the cell's height must not feed it back.
            tallest = Math.max(tallest, cell.implicitHeight);
        }
        if (tallest > 0 && tallest !== tileHeight)
            tileHeight = tallest;
    }

    readonly property real tileWidth: Math.max((width - 16 * (columnCount - 1)) / columnCount, 0)

    cellWidth: width / columnCount
    // A header that grows (filling in as its page loads) moves the view's start up over it while the
    // view stays where it was, so a page would open scrolled past its head. A view standing at its start
    // stays there; once scrolled it stays where it was scrolled to.
    property bool _atStart: true
    onContentYChanged: _atStart = contentY <= originY - topMargin + 0.5
    onOriginYChanged: {
        if (_atStart && contentY !== originY - topMargin)
            contentY = originY - topMargin;
    }
    cellHeight: (tileHeight > 0 ? tileHeight : Math.max(tileWidth, 1) + Math.max(tileExtraHeight, 0)) + 16
    clip: true
    reuseItems: true
    boundsBehavior: Flickable.StopAtBounds

    function liftAt(scenePosition) {
        const at = scenePosition ? contentItem.mapFromItem(null, scenePosition.x, scenePosition.y) : null;
        const cell = at ? itemAt(at.x, at.y) : null;
        if (cell === liftedCell)
            return;
        if (liftedCell) {
            liftOut.target = liftedCell;
            liftOut.restart();
        }
        liftedCell = cell;
        if (cell) {
            liftIn.target = cell;
            liftIn.restart();
        }
    }
    NumberAnimation {
        id: liftIn
        property: "scale"
        to: 1.03
        duration: OstrelMotion.reduced ? 0 : 120
        easing.type: Easing.OutQuad
    }
    NumberAnimation {
        id: liftOut
        property: "scale"
        to: 1
        duration: OstrelMotion.reduced ? 0 : 120
        easing.type: Easing.OutQuad
    }
    // Keyboard. The grid is one stop of the Tab chain: Tab from outside enters it on the cell that had
    // the keyboard last (the first one at first), the arrow keys move between the cells, and Tab and
    // Shift+Tab from a cell leave the grid. The cells are reused as the grid scrolls, so their order
    // among the view's children is not the model's: a cell's keys go through stepFocus, which steps in
    // the model's order and scrolls the next cell into view. A cell that takes the focus by the keyboard
    // otherwise is scrolled into view too.

    // The index of the cell that had the keyboard last.
    property int focusedIndex: 0
    property bool _focusInside: false

    // The index of the cell that is `item` or holds it, or -1.
    function cellIndexOf(item) {
        let cell = item;
        while (cell && cell.parent !== contentItem)
            cell = cell.parent;
        if (!cell || cell.objectName === "highlight")
            return -1;
        return indexAt(cell.x + cell.width / 2, cell.y + cell.height / 2);
    }
    // Gives the keyboard focus to the cell at `index`, scrolled into view; false when there is none.
    function focusCell(index, reason) {
        if (index < 0 || index >= count)
            return false;
        positionViewAtIndex(index, GridView.Contain);
        const cell = itemAtIndex(index);
        if (!cell)
            return false;
        _stepping = true;
        cell.forceActiveFocus(reason);
        _stepping = false;
        return true;
    }
    // Set while the grid moves the keyboard itself (an arrow, Home, End, the return to the kept cell).
    property bool _stepping: false
    // The item that had the keyboard before the last change.
    property Item _previous: null
    // Why `item` took the keyboard from `previous`. A cell that is a control tells its reason; a plain
    // item (a card) tells none, and takes Tab itself before the grid hears the key: its move to the next
    // or the previous item of the focus chain from where the keyboard was is Tab's or Shift+Tab's.
    function reasonOf(item, previous) {
        if (item.focusReason !== undefined)
            return item.focusReason;
        if (!previous || _stepping)
            return Qt.OtherFocusReason;
        if (previous.nextItemInFocusChain(true) === item)
            return Qt.TabFocusReason;
        if (previous.nextItemInFocusChain(false) === item)
            return Qt.BacktabFocusReason;
        return Qt.OtherFocusReason;
    }
    // Whether `item` lies in a cell, shown or kept for reuse (a reused cell out of view still takes Tab).
    function inCell(item) {
        let at = item;
        while (at && at.parent !== contentItem)
            at = at.parent;
        return !!at && at !== headerItem && at !== footerItem && at.objectName !== "highlight";
    }
    // Gives the keyboard to the first control after the grid (`forward`) or before it; false when there
    // is none.
    function leave(cell, forward) {
        let next = cell;
        // Bounded: the made cells and what follows them.
        for (let step = 0; step < 2000; ++step) {
            next = next.nextItemInFocusChain(forward);
            if (!next || next === cell)
                return false;
            if (!inCell(next)) {
                next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason);
                return true;
            }
        }
        return false;
    }
    // A key pressed on `cell`: true when it was taken. Tab and Shift+Tab leave the grid; the arrow keys go
    // to the neighbouring cell (mirrored right to left) and stop at the grid's edges; Home and End go to
    // the first and the last cell. Each shows the focus ring (as Tab does).
    function stepFocus(cell, event) {
        const from = cellIndexOf(cell);
        if (from < 0 || (event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier)))
            return false;
        const leading = effectiveLayoutDirection === Qt.RightToLeft ? 1 : -1;
        switch (event.key) {
        case Qt.Key_Tab:
            return leave(cell, !(event.modifiers & Qt.ShiftModifier));
        case Qt.Key_Backtab:
            return leave(cell, false);
        case Qt.Key_Left:
            focusCell(from + leading, Qt.TabFocusReason);
            return true;
        case Qt.Key_Right:
            focusCell(from - leading, Qt.TabFocusReason);
            return true;
        case Qt.Key_Up:
            focusCell(from - columnCount, Qt.TabFocusReason);
            return true;
        case Qt.Key_Down:
            // Into a shorter last row: its last cell.
            if (Math.floor(from / columnCount) < Math.floor((count - 1) / columnCount))
                focusCell(Math.min(from + columnCount, count - 1), Qt.TabFocusReason);
            return true;
        case Qt.Key_Home:
            focusCell(0, Qt.TabFocusReason);
            return true;
        case Qt.Key_End:
            focusCell(count - 1, Qt.TabFocusReason);
            return true;
        }
        return false;
    }
    Connections {
        // (The id is gone while the grid is being destroyed.)
        target: grid ? grid.Window.window : null
        function onActiveFocusItemChanged() {
            if (!grid)
                return;
            const item = grid.Window.window.activeFocusItem;
            const previous = grid._previous;
            grid._previous = item;
            const inside = !!item && grid.inCell(item);
            const entering = inside && !grid._focusInside;
            grid._focusInside = inside;
            if (!inside)
                return;
            // -1 for a cell kept for reuse out of view (Tab may land there first).
            const index = grid.cellIndexOf(item);
            const reason = grid.reasonOf(item, previous);
            const byTab = reason === Qt.TabFocusReason || reason === Qt.BacktabFocusReason;
            // A card (a plain item) takes Tab itself before the grid hears the key: its Tab from a cell
            // to a cell (not the grid's own step) goes on past the grid. A control's Tab is the cell's.
            if (!entering && byTab && !grid._stepping && item.focusReason === undefined) {
                Qt.callLater(() => grid.leave(item, reason === Qt.TabFocusReason));
                return;
            }
            // Tab from outside lands on whichever made cell comes first in the chain: the cell that had
            // the keyboard last takes it instead.
            // (After this change of focus is over: the view may reuse cells as it scrolls to it.)
            if (entering && byTab && index !== grid.focusedIndex && grid.focusedIndex < grid.count) {
                const kept = grid.focusedIndex;
                Qt.callLater(() => grid.focusCell(kept, reason));
                return;
            }
            if (index < 0)
                return;
            grid.focusedIndex = index;
            if (reason !== Qt.MouseFocusReason)
                grid.positionViewAtIndex(index, GridView.Contain);
        }
    }
    onCountChanged: if (focusedIndex >= count) focusedIndex = 0

    HoverHandler {
        id: pointer
        onPointChanged: grid.liftAt(hovered ? point.scenePosition : null)
        onHoveredChanged: grid.liftAt(hovered ? point.scenePosition : null)
    }
    Connections {
        target: grid.contentItem
        function onChildrenChanged() { Qt.callLater(grid.settleCells); }
    }
    onCellWidthChanged: Qt.callLater(settleCells)
}
