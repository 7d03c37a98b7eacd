import QtQuick
import QtTest
import Ostrel.UI

// Page actions with progress and confirmation, the action band, section headings, the sort and filter
// menus, the index strip and category rows.
TestCase {
    id: testCase
    name: "PageActions"
    width: 800
    height: 600
    visible: true
    when: windowShown

    Component { id: spyMaker; SignalSpy {} }
    Component { id: action; OstrelQuietActionButton {} }
    Component { id: band; OstrelActionBand { width: 700 } }
    Component { id: heading; OstrelSectionHeading { width: 400; title: "Recently Played" } }
    Component { id: sortMenu; OstrelSortMenu {
            title: "Sort"
            choices: [{value: "name", label: "Name"}, {value: "year", label: "Year"}]
            defaultChoice: "name"
            selection: "name"
        } }
    Component { id: filterMenu; OstrelDownloadedOnlyMenu {} }
    Component { id: strip; OstrelIndexStrip { height: 540 } }
    Component { id: categoryRow; OstrelCategoryRow { width: 300; title: "Albums" } }

    function spy(target, signalName) {
        return createTemporaryObject(spyMaker, testCase, {target: target, signalName: signalName});
    }
    readonly property var deletion: ({title: "Remove Download?", message: "The files are deleted.",
                                      destructiveLabel: "Remove"})

    function test_actionWithoutConfirmationRunsAtOnce() {
        const button = createTemporaryObject(action, testCase, {item: {id: "fav", symbol: "heart", label: "Favourite", isLit: true, scale: 1}});
        const triggered = spy(button, "triggered");
        compare(button.contentItem.children[1].symbol, "heart.fill");
        compare(button.width, 44);
        mouseClick(button);
        compare(triggered.count, 1);
        compare(button.isAsking, false);
    }

    function test_actionWithConfirmationAsksAndOnlyTheDestructiveButtonConfirms() {
        const button = createTemporaryObject(action, testCase, {item: {id: "rm", symbol: "trash", label: "Remove", confirmation: deletion}});
        const triggered = spy(button, "triggered");
        const confirmed = spy(button, "confirmed");
        mouseClick(button);
        tryCompare(button, "isAsking", true);
        compare(triggered.count, 0);
        mouseClick(findChild(button, "cancel"));
        tryCompare(button, "isAsking", false);
        compare(confirmed.count, 0);
        mouseClick(button);
        tryCompare(button, "isAsking", true);
        mouseClick(findChild(button, "destructive"));
        compare(confirmed.count, 1);
        compare(triggered.count, 0);
        tryCompare(button, "isAsking", false);
    }

    function test_questionClosesWhenTheConfirmationIsWithdrawn() {
        const button = createTemporaryObject(action, testCase, {item: {id: "rm", symbol: "trash", label: "Remove", confirmation: deletion}});
        mouseClick(button);
        tryCompare(button, "isAsking", true);
        button.item = {id: "rm", symbol: "trash", label: "Remove"};
        tryCompare(button, "isAsking", false);
    }

    function test_progressReplacesTheGlyphWithoutScaling() {
        const button = createTemporaryObject(action, testCase, {item: {id: "dl", symbol: "arrow.down.circle", label: "Download", scale: 1.4, progress: 0.3}});
        verify(button.contentItem.children[0].visible);
        verify(!button.contentItem.children[1].visible);
        compare(button.contentItem.children[0].scale, 1);
    }

    function test_headPresentationWinsOverToolbar() {
        const button = createTemporaryObject(action, testCase, {inHead: true, inToolbar: true, item: {id: "x", symbol: "ellipsis", label: "More"}});
        compare(button.width, 36);
        compare(button.contentItem.children[1].size, OstrelFont.rowIcon.pixelSize);
    }

    function test_bandKeepsTheDiscOnTheCentreLine_data() {
        const item = id => ({id: id, symbol: "heart", label: id});
        return [
            {tag: "1 and 3", leading: [item("a")], trailing: [item("b"), item("c"), item("d")], side: 160},
            {tag: "2 and 0", leading: [item("a"), item("b")], trailing: [], side: 0},
            {tag: "none", leading: [], trailing: [], side: 0},
        ];
    }
    function test_bandKeepsTheDiscOnTheCentreLine(data) {
        const control = createTemporaryObject(band, testCase, {leading: data.leading, trailing: data.trailing});
        compare(control.sideWidth, data.side);
        const disc = findChild(control, "disc");
        compare(disc.width, 56);
        if (data.side > 0 || data.leading.length + data.trailing.length === 0) {
            const centre = disc.mapToItem(control, disc.width / 2, 0).x;
            fuzzyCompare(centre, control.width / 2, 0.5);
        }
        const clicked = spy(control, "discClicked");
        mouseClick(disc);
        compare(clicked.count, 1);
        compare(control.height, 56 + 32);
    }

    function test_headingIsUpperCaseAndAButtonOnlyWithAnAction() {
        const control = createTemporaryObject(heading, testCase);
        const activated = spy(control, "activated");
        compare(control.contentItem.children[0].children[0].text, "RECENTLY PLAYED");
        compare(control.Accessible.role, Accessible.Heading);
        mouseClick(control);
        compare(activated.count, 0);
        control.hasAction = true;
        mouseClick(control, control.width / 2, control.height - 1); // on the rule
        compare(activated.count, 1);
    }

    function test_sortMenuGlyphShowsADifferenceFromTheDefault_data() {
        return [
            {tag: "default", selection: "name", hasFilter: false, filter: false, active: false},
            {tag: "default, filter on", selection: "name", hasFilter: true, filter: true, active: true},
            {tag: "default, filter off", selection: "name", hasFilter: true, filter: false, active: false},
            {tag: "other order", selection: "year", hasFilter: true, filter: false, active: true},
            {tag: "filter on but not offered", selection: "name", hasFilter: false, filter: true, active: false},
        ];
    }
    function test_sortMenuGlyphShowsADifferenceFromTheDefault(data) {
        const menu = createTemporaryObject(sortMenu, testCase, {selection: data.selection,
                                           hasDownloadedOnly: data.hasFilter, downloadedOnly: data.filter});
        compare(menu.active, data.active);
        compare(findChild(menu, "glyph").symbol, data.active ? "arrow.up.arrow.down.circle.fill" : "arrow.up.arrow.down");
        compare(menu.Accessible.description, data.selection === "name" ? "Name" : "Year");
    }

    function test_filterMenuReadsItsState() {
        const menu = createTemporaryObject(filterMenu, testCase);
        compare(menu.Accessible.description, "All");
        compare(findChild(menu, "glyph").symbol, "line.3.horizontal.decrease");
        menu.isOn = true;
        compare(menu.Accessible.description, "Downloaded only");
        compare(findChild(menu, "glyph").symbol, "line.3.horizontal.decrease.circle.fill");
    }

    function test_indexStripReportsEachLetterOncePerDrag() {
        const control = createTemporaryObject(strip, testCase, {available: ["#", "A", "C"]});
        const selected = spy(control, "selected");
        mousePress(control, 10, 25); // "A"
        mouseMove(control, 10, 30); // still "A"
        mouseMove(control, 10, 45); // "B": not available
        mouseMove(control, 10, 30); // back to "A": already reported
        mouseMove(control, 10, 65); // "C"
        mouseRelease(control, 10, 65);
        compare(selected.count, 2);
        compare(selected.signalArguments[0][0], "A");
        compare(selected.signalArguments[1][0], "C");
        mouseClick(control, 10, 65); // a new press reports again
        compare(selected.count, 3);
        mouseClick(control, 10, 600); // below the strip: the last entry, "Z", is not available
        compare(selected.count, 3);
    }

    function test_compactCategoryRowIsAtLeast44High() {
        const row = createTemporaryObject(categoryRow, testCase, {isCompact: true});
        verify(row.height >= 44);
        const clicked = spy(row, "clicked");
        mouseClick(row);
        compare(clicked.count, 1);
    }
}
