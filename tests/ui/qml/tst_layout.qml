import QtQuick
import QtTest
import Ostrel.UI

// The fold reader's hinge and scale, its hold during a live resize, and the two-pane view.
TestCase {
    id: testCase
    name: "FoldReader"
    width: 1600
    height: 600
    visible: true
    when: windowShown

    Component {
        id: reader
        FoldReader {
            id: fold
            property alias pane: pane
            property alias leadingPane: leadingPane
            height: 400
            OstrelTwoPane {
                id: pane
                anchors.fill: parent
                split: ({kind: "half"})
                leading: Item { id: leadingPane }
                trailing: Item {}
            }
        }
    }

    function test_hingeAndScaleFollowTheWidth() {
        const data = [
            {width: 799, hinge: false, scale: 1},
            {width: 800, hinge: true, scale: 1},
            {width: 1141.2, hinge: true, scale: 1.2},
            {width: 1500, hinge: true, scale: 1.45},
        ];
        for (const row of data) {
            const item = createTemporaryObject(reader, testCase, {width: row.width});
            const env = item.pane.OstrelEnvironment;
            compare(env.fold !== undefined, row.hinge, "hinge at " + row.width);
            fuzzyCompare(env.scale, row.scale, 1e-9, "scale at " + row.width);
        }
        const wide = createTemporaryObject(reader, testCase, {width: 800});
        compare(wide.pane.OstrelEnvironment.fold.frame.x, 386);
        compare(wide.leadingPane.width, 386);
    }

    Component {
        id: underTheBand
        Item {
            property alias fold: inner
            OstrelEnvironment.safeInsets: OstrelLayout.insets(52, 0, 0, 0)
            width: 900
            height: 400
            FoldReader {
                id: inner
                property alias page: page
                anchors.fill: parent
                Item { id: page }
            }
        }
    }

    // A page inside the reader keeps clear of the toolbar band over its space.
    function test_thePageInsideReadsTheInsetsOfTheReadersSpace() {
        const host = createTemporaryObject(underTheBand, testCase);
        const insets = host.fold.page.OstrelEnvironment.safeInsets;
        compare(insets.top, 52);
        compare(insets.trailing, 0);
        verify(host.fold.page.OstrelEnvironment.fold !== undefined, "the hinge is published beside them");
    }

    function test_theDecisionHoldsDuringALiveResize() {
        const item = createTemporaryObject(reader, testCase, {width: 900});
        verify(item.pane.OstrelEnvironment.fold !== undefined);
        item.startLiveResize();
        verify(item.holding);
        item.width = 600;
        verify(item.pane.OstrelEnvironment.fold !== undefined, "held while resizing");
        item.endLiveResize();
        compare(item.pane.OstrelEnvironment.fold, undefined);
        compare(item.pane.layout.showsTrailing, false);
    }

    Component {
        id: gridComponent
        OstrelGrid {
            width: 3 * 100 + 2 * 16
            height: 400
            columns: 3
            model: 9
            delegate: Rectangle {
                required property int index
                objectName: "cell" + index
                width: GridView.view.tileWidth
                implicitHeight: index === 4 ? 150 : 120
                height: implicitHeight
                color: "gray"
            }
        }
    }

    Component {
        id: captionedGridComponent
        OstrelGrid {
            width: 3 * 100 + 2 * 16
            height: 200
            columns: 3
            tileExtraHeight: 50
            model: 30
            delegate: Rectangle {
                required property int index
                objectName: "cell" + index
                width: GridView.view.tileWidth
                implicitHeight: width + 50
                height: implicitHeight
            }
        }
    }

    // Before a delegate is made the rows are a square tile and the extra height high, so the first cells
    // made are the rows in view; delegates of that height keep it.
    function test_rowsBeforeTheFirstDelegateAreTheExpectedHeight() {
        const grid = createTemporaryObject(captionedGridComponent, testCase);
        compare(grid.cellHeight, 100 + 50 + 16);
        verify(findChild(grid, "cell3") !== null, "the second row is in view");
        compare(findChild(grid, "cell6"), null, "the third row starts below the view");
        tryVerify(() => grid.tileHeight > 0);
        compare(grid.cellHeight, 166);
    }

    // Rows are as high as the tallest cell and 16 apart; every cell lifts under the pointer.
    function test_gridCellsTakeTheirDelegatesHeightAndLiftUnderThePointer() {
        const grid = createTemporaryObject(gridComponent, testCase);
        compare(grid.tileWidth, 100);
        fuzzyCompare(grid.cellWidth, 332 / 3, 1e-9);
        tryCompare(grid, "cellHeight", 166);
        const cell = findChild(grid, "cell1");
        verify(cell !== null);
        tryVerify(() => findChild(grid, "cell7") !== null);
        const seventh = findChild(grid, "cell7");
        compare(seventh.width, 100);
        tryVerify(() => seventh.y === 2 * 166, 2000, "the third row starts at " + seventh.y + ", " + seventh.x);
        mouseMove(cell, cell.width / 2, cell.height / 2);
        tryCompare(cell, "scale", 1.03, 2000);
        mouseMove(grid, grid.width - 1, grid.height - 1);
        tryCompare(cell, "scale", 1, 2000);
    }

    Component {
        id: captionComponent
        GridCaption {
            width: 120
        }
    }

    // The caption lays out its lines once: leading, centred, or at the right edge in a mirrored layout;
    // the detail 2 under the title's line; a title wider than the cell elided at the end.
    function test_gridCaptionLaysOutItsLines_data() {
        return [
            {tag: "leading", centred: false, mirrored: false, detail: "Artist"},
            {tag: "centred", centred: true, mirrored: false, detail: "1999"},
            {tag: "mirrored", centred: false, mirrored: true, detail: "Artist"},
            {tag: "centred and mirrored", centred: true, mirrored: true, detail: "Artist"},
            {tag: "no detail", centred: false, mirrored: false, detail: ""},
        ];
    }
    function test_gridCaptionLaysOutItsLines(data) {
        const caption = createTemporaryObject(captionComponent, testCase,
                                              {title: "Blue", detail: data.detail, centred: data.centred,
                                               mirrored: data.mirrored});
        compare(caption.shownTitle(), "Blue");
        compare(caption.text, data.detail === "" ? "Blue" : "Blue, " + data.detail);
        const titleWidth = caption.implicitWidth;
        verify(titleWidth > 10 && titleWidth < 60, "the title's width: " + titleWidth);
        const x = caption.titleAt().x;
        if (data.centred)
            verify(Math.abs(x - (120 - titleWidth) / 2) <= 1, "centred at " + x);
        else if (data.mirrored)
            verify(Math.abs(x - (120 - titleWidth)) <= 1, "at the right edge: " + x);
        else
            compare(x, 0);
        compare(caption.titleAt().y, 0);
        if (data.detail === "") {
            compare(caption.shownDetail(), "");
            return;
        }
        compare(caption.shownDetail(), data.detail);
        const withDetail = caption.implicitHeight;
        const detailY = caption.detailAt().y;
        caption.detail = "";
        verify(caption.implicitHeight < withDetail, "no detail line: " + caption.implicitHeight);
        compare(detailY, caption.implicitHeight + 2, "the detail 2 under the title's line");
    }

    function test_gridCaptionElidesAndFollowsItsWidth() {
        const longTitle = "Symphony No. 9 in D minor, Op. 125, Choral";
        const caption = createTemporaryObject(captionComponent, testCase, {title: longTitle, detail: "Dvořák"});
        const shown = caption.shownTitle();
        verify(shown.length < longTitle.length && shown.endsWith("…"), "elided: " + shown);
        caption.width = 2000;
        compare(caption.shownTitle(), longTitle, "laid out again at the new width");
        caption.centred = true;
        verify(caption.titleAt().x > 0, "centred in the wider item");
    }
}
