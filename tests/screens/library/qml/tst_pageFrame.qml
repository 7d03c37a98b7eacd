import QtQuick
import QtQuick.Controls.Basic
import QtTest
import Ostrel.UI
import Ostrel.Screens
import Ostrel.Screens.Test

// The page frame and the browse grid: where Panes puts its slots by shell, width and fold, the cover
// head's side beside a horizontal fold, the grid's columns and state views, the failure view, and a
// shelf's trailing fade.
TestCase {
    id: test
    name: "PageFrame"
    when: windowShown
    visible: true
    width: 1200
    height: 800

    Component {
        id: panesHost
        Item {
            id: host
            property alias panes: panes
            width: 1000
            height: 700
            Panes {
                id: panes
                anchors.fill: parent
                head: CoverHead { objectName: "head"; title: "Kind of Grey" }
                band: Rectangle { objectName: "band"; implicitHeight: 40; color: "transparent" }
                lead: Rectangle { objectName: "lead"; implicitHeight: 30; color: "transparent" }
                content: Rectangle { objectName: "content"; implicitHeight: 300; color: "transparent" }
            }
        }
    }

    function makePanes(shell, width, fold, sectioned) {
        const host = createTemporaryObject(panesHost, test, {width: width});
        host.OstrelEnvironment.shell = shell;
        host.OstrelEnvironment.fold = fold;
        host.panes.isSectioned = sectioned === true;
        return host;
    }

    function test_sidebarPanesSplitFrom720() {
        const wide = makePanes(OstrelShell.sidebar, 720, undefined);
        compare(wide.panes.layout, "split");
        compare(wide.panes.head.parent.parent.parent.objectName, "leadingPane");
        compare(wide.panes.content.parent.parent.parent.objectName, "trailingPane");
        compare(wide.panes.head.width, 280);
        const narrow = makePanes(OstrelShell.sidebar, 719.5, undefined);
        compare(narrow.panes.layout, "scroll");
        compare(narrow.panes.content.parent.parent.parent.objectName, "leadingPane");
        verify(!narrow.panes.lead.visible, "a page that is not sectioned never shows its lead");
        const sectioned = makePanes(OstrelShell.sidebar, 1000, undefined, true);
        compare(sectioned.panes.layout, "scroll", "a sectioned page never splits");
        verify(sectioned.panes.lead.visible);
    }

    function test_rightToLeftTheLeadingPaneIsOnTheRight() {
        const host = makePanes(OstrelShell.sidebar, 1000, undefined);
        host.LayoutMirroring.childrenInherit = true;
        host.LayoutMirroring.enabled = true;
        const leading = findChild(host.panes, "leadingPane");
        const trailing = findChild(host.panes, "trailingPane");
        compare(leading.x, 720);
        compare(trailing.x, 0);
        compare(trailing.width, 720);
    }

    Component {
        id: titlesHost
        Item {
            width: 600
            height: 200
            PageTitle { objectName: "page"; width: parent.width; title: "Jazz"; detail: "12 albums" }
            PaneTitle { objectName: "pane"; width: parent.width; title: "Albums"; detail: "120 albums" }
        }
    }

    // A Latin title in a mirrored layout stands at the right like the rest of the page.
    function test_titlesStandAtTheLeadingEdge_data() {
        return [{tag: "sidebar", shell: OstrelShell.sidebar, texts: ["pageTitle", "pageDetail"]},
                {tag: "tabs", shell: OstrelShell.tabs, texts: ["paneTitle", "paneDetail"]}];
    }
    function test_titlesStandAtTheLeadingEdge(data) {
        for (const mirrored of [false, true]) {
            const host = createTemporaryObject(titlesHost, test);
            host.OstrelEnvironment.shell = data.shell;
            host.LayoutMirroring.childrenInherit = true;
            host.LayoutMirroring.enabled = mirrored;
            for (const name of data.texts) {
                const text = findChild(host, name);
                verify(text.visible, name);
                compare(text.effectiveHorizontalAlignment, mirrored ? Text.AlignRight : Text.AlignLeft,
                        name + (mirrored ? " right to left" : ""));
                const right = text.mapToItem(host, text.width - text.contentWidth, 0).x;
                const left = text.mapToItem(host, 0, 0).x;
                verify(mirrored ? right > 300 : left < 30, name + " sits on the leading side");
            }
        }
    }

    Component {
        id: shelfHost
        Item {
            property alias shelf: shelf
            property bool mirrored
            LayoutMirroring.enabled: mirrored
            LayoutMirroring.childrenInherit: true
            width: 300
            height: 120
            ShelfScroll {
                id: shelf
                width: parent.width
                model: 8
                delegate: Component { Rectangle { width: 80; height: 80; color: "gray" } }
            }
        }
    }

    // A shelf whose tiles run past its trailing edge fades there until it is scrolled to its end; right
    // to left it opens at its right end and its trailing edge is the left one.
    function test_aShelfFadesWhileTilesLiePastItsTrailingEdge_data() {
        return [{tag: "left to right", mirrored: false}, {tag: "right to left", mirrored: true}];
    }
    function test_aShelfFadesWhileTilesLiePastItsTrailingEdge(data) {
        const host = createTemporaryObject(shelfHost, test, {mirrored: data.mirrored});
        const list = host.shelf.list;
        tryVerify(() => list.itemAtIndex(0) !== null);
        const first = list.itemAtIndex(0);
        const firstX = first.mapToItem(host, 0, 0).x;
        if (data.mirrored)
            fuzzyCompare(firstX + first.width, host.width - host.shelf.inset, 0.5);
        else
            fuzzyCompare(firstX, host.shelf.inset, 0.5);
        verify(host.shelf.fades, "tiles lie past the trailing edge at the start");
        // Scrolled as far as it goes: the last tile shows whole and nothing fades.
        list.contentX = data.mirrored ? -100000 : 100000;
        list.returnToBounds();
        tryVerify(() => !host.shelf.fades, 2000, "no fade at the end");
    }

    function test_theHeldDecisionWinsDuringALiveResize() {
        const host = makePanes(OstrelShell.sidebar, 1000, undefined);
        host.OstrelEnvironment.paneHold = TestFolds.hold(false);
        compare(host.panes.layout, "scroll");
        host.OstrelEnvironment.paneHold = TestFolds.hold(true);
        host.width = 500;
        compare(host.panes.layout, "split");
    }

    function test_aHorizontalFoldSetsTheStackedCoverSide_data() {
        return [{tag: "top 20", top: 20, side: 0}, {tag: "top 150", top: 150, side: 118},
                {tag: "top 300", top: 300, side: 220}];
    }
    function test_aHorizontalFoldSetsTheStackedCoverSide(data) {
        const host = makePanes(OstrelShell.tabs, 800, TestFolds.make(data.top, false, true, false));
        compare(host.panes.layout, "horizontalFold");
        compare(host.panes.head.isStacked, true);
        compare(host.panes.head.coverSide, data.side);
    }

    function test_withoutAUsableFoldThePageIsOneScrollAndTheCoverStacksAbove() {
        const plain = makePanes(OstrelShell.tabs, 800, undefined);
        compare(plain.panes.layout, "scroll");
        compare(plain.panes.head.isStacked, false);
        compare(plain.panes.head.coverSide, 220 * plain.OstrelEnvironment.scale);
        const inactive = makePanes(OstrelShell.rail, 800, TestFolds.make(300, false, false, false));
        compare(inactive.panes.layout, "scroll");
        compare(inactive.panes.head.coverSide, 232);
        const vertical = makePanes(OstrelShell.rail, 1000, TestFolds.make(0, true, false, true), true);
        compare(vertical.panes.layout, "verticalFold");
        compare(vertical.panes.lead.parent.parent.parent.parent.objectName, "leadingPane");
        compare(vertical.panes.content.parent.parent.parent.objectName, "trailingPane");
    }

    Component {
        id: gridHost
        Item {
            property alias grid: grid
            width: 600
            height: 500
            property alias before: before
            property alias after: after
            Button { id: before; text: "Before"; y: -40; focusPolicy: Qt.StrongFocus }
            BrowseGrid {
                id: grid
                anchors.fill: parent
                emptyText: "No albums yet."
                header: Component { Text { objectName: "header"; text: "Albums"; height: 30 } }
                cell: Component {
                    GridCell {
                        required property int index
                        width: GridView.view.tileWidth
                        title: "Album " + index
                        picture: Rectangle { width: 40; height: 40 }
                    }
                }
            }
            Button { id: after; text: "After"; y: 510; focusPolicy: Qt.StrongFocus }
        }
    }

    function test_gridColumnsFollowTheWidth_data() {
        return [{tag: "600", width: 600, columns: 3}, {tag: "300", width: 300, columns: 2}];
    }
    function test_gridColumnsFollowTheWidth(data) {
        const host = createTemporaryObject(gridHost, test, {width: data.width});
        host.grid.model = 8;
        host.grid.count = 8;
        host.grid.loadState = "ready";
        compare(host.grid.shows, "grid");
        compare(host.grid.columns, data.columns);
        compare(host.grid.grid.columnCount, data.columns);
    }

    function test_theGridShowsItsStatesUnderTheHeader() {
        const host = createTemporaryObject(gridHost, test);
        host.grid.loadState = "loading";
        compare(host.grid.shows, "waiting");
        host.grid.loadState = "ready";
        compare(host.grid.shows, "empty");
        host.grid.model = 4;
        host.grid.count = 4;
        host.grid.loadState = 0;
        compare(host.grid.shows, "grid", "a grid with items keeps them while it reloads");
        host.grid.loadState = "failed";
        compare(host.grid.shows, "failure", "a failure shows even while items are held");
        let retried = 0;
        host.grid.retry.connect(() => ++retried);
        const button = findChild(host.grid, "tryAgain");
        verify(button.visible);
        mouseClick(button);
        compare(retried, 1);
    }

    // The cells are reused as the grid scrolls, so the keyboard must follow the model's order, not the
    // order of the view's children, and the focused cell must come into view.
    function test_theKeyboardStepsThroughTheCellsInOrderAndShowsTheFocusedOne() {
        const host = createTemporaryObject(gridHost, test);
        host.grid.model = 301;
        host.grid.count = 301;
        host.grid.loadState = "ready";
        const view = host.grid.grid;
        compare(view.columnCount, 3);
        const focused = () => view.Window.window.activeFocusItem;
        const shown = () => {
            const at = focused().mapToItem(view, 0, 0);
            return at.y >= 0 && at.y + focused().height <= view.height + 0.5;
        };
        const focusOn = index => {
            view.positionViewAtIndex(index, GridView.Contain);
            view.itemAtIndex(index).forceActiveFocus(Qt.TabFocusReason);
        };
        focusOn(0);
        const steps = [[Qt.Key_Right, 0, 1], [Qt.Key_Right, 0, 2], [Qt.Key_Down, 0, 5], [Qt.Key_Right, 0, 6],
                       [Qt.Key_Left, 0, 5], [Qt.Key_Up, 0, 2], [Qt.Key_Left, 0, 1],
                       [Qt.Key_Up, 0, 1], [Qt.Key_Left, 0, 0], [Qt.Key_Left, 0, 0]];
        for (const [key, modifiers, expected] of steps) {
            keyClick(key, modifiers);
            compare(focused().title, "Album " + expected);
        }
        for (let i = 0; i < 50; ++i)
            keyClick(Qt.Key_Down);
        compare(focused().title, "Album 150", "down past the cells first made");
        verify(shown(), "the focused cell is scrolled into view");
        verify(focused().visualFocus, "an arrow shows the focus ring");

        // The grid is one Tab stop: Tab leaves it, and Tab or Shift+Tab from outside comes back to the
        // cell that had the keyboard, however far the grid is scrolled.
        keyClick(Qt.Key_Tab);
        compare(focused(), host.after, "Tab leaves the grid");
        keyClick(Qt.Key_Tab, Qt.ShiftModifier);
        tryVerify(() => focused().title === "Album 150", 2000, "Shift+Tab comes back to the cell it left");
        keyClick(Qt.Key_Tab, Qt.ShiftModifier);
        compare(focused(), host.before, "Shift+Tab leaves the grid before it");
        keyClick(Qt.Key_Tab);
        tryVerify(() => focused().title === "Album 150", 2000, "Tab comes back to the same cell");
        verify(shown());
        keyClick(Qt.Key_End);
        compare(focused().title, "Album 300");
        keyClick(Qt.Key_Home);
        compare(focused().title, "Album 0");
        focusOn(298);
        keyClick(Qt.Key_Down);
        compare(focused().title, "Album 300", "down into the shorter last row: its last cell");
        keyClick(Qt.Key_Down);
        compare(focused().title, "Album 300", "the last row stops the arrow");
        verify(shown());

        host.LayoutMirroring.enabled = true;
        host.LayoutMirroring.childrenInherit = true;
        focusOn(4);
        keyClick(Qt.Key_Right);
        compare(focused().title, "Album 3", "right to left, the right arrow goes back");
    }

    Component {
        id: failureHost
        LoadFailure { width: 400 }
    }
    Component {
        id: waitingHost
        Waiting { width: 400; slowAfter: 50 }
    }

    function test_aLongWaitSaysTheServerIsSlowUntilItEnds() {
        const waiting = createTemporaryObject(waitingHost, test);
        const text = findChild(waiting, "slowText");
        const quiet = waiting.implicitHeight;
        verify(!waiting.slow, "not at once");
        tryCompare(waiting, "slow", true);
        compare(text.text, "Your Jellyfin server is slow to answer.");
        verify(text.visible);
        verify(waiting.implicitHeight > quiet, "the notice takes its place under the spinner");
        waiting.visible = false;
        verify(!waiting.slow, "a wait that ended says nothing");
        waiting.visible = true;
        verify(!waiting.slow, "a new wait starts afresh");
        tryCompare(waiting, "slow", true);
    }

    function test_theFailureViewByState_data() {
        return [{tag: "loading", state: 0, text: ""}, {tag: "ready", state: "ready", text: ""},
                {tag: "unreachable", state: "unreachable", text: "Can't reach your Jellyfin server."},
                {tag: "failed", state: 3, text: "Something went wrong. Try again."}];
    }
    function test_theFailureViewByState(data) {
        const view = createTemporaryObject(failureHost, test, {loadState: data.state});
        compare(view.message, data.text);
        compare(view.visible, data.text !== "");
        compare(view.implicitHeight > 0, data.text !== "", "takes no space unless failed");
    }
}
