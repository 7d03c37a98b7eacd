import QtQuick
import QtQuick.Controls
import QtTest
import Ostrel.UI
import Ostrel.UI.Test

// The window shell: sidebar or rail by width and through a live resize, navigation by mouse and by
// keyboard, the search field's focus rules, drops on a playlist row, page chrome and back buttons.
TestCase {
    id: testCase
    name: "Shell"
    width: 1200
    height: 700
    visible: true
    when: windowShown

    readonly property var sampleTabs: [
        {id: "home", title: "Home", symbol: "house", role: OstrelTabRole.main, children: []},
        {id: "search", title: "Search", symbol: "magnifyingglass", role: OstrelTabRole.search, children: []},
        {id: "library", title: "Library", symbol: "music.note.list", role: OstrelTabRole.main, children: [
            {id: "albums", title: "Albums", symbol: "square.stack", count: "12"},
            {id: "playlists", title: "Playlists", symbol: "music.note.list"}]},
        {id: "downloads", title: "Downloads", symbol: "arrow.down.circle", role: OstrelTabRole.foot, children: []},
        {id: "settings", title: "Settings", symbol: "gearshape", role: OstrelTabRole.foot, children: []}
    ]

    Component {
        id: shellComponent
        OstrelTabs {
            width: 1000
            height: 600
            tabs: testCase.sampleTabs
            selection: "home"
            hasSearch: true
            playlists: [{id: "p1", name: "Road trip"}, {id: "p2", name: "Evening"}]
            playlistsHeading: "playlists"
            toolbar: Component { Item { property bool isWide; height: 60 } }
            page: Component {
                Item {
                    property var tabId
                    objectName: "page:" + tabId
                }
            }
        }
    }
    Component {
        id: pushedPage
        Item {
            objectName: "pushed"
            OstrelPageChrome.pushed: true
        }
    }
    Component {
        id: glyphActionsPage
        Item {
            property int style
            OstrelPageChrome.actionStyle: style
            OstrelPageChrome.actions: Component {
                Row {
                    spacing: 6
                    OstrelSymbol { objectName: "more"; symbol: "ellipsis"; size: 11; color: "red" }
                    OstrelSymbol { objectName: "sort"; symbol: "arrow.up.arrow.down"; size: 11; color: "red" }
                }
            }
        }
    }
    Component {
        id: actionsPage
        Item {
            objectName: "withActions"
            OstrelPageChrome.actions: Component { Rectangle { objectName: "action"; width: 36; height: 36 } }
        }
    }
    Component {
        id: spyComponent
        SignalSpy {}
    }

    function sameColour(a, b) {
        return Qt.colorEqual(a, b);
    }
    function makeShell(properties) {
        const shell = createTemporaryObject(shellComponent, testCase, properties || {});
        verify(shell);
        waitForRendering(shell);
        return shell;
    }
    function spy(target, signalName) {
        return createTemporaryObject(spyComponent, testCase, {target: target, signalName: signalName});
    }
    function clickItem(item) {
        waitForRendering(item, 200); // lets pending layout settle: a frame, or at most 200 ms
        mouseClick(item, item.width / 2, item.height / 2);
    }

    function test_sidebarFromEightHundredRailBelow() {
        const data = [
            {width: 800, wide: true, column: 220, shell: OstrelShell.sidebar},
            {width: 799.5, wide: false, column: 56, shell: OstrelShell.rail},
        ];
        for (const row of data) {
            const shell = makeShell({width: row.width});
            compare(shell.isWide, row.wide, "at " + row.width);
            compare(shell.sidebar.width, row.column, "at " + row.width);
            const page = shell.currentPage;
            compare(page.objectName, "page:home");
            compare(page.OstrelEnvironment.shell, row.shell, "the page never reads tabs");
            compare(page.OstrelEnvironment.safeInsets.top, 60);
        }
    }

    function test_theColumnHoldsDuringALiveResize() {
        const shell = makeShell({width: 900});
        shell.startLiveResize();
        shell.width = 600;
        verify(shell.isWide, "held while resizing");
        shell.endLiveResize();
        verify(!shell.isWide);
        shell.startLiveResize();
        shell.width = 900;
        verify(!shell.isWide, "the rail is held too");
        shell.endLiveResize();
        verify(shell.isWide);
    }

    function test_navigationByMouse() {
        const shell = makeShell();
        const children = spy(shell, "child");
        clickItem(findChild(shell, "tab:settings"));
        compare(shell.selection, "settings");
        compare(shell.currentPage.objectName, "page:settings");
        clickItem(findChild(shell, "child:albums"));
        compare(children.count, 1);
        compare(children.signalArguments[0][0], "library");
        compare(children.signalArguments[0][1], "albums");
        compare(shell.selection, "settings", "a child row reports, it does not select");
        verify(!findChild(shell, "child:playlists"), "the playlists child becomes the heading");
        clickItem(findChild(findChild(shell, "playlistsHeading"), "headingTitle"));
        compare(children.count, 2);
        compare(children.signalArguments[1][1], "playlists");
        const newPlaylist = spy(shell, "newPlaylist");
        clickItem(findChild(findChild(shell, "playlistsHeading"), "newPlaylist"));
        compare(newPlaylist.count, 1);
        const opened = spy(shell, "openPlaylist");
        clickItem(findChild(shell, "playlist:p2"));
        compare(opened.signalArguments[0][0], "p2");

        shell.width = 600;
        clickItem(findChild(shell, "rail:library"));
        compare(shell.selection, "library");
        verify(findChild(shell, "rail:library").isSelected);
    }

    function test_navigationByKeyboard() {
        const shell = makeShell();
        shell.forceActiveFocus();
        let guard = 0;
        while (!findChild(shell, "tab:home").activeFocus && guard++ < 20)
            keyClick(Qt.Key_Tab);
        verify(findChild(shell, "tab:home").activeFocus, "Tab reaches the rows");
        const albums = findChild(shell, "child:albums");
        keyClick(Qt.Key_Tab); // the library's heading takes no focus: on to the albums row
        verify(albums.activeFocus);
        verify(albums.visualFocus, "the focus ring shows after Tab");
        const children = spy(shell, "child");
        keyClick(Qt.Key_Space);
        compare(children.count, 1);
        clickItem(findChild(shell, "tab:settings"));
        verify(!findChild(shell, "tab:settings").activeFocus, "a click leaves no focus on a row");
    }

    Component {
        id: shellWithControls
        OstrelTabs {
            width: 1000
            height: 600
            tabs: testCase.sampleTabs
            selection: "home"
            hasSearch: true
            toolbar: Component { Item { property bool isWide; height: 60 } }
            page: Component {
                Item {
                    property var tabId
                    objectName: "page:" + tabId
                    Button { objectName: "inPage:" + parent.tabId; y: 100; text: "First" }
                }
            }
        }
    }

    function test_tabFromAChosenPageGoesIntoIt() {
        const shell = createTemporaryObject(shellWithControls, testCase);
        waitForRendering(shell);
        findChild(shell, "tab:downloads").forceActiveFocus(Qt.TabFocusReason);
        keyClick(Qt.Key_Space);
        tryVerify(() => findChild(shell, "page:downloads") && findChild(shell, "page:downloads").activeFocus,
                  5000, "the chosen page takes the keyboard");
        keyClick(Qt.Key_Tab);
        verify(findChild(shell, "inPage:downloads").activeFocus, "the first Tab goes into the page");
        findChild(shell, "page:downloads").forceActiveFocus();
        keyClick(Qt.Key_Tab, Qt.ShiftModifier);
        verify(findChild(shell, "tab:settings").activeFocus,
               "Shift+Tab goes back to the control before the page, not the window's last one");
    }

    Component {
        id: pageWithButton
        Item {
            objectName: "pushed"
            Button { objectName: "inPushed"; y: 100; text: "Second" }
        }
    }

    // After Back the keyboard is on what had it in the page shown again (the cell or row that opened
    // the page above), not on nothing.
    function test_backGivesTheKeyboardToWhatOpenedThePage() {
        const shell = createTemporaryObject(shellWithControls, testCase);
        waitForRendering(shell);
        const first = findChild(shell, "inPage:home");
        first.forceActiveFocus(Qt.TabFocusReason);
        shell.stackFor("home").push(pageWithButton);
        tryVerify(() => findChild(shell, "pushed") && findChild(shell, "pushed").activeFocus, 5000,
                  "the pushed page takes the keyboard");
        findChild(shell, "inPushed").forceActiveFocus(Qt.TabFocusReason);
        shell.goBack();
        tryVerify(() => first.activeFocus, 5000, "the control that had the keyboard has it again");
    }

    function test_arrowsStepFromRowToRow() {
        const shell = makeShell();
        findChild(shell, "tab:home").forceActiveFocus(Qt.TabFocusReason);
        const steps = [[Qt.Key_Up, "tab:home"], [Qt.Key_Down, "child:albums"], [Qt.Key_Down, "playlist:p1"],
                       [Qt.Key_Down, "playlist:p2"], [Qt.Key_Down, "tab:downloads"],
                       [Qt.Key_Down, "tab:settings"], [Qt.Key_Down, "tab:settings"],
                       [Qt.Key_Up, "tab:downloads"], [Qt.Key_Up, "playlist:p2"], [Qt.Key_Up, "playlist:p1"],
                       [Qt.Key_Up, "child:albums"], [Qt.Key_Up, "tab:home"]];
        for (const [key, row] of steps) {
            keyClick(key);
            verify(findChild(shell, row).activeFocus, row + " has the focus");
            verify(findChild(shell, row).visualFocus, "with its ring");
        }
    }

    function test_searchFieldTakesFocusOnlyWhenAsked() {
        const shell = makeShell();
        const field = shell.sidebar.searchField;
        verify(!field.editing, "showing the window gives the field nothing");
        shell.searchFocusRequest = true;
        tryVerify(() => field.editing);
        compare(shell.searchFocusRequest, false, "the request is answered");
        shell.searchFocusRequest = true; // while focused: answered on the next turn
        tryCompare(shell, "searchFocusRequest", false);
        verify(field.editing);

        keyClick(Qt.Key_A);
        compare(shell.searchText, "a");
        compare(shell.selection, "search", "typing selects the search tab");
        verify(!findChild(field, "hint").visible, "the hint shows only while empty");
        keyClick(Qt.Key_Escape);
        compare(shell.searchText, "");
        verify(!field.editing, "Escape leaves the field");
        verify(findChild(field, "hint").visible);

        shell.selection = "home";
        shell.searchText = "set by the owner";
        compare(shell.selection, "search", "a text set by the owner counts as typing too");

        mouseClick(findChild(field, "hint"));
        verify(field.editing, "a click on the hint focuses the field");
    }

    function test_typingWithoutASearchTabSelectsNothing() {
        const tabs = sampleTabs.filter(tab => tab.role !== OstrelTabRole.search);
        const shell = makeShell({tabs: tabs});
        shell.searchText = "x";
        compare(shell.selection, "home");
    }

    function test_dropsOnAPlaylistRow() {
        const shell = makeShell();
        const row = findChild(shell, "playlist:p1");
        const dropped = spy(shell, "tracksDropped");

        verify(TestDrop.enter(row, 10, 10, TrackDropCheck.payload(["a", "b", "b", "c"])));
        verify(row.isTargeted);
        verify(TestDrop.drop());
        verify(!row.isTargeted);
        compare(dropped.count, 1);
        compare(dropped.signalArguments[0][0], ["a", "b", "b", "c"]);
        compare(dropped.signalArguments[0][1], "p1");

        verify(!TestDrop.enter(row, 10, 10, TrackDropCheck.foreignPayload(["a"])), "a foreign drag is refused");
        verify(!row.isTargeted);
        verify(!TestDrop.drop());
        const untokened = TrackDropCheck.payload(["a"]);
        delete untokened["dev.tolvane.ostrel.process"];
        verify(!TestDrop.enter(row, 10, 10, untokened), "a drag without a process token is refused");
        verify(!TestDrop.enter(row, 10, 10, {"text/plain": "a"}));
        TestDrop.leave();
        verify(TestDrop.enter(row, 10, 10, TrackDropCheck.payload([])));
        verify(!TestDrop.drop(), "a drag without tracks is refused at the drop");
        compare(dropped.count, 1);
    }

    Component {
        id: tableModelComponent
        TrackTableModel {
            kind: "playlist"
            tracks: [{id: {kind: "jellyfin", rawValue: "t1"}, title: "One"},
                     {id: {kind: "jellyfin", rawValue: "t2"}, title: "Two"}]
        }
    }

    function test_aTrackTableDragDropsOnAPlaylistRow() {
        const shell = makeShell();
        const row = findChild(shell, "playlist:p2");
        const dropped = spy(shell, "tracksDropped");
        const table = createTemporaryObject(tableModelComponent, testCase);
        tryCompare(table, "count", 2);

        verify(TestDrop.enter(row, 10, 10, table.dragData(1)), "the table's own drag is taken");
        verify(TestDrop.drop());
        compare(dropped.count, 1);
        compare(dropped.signalArguments[0][0], ["t2"]);
        compare(dropped.signalArguments[0][1], "p2");
    }

    function test_backButtonsFollowThePage() {
        const shell = makeShell();
        const shellBack = findChild(shell, "shellBack");
        verify(shellBack.visible, "the sidebar shows the published back value");
        verify(!shellBack.enabled, "disabled while the page is not pushed");
        shell.stackFor("home").push(pushedPage, {}, StackView.Immediate);
        compare(shell.currentPage.objectName, "pushed");
        verify(shellBack.enabled);
        clickItem(shellBack);
        compare(shell.currentPage.objectName, "page:home");

        shell.width = 600;
        verify(!shellBack.visible, "no shell back button beside the rail");
        shell.stackFor("home").push(pushedPage, {}, StackView.Immediate);
        const pageBack = findChild(shell, "pageBack");
        verify(pageBack.visible);
        compare(shell.currentPage.OstrelEnvironment.safeInsets.top, 100, "the pushed page gets the 40-pt band");
        clickItem(pageBack);
        compare(shell.currentPage.objectName, "page:home");
        verify(!pageBack.visible);

        const bare = makeShell({toolbar: null});
        verify(!findChild(bare, "shellBack").visible, "no toolbar, no back button");
    }

    function test_pageActionsReserveTheBand() {
        const shell = makeShell();
        shell.stackFor("home").push(actionsPage, {}, StackView.Immediate);
        compare(shell.currentPage.OstrelEnvironment.safeInsets.top, 100);
        const action = findChild(findChild(shell, "pageActions"), "action");
        verify(action);
        compare(action.mapToItem(shell, action.width, 0).x, shell.width - 15);
        shell.currentPage.OstrelPageChrome.showsActions = false;
        compare(shell.currentPage.OstrelEnvironment.safeInsets.top, 60);
    }

    function test_groupAndSingleActionsAreRestyledAndBareOnesAreNot_data() {
        return [
            {tag: "group", style: OstrelPageChrome.group, size: 18, side: 36, spacing: 0},
            {tag: "single", style: OstrelPageChrome.single, size: 18, side: 36, spacing: 0},
            {tag: "bare", style: OstrelPageChrome.bare, size: 11, side: 0, spacing: 6},
        ];
    }
    function test_groupAndSingleActionsAreRestyledAndBareOnesAreNot(data) {
        const shell = makeShell();
        shell.stackFor("home").push(glyphActionsPage, {style: data.style}, StackView.Immediate);
        const actions = findChild(shell, "pageActions");
        tryVerify(() => findChild(actions, "more") !== null);
        compare(actions.item.spacing, data.spacing);
        for (const name of ["more", "sort"]) {
            const entry = findChild(actions, name);
            compare(entry.size, data.size, name);
            verify(entry.width >= data.side && entry.height >= data.side, name + " target");
            compare(sameColour(entry.color, OstrelColor.ink), data.style !== OstrelPageChrome.bare, name + " ink");
        }
    }
}
