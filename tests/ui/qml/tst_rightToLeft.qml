import QtQuick
import QtQuick.Controls
import QtTest
import Ostrel.UI

// Right to left (LayoutMirroring on a window's root) whole layouts mirror: the shell's sidebar stands
// at the right with the page left of it, the back button points right from the right edge, the
// sidebar's heading keeps "+" clear of its title, a track table's header and rows mirror together (a
// sorted column's arrow after its title in the reading order, a column widened from its left edge), the
// volume fills from its speaker and a switch's "on" end is the left one; the transport keeps its
// left-to-right order. The home's cards, a download row, a notice card and the mini player's lines keep
// their texts at the leading edge, cut at the trailing one; the storage bar fills from the leading edge.
TestCase {
    id: testCase
    name: "RightToLeft"
    width: 1200
    height: 700
    visible: true
    when: windowShown

    readonly property var sampleTabs: [
        {id: "home", title: "Home", symbol: "house", role: OstrelTabRole.main, children: []},
        {id: "library", title: "Library", symbol: "music.note.list", role: OstrelTabRole.main, children: [
            {id: "albums", title: "Albums", symbol: "square.stack", count: "12"},
            {id: "playlists", title: "Playlists", symbol: "music.note.list"}]},
        {id: "settings", title: "Settings", symbol: "gearshape", role: OstrelTabRole.foot, children: []}
    ]

    // Everything inside is laid out right to left while `mirrored`.
    Component {
        id: mirroredBox
        Item {
            property bool mirrored: true
            width: 1000
            height: 600
            LayoutMirroring.enabled: mirrored
            LayoutMirroring.childrenInherit: true
        }
    }
    Component {
        id: shellComponent
        OstrelTabs {
            anchors.fill: parent
            tabs: testCase.sampleTabs
            selection: "home"
            playlists: [{id: "p1", name: "Road trip"}]
            playlistsHeading: "playlists"
            toolbar: Component { Item { property bool isWide; height: 60 } }
            page: Component { Item { property var tabId } }
        }
    }
    Component { id: headingComponent; OstrelSidebarHeading { width: 200; title: "Playlists"; adds: true } }
    Component { id: backComponent; OstrelBackButton { pushed: true } }
    Component { id: volumeComponent; OstrelVolumeSlider { width: 140; volume: 0.25 } }
    Component { id: switchComponent; OstrelSwitch { checked: true } }
    Component {
        id: toolbarComponent
        OstrelPlayerToolbar { width: parent.width; hasTrack: true; title: "Harbour Lights" }
    }

    function box(mirrored) {
        return createTemporaryObject(mirroredBox, testCase, {mirrored: mirrored});
    }
    function xIn(item, other) {
        return item.mapToItem(other, 0, 0).x;
    }

    function test_theShellPutsTheSidebarAtTheRightAndThePageLeftOfIt() {
        const host = box(true);
        const shell = createTemporaryObject(shellComponent, host);
        waitForRendering(shell);
        const sidebar = findChild(shell, "sidebar");
        const pageArea = findChild(shell, "pageArea");
        compare(xIn(sidebar, shell) + sidebar.width, shell.width);
        compare(xIn(pageArea, shell), 0);
        compare(pageArea.width, shell.width - sidebar.width);
        // A row's icon and title stay together: the title ends left of the icon, inside the row.
        const row = findChild(sidebar, "tab:home");
        const title = findChild(row, "title");
        verify(xIn(title, row) >= 0);
        verify(xIn(title, row) + title.width <= row.width);
    }

    function test_theSidebarHeadingKeepsItsPlusClearOfItsTitle_data() {
        return [{tag: "left to right", mirrored: false}, {tag: "right to left", mirrored: true}];
    }
    function test_theSidebarHeadingKeepsItsPlusClearOfItsTitle(data) {
        const heading = createTemporaryObject(headingComponent, box(data.mirrored));
        const title = findChild(heading, "headingTitle");
        const plus = findChild(heading, "newPlaylist");
        const titleX = xIn(title, heading);
        const plusX = xIn(plus, heading);
        if (data.mirrored) {
            verify(plusX + plus.width <= titleX, "the plus at the left, the title at the right");
            fuzzyCompare(titleX + title.width, heading.width - 8, 0.5);
        } else {
            verify(titleX + title.width <= plusX);
            fuzzyCompare(titleX, 8, 0.5);
        }
    }

    function test_theBackButtonPointsTheWayBack_data() {
        return [{tag: "left to right", mirrored: false, symbol: "chevron.left"},
                {tag: "right to left", mirrored: true, symbol: "chevron.right"}];
    }
    function test_theBackButtonPointsTheWayBack(data) {
        const button = createTemporaryObject(backComponent, box(data.mirrored));
        const glyph = button.contentItem.children[1];
        compare(glyph.symbol, data.symbol);
        // The chevron's circle stands 24 in from the leading edge, whichever side that is.
        compare(data.mirrored ? button.rightPadding : button.leftPadding, 24);
        compare(data.mirrored ? button.leftPadding : button.rightPadding, 0);
    }

    function test_theVolumeFillsFromItsSpeaker_data() {
        return [{tag: "left to right", mirrored: false}, {tag: "right to left", mirrored: true}];
    }
    function test_theVolumeFillsFromItsSpeaker(data) {
        const slider = createTemporaryObject(volumeComponent, box(data.mirrored));
        waitForRendering(slider);
        const track = findChild(slider, "track");
        const fill = findChild(slider, "fill");
        const knob = findChild(slider, "knob");
        const speaker = findChild(slider, "quietGlyph");
        const speakerCentre = xIn(speaker, slider) + speaker.width / 2;
        const fillStart = data.mirrored ? xIn(fill, slider) + fill.width : xIn(fill, slider);
        const trackStart = data.mirrored ? xIn(track, slider) + track.width : xIn(track, slider);
        fuzzyCompare(fillStart, trackStart, 0.5);
        // The fill runs from the track's end beside the speaker to the knob's centre.
        const knobCentre = xIn(knob, slider) + knob.width / 2;
        fuzzyCompare(Math.abs(knobCentre - fillStart), fill.width, 0.5);
        verify(Math.abs(speakerCentre - fillStart) < Math.abs(speakerCentre - knobCentre));
        // A click three quarters of the way from the speaker asks for what it does left to right.
        const edits = createTemporaryObject(spyComponent, testCase, {target: slider, signalName: "edited"});
        const usable = track.width - 12;
        const along = 6 + usable * 0.75;
        mouseClick(track, data.mirrored ? track.width - along : along, track.height / 2);
        compare(edits.count, 1);
        fuzzyCompare(edits.signalArguments[0][0], OstrelControls.volumeAt(along, track.width), 0.001);
        verify(edits.signalArguments[0][0] > 0.6, "three quarters of the way from the speaker is loud");
    }
    Component { id: spyComponent; SignalSpy {} }

    function test_aSwitchIsOnAtItsTrailingEnd_data() {
        return [{tag: "left to right", mirrored: false}, {tag: "right to left", mirrored: true}];
    }
    function test_aSwitchIsOnAtItsTrailingEnd(data) {
        const control = createTemporaryObject(switchComponent, box(data.mirrored));
        const knob = findChild(control, "knob");
        tryCompare(knob, "x", data.mirrored ? 2 : 18);
        control.checked = false;
        tryCompare(knob, "x", data.mirrored ? 18 : 2);
    }

    Component {
        id: tableComponent
        OstrelTrackTable {
            width: 700
            height: 300
            kind: "playlist"
            tracks: [{id: {kind: "jellyfin", rawValue: "a"}, title: "Alpha", duration: 200},
                     {id: {kind: "jellyfin", rawValue: "b"}, title: "Bravo", duration: 100}]
        }
    }

    // The header and the rows mirror together: the title column's heading and its cells stand at
    // the right of the column, which stands at the table's right (the number column before it).
    function test_aTrackTableMirrorsItsHeaderWithItsRows_data() {
        return [{tag: "left to right", mirrored: false}, {tag: "right to left", mirrored: true}];
    }
    function test_aTrackTableMirrorsItsHeaderWithItsRows(data) {
        const table = createTemporaryObject(tableComponent, box(data.mirrored));
        tryCompare(table.trackTableModel, "count", 2);
        waitForRendering(table);
        const columns = table.trackTableModel.columns;
        const heading = findChild(table, "headerTitle:title");
        verify(heading);
        const headingX = xIn(heading, table);
        const columnStart = data.mirrored ? table.width - columns.xOf("title") - columns.widthOf("title")
                                          : columns.xOf("title");
        if (data.mirrored)
            fuzzyCompare(headingX + heading.width, columnStart + columns.widthOf("title") - 8, 1);
        else
            fuzzyCompare(headingX, columnStart + 8, 1);
        const row = table.list.itemAtIndex(0);
        compare(findChild(row, "cells").mirrored, data.mirrored);
    }

    // Sorted, a column's arrow follows its title in the reading order: a word column's title keeps its
    // cells' leading edge with the arrow after it; a figure column's pair ends at the column's trailing
    // edge (the arrow there, the title before it), whichever way the table runs.
    function test_aSortedColumnsArrowFollowsItsTitle_data() {
        const data = [];
        for (const mirrored of [false, true])
            for (const column of ["title", "time"])
                data.push({tag: column + (mirrored ? " right to left" : " left to right"), column: column,
                           mirrored: mirrored, figures: column === "time"});
        return data;
    }
    function test_aSortedColumnsArrowFollowsItsTitle(data) {
        const table = createTemporaryObject(tableComponent, box(data.mirrored));
        tryCompare(table.trackTableModel, "count", 2);
        table.trackTableModel.sortBy(data.column);
        const columns = table.trackTableModel.columns;
        const title = findChild(table, "headerTitle:" + data.column);
        const arrow = findChild(table, "headerArrow:" + data.column);
        tryCompare(arrow, "visible", true);
        waitForRendering(table);
        // The column's edges in the table, left and right.
        const left = data.mirrored ? table.width - columns.xOf(data.column) - columns.widthOf(data.column)
                                   : columns.xOf(data.column);
        const right = left + columns.widthOf(data.column);
        const titleX = () => xIn(title, table);
        const arrowX = () => xIn(arrow, table);
        // The row of title and arrow lays itself out at the next polish.
        if (data.mirrored)
            tryVerify(() => arrowX() + arrow.width <= titleX(), 2000, "the arrow left of the title");
        else
            tryVerify(() => titleX() + title.width <= arrowX(), 2000, "the arrow right of the title");
        if (data.figures && data.mirrored)
            fuzzyCompare(arrowX(), left + 8, 1);
        else if (data.figures)
            fuzzyCompare(arrowX() + arrow.width, right - 8, 1);
        else if (data.mirrored)
            fuzzyCompare(titleX() + title.width, right - 8, 1);
        else
            fuzzyCompare(titleX(), left + 8, 1);
    }

    // A drag on a column's trailing edge (right to left its left one) outward widens the column by as
    // much as the pointer moved.
    function test_aDragOnAColumnsTrailingEdgeWidensIt_data() {
        return [{tag: "left to right", mirrored: false}, {tag: "right to left", mirrored: true}];
    }
    function test_aDragOnAColumnsTrailingEdgeWidensIt(data) {
        const table = createTemporaryObject(tableComponent, box(data.mirrored), {kind: "resizedMirrored"});
        tryCompare(table.trackTableModel, "count", 2);
        waitForRendering(table);
        const columns = table.trackTableModel.columns;
        const before = columns.widthOf("artist");
        const left = data.mirrored ? table.width - columns.xOf("artist") - before : columns.xOf("artist");
        // Just inside the column: the handle reaches 3 points to each side of the edge.
        const edge = data.mirrored ? left + 1.5 : left + before - 1.5;
        const outward = data.mirrored ? -40 : 40;
        mousePress(table, edge, 13);
        mouseMove(table, edge + outward / 2, 13);
        mouseMove(table, edge + outward, 13);
        mouseRelease(table, edge + outward, 13);
        tryVerify(() => Math.abs(columns.widthOf("artist") - (before + 40)) < 1, 2000,
                  String(columns.widthOf("artist")));
    }

    function test_theTransportKeepsItsOrderRightToLeft() {
        const host = box(true);
        const bar = createTemporaryObject(toolbarComponent, host);
        waitForRendering(bar);
        const previous = findChild(bar, "previous");
        const next = findChild(bar, "next");
        verify(xIn(previous, bar) < xIn(next, bar), "previous stays left of next");
        const transport = findChild(bar, "transport");
        const trailing = findChild(bar, "trailing");
        verify(xIn(transport, bar) > xIn(trailing, bar), "the groups swap sides");
    }
    // The home's cards: each text stands at the leading edge (a set alignment mirrors; the one inferred
    // from a Latin text would stay at the left), a one-line text too long for its card is cut at its
    // trailing end, and a card's picture and its texts trade sides.
    Component {
        id: wideCardComponent
        OstrelWideCard {
            title: "Paper Lanterns"
            subtitle: "Played 2 hours ago, after a long evening by the harbour"
            highlight: "On this day, 2016"
        }
    }
    Component {
        id: mixCardComponent
        OstrelMixCard { title: "Kaspar Wendt Mix"; artists: "Ines Okafor Quartet, Marit Lund"; artistLineAnswered: true }
    }
    Component { id: pendingMixCardComponent; OstrelMixCard { title: "Kaspar Wendt Mix" } }
    Component { id: stationRowComponent; OstrelStationTile { style: "row"; symbol: "heart"; title: "Favourites" } }
    Component { id: genreTileComponent; OstrelGenreTile { title: "Jazz" } }
    Component {
        id: downloadRowComponent
        OstrelDownloadRow { width: 400; title: "Low Tide"; detail: "The Tidewater Band \u00b7 11 tracks" }
    }

    Component {
        id: noticeCardComponent
        OstrelNoticeCard {
            width: 400
            symbol: "externaldrive.badge.exclamationmark"
            title: "Storage is full"
            message: "Remove downloads or raise the limit."
        }
    }
    Component { id: storageBarComponent; OstrelStorageBar { width: 300; fraction: 0.35 } }

    function test_cardTextsStandAtTheLeadingEdge_data() {
        const rows = [
            {tag: "wide card", component: wideCardComponent, texts: ["title", "subtitle", "highlight"]},
            {tag: "mix card", component: mixCardComponent, texts: ["title", "artists"]},
            {tag: "station row", component: stationRowComponent, texts: ["title"]},
            {tag: "genre tile", component: genreTileComponent, texts: ["title"]},
            {tag: "download row", component: downloadRowComponent, texts: ["title", "detail"]},
            {tag: "notice card", component: noticeCardComponent, texts: ["title", "message"]},
        ];
        const data = [];
        for (const mirrored of [false, true])
            for (const row of rows)
                data.push(Object.assign({}, row, {tag: row.tag + (mirrored ? " right to left" : " left to right"),
                                                  mirrored: mirrored}));
        return data;
    }
    function test_cardTextsStandAtTheLeadingEdge(data) {
        const card = createTemporaryObject(data.component, box(data.mirrored));
        waitForRendering(card);
        for (const name of data.texts) {
            const text = findChild(card, name);
            verify(text, name);
            compare(text.effectiveHorizontalAlignment, data.mirrored ? Text.AlignRight : Text.AlignLeft, name);
        }
    }

    function test_theStorageBarFillsFromTheLeadingEdge_data() {
        return [{tag: "left to right", mirrored: false}, {tag: "right to left", mirrored: true}];
    }
    function test_theStorageBarFillsFromTheLeadingEdge(data) {
        const bar = createTemporaryObject(storageBarComponent, box(data.mirrored));
        waitForRendering(bar);
        const filled = findChild(bar, "filled");
        fuzzyCompare(filled.width, 105, 0.5);
        fuzzyCompare(xIn(filled, bar), data.mirrored ? bar.width - filled.width : 0, 0.5);
    }

    function test_aWideCardsPictureAndTextsTradeSides_data() {
        return [{tag: "left to right", mirrored: false}, {tag: "right to left", mirrored: true}];
    }
    function test_aWideCardsPictureAndTextsTradeSides(data) {
        const card = createTemporaryObject(wideCardComponent, box(data.mirrored));
        waitForRendering(card);
        const picture = findChild(card, "picture");
        const subtitle = findChild(card, "subtitle");
        const texts = subtitle.parent;
        const pictureX = xIn(picture, card);
        const textsX = xIn(texts, card);
        if (data.mirrored) {
            fuzzyCompare(pictureX + picture.width, card.width - 12, 0.5);
            fuzzyCompare(textsX + texts.width, pictureX - 12, 0.5);
            fuzzyCompare(textsX, 12, 0.5);
        } else {
            fuzzyCompare(pictureX, 12, 0.5);
            fuzzyCompare(textsX, pictureX + picture.width + 12, 0.5);
            fuzzyCompare(textsX + texts.width, card.width - 12, 0.5);
        }
        verify(subtitle.truncated, "the subtitle is too long for the card");
        compare(subtitle.elide, Text.ElideRight, "a Latin text keeps its start, mirrored too");
    }

    // While the artists are asked for, their placeholder lines start where the artists will.
    function test_aMixCardsPlaceholderLinesStartAtTheLeadingEdge_data() {
        return [{tag: "left to right", mirrored: false}, {tag: "right to left", mirrored: true}];
    }
    function test_aMixCardsPlaceholderLinesStartAtTheLeadingEdge(data) {
        const card = createTemporaryObject(pendingMixCardComponent, box(data.mirrored));
        waitForRendering(card);
        const line = findChild(card, "pendingLine");
        verify(line.width < card.width - 24, "a line shorter than the card's text room");
        if (data.mirrored)
            fuzzyCompare(xIn(line, card) + line.width, card.width - 12, 0.5);
        else
            fuzzyCompare(xIn(line, card), 12, 0.5);
    }

    // The mini player's lines stand beside the cover, right to left at its left and aligned to it; the
    // second line's device (glyph, name, the dot) leads and the artist follows it, cut at its trailing end.
    Component {
        id: nowPlayingComponent
        OstrelNowPlayingButton {
            title: "Harbour Lights"
            artist: "The Tidewater Band"
            playerName: "Kitchen"
            minTextWidth: 260
            maxTextWidth: 260
        }
    }
    function test_theMiniPlayersLinesStandBesideTheCover_data() {
        return [{tag: "left to right", mirrored: false}, {tag: "right to left", mirrored: true}];
    }
    function test_theMiniPlayersLinesStandBesideTheCover(data) {
        const button = createTemporaryObject(nowPlayingComponent, box(data.mirrored));
        waitForRendering(button);
        const line = findChild(button, "secondLine");
        const device = findChild(line, "device");
        const name = findChild(line, "playerName");
        const dot = findChild(line, "separator");
        const artist = findChild(line, "artist");
        const title = findChild(button, "title");
        const plain = findChild(title, "plain");
        verify(line.width > device.width + artist.implicitWidth + 20, "the line has room to spare");
        compare(plain.effectiveHorizontalAlignment, data.mirrored ? Text.AlignRight : Text.AlignLeft);
        compare(artist.effectiveHorizontalAlignment, data.mirrored ? Text.AlignRight : Text.AlignLeft);
        const lineX = xIn(line, button);
        if (data.mirrored) {
            fuzzyCompare(xIn(device, button) + device.width, lineX + line.width, 0.5);
            verify(xIn(dot, button) + dot.width <= xIn(name, button), "the dot left of the name");
            fuzzyCompare(xIn(artist, button) + artist.width, xIn(device, button) - device.spacing, 0.5);
            fuzzyCompare(xIn(artist, button), lineX, 0.5);
        } else {
            fuzzyCompare(xIn(device, button), lineX, 0.5);
            verify(xIn(dot, button) >= xIn(name, button) + name.width, "the dot right of the name");
            fuzzyCompare(xIn(artist, button), xIn(device, button) + device.width + device.spacing, 0.5);
            fuzzyCompare(xIn(artist, button) + artist.width, lineX + line.width, 0.5);
        }
        button.artist = "Ines Okafor Quartet with the Harbour Hall Strings and the Late Night Choir";
        waitForRendering(button);
        verify(artist.truncated);
        compare(artist.elide, Text.ElideRight, "a Latin text keeps its start, mirrored too");
    }
    // The toolbar's display, narrow: its lines stand at the leading edge and a line too long for it is
    // cut at its own end (a Latin line keeps its start in a mirrored window too).
    Component {
        id: displayComponent
        OstrelPlayerDisplay {
            width: 240
            height: 44
            hasTrack: true
            isNarrow: true
            title: "Harbour Lights"
            detail: "The Tidewater Band \u2014 Low Tide (Remastered Anniversary Edition)"
        }
    }
    function test_theToolbarDisplaysDetailIsCutAtItsTrailingEnd_data() {
        return [{tag: "left to right", mirrored: false}, {tag: "right to left", mirrored: true}];
    }
    function test_theToolbarDisplaysDetailIsCutAtItsTrailingEnd(data) {
        const display = createTemporaryObject(displayComponent, box(data.mirrored));
        waitForRendering(display);
        const detail = findChild(display, "detail");
        verify(detail.truncated);
        compare(detail.effectiveHorizontalAlignment, data.mirrored ? Text.AlignRight : Text.AlignLeft);
        compare(detail.elide, Text.ElideRight, "a Latin text keeps its start, mirrored too");
    }
}
